#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

//==============================================================================
/** Sets one parameter from a value in its own units (macros 0..100, dB, per cent)
    inside one host gesture: the value is snapped to the parameter's step,
    normalised and limited to 0..1. An ID the tree does not hold is ignored.
*/
void setParameterValue (juce::AudioProcessorValueTreeState& parameters,
                        const juce::String& parameterID,
                        float plainValue);

//==============================================================================
/** Which factory preset is current, and the writing of its macro positions
    into the macro parameters.

    The index is written by the message thread and read by the audio thread at
    the start of every block, so it lives in an atomic and is always within the
    table's range. Silencing voices and clearing effect tails on a preset change
    is the processor's job, not this class's.
*/
struct PresetSelection final
{
    explicit PresetSelection (juce::AudioProcessorValueTreeState& parametersToWrite) noexcept
        : parameters (parametersToWrite)
    {
    }

    /** Makes the (clamped) preset current and moves the six macro parameters to
        its voiced positions, one gesture each, in the order groove, fright, neon,
        punch, space, age. No other parameter is touched.
    */
    void applyPreset (int index);

    /** As applyPreset(), writing the macros through the given parameters (the
        six in their order) instead of looking them up: for the audio thread,
        where a MIDI program change selects a preset.
    */
    void applyPreset (int index, const std::array<juce::RangedAudioParameter*, 6>& macroParameters) noexcept;

    /** Makes the (clamped) preset current without writing any parameter, so that
        restored macro values stay as they were saved.
    */
    void setCurrentIndex (int index);

    /** The current preset's index, 0 to 33. */
    int getCurrentIndex() const noexcept;

    /** Counts every change of the current preset, including a change to the
        preset that was already current (a reloaded state, a host choosing the
        same program again). Whoever shows the current preset compares it with
        the count it last saw; any thread may have made the change.
    */
    juce::uint32 getChangeCount() const noexcept { return changeCount.load(); }

    /** The current preset's table entry. Safe on the audio thread. */
    const FactoryPreset& getCurrentPreset() const;

    /** A copy of the current preset's name. */
    juce::String getCurrentPresetName() const;

    /** Indices, ascending, of the presets whose category equals the argument
        exactly; an empty category gives all of them.
    */
    juce::Array<int> getPresetIndicesInCategory (const juce::String& category) const;

    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<int> currentIndex { 0 };

private:
    std::atomic<juce::uint32> changeCount { 0 };

    static int clampIndex (int index);

    JUCE_DECLARE_NON_COPYABLE (PresetSelection)
};
