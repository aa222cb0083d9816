#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace gloomwick
{

/** The master volume's range in dB: the "output_gain" parameter's, and the one
    that anything setting the volume from outside (a user preset file, the render
    tool's options) is held to.
*/
namespace OutputGainRange
{
    inline constexpr float minDb = -24.0f;
    inline constexpr float maxDb = 12.0f;
} // namespace OutputGainRange

/** Builds the eleven host parameters in their fixed host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** Text of a macro value: one decimal, then " %". */
juce::String macroValueToText (float value, int maximumLength);

/** Text of the master volume: one decimal, then " dB". */
juce::String gainValueToText (float value, int maximumLength);

/** Text of the window size: a whole number (ties to even), then " %". */
juce::String uiSizeValueToText (float value, int maximumLength);

/** A parameter's current value in its own units: the normalised value limited to
    0..1, taken through the parameter's range and snapped to its step.
    A missing parameter (nullptr) reads as 0.
*/
float readParameter (const juce::RangedAudioParameter* parameter) noexcept;

/** Same as readParameter, looking the parameter up by ID first (not for the audio thread). */
float readParameter (const juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID);

} // namespace gloomwick
