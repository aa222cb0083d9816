#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace gloomwick::dsp
{

/** A gliding setting's values for a stretch of samples, as getNextValue()
    would give them one by one; a setting at rest fills the stretch at once.
*/
inline void fillSmoothedStretch (juce::SmoothedValue<float>& value, float* values, int numSamples) noexcept
{
    if (! value.isSmoothing())
    {
        std::fill (values, values + numSamples, value.getTargetValue());
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        values[i] = value.getNextValue();
}

} // namespace gloomwick::dsp
