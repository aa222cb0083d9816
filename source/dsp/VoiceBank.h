#pragma once

#include "BankColumns.h"
#include "VoiceLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace gloomwick::dsp
{

//==============================================================================
/**
    Renders up to 16 voices together, from their state in the lanes.

    The envelopes, the output gain, the ladder's coefficient, the pitch, the
    oscillators' phases and waveforms, the layers, the mix and the input
    saturation are stepped in the lanes; each voice draws its noise and click
    from its own random stream into the bank's columns; the ladders, whose two
    dependent saturations per sample would leave the vector units idle one
    voice at a time, then run side by side in the lanes of vector registers:
    8 voices per AVX2 register where the processor has it, 4 per SSE2 register
    otherwise. The output gain and the sum into the buffer happen in the same
    lanes.

    Only the registers up to the highest playing lane run, and a register
    whose voices can make no sound rests; lanes without a note in a register
    that runs stand still on silence and are left out of the sum.
*/
class VoiceBank final
{
public:
    /** The most voices one bank renders. */
    static constexpr int maxVoices = VoiceLanes::size;

    VoiceBank() = default;

    /** The voices' state, one lane each. */
    VoiceLanes lanes;

    /** Adds the next block of the lanes in playing (one bit each) to the
        buffer, the same mono signal into every channel. Returns the lanes
        among them whose note has ended (their amplitude envelope finished).
    */
    unsigned render (unsigned playing, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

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
    static constexpr int chunkSize = VoiceLanes::chunkSize;

    std::array<VoiceLanes::BeatOrigin, maxVoices> beatOrigins {};
    std::array<bool, maxVoices> sharesBeat {};
    alignas (32) float sharedGate[chunkSize] {};
    alignas (32) float sharedWobbleArgument[chunkSize] {};
    alignas (32) float ownGate[chunkSize] {};
    alignas (32) float ownWobbleArgument[chunkSize] {};
    BankColumns columns;
    alignas (32) float mix[chunkSize] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceBank)
};

} // namespace gloomwick::dsp
