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

void Panel::drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool dark)
{
    g.setColour (juce::Colour (dark ? 0xf0060710u : 0xf8f6eee7u));
    g.fillRoundedRectangle (area, corner);

    g.setColour (dark ? juce::Colour (0x161b24u).withAlpha (static_cast<juce::uint8> (87))
                      : juce::Colour (0xfffbf5u).withAlpha (static_cast<juce::uint8> (148)));
    g.fillRoundedRectangle (insetTopLeft (area, 1.0f), juce::jmax (corner - 1.0f, 1.0f));

    g.setColour (GloomwickLookAndFeel::accentFor (dark).withAlpha (static_cast<juce::uint8> (dark ? 71 : 61)));
    g.drawRoundedRectangle (insetTopLeft (area, 0.5f), corner, 1.0f);
}

juce::Rectangle<float> Panel::insetTopLeft (juce::Rectangle<float> r, float d) noexcept
{
    return { r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2.0f * d, 0.0f), juce::jmax (r.getHeight() - 2.0f * d, 0.0f) };
}

void Panel::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds().toFloat(), cornerSize, isDark);
}

std::unique_ptr<juce::AccessibilityHandler> Panel::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

} // namespace gloomwick::ui
