#include "ReadOutPlaces.h"

#include <cmath>

namespace gloomwick::ui
{

juce::Rectangle<int> ReadOutPlaces::toWindow (juce::Rectangle<float> design, juce::Rectangle<int> window)
{
    const auto sx = static_cast<float> (window.getWidth()) / 1024.0f;
    const auto sy = static_cast<float> (window.getHeight()) / 421.0f;
    const auto round = [] (float v)
    { return static_cast<int> (std::nearbyint (v)); };

    return { window.getX() + round (design.getX() * sx), window.getY() + round (design.getY() * sy), round (design.getWidth() * sx), round (design.getHeight() * sy) };
}

juce::Rectangle<int> ReadOutPlaces::placeTooltip (juce::Rectangle<int> tipSize, juce::Point<int> mouse, juce::Rectangle<int> window)
{
    const auto scene = toWindow ({ sceneX, sceneY, sceneW, sceneH }, window);
    const auto width = tipSize.getWidth(), height = tipSize.getHeight();

    // Bottom controls (knobs, volume, bypass) get their tip just above the deck;
    // the buttons at the top get theirs below the top bar.
    const auto y = mouse.y >= scene.getBottom() ? scene.getBottom() - height : scene.getY();
    auto tip = juce::Rectangle<int> (mouse.x - width / 2, y, width, height);

    if (width <= scene.getWidth())
        tip.setX (juce::jlimit (scene.getX(), scene.getRight() - width, tip.getX()));

    return tip.constrainedWithin (window);
}

juce::Rectangle<int> ReadOutPlaces::volumeReadOutLimits (juce::Rectangle<int> window)
{
    return toWindow ({ deckX, deckY, deckW, deckH }, window).reduced (4);
}

} // namespace gloomwick::ui
