#include "PresetBar.h"

#include "ControlStyle.h"

namespace gloomwick::ui
{

PresetBar::PresetBar()
    : Panel (5.0f)
{
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);

    styleLabel (nameLabel, true);
    nameLabel.setJustificationType (juce::Justification::centred);

    previousButton.onClick = [this]
    {
        if (onStep != nullptr)
            onStep (false);
    };
    nextButton.onClick = [this]
    {
        if (onStep != nullptr)
            onStep (true);
    };

    // What a screen reader announces for the controls that have no visible words.
    previousButton.setTitle ("Previous preset");
    nextButton.setTitle ("Next preset");
    nameLabel.setTitle ("Preset");

    previousButton.setExplicitFocusOrder (1);
    nextButton.setExplicitFocusOrder (2);
}

void PresetBar::showPreset (const juce::String& presetName)
{
    nameLabel.setText (presetName, juce::dontSendNotification);

    if (previousButton.getDescription() != presetName)
    {
        previousButton.setDescription (presetName);
        nextButton.setDescription (presetName);
    }
}

void PresetBar::setDark (bool shouldBeDark)
{
    isDark = shouldBeDark;
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (isDark ? 0xffedf4d8u : 0xff18131au));

    nameLabel.repaint();
    previousButton.repaint();
    nextButton.repaint();
    repaint();
}

} // namespace gloomwick::ui
