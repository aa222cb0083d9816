#pragma once

#include "helpers/UiTestHelpers.h"
#include "ui/FirstLaunch.h"
#include "ui/WebPages.h"

#include <functional>
#include <utility>
#include <vector>

namespace gloomwick::test
{

//==============================================================================
/** While it lives, web pages are recorded instead of handed to a browser. */
class WebPageRecorder final
{
public:
    WebPageRecorder()
        : previous (std::exchange (gloomwick::ui::WebPages::opener, [this] (const juce::URL& url)
                                   {
                                       opened.add (url.toString (true));
                                       return browserStarts; }))
    {
    }

    ~WebPageRecorder() { gloomwick::ui::WebPages::opener = std::move (previous); }

    /** Every address handed over so far, in order. */
    juce::StringArray opened;

    /** false: the addresses are still recorded, but as on a computer without a web browser. */
    bool browserStarts = true;

private:
    gloomwick::ui::WebPages::Opener previous;

    JUCE_DECLARE_NON_COPYABLE (WebPageRecorder)
};

//==============================================================================
/** The three first-launch keys as they stand, "-" for a missing one: "seen/count/asked". */
inline juce::String describeFirstLaunchKeys (const juce::ValueTree& state)
{
    using gloomwick::ui::FirstLaunch;
    juce::StringArray parts;

    for (const auto* key : { FirstLaunch::tourSeenKey, FirstLaunch::launchCountKey, FirstLaunch::donateAskedKey })
        parts.add (state.hasProperty (key) ? state[key].toString() : juce::String ("-"));

    return parts.joinIntoString ("/");
}

//==============================================================================
/** The alert windows currently on the desktop, oldest first. */
inline std::vector<juce::AlertWindow*> alertWindowsOnDesktop()
{
    std::vector<juce::AlertWindow*> windows;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            windows.push_back (window);

    return windows;
}

/** The titles of the alert windows on the desktop, joined with " + "; empty when there are none. */
inline juce::String alertTitlesOnDesktop()
{
    juce::StringArray titles;

    for (auto* window : alertWindowsOnDesktop())
        titles.add (window->getName());

    return titles.joinIntoString (" + ");
}

/** Pumps messages until the condition holds or the time is up; returns the condition. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        pumpMessages (5);
    }

    return true;
}

/** Dismisses every alert window (as "nothing chosen") and waits until they have deleted themselves. */
inline void closeAllDialogs()
{
    for (auto* window : alertWindowsOnDesktop())
        if (window->isCurrentlyModal (false))
            window->exitModalState (-1);

    pumpUntil ([]
               { return alertWindowsOnDesktop().empty(); });
}

/** Delivers a key press to whatever has the keyboard focus in a window, as the window system would. */
inline bool pressKeyIn (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

} // namespace gloomwick::test
