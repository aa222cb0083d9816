#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** The "?" button's menu: the quick tour and the manual; the Tuning submenu;
    then the donation page and the maker's site, then the About box.
*/
struct HelpMenu final
{
    /** Item IDs; 0 is what a dismissed menu reports. */
    enum ItemId
    {
        openManual = 10,
        donate = 11,
        visitSite = 12,
        about = 13,
        quickTour = 14,

        tuningDescription = 20, ///< the disabled line saying what plays
        loadScale = 21,
        loadMapping = 22,
        standardTuning = 23
    };

    /** What the Tuning submenu shows: the active tuning in a line, and whether
        it is the standard one (which ticks "Standard tuning").
    */
    struct TuningSummary
    {
        juce::String description;
        bool isStandard = true;
    };

    /** A fresh menu; every item is enabled and unticked but the Tuning
        submenu's description line (disabled) and "Standard tuning" (ticked
        while the standard tuning plays).
    */
    static juce::PopupMenu create (const TuningSummary& tuning);

    /** The Tuning submenu on its own. */
    static juce::PopupMenu createTuningMenu (const TuningSummary& tuning);

    /** The "?" button's tooltip: what the menu holds, then the active tuning. */
    static juce::String buttonTooltip (const juce::String& tuningDescription);

    HelpMenu() = delete;
};

} // namespace gloomwick::ui
