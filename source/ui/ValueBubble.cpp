#include "ValueBubble.h"

#include "GloomwickLookAndFeel.h"

namespace gloomwick::ui
{

namespace
{
    /** Room between the bubble's bottom and the control's top, at 100 %: enough
        to leave the knob titles painted above the knobs readable. The titles keep
        their size in smaller windows, so the room never shrinks below this.
    */
    constexpr float gapAboveControl = 26.0f;
    constexpr float bubbleHeight = 20.0f;
    constexpr float horizontalPadding = 8.0f;
    constexpr float baseFontHeight = 11.0f;
} // namespace

ValueBubble::ValueBubble()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false); // the knob itself tells a screen reader its value
}

void ValueBubble::showAbove (juce::Rectangle<int> controlArea, const juce::String& newText, float scale, juce::Rectangle<int> limits)
{
    fontHeight = baseFontHeight * scale;

    const auto font = GloomwickLookAndFeel::boldFont (fontHeight);
    const auto textWidth = juce::GlyphArrangement::getStringWidthInt (font, newText);
    const auto width = juce::roundToInt (static_cast<float> (textWidth) + 2.0f * horizontalPadding * scale);
    const auto height = juce::roundToInt (bubbleHeight * scale);

    auto area = juce::Rectangle<int> (width, height)
                    .withCentre ({ controlArea.getCentreX(), 0 })
                    .withBottomY (controlArea.getY() - juce::roundToInt (gapAboveControl * juce::jmax (scale, 1.0f)));

    // Near the window's edges the bubble slides inwards rather than being cut off.
    if (! limits.isEmpty())
        area = area.constrainedWithin (limits);
    else if (auto* parent = getParentComponent())
        area = area.constrainedWithin (parent->getLocalBounds().reduced (2));

    if (text != newText || getBounds() != area)
    {
        text = newText;
        setBounds (area);
        repaint();
    }

    setVisible (true);
}

void ValueBubble::paint (juce::Graphics& g)
{
    const auto accent = findColour (GloomwickLookAndFeel::accentColourId);
    const auto fill = findColour (GloomwickLookAndFeel::popupColourId);
    const auto textColour = findColour (GloomwickLookAndFeel::textColourId);

    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const auto corner = juce::jmin (5.0f, area.getHeight() * 0.5f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (204)));
    g.drawRoundedRectangle (area, corner, 1.0f);

    g.setColour (textColour);
    g.setFont (GloomwickLookAndFeel::boldFont (fontHeight));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}

} // namespace gloomwick::ui
