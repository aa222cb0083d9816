#include "VoiceBank.h"

#include "FastMath.h"
#include "VectorTargets.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace gloomwick::dsp
{

// The kernels below pass vectors of eight floats between inline functions;
// they are always inlined into a function compiled for AVX2, so the baseline's
// calling convention for such vectors never comes into play.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace
{
    // GCC's vector extensions: the same code compiles to SSE2 in the baseline
    // kernels and to AVX2 and FMA in the wide ones, with no intrinsics.
    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef float Float8 __attribute__ ((vector_size (32)));

    std::atomic<bool> wideLanesAllowed { true };

    /** The ladder state of every lane, one array per stage. */
    struct alignas (32) LadderLanes
    {
        float s0[VoiceBank::maxVoices], s1[VoiceBank::maxVoices], s2[VoiceBank::maxVoices], s3[VoiceBank::maxVoices];
        float z[VoiceBank::maxVoices]; // (1 + resonance) * s3, see GrooveVoice's ladder
        float dirt[VoiceBank::maxVoices], feedbackInput[VoiceBank::maxVoices], feedbackScale[VoiceBank::maxVoices];
    };

    template <typename V>
    forcedinline V load (const float* p) noexcept
    {
        V v;
        std::memcpy (&v, p, sizeof (V));
        return v;
    }

    template <typename V>
    forcedinline void store (float* p, V v) noexcept
    {
        std::memcpy (p, &v, sizeof (V));
    }

    template <typename V>
    forcedinline V clampSymmetric (V x, float limit) noexcept
    {
        const V hi = x < limit ? x : limit;
        return hi > -limit ? hi : -limit;
    }

    /** The voice's ladder step (GrooveVoice's LadderStepper) for a register of lanes. */
    template <typename V>
    struct LadderGroup
    {
        V s0, s1, s2, s3, z, dirt, feedbackInput, feedbackScale;

        forcedinline V step (V input, V g, V gain) noexcept
        {
            using Tanh = fast::TanhRational;
            const auto numerator = [] (V y, V y2) { return (Tanh::p0 + Tanh::p1 * y) + y2 * (Tanh::p2 + Tanh::p3 * y); };
            const auto denominator = [] (V y, V y2) { return (1.0f + Tanh::q1 * y) + y2 * (Tanh::q2 + Tanh::q3 * y); };

            const V a = 1.0f - g;
            const V g2 = g * g;
            const V g3 = g2 * g;
            const V g4 = g2 * g2;

            const V xd = dirt * s0;
            const V yd = xd * xd;
            const V yd2 = yd * yd;
            const V dirtTerm = (xd * 0.08f) * numerator (yd, yd2) / denominator (yd, yd2);

            const V c0 = a * s0 - g * dirtTerm;
            const V c1 = a * s1 + g * c0;
            const V c2 = a * s2 + g * c1;
            const V c3 = a * s3 + g * c2;

            const V yf = z * z;
            const V yf2 = yf * yf;
            const V e = input + (z * feedbackScale) * numerator (yf, yf2) / denominator (yf, yf2);

            const V x = clampSymmetric (e, Tanh::limit);
            const V y = x * x;
            const V y2 = y * y;
            const V shaped = numerator (y, y2) * (1.0f / denominator (y, y2));

            s0 = c0 + (x * g) * shaped;
            s1 = c1 + (x * g2) * shaped;
            s2 = c2 + (x * g3) * shaped;
            s3 = c3 + (x * g4) * shaped;
            z = feedbackInput * c3 + (x * (feedbackInput * g4)) * shaped;

            return clampSymmetric (gain * s3, 1.5f);
        }
    };

    /** Runs numGroups registers of lanes through a chunk and sums their outputs,
        leaving out the lanes at numLanes and above.
    */
    template <typename V, size_t numGroups>
    forcedinline void runLadders (LadderLanes& state, const float* filterInput, const float* coefficient, const float* gain, int numLanes, float* mix, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;

        LadderGroup<V> groups[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            groups[k] = { load<V> (state.s0 + first), load<V> (state.s1 + first), load<V> (state.s2 + first), load<V> (state.s3 + first), load<V> (state.z + first), load<V> (state.dirt + first), load<V> (state.feedbackInput + first), load<V> (state.feedbackScale + first) };
        }

        // Lanes beyond the playing voices are left out of the sum.
        V inUse[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
            for (int lane = 0; lane < width; ++lane)
                inUse[k][lane] = (int) k * width + lane < numLanes ? 1.0f : 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            V sum {};

            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                sum += inUse[k] * groups[k].step (load<V> (filterInput + offset), load<V> (coefficient + offset), load<V> (gain + offset));
            }

            auto total = 0.0f;

            for (int lane = 0; lane < width; ++lane)
                total += sum[lane];

            mix[i] = total;
        }

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            store (state.s0 + first, groups[k].s0);
            store (state.s1 + first, groups[k].s1);
            store (state.s2 + first, groups[k].s2);
            store (state.s3 + first, groups[k].s3);
            store (state.z + first, groups[k].z);
        }
    }

    template <typename V>
    forcedinline void runLaddersForLanes (LadderLanes& state, const float* filterInput, const float* coefficient, const float* gain, int numLanes, float* mix, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));

        switch ((numLanes + width - 1) / width)
        {
            case 1: runLadders<V, 1> (state, filterInput, coefficient, gain, numLanes, mix, numSamples); break;
            case 2: runLadders<V, 2> (state, filterInput, coefficient, gain, numLanes, mix, numSamples); break;
            case 3: if constexpr (width * 3 <= VoiceBank::maxVoices) runLadders<V, 3> (state, filterInput, coefficient, gain, numLanes, mix, numSamples); break;
            case 4: if constexpr (width * 4 <= VoiceBank::maxVoices) runLadders<V, 4> (state, filterInput, coefficient, gain, numLanes, mix, numSamples); break;
            default: break;
        }
    }

    void runBaselineLadders (LadderLanes& state, const float* filterInput, const float* coefficient, const float* gain, int numLanes, float* mix, int numSamples) noexcept
    {
        runLaddersForLanes<Float4> (state, filterInput, coefficient, gain, numLanes, mix, numSamples);
    }

