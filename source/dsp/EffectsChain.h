#pragma once

#include "ChorusStage.h"
#include "CombReverb.h"
#include "CompressorStage.h"
#include "EffectsKernels.h"
#include "EffectsSettings.h"
#include "LimiterStage.h"
#include "LinearGlide.h"
#include "Patch.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace gloomwick::dsp
{

//==============================================================================
/** The fixed effects chain and output stage that every block of the mix passes.

    In order: chorus, tempo-synced echo with saturated feedback, gated reverb,
    compressor, lo-fi (noise, rounding, saturation), stereo width, limiter, and
    the master volume into a soft clipper that keeps every sample within ±0.86.
    Each channel's clipper works around a slowly following offset, a coupling
    high-pass of a few hertz that takes out the offset the chain's curves make
    of lopsided waveforms, the clipper's own included.

    process(), prepare(), reset() and handlePendingReset() belong to the audio
    thread (or to preparation, which never overlaps processing). Other threads
    ask for a reset with requestReset(); it is carried out at the start of the
    next block.
*/
class EffectsChain final
{
public:
    EffectsChain() = default;

    //==============================================================================
    /** Sizes every memory of the chain and resets it.

        Every stage starts at the settings it will have in the first block, so
        nothing glides in from the stages' defaults after a preparation.

        @param newSampleRate     the processing rate; values below 1 are treated as 1
        @param maximumBlockSize  the longest piece the stages are prepared
                                 for; longer blocks are processed in pieces of this size
        @param numChannelsToUse  channel count; values below 1 are treated as 1
        @param settings          the render settings the first block will bring
        @param masterVolumeDb    the master volume the first block will bring
    */
    void prepare (double newSampleRate, int maximumBlockSize, int numChannelsToUse, const RenderSettings& settings = {}, float masterVolumeDb = 0.0f);

    /** Clears all effect memories at once (echo lines, reverb, chorus, compressor,
        limiter, the reverb gate and the output's offsets). The volume ramp and
        the noise sequence carry on.
        Audio thread or preparation only.
    */
    void reset() noexcept;

    /** Asks for a reset from any thread; the audio thread carries it out at the
        start of its next process() or handlePendingReset() call.
    */
    void requestReset() noexcept;

    /** Carries out a reset asked for by requestReset(), if there is one.
        Call at the start of every block, also of blocks in which process() is skipped.
    */
    void handlePendingReset() noexcept;

    /** Runs the chain in place over every channel and sample of the buffer.

        @param buffer           the block of the mix; any length is safe
        @param settings         the block's render settings
        @param masterVolumeDb   master volume in decibels; -100 or below is silence
    */
    void process (juce::AudioBuffer<float>& buffer, const RenderSettings& settings, float masterVolumeDb) noexcept;

    /** Runs the chain in place over numSamples samples of the buffer from
        startSample on. A block run as consecutive stretches, each with its
        own settings, sounds as one process() whose settings change at the
        stretches' first samples; with the same settings throughout it is
        exactly the same. A stretch starting at sample 0 starts the block (a
        pending reset is carried out, the levels are measured afresh).
    */
    void processStretch (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const RenderSettings& settings, float masterVolumeDb) noexcept;

    //==============================================================================
    /** Seeds the lo-fi noise so that a test can compare two runs sample by sample. */
    void setNoiseSeedForTesting (juce::int64 seed) noexcept { noise.setSeed (seed); }

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getEchoLength() const noexcept { return echoLength; }
    int getMaximumBlockSize() const noexcept { return preparedBlockSize; }
    float getGateEnvelope() const noexcept { return gateEnvelope; }

    /** The loudest sample of the last process() call as it was just before the
        lo-fi stage: the voices' mix through the chorus, echo and gated reverb.

        The lo-fi stage then adds a faint noise floor that never dies away, so
        this, not the output, tells whether anything is still sounding: it falls
        to exactly 0 once the voices are silent and the echo and reverb tails
        have run out. Audio thread, between blocks.
    */
    float getLevelBeforeNoise() const noexcept { return levelBeforeNoise; }

    /** The peak of the noise the lo-fi stage added in the last process() call,
        in the same terms as getLevelBeforeNoise(): the compressor between the
        two leaves quiet signals as they are, so a sound whose level before the
        noise is well below this is lost in the floor. 0 when the stage adds none.
        Audio thread, between blocks.
    */
    float getNoiseLevel() const noexcept { return noiseLevel; }

private:
    //==============================================================================
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int length, const EffectsSettings& s) noexcept;

    void applySettingsAtOnce (const EffectsSettings& s);
    void ensureScratchCapacity (int channelsNeeded, int samplesNeeded);
    void processChorus (float* const* data, int numStageChannels, int start, int length, const EffectsSettings& s) noexcept;
    void processEcho (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept;
    void processGatedReverb (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept;
    void measureLevelBeforeNoise (const float* const* data, int numBufferChannels, int start, int length) noexcept;
    void processCompressor (float* const* data, int numStageChannels, int start, int length, const EffectsSettings& s) noexcept;
    void processLofi (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept;
    void processWidth (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept;
    void processLimiter (float* const* data, int numStageChannels, int start, int length, const EffectsSettings& s) noexcept;
    void processOutput (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept;

    //==============================================================================
    double sampleRate = 44100.0;
    int numChannels = 2;
    int echoLength = 1;
    int echoWriteIndex = 0;
    std::vector<std::vector<float>> echoLines;

    // The echo's level and feedback move the saturated repeats, which are
    // bright: they glide on their own over echoGlideSeconds.
    LinearGlide echoWet, echoFeedback;
    juce::AudioBuffer<float> scratch;
    ChorusStage chorus;
    CompressorStage compressor;
    LimiterStage limiter;
    CombReverb reverb;
    juce::Random noise;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain;
    float gateEnvelope = 0.0f;
    float levelBeforeNoise = 0.0f;
    float noiseLevel = 0.0f;
    std::vector<effects::OutputCoupling> outputCouplings; // one per prepared channel
    float outputOffsetCoefficient = 0.0f;
    int outputRecentIndex = 0;

    int preparedBlockSize = 0; // 0 until prepared
    std::atomic<bool> resetPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsChain)
};

} // namespace gloomwick::dsp
