#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace gloomwick::ui
{

//==============================================================================
/** How big the editor is drawn. The whole panel (text, knobs, art and the
    areas that take clicks) is one picture of its 1024 x 421 design size,
    scaled by one factor: the zoom.

    The zoom follows the window. A window of the panel's proportions shows it
    edge to edge; one of other proportions (a window manager's or a host's
    doing) shows it whole at the largest zoom that fits, centred, with bands of
    the background beside or above and below it.
*/
struct Zoom final
{
    /** The zooms the "?" menu offers, in per cent. */
    static constexpr std::array<int, 6> steps { 75, 100, 125, 150, 175, 200 };

    static constexpr int smallestPercent = 75;
    static constexpr int largestPercent = 200;

    /** The window for a zoom in per cent: the design size scaled, each side
        rounded to the nearest pixel (ties to even), as "ui_size" always sized it.
    */
    static juce::Rectangle<int> windowFor (float percent) noexcept;

    /** The window height that keeps the panel's proportions at a width. */
    static int heightForWidth (int width) noexcept;

    /** The factor at which the whole panel fits a window. A height rounded from
        the width (half a pixel either way) still counts as the panel's proportions.
    */
    static float fitting (int windowWidth, int windowHeight) noexcept;

    /** Where the design space lands in an area of the window: scaled to fit and
        centred on whole pixels.
    */
    static juce::AffineTransform placement (juce::Rectangle<int> area) noexcept;

    /** The offered zoom nearest a factor (1.0 is 100 %). */
    static int nearestStep (double factor) noexcept;

    /** The offered zoom a window shows (give or take a constrainer's rounding),
        or 0 when it is between two.
    */
    static int stepShown (int windowWidth, int windowHeight) noexcept;

    Zoom() = delete;
};

//==============================================================================
/** The editor's parts at their design size, shown at the zoom that fits the
    window. It takes no clicks itself, and a screen reader passes over it to the
    controls.
*/
class ZoomedPanel final : public juce::Component
{
public:
    ZoomedPanel();

    /** Scales and centres the panel in an area of its parent. */
    void fitInto (juce::Rectangle<int> area);

    /** The factor it is shown at (1.0 is the design size). */
    float getZoom() const noexcept { return zoom; }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    float zoom = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomedPanel)
};

} // namespace gloomwick::ui
