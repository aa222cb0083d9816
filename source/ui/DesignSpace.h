#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace gloomwick::ui
{

//==============================================================================
/** The editor's design space: every position and size of the window is given
    for a 1024 x 421 window. The parts are laid out in it as it is, and the
    whole panel is shown at the window's zoom (see Zoom).
*/
class DesignSpace final
{
public:
    static constexpr float width = 1024.0f;
    static constexpr float height = 421.0f;

    /** Nearest integer, ties to even, as every design-space conversion rounds. */
    static int roundHalfEven (float value) noexcept { return static_cast<int> (std::nearbyint (value)); }

    DesignSpace() = delete;
};

} // namespace gloomwick::ui
