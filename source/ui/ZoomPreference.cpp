#include "ZoomPreference.h"

#include "Zoom.h"

#include <juce_data_structures/juce_data_structures.h>

namespace gloomwick::ui
{

namespace
{
    juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // Saved when asked, never from a timer of its own. The file is replaced
        // whole, so of two instances saving at once the later one wins.
        options.millisecondsBeforeSaving = -1;
        return options;
    }
} // namespace

juce::File ZoomPreference::fileFor (const juce::String& xdgConfigHome, const juce::File& home)
{
    const auto base = juce::File::isAbsolutePath (xdgConfigHome) ? juce::File (xdgConfigHome)
                                                                 : home.getChildFile (".config");
    return base.getChildFile ("Gloomwick").getChildFile ("Editor.settings");
}

juce::File ZoomPreference::getFile()
{
    return fileFor (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}),
                    juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

std::optional<float> ZoomPreference::load()
{
    const auto file = getFile();

    if (! file.existsAsFile())
        return std::nullopt;

    juce::PropertiesFile settings (file, settingsOptions());
    const auto text = settings.getValue (zoomKey).trim();

    // A file edited by hand is not trusted further than a window can go.
    if (text.isEmpty() || ! text.containsOnly ("0123456789."))
        return std::nullopt;

    const auto percent = text.getFloatValue();

    if (percent < static_cast<float> (Zoom::smallestPercent) || percent > static_cast<float> (Zoom::largestPercent))
        return std::nullopt;

    return percent;
}

void ZoomPreference::save (float percent)
{
    const auto file = getFile();

    // Nowhere to keep it (a read-only home, say) only means new editors start as before.
    if (! file.getParentDirectory().createDirectory().wasOk())
        return;

    juce::PropertiesFile settings (file, settingsOptions());
    settings.setValue (zoomKey, juce::String (percent, 1));
    settings.saveIfNeeded();
}

} // namespace gloomwick::ui
