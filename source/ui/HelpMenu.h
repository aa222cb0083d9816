#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** The "?" button's menu: the quick tour and the manual, then the donation page
    and the maker's site, then the About box.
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
        quickTour = 14
    };

    /** A fresh menu with every item enabled and unticked. */
    static juce::PopupMenu create();

    HelpMenu() = delete;
};

} // namespace gloomwick::ui
