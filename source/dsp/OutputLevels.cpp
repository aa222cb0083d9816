#include "OutputLevels.h"

#include <algorithm>
#include <cmath>

namespace gloomwick::dsp
{

void OutputLevels::prepare (double sampleRate) noexcept
{
    // About 0.45 s to fall by 1/e at 256-sample blocks.
    const auto blocksPerTimeConstant = std::max (0.45f * static_cast<float> (sampleRate) / 256.0f, 1.0f);
    releaseCoefficient = std::exp (-1.0f / blocksPerTimeConstant);
    reset();
}

void OutputLevels::reset() noexcept
{
    for (auto& l : level)
        l.store (floorDb, std::memory_order_relaxed);
}

void OutputLevels::update (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), 2);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto peak = buffer.getNumSamples() > 0 ? buffer.getMagnitude (ch, 0, buffer.getNumSamples()) : 0.0f;
        const auto db = peak > 0.0f ? std::max (20.0f * std::log10 (peak), floorDb) : floorDb;
        const auto previous = level[(size_t) ch].load (std::memory_order_relaxed);
        const auto next = db > previous ? db
                                        : (1.0f - releaseCoefficient) * db + releaseCoefficient * previous;
        level[(size_t) ch].store (next, std::memory_order_relaxed);
    }

    if (numChannels == 1)
        level[1].store (level[0].load (std::memory_order_relaxed), std::memory_order_relaxed);
}

float OutputLevels::getLevel (int channel) const noexcept
{
    return level[(size_t) juce::jlimit (0, 1, channel)].load (std::memory_order_relaxed);
}

} // namespace gloomwick::dsp
