#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace gloomwick::ui
{

//==============================================================================
/** The editor's design space: every position and size of the window is given
    for a 1024 x 421 window and scaled to the actual one.

    Each of a rectangle's four values is scaled and rounded on its own (the right
    edge is not worked out from x + w), so a control lands on the same pixels
    whichever component it is a child of.
*/
class DesignSpace final
{
public:
    static constexpr float width = 1024.0f;
    static constexpr float height = 421.0f;

    /** The design space stretched over a window of this size in pixels. */
    DesignSpace (int windowWidth, int windowHeight) noexcept
        : scaleX (static_cast<float> (windowWidth) * (1.0f / width))
        , scaleY (static_cast<float> (windowHeight) / height)
    {
    }

    /** A design rectangle in the window's pixels. */
    juce::Rectangle<int> toPixels (float x, float y, float w, float h) const noexcept
    {
        return { roundHalfEven (x * scaleX), roundHalfEven (y * scaleY), roundHalfEven (w * scaleX), roundHalfEven (h * scaleY) };
    }

    /** Nearest integer, ties to even, as every design-space conversion rounds. */
    static int roundHalfEven (float value) noexcept { return static_cast<int> (std::nearbyint (value)); }

private:
    float scaleX, scaleY;
};

} // namespace gloomwick::ui
