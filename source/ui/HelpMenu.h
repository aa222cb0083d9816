#pragma once

#include "dsp/NoteExpression.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace gloomwick::ui
{

//==============================================================================
/** The "?" button's menu: the quick tour and the manual; the Tuning, Zoom and
    Expression submenus; then the donation page and the maker's site, then the
    About box.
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

        zoomFirst = 30, ///< the Zoom submenu's items, smallest zoom first

        mpeAutomatic = 40,
        mpeOn = 41,
        mpeOff = 42,
        mpeStatus = 43, ///< the disabled line saying whether MPE plays now

        pressureNothing = 50, ///< then the six macros, GROOVE (51) to AGE (56)
        slideNothing = 60 ///< then the six macros, GROOVE (61) to AGE (66)
    };

    /** What the Tuning submenu shows: the active tuning in a line, and whether
        it is the standard one (which ticks "Standard tuning").
    */
    struct TuningSummary
    {
        juce::String description;
        bool isStandard = true;
    };

    /** What the Expression submenu shows: the MPE choice and whether MPE plays
        now, and the macros pressure and slide drive (ExpressionTargets::none
        for nothing).
    */
    struct ExpressionSummary
    {
        dsp::MpeMode mpe = dsp::MpeMode::automatic;
        bool mpePlaying = false;
        dsp::ExpressionTargets targets;
    };

    /** A fresh menu; every item is enabled and unticked but the Tuning
        submenu's description line (disabled), "Standard tuning" (ticked
        while the standard tuning plays), the zoom the window shows, and the
        Expression submenu's MPE line (disabled) and current choices.
    */
    static juce::PopupMenu create (const TuningSummary& tuning, int zoomShown, const ExpressionSummary& expression);

    /** The Tuning submenu on its own. */
    static juce::PopupMenu createTuningMenu (const TuningSummary& tuning);

    /** The Zoom submenu: each offered zoom, the one the window shows ticked
        (none when it shows a size between them, 0).
    */
    static juce::PopupMenu createZoomMenu (int zoomShown);

    /** The zoom in per cent that a Zoom item stands for; 0 for any other ID. */
    static int zoomOf (int itemId) noexcept;

    /** The Expression submenu: the MPE choices and whether MPE plays, then
        what pressure and what slide (with the mod wheel) drive, each ticked
        as chosen.
    */
    static juce::PopupMenu createExpressionMenu (const ExpressionSummary& expression);

    /** The MPE choice an Expression item stands for, if it is one. */
    static std::optional<dsp::MpeMode> mpeModeOf (int itemId) noexcept;

    /** The macro a "Pressure drives" or "Slide and mod wheel drive" item
        stands for (ExpressionTargets::none for "Nothing"), if it is one of
        that submenu's items.
    */
    static std::optional<int> pressureTargetOf (int itemId) noexcept;
    static std::optional<int> slideTargetOf (int itemId) noexcept;

    /** The "?" button's tooltip: what the menu holds, then the active tuning. */
    static juce::String buttonTooltip (const juce::String& tuningDescription);

    HelpMenu() = delete;
};

} // namespace gloomwick::ui
