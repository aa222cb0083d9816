#pragma once

#include "Envelope.h"
#include "OscillatorKernels.h"
#include "Patch.h"
#include "TuningTable.h"
#include "VectorTargets.h"
#include "VoiceDsp.h"
#include "WaveShapes.h"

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

    The voice keeps the note's state; GloomwickSynthesiser's VoiceBank renders
    all voices together, through the bank functions below. There is no second
    renderer: a voice plays only inside a GloomwickSynthesiser.
*/
class GrooveVoice final : public juce::SynthesiserVoice
{
public:
    GrooveVoice();
    ~GrooveVoice() override;

    //==============================================================================
    /** Sets the sample rate of the voice and its envelopes and clears the filter.
        Call once before the voice is added to a synthesiser.
    */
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

    /** Recomputes both envelopes' parameters from the current settings. */
    void updateEnvelopes();

    /** The table the voice takes its key's frequency from, which must outlive
        the voice's use of it; nullptr, or a standard table, keeps the keyboard's
        own equal temperament. Audio thread.
    */
    void setTuning (const TuningTable* table) noexcept;

    /** Takes the key's frequency from the tuning again before the next sample,
        after the table changed under a sounding note. Audio thread.
    */
    void retune() noexcept { noteConstantsNeedUpdate = true; }

    /** The key's frequency with the pitch wheel, as the last rendered block
        used it: before the pitch envelope, the drift and the vibrato.
    */
    float getNoteFrequency() const noexcept { return constants.f0; }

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

    /** Adds nothing: the voice is rendered by GloomwickSynthesiser's bank,
        together with the other voices (see VoiceBank). Reaching this means the
        voice was put in a synthesiser of another kind.
    */
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Longest stretch of samples rendered in one pass of the renderer. */
    static constexpr int chunkSize = 64;

    //==============================================================================
    /** Where a block's beat positions are counted from: the beat at the origin
        and the samples from there to the buffer's first sample.
    */
    struct BeatOrigin
    {
        double beat = 0.0;
        long long samples = 0;
    };

    /** What the voice bank needs to run this voice's ladder and the coupling
        high-pass after it in one of its lanes: the four stages, the feedback tap
        carried along, the high-pass's state and the block's constants.
    */
    struct LadderLane
    {
        LadderFilter state;
        float feedback = 0.0f, dirt = 0.0f, feedbackInput = 1.0f, feedbackScale = 0.0f;
        DcBlocker dcBlocker;
        float dcBlockerPole = 0.0f;
    };

    /** Readies the voice for a block rendered by the voice bank: brings the
        block's constants up to date and returns where its beat is counted from.
        Only for a voice that is playing.
    */
    BeatOrigin beginBankBlock() noexcept;

    /** The ladder's state and constants for this block (valid after beginBankBlock()). */
    LadderLane getLadderLane() const noexcept;

    /** Takes back the ladder's stages, its feedback tap and the coupling
        high-pass's state at the end of a block.
    */
    void setLadderState (const LadderFilter& state, float feedback, const DcBlocker& dcBlockerState) noexcept;

    /** The main oscillators' phases, which the bank steps in its lanes. */
    MainOscillatorPhases getMainPhases() const noexcept;
    void setMainPhases (const MainOscillatorPhases&) noexcept;

    /** True if oscillator B restarts with every cycle of A. */
    bool hasHardSync() const noexcept;

    /** The serial per-sample controls that the bank steps in its lanes: the
        vibrato's phase, the pitch envelope and the click's level, with the
        steps of this block.
    */
    struct LaneControls
    {
        float vibratoPhase, vibratoIncrement, pitchEnv, pitchEnvDecay, click, clickDecay;
    };

    LaneControls getLaneControls() const noexcept;
    void setLaneControls (float vibratoPhase, float pitchEnv, float click) noexcept;

    /** The envelopes' lane states and what turns them into the output gain and
        the ladder's coefficient: the bank steps both envelopes in its lanes.
    */
    struct EnvelopeLanes
    {
        Envelope::Lane amp, filter;
        float velocityGain, cutoffBase, cutoffEnvOctaves, cutoffLimit, cutoffToExponent;
    };

    EnvelopeLanes getEnvelopeLanes() const noexcept;

    /** Takes back the stages and levels the bank's lanes reached. */
    void setEnvelopeLanes (const Envelope::Lane& amp, const Envelope::Lane& filter) noexcept;

    /** True if this voice's beat-locked gate and wobble follow the same beat
        and settings as the other voice's in this block (after beginBankBlock()
        for both), so that the bank can compute them once for both.
    */
    bool sharesBeatWith (const GrooveVoice& other) const noexcept;

    /** Computes the beat-locked gate and the wobble's sine argument of the
        chunk's samples, for renderBankPitch().
    */
    void renderBeatControls (BeatOrigin, int firstSample, int numSamples, float* gate, float* wobbleArgument) const noexcept;

    /** What the bank needs to work out this voice's pitch and the main
        oscillators' increments in its lanes.
    */
    struct PitchLane
    {
        float f0, sampleRate, driftCents, wobbleDepth, vibratoDepth, ratioB, ratioInterval;
    };

    PitchLane getPitchLane() const noexcept;

