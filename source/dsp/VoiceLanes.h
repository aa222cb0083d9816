#pragma once

#include "Envelope.h"
#include "NoiseLanes.h"
#include "NoteExpression.h"
#include "Patch.h"
#include "TuningTable.h"

#include <array>
#include <cstdint>
#include <limits>

namespace gloomwick::dsp
{

//==============================================================================
/**
    The state of up to 16 voices, side by side: the one place a voice's state
    lives. What the voice bank steps every sample is kept lane by lane in
    arrays (one array per value, one element per voice), so that its kernels
    load a register's worth of voices at once; what only changes with a note,
    a wheel move or the settings is kept in one record per lane.

    A GrooveVoice is the synthesiser's handle on one lane: note starts and
    stops, the wheel and the settings write straight into it, and the bank
    renders from it and leaves its results in it. Nothing is copied in or out
    around a block.

    Every operation here runs on the audio thread (or before playback starts).
*/
class VoiceLanes final
{
public:
    static constexpr int size = NoiseLanes::maxLanes;
    static constexpr int maxLayers = 4;

    /** Longest stretch of samples rendered in one pass of the bank. */
    static constexpr int chunkSize = 64;

    //==============================================================================
    /** The vibrato's phase, the pitch envelope and the click's level, with their steps. */
    struct alignas (32) Controls
    {
        float vibratoPhase[size], vibratoIncrement[size];
        float pitchEnv[size], pitchEnvDecay[size];
        float click[size], clickDecay[size];
    };

    /** The main oscillators' phases, and whether B follows A. */
    struct alignas (32) Phases
    {
        float a[size], b[size], sub[size], interval[size];
        float previousA[size]; // A's phase before its latest advance
        float hardSync[size]; // 1 or 0
    };

    /** The running values of one envelope (EnvelopeRules::Running), one array per value. */
    struct alignas (32) EnvelopeArrays
    {
        float stage[size], level[size];
        float attackRate[size], decayRate[size], releaseRate[size], sustain[size];
    };

    /** Both envelopes and what turns them into the output gain and the
        ladder's coefficient, and whether the lane's gate is the first lane's.
    */
    struct alignas (32) Envelopes
    {
        EnvelopeArrays amp, filter;
        float velocityGain[size], cutoffBase[size], cutoffEnvOctaves[size];
        float cutoffLimit[size], cutoffToExponent[size];
        float sharesGate[size]; // 1 or 0, for the block
    };

    /** What turns the controls into the pitch and the increments, and
        whether the lane's wobble is the first lane's.
    */
    struct alignas (32) Pitches
    {
        float f0[size], inverseSampleRate[size], driftCents[size];
        float wobbleDepth[size], vibratoDepth[size];
        float ratioB[size], ratioInterval[size];
        float sharesWobble[size]; // 1 or 0, for the block
    };

    /** What turns the phases into the ladder's input: waveforms by their
        codes, widths, levels and the saturation.
    */
    struct alignas (32) Sources
    {
        float waveA[size], waveB[size], waveSub[size];
        float widthA[size], widthB[size];
        float levelA[size], levelB[size], levelSub[size], levelInterval[size];
        float saturatorK[size], saturatorGain[size];
        float hasLayers[size]; // 1 or 0
    };

    /** The patch's four layers, layer by layer. A layer a lane leaves silent
        has no level, no decay, no ring modulation and no grit there.
    */
    struct alignas (32) Layers
    {
        float wave[maxLayers][size], width[maxLayers][size];
        float driftShare[maxLayers][size], ratio[maxLayers][size];
        float level[maxLayers][size], decay[maxLayers][size];
        float ringOffset[maxLayers][size], ringScale[maxLayers][size];
        float gritty[maxLayers][size]; // 1 or 0
        float grit[maxLayers][size], gritSteps[maxLayers][size], gritDrive[maxLayers][size];
        float phase[maxLayers][size], amp[maxLayers][size];
    };

    /** The ladders' stages and coupling high-passes. */
    struct alignas (32) Ladders
    {
        float s0[size], s1[size], s2[size], s3[size];
        float z[size]; // the feedback tap, (1 + resonance) * s3, carried from sample to sample
        float dirt[size], feedbackInput[size], feedbackScale[size];
        float blockerInput[size], blockerOutput[size], blockerPole[size];
    };

