#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace gloomwick::dsp
{

namespace detail
{
    /** a^k modulo 2^48 for k = 1..n (the generator's multiplier a). */
    template <size_t n>
    constexpr std::array<std::uint64_t, n> randomJumpFactors()
    {
        std::array<std::uint64_t, n> factors {};
        std::uint64_t a = 1;

        for (size_t k = 0; k < n; ++k)
            factors[k] = a = (a * 0x5deece66dull) & 0xffffffffffffull;

        return factors;
    }

    /** c (a^(k-1) + ... + a + 1) modulo 2^48 for k = 1..n: with the factors
        above, the state k steps on from s is a^k s + this.
    */
    template <size_t n>
    constexpr std::array<std::uint64_t, n> randomJumpOffsets()
    {
        std::array<std::uint64_t, n> offsets {};
        std::uint64_t c = 0;

        for (size_t k = 0; k < n; ++k)
            offsets[k] = c = (c * 0x5deece66dull + 11) & 0xffffffffffffull;

        return offsets;
    }
} // namespace detail

//==============================================================================
/** The same stream as juce::Random::nextFloat, stepped inline on a copy of the
    seed, so that a loop that draws many numbers keeps the seed in a register.
    Take the seed from a juce::Random with getSeed() and hand it back with
    setSeed() afterwards.
*/
struct InlineRandom
{
    std::uint64_t seed;

    float nextFloat() noexcept
    {
        seed = (seed * 0x5deece66dull + 11) & 0xffffffffffffull;
        return toFloat (seed);
    }

    /** Draws the next numbers of the stream into an array, exactly as as many
        calls of nextFloat() would. Each state is computed from the first by a
        jump, not from the one before, so that the draws need not wait for each
        other.
    */
    void fill (float* out, int count) noexcept
    {
        for (int done = 0; done < count; done += maxJump)
        {
            const auto n = count - done < maxJump ? count - done : maxJump;
            const auto start = seed;

            for (int k = 0; k < n; ++k)
                out[done + k] = toFloat ((jumpFactors[(size_t) k] * start + jumpOffsets[(size_t) k]) & 0xffffffffffffull);

            seed = (jumpFactors[(size_t) (n - 1)] * start + jumpOffsets[(size_t) (n - 1)]) & 0xffffffffffffull;
        }
    }

private:
    static constexpr int maxJump = 128;
    static constexpr auto jumpFactors = detail::randomJumpFactors<(size_t) maxJump>();
    static constexpr auto jumpOffsets = detail::randomJumpOffsets<(size_t) maxJump>();

    /** The 32 bits the framework turns into a float, converted in two 16-bit
        halves: each half and their scaled sum are exact until the one rounding
        of the sum, so the result is the same, and the conversion vectorises.
    */
    static float toFloat (std::uint64_t state) noexcept
    {
        const auto bits = (std::uint32_t) (state >> 16);
        const auto r = ((float) (std::int32_t) (bits >> 16) * 65536.0f + (float) (std::int32_t) (bits & 0xffffu)) * (1.0f / 4294967296.0f);
        return r < 1.0f - std::numeric_limits<float>::epsilon() ? r : 1.0f - std::numeric_limits<float>::epsilon();
    }
};

} // namespace gloomwick::dsp
