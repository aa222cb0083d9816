#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** The "?" button's menu: the quick tour and the manual; the Tuning and Zoom
    submenus; then the donation page and the maker's site, then the About box.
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
        standardTuning = 23,

        zoomFirst = 30 ///< the Zoom submenu's items, smallest zoom first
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
        submenu's description line (disabled), "Standard tuning" (ticked
        while the standard tuning plays) and the zoom the window shows.
    */
    static juce::PopupMenu create (const TuningSummary& tuning, int zoomShown = 0);

    /** The Tuning submenu on its own. */
    static juce::PopupMenu createTuningMenu (const TuningSummary& tuning);

    /** The Zoom submenu: each offered zoom, the one the window shows ticked
        (none when it shows a size between them, 0).
    */
    static juce::PopupMenu createZoomMenu (int zoomShown);

    /** The zoom in per cent that a Zoom item stands for; 0 for any other ID. */
    static int zoomOf (int itemId) noexcept;

    /** The "?" button's tooltip: what the menu holds, then the active tuning. */
    static juce::String buttonTooltip (const juce::String& tuningDescription);

    HelpMenu() = delete;
};

} // namespace gloomwick::ui