    /** What a lane's note, wheel and settings are, and what follows from them
        without being stepped per sample.
    */
    struct Record
    {
        RenderSettings settings;
        EnvelopeRules::Shape ampShape, filterShape;
        double sampleRate = 44100.0;
        std::int32_t noteNumber = 60;
        float velocity = 0.0f, pitchBendSemitones = 0.0f;

        /** The macros as the knobs stand (the settings last handed over), and
            what the note's own expression adds to each; settings holds their
            sum. Without expression the offsets are all 0 and settings are the
            knobs' exactly.
        */
        MacroOffsets knobs {}, offsets {};

        /** The note's pressure and slide, 0 to 1, and in an MPE zone its bend
            in semitones, gliding on the sample clock.
        */
        ExpressionGlide pressure, slide, bend;

        /** The MIDI channel the note came on, 1 to 16. */
        int channel = 1;

        /** Set by startNote(), for the synthesiser to give the new note its
            channel's expression.
        */
        bool justStarted = false;

        // Of the settings alone.
        double beatsPerSample = 0.0;
        float grooveDepth = 0.0f, grooveThreshold = 0.0f, wobbleRate = 0.0f;
        float cutoffNeon = 1.0f, cutoffFright = 1.0f;
        std::array<float, maxLayers> driftSharePerCent {};
        unsigned soundingLayers = 0; // one bit per layer

        const TuningTable* tuning = nullptr;

        /** The factor the ladder's feedback tap was carried with; when the
            resonance changes, the tap is worked out again from the last stage.
            Working it out at every block would round differently and make the
            sound depend on the host's block size.
        */
        float carriedFeedbackInput = 0.0f;

        /** The cutoff as the patch and the key set it, before the macros
            scale it: kept with the note's share, so that a move of the macros
            alone works the cutoff out again without the key tracking.
        */
        float keyedCutoff = 0.0f;

        /** Powers the macros' share needs, kept with the value they were
            worked out from: a move that leaves the value as it was reuses them.
        */
        float intervalKey = std::numeric_limits<float>::quiet_NaN(), intervalRatio = std::numeric_limits<float>::quiet_NaN();
        float saturatorKey = std::numeric_limits<float>::quiet_NaN(), saturatorTanh = std::numeric_limits<float>::quiet_NaN();

        /** What has to be derived again before the next block: the settings'
            share (which makes the note's share stale too), the note's share
            after a new note, or only its pitch, after a wheel move, a bend or
            a retuning.
        */
        bool soundNeedsUpdate = true, noteNeedsUpdate = true, pitchNeedsUpdate = true;

        /** Only the macros changed (a note's expression moved them): what
            they decide is derived again, the rest of the settings' share stays.
        */
        bool macrosNeedUpdate = false;
    };

    //==============================================================================
    VoiceLanes() noexcept;

    Controls controls;
    Phases phases;
    Envelopes envelopes;
    Pitches pitches;
    Sources sources;
    Layers layers;
    Ladders ladders;
    NoiseLanes noise;
    std::array<Record, size> records;

    //==============================================================================
    /** A lane's envelopes, for its note starts and stops and its settings. */
    EnvelopeRules ampEnvelope (int lane) noexcept;
    EnvelopeRules filterEnvelope (int lane) noexcept;
    const EnvelopeRules ampEnvelope (int lane) const noexcept { return const_cast<VoiceLanes&> (*this).ampEnvelope (lane); }
    const EnvelopeRules filterEnvelope (int lane) const noexcept { return const_cast<VoiceLanes&> (*this).filterEnvelope (lane); }

    /** Sets the lane's sample rate and clears its filter. */
    void prepare (int lane, double sampleRate) noexcept;

    /** What new settings may differ in from those the lanes were handed last:
        anything, or (a glide's step within a block) only the macros, the
        beat and the tempo-sync switch, with the same patch, sample rate and
        tempo, which then need no comparing.
    */
    enum class SettingsChange
    {
        any,
        macrosAndBeat
    };

    /** Hands the lane a block's settings; see GrooveVoice::setRenderSettings.
        The second form takes what the settings alone decide from the lane
        handed the same settings just before (alikeLanes may be nullptr, for
        the first lane handed them).
    */
    void setRenderSettings (int lane, const RenderSettings& newSettings) noexcept;
    void setRenderSettings (int lane, const RenderSettings& newSettings, const VoiceLanes* alikeLanes, int alikeLane, SettingsChange change = SettingsChange::any) noexcept;

