#include "EffectsKernels.h"

#include "FastMath.h"
#include "VectorTargets.h"

#include <algorithm>
#include <cmath>

namespace gloomwick::dsp::effects
{

namespace
{
    inline float saturateInline (float x) noexcept
    {
        const auto t = fast::tanh (x);
        return std::min (std::max (t, -1.0f), 1.0f);
    }

    /** Rounds half away from zero, like std::round, without a library call or
        a branch: the rest after truncation lies in -1..1, and truncating twice
        the rest gives -1, 0 or 1. Beyond 2^22 every float is already whole; the
        limit keeps the integer conversions in range.
    */
    inline float roundHalfAway (float x) noexcept
    {
        const auto limited = std::min (std::max (x, -4194304.0f), 4194304.0f);
        const auto truncated = (float) (int) limited;
        return truncated + (float) (int) (2.0f * (limited - truncated));
    }
} // namespace

float saturate (float x) noexcept
{
    return saturateInline (x);
}

namespace
{
    GLOOMWICK_KERNEL_BODY void runEchoBody (float* line, int readIndex, int writeIndex, float* samples, int numSamples, float feedback, float wet, float drive, float ceiling) noexcept
    {
        const auto* __restrict read = line + readIndex;
        auto* __restrict write = line + writeIndex;
        auto* __restrict x = samples;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto delayed = read[i];
            write[i] = saturateInline ((delayed * feedback + x[i]) * drive) * ceiling;
            x[i] = delayed * wet + x[i];
        }
    }

    GLOOMWICK_KERNEL_BODY void runLofiBody (float* samples, const float* noise, int numSamples, float noiseAmount, float levels, float drive) noexcept
    {
        const auto stepSize = 1.0f / levels;
        const auto inverseNormaliser = 1.0f / std::tanh (drive);

        for (int i = 0; i < numSamples; ++i)
        {
            // Noise goes in before rounding, so even silence comes out as a faint
            // floor of a few quantisation steps.
            const auto rounded = roundHalfAway ((samples[i] + (2.0f * noise[i] - 1.0f) * noiseAmount) * levels) * stepSize;
            samples[i] = saturateInline (rounded * drive) * inverseNormaliser;
        }
    }

    GLOOMWICK_KERNEL_BODY void runWidthBody (float* left, float* right, int numSamples, float width) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto mid = (left[i] + right[i]) * 0.5f;
            const auto side = (left[i] - right[i]) * 0.5f * width;
            left[i] = mid + side;
            right[i] = mid - side;
        }
    }

    GLOOMWICK_KERNEL_BODY void runOutputClipperBody (float* samples, int numSamples, float gain, float drive, float ceiling) noexcept
    {
        const auto scale = drive * gain;

        for (int i = 0; i < numSamples; ++i)
            samples[i] = saturateInline (scale * samples[i]) * ceiling;
    }
} // namespace

GLOOMWICK_KERNEL_FORMS (runEcho,
                        (float* line, int readIndex, int writeIndex, float* samples, int numSamples, float feedback, float wet, float drive, float ceiling),
                        (line, readIndex, writeIndex, samples, numSamples, feedback, wet, drive, ceiling))

GLOOMWICK_KERNEL_FORMS (runLofi,
                        (float* samples, const float* noise, int numSamples, float noiseAmount, float levels, float drive),
                        (samples, noise, numSamples, noiseAmount, levels, drive))

GLOOMWICK_KERNEL_FORMS (runWidth,
                        (float* left, float* right, int numSamples, float width),
                        (left, right, numSamples, width))

GLOOMWICK_KERNEL_FORMS (runOutputClipper,
                        (float* samples, int numSamples, float gain, float drive, float ceiling),
                        (samples, numSamples, gain, drive, ceiling))

} // namespace gloomwick::dsp::effects
