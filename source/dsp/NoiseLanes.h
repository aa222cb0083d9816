#pragma once

#include "InlineRandom.h"
#include "LaneOps.h"
#include "VectorTargets.h"

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The helpers below pass vectors of eight floats between inline functions that
// are always inlined into a function compiled for AVX2.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace gloomwick::dsp
{

//==============================================================================
/** The random streams of up to 16 voices side by side, one per lane, and what
    each voice's noise and click are scaled by.
*/
struct alignas (32) NoiseLanes
{
    static constexpr int maxLanes = 16;

    /** The most samples one call renders: two draws a sample. */
    static constexpr int maxSamples = 64;

    std::uint64_t seed[maxLanes] {}; ///< the stream's state, as juce::Random::getSeed() has it
    float noiseAmount[maxLanes] {}, clickGain[maxLanes] {};
};

/** Draws two numbers a sample from every lane's stream, noise and then click,
    exactly as juce::Random::nextFloat() would one after the other, and writes

        noise = (2 d - 1) noiseAmount, click = (2 d - 1) clickLevel clickGain

    for numSamples (at most NoiseLanes::maxSamples) samples into columns laid
    out [sample][lane], one row every stride floats. Every lane's seed is left
    where its stream is after its 2 numSamples draws.

    The lanes from numLanes up to the next whole register (4 or 8 lanes, as
    kernels::active() says) are written as well: give them no noise and no
    click gain, and they come out silent.

    A register of lanes with no noise, or no click anywhere in the stretch,
    skips those draws (its seeds only jump ahead) and writes +0 where the draw
    would have left a zero of either sign. Those zeros reach the output only
    through sums, products, clamps and divisions by positive numbers (the
    saturation and the ladder), where the sign of a zero changes no value that
    is not itself zero, and the bank's sum over lanes starts from +0.

    The lanes in idleLanes (one bit each) are written too, but keep their
    streams where they were: a lane without a note draws nothing.
*/
void renderNoiseLanes (NoiseLanes& lanes, int numLanes, const float* clickLevel, float* noise, float* click, int stride, int numSamples, unsigned idleLanes = 0) noexcept;

//==============================================================================
namespace noiselanes
{
    using lanes::Float4;
    using lanes::Float8;
    using lanes::Ints4;
    using lanes::Ints8;
    using lanes::Words2;
    using lanes::Words4;
    using Halves4 = lanes::Bits4;
    using Halves8 = lanes::Bits8;

    /** For a register of float lanes V: the integers as wide, and the 64-bit
        words half as many (two of them hold the lanes' states).
    */
    template <typename V>
    struct LaneTypes;

    template <>
    struct LaneTypes<Float4>
    {
        using Ints = Ints4;
        using Halves = Halves4;
        using Words = Words2;
    };

    template <>
    struct LaneTypes<Float8>
    {
        using Ints = Ints8;
        using Halves = Halves8;
        using Words = Words4;
    };

    /** The jump of k = 1..maxJump draws, a^k s + c_k modulo 2^48 (see
        InlineRandom), with a^k split in two 24-bit halves so that a state's
        24-bit halves multiply them in 32 x 32 -> 64-bit products.
    */
    struct JumpTable
    {
        static constexpr int maxJump = 2 * NoiseLanes::maxSamples;

        std::uint64_t factor[maxJump], factorLow[maxJump], factorHigh[maxJump], offset[maxJump];
    };

    constexpr JumpTable makeJumpTable()
    {
        JumpTable table {};
        const auto factors = detail::randomJumpFactors<(size_t) JumpTable::maxJump>();
        const auto offsets = detail::randomJumpOffsets<(size_t) JumpTable::maxJump>();

        for (size_t k = 0; k < (size_t) JumpTable::maxJump; ++k)
        {
            table.factor[k] = factors[k];
            table.factorLow[k] = factors[k] & 0xffffffu;
            table.factorHigh[k] = factors[k] >> 24;
            table.offset[k] = offsets[k];
        }

        return table;
    }

    inline constexpr JumpTable jumps = makeJumpTable();

    /** The products of the low 32 bits of every 64-bit word: one instruction,
        where the compiler would multiply all 64 bits in three.
    */
    inline Words2 multiplyLowHalves (Words2 a, Words2 b) noexcept
    {
#if defined(__SSE2__)
        return (Words2) _mm_mul_epu32 ((__m128i) a, (__m128i) b);
#else
        return (a & 0xffffffffu) * (b & 0xffffffffu);
#endif
    }

#if GLOOMWICK_HAS_WIDE_TARGET
    // Not forced inline: it may only be inlined into an AVX2 function, which the
    // compiler does once the kernel's body sits in one.
    GLOOMWICK_WIDE_TARGET inline Words4 multiplyLowHalves (Words4 a, Words4 b) noexcept
    {
        return (Words4) _mm256_mul_epu32 ((__m256i) a, (__m256i) b);
    }
#endif

    /** A register's worth of lanes' states as 24-bit halves. Of the lanes
        0..7 of a register, `even` holds 0, 1, 4, 5 and `odd` 2, 3, 6, 7 (of 4
        lanes: 0, 1 and 2, 3), so that the halves of the two join back into
        lane order in one shuffle within each 128-bit half (see drawsOf).
    */
    template <typename V>
    struct StreamGroup
    {
        using Words = typename LaneTypes<V>::Words;
        static constexpr int width = (int) (sizeof (V) / sizeof (float));

        Words evenLow, evenHigh, oddLow, oddHigh;

        static constexpr int laneOfEven (int j) noexcept { return 4 * (j / 2) + j % 2; }
        static constexpr int laneOfOdd (int j) noexcept { return laneOfEven (j) + 2; }

        void load (const std::uint64_t* seeds) noexcept
        {
            for (int j = 0; j < width / 2; ++j)
            {
                const auto even = seeds[laneOfEven (j)], odd = seeds[laneOfOdd (j)];
                evenLow[j] = even & 0xffffffu;
                evenHigh[j] = (even >> 24) & 0xffffffu;
                oddLow[j] = odd & 0xffffffu;
                oddHigh[j] = (odd >> 24) & 0xffffffu;
            }
        }

        /** The states k draws on (k = 1..maxJump), right in their low 48 bits:
            a^k s + c_k with s = high 2^24 + low and a^k = H 2^24 + L is
            low L + (low H + high L) 2^24 + c_k modulo 2^48, and what the
            64-bit words drop above that does not matter.
        */
        GLOOMWICK_KERNEL_BODY Words stepped (Words low, Words high, int k) const noexcept
        {
            const auto index = (size_t) (k - 1);
            const Words factorLow = Words {} + jumps.factorLow[index];
            const Words factorHigh = Words {} + jumps.factorHigh[index];
            const Words offset = Words {} + jumps.offset[index];
            const auto middle = multiplyLowHalves (low, factorHigh) + multiplyLowHalves (high, factorLow);
            return multiplyLowHalves (low, factorLow) + (middle << 24) + offset;
        }

        /** The k-th draws of every lane, in lane order. */
        GLOOMWICK_KERNEL_BODY V draws (int k) const noexcept
        {
            return drawsOf (stepped (evenLow, evenHigh, k), stepped (oddLow, oddHigh, k));
        }

        /** What juce::Random::nextFloat() makes of the states: bits 16..47 as
            a fraction of 2^32, kept below 1. The two 16-bit halves and their
            scaled sum are exact until the sum's one rounding, as in
            InlineRandom, so the float is the same.
        */
        static GLOOMWICK_KERNEL_BODY V drawsOf (Words even, Words odd) noexcept
        {
            using Halves = typename LaneTypes<V>::Halves;
            using Ints = typename LaneTypes<V>::Ints;

            // Shuffled as floats (bits unchanged), which is one instruction
            // where the integer form takes three.
            const auto e = (V) even, o = (V) odd;
            Halves low, high;

            if constexpr (width == 8)
            {
                low = (Halves) __builtin_shufflevector (e, o, 0, 2, 8, 10, 4, 6, 12, 14);
                high = (Halves) __builtin_shufflevector (e, o, 1, 3, 9, 11, 5, 7, 13, 15);
            }
            else
            {
                low = (Halves) __builtin_shufflevector (e, o, 0, 2, 4, 6);
                high = (Halves) __builtin_shufflevector (e, o, 1, 3, 5, 7);
            }

            const V upper = __builtin_convertvector((Ints) (high & 0xffffu), V);
            const V lower = __builtin_convertvector((Ints) (low >> 16), V);
            const V r = (upper * 65536.0f + lower) * (1.0f / 4294967296.0f);
            constexpr auto limit = 1.0f - std::numeric_limits<float>::epsilon();
            return r < limit ? r : V {} + limit;
        }
    };

    /** One register of lanes through the stretch, drawing only what it uses. */
    template <typename V, bool withNoise, bool withClick>
    GLOOMWICK_KERNEL_BODY void runGroup (const StreamGroup<V>& streams, V amount, V gain, const float* clickLevel, float* noise, float* click, int stride, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto row = i * stride;

            if constexpr (withNoise)
                dsp::lanes::store (noise + row, (2.0f * streams.draws (2 * i + 1) - 1.0f) * amount);
            else
                dsp::lanes::store (noise + row, V {});

            if constexpr (withClick)
                dsp::lanes::store (click + row, (2.0f * streams.draws (2 * i + 2) - 1.0f) * dsp::lanes::load<V> (clickLevel + row) * gain);
            else
                dsp::lanes::store (click + row, V {});
        }
    }

    template <typename V>
    GLOOMWICK_KERNEL_BODY void run (NoiseLanes& lanes, int numLanes, const float* clickLevel, float* noise, float* click, int stride, int numSamples, unsigned idleLanes) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        const auto lanesInUse = (numLanes + width - 1) / width * width;

        for (int first = 0; first < lanesInUse; first += width)
        {
            const auto amount = dsp::lanes::load<V> (lanes.noiseAmount + first);
            const auto gain = dsp::lanes::load<V> (lanes.clickGain + first);

            const auto withNoise = dsp::lanes::anyLane (amount != 0.0f);
            auto withClick = dsp::lanes::anyLane (gain != 0.0f);

            if (withClick)
            {
                // The levels' bits ORed together (a -0 counts as a level: it
                // only costs the draws), four rows at a time so that the ORs
                // need not wait for each other.
                using Ints = typename LaneTypes<V>::Ints;
                const auto bitsAt = [&] (int i)
                { return (Ints) dsp::lanes::load<V> (clickLevel + i * stride + first); };
                Ints a {}, b {}, c {}, d {};
                int i = 0;

                for (; i + 4 <= numSamples; i += 4)
                {
                    a |= bitsAt (i);
                    b |= bitsAt (i + 1);
                    c |= bitsAt (i + 2);
                    d |= bitsAt (i + 3);
                }

                for (; i < numSamples; ++i)
                    a |= bitsAt (i);

                withClick = dsp::lanes::anyLane (((a | b) | (c | d)) != 0);
            }

            StreamGroup<V> streams;
            streams.load (lanes.seed + first);

            const auto* levels = clickLevel + first;
            auto* noiseOut = noise + first;
            auto* clickOut = click + first;

            if (withNoise && withClick)
                runGroup<V, true, true> (streams, amount, gain, levels, noiseOut, clickOut, stride, numSamples);
            else if (withNoise)
                runGroup<V, true, false> (streams, amount, gain, levels, noiseOut, clickOut, stride, numSamples);
            else if (withClick)
                runGroup<V, false, true> (streams, amount, gain, levels, noiseOut, clickOut, stride, numSamples);
            else
                runGroup<V, false, false> (streams, amount, gain, levels, noiseOut, clickOut, stride, numSamples);
        }

        if (numSamples <= 0)
            return;

        const auto last = (size_t) (2 * numSamples - 1);

        for (int lane = 0; lane < lanesInUse; ++lane)
            if (((idleLanes >> lane) & 1u) == 0)
                lanes.seed[lane] = (jumps.factor[last] * lanes.seed[lane] + jumps.offset[last]) & 0xffffffffffffull;
    }
} // namespace noiselanes

} // namespace gloomwick::dsp

#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic pop
#endif
