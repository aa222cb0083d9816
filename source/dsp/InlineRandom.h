#pragma once

#include <cstdint>
#include <limits>

namespace gloomwick::dsp
{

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
        const auto r = (float) (std::uint32_t) (seed >> 16) * (1.0f / 4294967296.0f);
        return r < 1.0f - std::numeric_limits<float>::epsilon() ? r : 1.0f - std::numeric_limits<float>::epsilon();
    }
};

} // namespace gloomwick::dsp
