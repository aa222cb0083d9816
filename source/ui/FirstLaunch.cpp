#include "FirstLaunch.h"

namespace gloomwick::ui
{

FirstLaunch::Dialog FirstLaunch::recordOpening (juce::ValueTree& state)
{
    // Restored states hold these as text; the framework's conversions read them.
    const auto tourSeen = static_cast<bool> (state.getProperty (tourSeenKey, false));
    const auto count = static_cast<int> (state.getProperty (launchCountKey, 0));

    state.setProperty (launchCountKey, count + 1, nullptr);

    if (! tourSeen && count == 0)
    {
        state.setProperty (tourSeenKey, true, nullptr);
        return Dialog::quickTour;
    }

    const auto donateAsked = static_cast<bool> (state.getProperty (donateAskedKey, false));

    // Exactly the fifth opening: a state that skipped past it is never asked.
    if (! donateAsked && count == 4)
    {
        state.setProperty (donateAskedKey, true, nullptr);
        return Dialog::donationPrompt;
    }

    return Dialog::none;
}

} // namespace gloomwick::ui
