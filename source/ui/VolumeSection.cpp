#include "VolumeSection.h"

#include "ControlStyle.h"
#include "GloomwickLookAndFeel.h"

#include "processor/ParameterIds.h"

namespace gloomwick::ui
{

namespace
{
    /** The master volume's name in its read-out: the knob is labelled VOLUME. */
    constexpr const char* volumeReadOutName = "Volume";

    constexpr double volumeResetValue = 0.0;
} // namespace

VolumeSection::VolumeSection (juce::AudioProcessorValueTreeState& parametersToUse)
    : Panel (6.0f)
    , parameters (parametersToUse)
{
    addAndMakeVisible (volumeKnob);
    addChildComponent (valueLabel);
    addAndMakeVisible (bypassButton);

    setUpRotary (volumeKnob, "Master Volume");
    volumeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, ParameterIds::outputGain, volumeKnob);

    // The attachment points double-click at the parameter's default; the volume resets to 0 dB.
    volumeKnob.setDoubleClickReturnValue (true, volumeResetValue, juce::ModifierKeys::altModifier);

    // The read-out under the knob is for the eyes only: clicks go through it.
    styleLabel (valueLabel, false);
    valueLabel.setInterceptsMouseClicks (false, false);

    bypassButton.setClickingTogglesState (true);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, ParameterIds::bypass, bypassButton);

    // What a screen reader announces for the switch, whose word is on the panel.
    bypassButton.setTitle ("Bypass");

    volumeKnob.setExplicitFocusOrder (1);
    volumeKnob.setWantsKeyboardFocus (true);
    bypassButton.setExplicitFocusOrder (2);
}

VolumeSection::~VolumeSection()
{
    // Attachments go before the controls they hold on to.
    bypassAttachment.reset();
    volumeAttachment.reset();
}

void VolumeSection::lookAndFeelChanged()
{
    valueLabel.setColour (juce::Label::textColourId, findColour (GloomwickLookAndFeel::dimTextColourId));
}

void VolumeSection::refreshLabels()
{
    if (auto* parameter = parameters.getParameter (ParameterIds::outputGain))
        valueLabel.setText (parameter->getCurrentValueAsText(), juce::dontSendNotification);
}

juce::String VolumeSection::readOutFor (const juce::Slider& rotary) const
{
    if (&rotary != &volumeKnob)
        return {};

    const auto* parameter = parameters.getParameter (ParameterIds::outputGain);
    return parameter != nullptr ? juce::String (volumeReadOutName) + " " + parameter->getCurrentValueAsText() : juce::String();
}

} // namespace gloomwick::ui
