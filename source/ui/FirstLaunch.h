#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace gloomwick::ui
{

//==============================================================================
/** The editor's first-launch bookkeeping: the quick tour at the very first
    opening, the donation prompt at the fifth, each at most once.

    Three properties on the parameter tree's state keep the count, so they travel
    with the saved plug-in state: a restored state continues its own sequence,
    and a state without them starts again.
*/
struct FirstLaunch final
{
    /** What one editor opening should show once it is up. */
    enum class Dialog
    {
        none,
        quickTour,
        donationPrompt
    };

    /** true once the quick tour has been scheduled. */
    static constexpr const char* tourSeenKey = "gwTourSeen";

    /** How many times an editor has been opened on this state. */
    static constexpr const char* launchCountKey = "gwLaunchCount";

    /** true once the donation prompt has been scheduled. */
    static constexpr const char* donateAskedKey = "gwDonateAsked";

    /** Counts one editor opening in the state and decides which dialog it gets,
        marking that dialog as shown. Properties are written without undo.
    */
    static Dialog recordOpening (juce::ValueTree& state);

    FirstLaunch() = delete;
};

} // namespace gloomwick::ui
