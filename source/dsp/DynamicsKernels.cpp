#include "DynamicsKernels.h"

#include "FastMath.h"
#include "VectorTargets.h"

#include <algorithm>

namespace gloomwick::dsp::effects
{

namespace
{
    GLOOMWICK_KERNEL_BODY void applyCompressorGainBody (float* samples, const float* envelope, int numSamples, float threshold, float thresholdInverse, float exponent) noexcept
    {
        auto* __restrict x = samples;
        const auto* __restrict env = envelope;

        for (int i = 0; i < numSamples; ++i)
        {
            // Every lane computes the power; those below the threshold take 1.
            const auto gain = fast::exp2 (exponent * fast::log2 (env[i] * thresholdInverse));
            x[i] = (env[i] < threshold ? 1.0f : gain) * x[i];
        }
    }

    GLOOMWICK_KERNEL_BODY void scaleAndClipBody (float* samples, int numSamples, float gain) noexcept
    {
        auto* __restrict x = samples;

        for (int i = 0; i < numSamples; ++i)
            x[i] = std::min (std::max (x[i] * gain, -1.0f), 1.0f);
    }
} // namespace

GLOOMWICK_KERNEL_FORMS (applyCompressorGain,
                        (float* samples, const float* envelope, int numSamples, float threshold, float thresholdInverse, float exponent),
                        (samples, envelope, numSamples, threshold, thresholdInverse, exponent))

GLOOMWICK_KERNEL_FORMS (scaleAndClip, (float* samples, int numSamples, float gain), (samples, numSamples, gain))

} // namespace gloomwick::dsp::effects
