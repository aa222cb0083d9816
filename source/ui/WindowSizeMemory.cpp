#include "WindowSizeMemory.h"

#include <cmath>

namespace gloomwick::ui
{

std::optional<int> WindowSizeMemory::recall (const juce::ValueTree& state, int minWidth, int maxWidth, float uiSize)
{
    if (! state.hasProperty (widthKey) || std::abs (static_cast<float> (state[uiSizeKey]) - uiSize) > 0.5f)
        return std::nullopt;

    // A state edited by hand, or from a build with other limits, is not trusted.
    const auto width = static_cast<int> (state[widthKey]);

    if (width < minWidth || width > maxWidth)
        return std::nullopt;

    return width;
}

void WindowSizeMemory::remember (juce::ValueTree& state, int width, float uiSize)
{
    state.setProperty (widthKey, width, nullptr);
    state.setProperty (uiSizeKey, uiSize, nullptr);
}

} // namespace gloomwick::ui
