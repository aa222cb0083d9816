#include "FocusRing.h"

#include "GloomwickLookAndFeel.h"

namespace gloomwick::ui
{

namespace
{
    constexpr float lineWidth = 2.0f;
} // namespace

FocusRing::FocusRing()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void FocusRing::surround (juce::Rectangle<int> controlArea)
{
    // The ring's line is centred on the outset, so the component reaches a
    // line's width further out.
    const auto area = controlArea.expanded (outset + static_cast<int> (lineWidth));

    if (getBounds() != area)
        setBounds (area);

    setVisible (true);
}

void FocusRing::paint (juce::Graphics& g)
{
    const auto accent = findColour (GloomwickLookAndFeel::accentColourId);
    const auto ring = getLocalBounds().toFloat().reduced (lineWidth * 0.5f + 1.0f);

    g.setColour (accent);
    g.drawRoundedRectangle (ring, 5.0f, lineWidth);
}

} // namespace gloomwick::ui
