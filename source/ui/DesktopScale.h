#pragma once

#include <juce_core/juce_core.h>

namespace gloomwick::ui
{

//==============================================================================
/** The zoom a first opening takes from the desktop's scale.

    On Linux the desktop says how big it draws in two places: Xft.dpi in the X
    resource manager (96 is 100 %; desktops with fractional scaling write 120,
    144 and the like there), and a scaling factor (GDK_SCALE, with
    GDK_DPI_SCALE for fractions). The framework reads neither Xft.dpi nor the
    fractions: its display scale is a whole number from the desktop's settings,
    and only the stand-alone app draws at it (a plug-in's display scale is 1).
    The editor makes up the difference with its zoom.
*/
struct DesktopScale final
{
    /** What the desktop says, as read or as a test sets it. */
    struct Reading
    {
        double xftDpi = 0.0; ///< 0 when the X resources do not set it
        double scalingFactor = 0.0; ///< GDK_SCALE x GDK_DPI_SCALE; 0 when unset
        double drawnAt = 1.0; ///< the framework's display scale, which windows are already drawn at
    };

    /** Xft.dpi, the scaling factor and the primary display's scale, now. */
    static Reading read();

    /** The offered zoom nearest the desktop's scale, after what the framework
        already draws; never below 100 %.
    */
    static int zoomFor (const Reading&) noexcept;

    /** The value of "Xft.dpi" in the text of an X resource manager; 0 when absent. */
    static double xftDpiIn (const juce::String& resources);

    /** The X resource manager's text of the display in $DISPLAY; empty without one. */
    static juce::String readXResources();

    DesktopScale() = delete;
};

} // namespace gloomwick::ui