    /** What the bank needs to render this voice's main oscillators, their mix
        and the input saturation in its lanes.
    */
    struct SourceLane
    {
        Waveform waveA, waveB, waveSub;
        float pulseWidthA, pulseWidthB;
        float levelA, levelB, levelSub, levelInterval;
        float saturatorK, saturatorGain;
        bool hasLayers;
    };

    SourceLane getSourceLane() const noexcept;

    /** The most layers a voice sounds. */
    static constexpr int maxLayers = 4;

    /** One of the voice's sounding layers as the bank runs it in its lanes:
        its constants for the block and the phase and level it carries.
    */
    struct LayerLane
    {
        std::int32_t wave;
        float pulseWidth, driftShare, ratio, level, decay;
        float ringOffset, ringScale;
        bool gritty;
        float grit, gritSteps, gritDrive;
        float phase, amp;
    };

    /** How many layers sound in this block, 0..maxLayers (after beginBankBlock()). */
    int getNumLayers() const noexcept { return constants.numLayers; }

    /** The slot-th sounding layer, for slot < getNumLayers(). */
    LayerLane getLayerLane (int slot) const noexcept;

    /** Takes back the phase and level the slot-th sounding layer reached. */
    void setLayerState (int slot, float phase, float amp) noexcept;

    /** The bank's columns, [sample][lane] with one row every stride floats:
        the click's level the lanes computed, and the noise and click the voices add.
    */
    struct BankColumns
    {
        const float* click;
        float *noise, *clickOut;
        int stride;
    };

    /** Renders what only the voices themselves can through one chunk of at
        most chunkSize samples: each one's noise and click from its own random
        stream, voice v in lane v (see renderNoiseLanes()).
    */
    static void renderBankSources (GrooveVoice* const* voices, int numVoices, int numSamples, const BankColumns& columns) noexcept;

    /** Frees the voice once its amplitude envelope has ended; call after the
        bank has rendered the block.
    */
    void endBankBlock();

private:
    //==============================================================================
    /** Everything that stays fixed while one block of one note is rendered.
        Most of it follows from the settings and the sample rate alone; the
        key, the wheel, the velocity and the note's drift give the rest.
    */
    struct BlockConstants
    {
        // Of the note: the key's frequency, the velocity's gain and the cutoff.
        float f0 = 0.0f, sampleRate = 44100.0f, velocityGain = 0.0f;

        // Of the settings alone.
        double beatsPerSample = 0.0;
        float grooveDepth = 0.0f, grooveThreshold = 0.0f;
        float wobbleRate = 0.0f, wobbleDepth = 0.0f;
        float vibratoDepth = 0.0f, vibratoIncrement = 0.0f;
        float pitchEnvDecay = 1.0f;
        float ratioB = 1.0f, ratioInterval = 1.0f;
        float pulseWidthA = 0.5f, pulseWidthB = 0.5f;
        float levelA = 0.0f, levelB = 0.0f, levelSub = 0.0f, levelInterval = 0.0f;
        float noiseAmount = 0.0f, clickGain = 0.0f, clickDecay = 0.0f;
        float cutoffNeon = 1.0f, cutoffFright = 1.0f;
        float cutoffBase = 0.0f, cutoffEnvOctaves = 0.0f, cutoffLimit = 0.0f, cutoffToExponent = 0.0f;
        float saturatorK = 1.0f, saturatorGain = 1.0f;
        float feedbackInput = 1.0f, feedbackScale = 0.0f, dirt = 0.0f;
        float dcBlockerPole = 0.0f;

        struct ActiveLayer
        {
            size_t index = 0;
            std::int32_t wave = 4;
            float pulseWidth = 0.5f, driftSharePerCent = 0.0f, driftShare = 0.0f, ratio = 1.0f, level = 0.0f, decay = 1.0f;
            float ringOffset = 1.0f, ringScale = 0.0f;
            bool gritty = false;
            float grit = 0.0f, gritSteps = 1.0f, gritDrive = 1.0f;
        };

        std::array<ActiveLayer, maxLayers> layers {};
        int numLayers = 0;
    };

    void updateBlockConstants();
    void updateSoundConstants();
    void updateNoteConstants();
    BeatOrigin blockBeatOrigin() const noexcept;

    //==============================================================================
    RenderSettings settings;
    Envelope ampEnvelope, filterEnvelope;
    LadderFilter ladder;

    /** The coupling high-pass between the ladder and the amplifier: pulse
        waves and other lopsided mixes leave a steady offset that the ladder
        passes, and the gate and envelopes would chop it into thumps.
    */
    DcBlocker dcBlocker;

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
    std::array<float, maxLayers> layerPhase {};
    std::array<float, maxLayers> layerAmp {};
    float vibratoPhase = 0.0f;
    float pitchEnvNow = 0.0f;
    float clickNow = 0.0f;
    float previousPhaseA = 0.0f;

    BlockConstants constants;

    /** What has to be derived again before the next block: the settings'
        share of the constants (which makes the note's share stale too), or
        only the note's share, after a new note, a wheel move or a retuning.
    */
    bool soundConstantsNeedUpdate = true, noteConstantsNeedUpdate = true;
    const TuningTable* tuning = nullptr;

    JUCE_LEAK_DETECTOR (GrooveVoice)
};

} // namespace gloomwick::dsp
