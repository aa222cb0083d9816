#include "DesktopScale.h"

#include "Zoom.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

namespace gloomwick::ui
{

DesktopScale::Reading DesktopScale::read()
{
    Reading reading;
    reading.xftDpi = xftDpiIn (readXResources());

    const auto gdkScale = juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}).getDoubleValue();
    const auto gdkDpiScale = juce::SystemStats::getEnvironmentVariable ("GDK_DPI_SCALE", {}).getDoubleValue();

    if (gdkScale > 0.0 || gdkDpiScale > 0.0)
        reading.scalingFactor = (gdkScale > 0.0 ? gdkScale : 1.0) * (gdkDpiScale > 0.0 ? gdkDpiScale : 1.0);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        reading.drawnAt = display->scale;

    return reading;
}

int DesktopScale::zoomFor (const Reading& reading) noexcept
{
    // Xft.dpi is what the desktop's own text follows, so it comes first.
    const auto wanted = reading.xftDpi > 0.0 ? reading.xftDpi / 96.0
                                             : (reading.scalingFactor > 0.0 ? reading.scalingFactor : reading.drawnAt);
    const auto drawnAt = reading.drawnAt > 0.0 ? reading.drawnAt : 1.0;

    // A desktop set below 96 dpi is more often a guess than a wish for small text.
    return juce::jmax (100, Zoom::nearestStep (wanted / drawnAt));
}

double DesktopScale::xftDpiIn (const juce::String& resources)
{
    for (const auto& line : juce::StringArray::fromLines (resources))
    {
        const auto trimmed = line.trim();

        if (trimmed.upToFirstOccurrenceOf (":", false, false).trim() == "Xft.dpi")
        {
            const auto value = trimmed.fromFirstOccurrenceOf (":", false, false).trim();

            if (value.containsOnly ("0123456789.") && value.getDoubleValue() > 0.0)
                return value.getDoubleValue();
        }
    }

    return 0.0;
}

juce::String DesktopScale::readXResources()
{
#if JUCE_LINUX || JUCE_BSD
    // libX11 is loaded the way the framework loads it, so the editor links no
    // X library of its own; a connection of its own reads the resources as
    // they are now.
    using OpenDisplay = void* (*) (const char*);
    using ResourceString = char* (*) (void*);
    using CloseDisplay = int (*) (void*);

    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return {};

    juce::String resources;
    auto* openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto* resourceString = reinterpret_cast<ResourceString> (dlsym (library, "XResourceManagerString"));
    auto* closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));

    if (openDisplay != nullptr && resourceString != nullptr && closeDisplay != nullptr)
    {
        if (auto* display = openDisplay (nullptr))
        {
            if (const auto* text = resourceString (display))
                resources = juce::String::fromUTF8 (text);

            closeDisplay (display);
        }
    }

    // Left loaded: libX11 is not made to be unloaded, and the framework holds it anyway.
    return resources;
#else
    return {};
#endif
}

} // namespace gloomwick::ui
