#pragma once

#include "GrooveVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace gloomwick::dsp
{

//==============================================================================
/** Per-sample values of one chunk of the voice bank, lane by lane: [sample][lane]. */
struct alignas (32) VoiceBankColumns
{
    static constexpr int maxLanes = 16;
    static constexpr int size = GrooveVoice::chunkSize * maxLanes;

    float clickLevel[size], coefficient[size], gain[size];
    float incrementA[size], incrementB[size], incrementSub[size], incrementInterval[size];
    float layerIncrement[size]; // the layers' increment before each layer's own ratio and drift
    float waveA[size], mainMix[size], noise[size], click[size], layerSum[size]; // noise and click from the voices
    float ownGate[size], ownWobbleArgument[size]; // only for lanes whose beat differs from the first lane's
};

//==============================================================================
/**
    Renders all sounding voices of the synthesiser together.

    The envelopes, the output gain, the ladder's coefficient, the pitch, the
    oscillators' phases and waveforms, the layers, the mix and the input
    saturation are stepped in the lanes; each voice draws its noise and click
    from its own random stream (in its own order) into the bank's columns; the
    ladders, whose two dependent
    saturations per sample would leave the vector units idle one voice at a time,
    then run side by side in the lanes of vector registers: 8 voices per AVX2
    register where the processor has it, 4 per SSE2 register otherwise. The
    output gain and the sum into the buffer happen in the same lanes.

    Sounding voices are packed into the lowest lanes, so idle voices cost
    nothing; the unused lanes of the last register run on silence and are left
    out of the sum.
*/
class VoiceBank final
{
public:
    /** The most voices one call renders; the synthesiser hands further voices over in a further call. */
    static constexpr int maxVoices = VoiceBankColumns::maxLanes;

    VoiceBank() = default;

    /** Adds the next block of every playing voice among the given ones to the buffer
        (the same mono signal into every channel). Voices whose note has ended are
        freed at the end, as they would be by rendering them one at a time.
    */
    void render (GrooveVoice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    //==============================================================================
    /** True where the processor runs the 8-lane (AVX2 and FMA) kernels. */
    static bool hasWideLanes() noexcept;

    /** Lets a test run the 4-lane SSE2 kernels on a processor that has wider ones;
        the same as kernels::restrictToSse2(), so every other kernel follows.
        Not for use while a bank renders on another thread.
    */
    static void setWideLanesAllowedForTesting (bool allowed) noexcept;

    /** True when the bank renders with 8 lanes: the processor has them and a test
        has not switched them off.
    */
    static bool usesWideLanes() noexcept;

private:
    //==============================================================================
    static constexpr int chunkSize = GrooveVoice::chunkSize;

    std::array<GrooveVoice*, maxVoices> playing {};
    std::array<GrooveVoice::BeatOrigin, maxVoices> beatOrigins {};
    std::array<bool, maxVoices> sharesBeat {};
    alignas (32) float sharedGate[chunkSize] {};
    alignas (32) float sharedWobbleArgument[chunkSize] {};
    alignas (32) float ownGate[chunkSize] {};
    alignas (32) float ownWobbleArgument[chunkSize] {};
    VoiceBankColumns columns;
    alignas (32) float mix[chunkSize] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceBank)
};

} // namespace gloomwick::dsp
