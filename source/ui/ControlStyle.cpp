/*
 * Helpers that only set properties on the component passed in, so calling them again reapplies the
 * same look.
 */
#include "ControlStyle.h"

namespace gloomwick::ui
{

void styleLabel (juce::Label& label, bool large)
{
    label.setJustificationType (large ? juce::Justification::centredLeft : juce::Justification::centred);
    label.setFont (juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), large ? 11.0f : 8.5f, juce::Font::bold)));
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
}

void setUpRotary (juce::Slider& slider, const juce::String& accessibleTitle)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The arc spans 1.64π radians, about 295 degrees; true stops the knob at both ends instead of
    // wrapping round.
    slider.setRotaryParameters (1.18f * juce::MathConstants<float>::pi, 2.82f * juce::MathConstants<float>::pi, true);
    slider.setTitle (accessibleTitle);
}

} // namespace gloomwick::ui
