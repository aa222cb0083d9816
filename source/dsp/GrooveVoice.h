#pragma once

#include "Envelope.h"
#include "Patch.h"
#include "VoiceDsp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace gloomwick::dsp
{

//==============================================================================
/**
    One monophonic note of the instrument: three main oscillators, an interval
    oscillator, four layers, noise and a note-on click through the ladder
    filter, shaped by two envelopes, the beat-locked groove gate and wobble.

    The processor hands every voice the block's RenderSettings before the
    synthesiser renders; the voice applies the macros to its own sound.
*/
class GrooveVoice final : public juce::SynthesiserVoice
{
public:
    GrooveVoice();

    //==============================================================================
    /** Sets the sample rate of the voice and its envelopes and clears the filter.
        Call once before the voice is added to a synthesiser.
    */
    void prepare (double sampleRate);

    /** Takes a copy of this block's settings and re-derives the envelopes. */
    void setRenderSettings (const RenderSettings& newSettings);

    /** Recomputes both envelopes' parameters from the current settings. */
    void updateEnvelopes();

    /** Reseeds the voice's random source (noise, start phases, drift), so that
        a render can be repeated exactly.
    */
    void setRandomSeed (juce::int64 seed);

    //==============================================================================
    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Longest stretch of samples rendered in one pass of the renderer. */
    static constexpr int chunkSize = 64;

private:
    //==============================================================================
    /** Everything that stays fixed while one block of one note is rendered. */
    struct BlockConstants
    {
        float f0 = 0.0f, sampleRate = 44100.0f, velocityGain = 0.0f;
        double beatsPerSample = 0.0;
        float grooveDepth = 0.0f, grooveThreshold = 0.0f;
        float wobbleRate = 0.0f, wobbleDepth = 0.0f;
        float vibratoDepth = 0.0f, vibratoIncrement = 0.0f;
        float pitchEnvDecay = 1.0f;
        float ratioB = 1.0f, ratioInterval = 1.0f;
        float pulseWidthA = 0.5f, pulseWidthB = 0.5f;
        float levelA = 0.0f, levelB = 0.0f, levelSub = 0.0f, levelInterval = 0.0f;
        float noiseAmount = 0.0f, clickGain = 0.0f, clickDecay = 0.0f;
        float cutoffBase = 0.0f, cutoffEnvOctaves = 0.0f, cutoffLimit = 0.0f, cutoffToExponent = 0.0f;
        float saturatorK = 1.0f, saturatorGain = 1.0f;
        float feedbackInput = 1.0f, feedbackScale = 0.0f, dirt = 0.0f;

        struct ActiveLayer
        {
            size_t index = 0;
            std::int32_t wave = 4;
            float pulseWidth = 0.5f, driftShare = 0.0f, ratio = 1.0f, level = 0.0f, decay = 1.0f;
            float ringOffset = 1.0f, ringScale = 0.0f;
            bool gritty = false;
            float grit = 0.0f, gritSteps = 1.0f, gritDrive = 1.0f;
        };

        std::array<ActiveLayer, 4> layers {};
        int numLayers = 0;
    };

    struct ControlBuffers;
    struct WorkBuffers;
    struct ControlStepper;
    struct LadderStepper;

    void updateBlockConstants();
    void renderBlock (juce::AudioBuffer<float>&, int startSample, int numSamples, double beatOrigin, long long originSamples) noexcept;
    void renderOscillators (const ControlBuffers&, WorkBuffers&, int numSamples) noexcept;

    //==============================================================================
    RenderSettings settings;
    Envelope ampEnvelope, filterEnvelope;
    LadderFilter ladder;

    /** The ladder's feedback tap, (1 + resonance) times its last stage, as the
        renderer carried it, and the factor it was carried with. Working it out
        again from the last stage at every block would round differently and
        make the sound depend on the host's block size.
    */
    float ladderFeedback = 0.0f, ladderFeedbackInput = 0.0f;
    juce::Random random;
    double voiceSampleRate = 44100.0;
    std::int32_t noteNumber = 60;
    float velocity = 0.0f;
    float pitchBendSemitones = 0.0f;
    float driftCents = 0.0f;
    float phaseA = 0.0f, phaseB = 0.0f, phaseSub = 0.0f, phaseInterval = 0.0f;
    std::array<float, 4> layerPhase {};
    std::array<float, 4> layerAmp {};
    float vibratoPhase = 0.0f;
    float pitchEnvNow = 0.0f;
    float clickNow = 0.0f;
    float previousPhaseA = 0.0f;

    BlockConstants constants;
    bool constantsNeedUpdate = true;

    JUCE_LEAK_DETECTOR (GrooveVoice)
};

} // namespace gloomwick::dsp
