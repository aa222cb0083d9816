#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace gloomwick::dsp
{

namespace detail
{
    /** a^k and c (a^(k-1) + ... + a + 1) modulo 2^48 for k = 1..n: the
        generator's state k steps on is a^k s + that sum.
    */
    template <size_t n>
    constexpr std::array<std::uint64_t, 2 * n> makeRandomJumps()
    {
        std::array<std::uint64_t, 2 * n> jumps {};
        std::uint64_t a = 1, c = 0;

        for (size_t k = 0; k < n; ++k)
        {
            a = (a * 0x5deece66dull) & 0xffffffffffffull;
            c = (c * 0x5deece66dull + 11) & 0xffffffffffffull;
            jumps[2 * k] = a;
            jumps[2 * k + 1] = c;
        }

        return jumps;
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
            {
                const auto state = (jumps[(size_t) (2 * k)] * start + jumps[(size_t) (2 * k + 1)]) & 0xffffffffffffull;
                out[done + k] = toFloat (state);

                if (k == n - 1)
                    seed = state;
            }
        }
    }

private:
    static constexpr int maxJump = 128;
    static constexpr auto jumps = detail::makeRandomJumps<(size_t) maxJump>();

    static float toFloat (std::uint64_t state) noexcept
    {
        const auto r = (float) (std::uint32_t) (state >> 16) * (1.0f / 4294967296.0f);
        return r < 1.0f - std::numeric_limits<float>::epsilon() ? r : 1.0f - std::numeric_limits<float>::epsilon();
    }
};

} // namespace gloomwick::dsp