#if GLOOMWICK_HAS_WIDE_TARGET
    GLOOMWICK_WIDE_TARGET void runWideLadders (LadderLanes& state, const float* filterInput, const float* coefficient, const float* gain, int numLanes, float* mix, int numSamples) noexcept
    {
        runLaddersForLanes<Float8> (state, filterInput, coefficient, gain, numLanes, mix, numSamples);
    }
#endif
} // namespace

//==============================================================================
bool VoiceBank::hasWideLanes() noexcept
{
#if GLOOMWICK_HAS_WIDE_TARGET
    static const bool available = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return available;
#else
    return false;
#endif
}

void VoiceBank::setWideLanesAllowedForTesting (bool allowed) noexcept
{
    wideLanesAllowed.store (allowed, std::memory_order_relaxed);
}

bool VoiceBank::usesWideLanes() noexcept
{
    return hasWideLanes() && wideLanesAllowed.load (std::memory_order_relaxed);
}

void VoiceBank::render (GrooveVoice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    int numLanes = 0;

    for (int v = 0; v < std::min (numVoices, maxVoices); ++v)
        if (auto* voice = voices[v]; voice != nullptr && voice->getCurrentlyPlayingNote() >= 0)
            playing[(size_t) numLanes++] = voice;

    if (numLanes == 0 || numSamples <= 0)
        return;

    LadderLanes state {};

    for (int lane = 0; lane < numLanes; ++lane)
    {
        auto* voice = playing[(size_t) lane];
        beatOrigins[(size_t) lane] = voice->beginBankBlock();
        const auto ladder = voice->getLadderLane();
        lanes[(size_t) lane] = ladder;
        state.s0[lane] = ladder.state->s0;
        state.s1[lane] = ladder.state->s1;
        state.s2[lane] = ladder.state->s2;
        state.s3[lane] = ladder.state->s3;
        state.z[lane] = ladder.feedbackInput * ladder.state->s3;
        state.dirt[lane] = ladder.dirt;
        state.feedbackInput[lane] = ladder.feedbackInput;
        state.feedbackScale[lane] = ladder.feedbackScale;
    }

    // Lanes without a voice run on silence with a coefficient that keeps them
    // at rest; their output is left out of the sum.
    const auto wide = usesWideLanes();
    const auto laneWidth = wide ? 8 : 4;
    const auto lanesInUse = (numLanes + laneWidth - 1) / laneWidth * laneWidth;

    for (int i = 0; i < chunkSize; ++i)
        for (auto* column : { columns.filterInput, columns.coefficient, columns.gain })
            std::fill (column + i * maxVoices + numLanes, column + i * maxVoices + lanesInUse, 0.0f);

    const auto numChannels = output.getNumChannels();

    for (int first = 0; first < numSamples; first += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - first);

        for (int lane = 0; lane < numLanes; ++lane)
            playing[(size_t) lane]->renderBankChunk (beatOrigins[(size_t) lane], startSample + first, n, columns.filterInput + lane, columns.coefficient + lane, columns.gain + lane, maxVoices);

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            runWideLadders (state, columns.filterInput, columns.coefficient, columns.gain, numLanes, mix, n);
        else
#endif
            runBaselineLadders (state, columns.filterInput, columns.coefficient, columns.gain, numLanes, mix, n);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::add (output.getWritePointer (ch, startSample + first), mix, n);
    }

    for (int lane = 0; lane < numLanes; ++lane)
    {
        *lanes[(size_t) lane].state = { state.s0[lane], state.s1[lane], state.s2[lane], state.s3[lane] };
        playing[(size_t) lane]->endBankBlock();
    }
}

} // namespace gloomwick::dsp
