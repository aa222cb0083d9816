#include "Panel.h"

#include "GloomwickLookAndFeel.h"

namespace gloomwick::ui
{

Panel::Panel (float cornerSizeToUse)
    : cornerSize (cornerSizeToUse)
{
    // A click beside the controls reaches the window, as a click on the panel art does.
    setInterceptsMouseClicks (false, true);
}

juce::Rectangle<float> Panel::insetTopLeft (juce::Rectangle<float> r, float d) noexcept
{
    return { r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2.0f * d, 0.0f), juce::jmax (r.getHeight() - 2.0f * d, 0.0f) };
}

void Panel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    g.setColour (findColour (GloomwickLookAndFeel::boxFillColourId));
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (findColour (GloomwickLookAndFeel::boxSheenColourId));
    g.fillRoundedRectangle (insetTopLeft (area, 1.0f), juce::jmax (cornerSize - 1.0f, 1.0f));

    g.setColour (findColour (GloomwickLookAndFeel::boxOutlineColourId));
    g.drawRoundedRectangle (insetTopLeft (area, 0.5f), cornerSize, 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> Panel::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

} // namespace gloomwick::ui