    /** Hands lanes 0 to numLanes - 1 the same settings one after another, each
        lane alike to the one before and the first to alikeLane of alikeLanes,
        as setRenderSettings() lane by lane would. A glide's step hands the
        lanes that follow the first one its macros' share in one go.
    */
    void setRenderSettingsOfLanes (int numLanes, const RenderSettings& newSettings, const VoiceLanes* alikeLanes, int alikeLane, SettingsChange change) noexcept;

    void startNote (int lane, int midiNoteNumber, float velocity, int pitchWheelPosition) noexcept;
    void stopNote (int lane, bool allowTailOff) noexcept;
    void setPitchWheel (int lane, int position) noexcept;

    /** Bends the note by any number of semitones (an MPE note's own bend). */
    void setPitchBendSemitones (int lane, float semitones) noexcept;

    /** Sets what the note's expression adds to each macro (0 to 1 each); the
        macros it reaches take the knob's value plus the offset, up to 1.
    */
    void setMacroOffsets (int lane, const MacroOffsets& newOffsets) noexcept;
    void setTuning (int lane, const TuningTable* table) noexcept;
    void retune (int lane) noexcept { records[(size_t) lane].pitchNeedsUpdate = true; }
    void setRandomSeed (int lane, juce::int64 seed) noexcept { noise.seed[lane] = (std::uint64_t) seed; }

    /** True while the lane's amplitude envelope runs. */
    bool isSounding (int lane) const noexcept { return ampEnvelope (lane).isActive(); }

    /** True while the lane's note is released and sounds on towards its end. */
    bool isReleasing (int lane) const noexcept { return ampEnvelope (lane).isReleasing(); }

    /** Derives what is stale of the lane's constants, before a block. */
    void updateConstants (int lane) noexcept;

    /** After the bank has stepped the lane through a block: settles what the
        kernels leave for the lane to tidy (ended envelopes, decays that have
        faded below any use).
    */
    void finishBlock (int lane) noexcept;

    //==============================================================================
    /** Where a block's beat positions are counted from: the beat at the origin
        and the samples from there to the buffer's first sample.
    */
    struct BeatOrigin
    {
        double beat = 0.0;
        long long samples = 0;
    };

    BeatOrigin beatOrigin (int lane) const noexcept;

    /** True if the two lanes' gate and wobble follow the same beat and
        settings in this block (after updateConstants() for both), given
        their beatOrigin()s.
    */
    bool sharesBeat (int lane, BeatOrigin origin, int other, BeatOrigin otherOrigin) const noexcept;

    /** Computes the lane's beat-locked gate and the wobble's sine argument for
        the chunk's samples (at most chunkSize).
    */
    void renderBeatControls (int lane, BeatOrigin, int firstSample, int numSamples, float* gate, float* wobbleArgument) const noexcept;

private:
    void setRenderSettings (int lane, const RenderSettings& newSettings, SettingsChange change) noexcept;
    void takeSettings (int lane, const RenderSettings& newSettings, SettingsChange change) noexcept;
    void updateEnvelopeParameters (int lane) noexcept;

    /** Sets the lane's envelopes' parameters like the alike lane's, or, with
        nullptr, only settles them (their parameters stay).
    */
    void settleEnvelopes (int lane, const VoiceLanes* alikeLanes, int alikeLane) noexcept;
    void updateSoundConstants (int lane) noexcept;
    void updateMacroConstants (int lane) noexcept;
    void deriveSoundShareNow (int lane) noexcept;
    void updateNoteConstants (int lane) noexcept;
    void updatePitch (int lane) noexcept;
    void takeSoundShare (int lane, const VoiceLanes& from, int fromLane) noexcept;
    void takeMacroShare (int lane, const VoiceLanes& from, int fromLane) noexcept;

    /** A glide's step for the lanes after the first: those from lane 1 on
        that would take the first lane's macros' share take it together.
        Returns the lane after the last that took it.
    */
    int takeMacroStepLikeFirstLane (int numLanes, const RenderSettings& newSettings) noexcept;

    /** Lanes first to end - 1 take lane 0's macros' share. */
    void spreadMacroShare (int first, int end) noexcept;

    /** After the macros' share was derived or taken: marks it done and, unless
        the note's share is derived again anyway, works the cutoff out again.
    */
    void macroShareTaken (int lane) noexcept;

    JUCE_DECLARE_NON_COPYABLE (VoiceLanes)
};

} // namespace gloomwick::dsp
