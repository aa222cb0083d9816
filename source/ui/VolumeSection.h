#pragma once

#include "Panel.h"

#include "ContextMenuControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace gloomwick::ui
{

//==============================================================================
/** The bottom-right corner, on its own panel: the master volume knob with its
    (hidden) value label, and the "BYPASS" switch, each bound to its parameter.
*/
class VolumeSection final : public Panel
{
public:
    explicit VolumeSection (juce::AudioProcessorValueTreeState&);
    ~VolumeSection() override;

    /** Takes the theme's colours for the value label. */
    void lookAndFeelChanged() override;

    /** Refreshes the value label's text, without change notifications. */
    void refreshLabels();

    /** "Volume value" for the volume knob, or empty for any other slider. */
    juce::String readOutFor (const juce::Slider&) const;

    /** What the two controls' tooltips say. */
    static constexpr const char* volumeTooltip = "VOLUME: master volume";
    static constexpr const char* bypassTooltip = "BYPASS: A/B the whole thing";

    ContextMenuSlider volumeKnob;
    juce::Label valueLabel;
    ContextMenuButton bypassButton { "BYPASS" };

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> volumeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSection)
};

} // namespace gloomwick::ui
