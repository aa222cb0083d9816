#pragma once

#include "Patch.h"
#include "TuningTable.h"
#include "VoiceBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace gloomwick::dsp
{

//==============================================================================
/**
    One monophonic note of the instrument: three main oscillators, an interval
    oscillator, four layers, noise and a note-on click through the ladder
    filter, shaped by two envelopes, the beat-locked groove gate and wobble.

    The processor hands every voice the block's RenderSettings before the
    synthesiser renders; the voice applies the macros to its own sound.

    The voice is the synthesiser's handle on one lane of a VoiceBank, where
    its state lives: the framework keeps its note and channel, the voice its
    lane, and every call writes straight into the lane. GloomwickSynthesiser
    gives each voice its lane when the voice is added, and renders all voices
    of a bank together. Until it has a lane, a voice holds nothing and
    ignores every call but canPlaySound().
*/
class GrooveVoice final : public juce::SynthesiserVoice
{
public:
    GrooveVoice() = default;
    ~GrooveVoice() override = default;

    /** Gives the voice its lane in a bank; GloomwickSynthesiser does, as it takes the voice. */
    void attachToLane (VoiceBank& bank, int lane) noexcept;

    /** The voice's lane, or -1 before it has one. */
    int getLane() const noexcept { return home != nullptr ? lane : -1; }

    //==============================================================================
    /** Sets the sample rate of the voice and its envelopes and clears the filter. */
    void prepare (double sampleRate);

    /** Takes this block's settings. Only the beat position and the transport
        move from block to block as a rule; the envelopes and the block's
        constants are derived again only when something else changed.
    */
    void setRenderSettings (const RenderSettings& newSettings);

    /** As setRenderSettings (newSettings), for a voice among several handed the
        same settings one after another: alike is the voice handed them just
        before (or nullptr for the first), from which this one takes what the
        settings alone decide, so that they are derived once for all voices.
    */
    void setRenderSettings (const RenderSettings& newSettings, const GrooveVoice* alike);

    /** The table the voice takes its key's frequency from, which must outlive
        the voice's use of it; nullptr, or a standard table, keeps the keyboard's
        own equal temperament. Audio thread.
    */
    void setTuning (const TuningTable* table) noexcept;

    /** Takes the key's frequency from the tuning again before the next sample,
        after the table changed under a sounding note. Audio thread.
    */
    void retune() noexcept;

    /** The key's frequency with the pitch wheel, as the last rendered block
        used it: before the pitch envelope, the drift and the vibrato.
    */
    float getNoteFrequency() const noexcept;

    /** What the voice's lane holds of its note, its settings and its
        expression; a voice without a lane reads a lane at rest.
    */
    const VoiceLanes::Record& laneRecord() const noexcept;

    /** Reseeds the voice's random source (noise, start phases, drift), so that
        a render can be repeated exactly.
    */
    void setRandomSeed (juce::int64 seed);

    /** Frees the voice after the bank found its note ended. */
    void endNote() { clearCurrentNote(); }

    //==============================================================================
    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;

    /** Renders this voice's lane on its own through its bank, and frees the
        voice once its note has ended. GloomwickSynthesiser renders all lanes
        of a bank at once instead, with the same result.
    */
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

private:
    VoiceBank* bank = nullptr;
    VoiceLanes* home = nullptr;
    int lane = 0;

    JUCE_LEAK_DETECTOR (GrooveVoice)
};

} // namespace gloomwick::dsp
