#pragma once

#include "ContextMenuControls.h"
#include "processor/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace gloomwick::ui
{

//==============================================================================
/** The knob deck: the six macro knobs on their backing, each bound to its
    parameter, with its title painted above it.

    The captions under the knobs belong to the panel art. The deck's bounds are
    its backing; the editor places the knobs inside it.
*/
class MacroDeck final : public juce::Component
{
public:
    explicit MacroDeck (juce::AudioProcessorValueTreeState&);
    ~MacroDeck() override;

    /** One macro knob: the parameter it drives, the title painted above it, the
        caption the panel art prints below it, what its tooltip says, and its
        (hidden) value label.
    */
    struct MacroKnob
    {
        juce::String paramID;
        juce::String title;
        juce::String caption;
        juce::String tooltip;
        ContextMenuSlider slider;
        juce::Label valueLabel;
    };

    /** The title painted above a macro's knob, GROOVE (0) to AGE (5). */
    static juce::String titleOf (size_t macroIndex);

    /** Chooses the Dark (true) or Light (false) colours and repaints. */
    void lookAndFeelChanged() override;

    /** Refreshes the value labels' texts, without change notifications. */
    void refreshLabels();

    /** "Name value" for one of the knobs, or empty for any other slider. */
    juce::String readOutFor (const juce::Slider&) const;

    //==============================================================================
    void paint (juce::Graphics&) override;

    std::array<MacroKnob, ParameterIds::numMacros> knobs;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::AudioProcessorValueTreeState& parameters;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroDeck)
};

} // namespace gloomwick::ui
