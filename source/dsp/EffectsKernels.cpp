#include "EffectsKernels.h"

#include "FastMath.h"
#include "VectorTargets.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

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
    /** The clipper's output divided by its small-signal slope is the input's
        distance from the offset; moving the offset by that times the
        coefficient makes it a one-pole low-pass of the input at any gain.
    */
    inline float offsetFollowFactor (float scale, float offsetCoefficient) noexcept
    {
        return scale > 0.0f ? offsetCoefficient / scale : 0.0f;
    }

    /** The offset moves by the output of outputDelay samples ago, which that
        slot of the ring still holds, before the slot takes this sample's.
    */
    inline float clipAroundOffset (float x, float scale, float follow, float ceiling, OutputCoupling& coupling, int recentIndex) noexcept
    {
        coupling.offset += follow * coupling.recent[recentIndex];
        const auto t = saturateInline (scale * (x - coupling.offset));
        coupling.recent[recentIndex] = t;
        return t * ceiling;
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

    GLOOMWICK_KERNEL_BODY void runGlidingEchoBody (float* line, int readIndex, int writeIndex, float* samples, int numSamples, const float* feedbacks, const float* wets, float drive, float ceiling) noexcept
    {
        const auto* __restrict read = line + readIndex;
        auto* __restrict write = line + writeIndex;
        auto* __restrict x = samples;
        const auto* __restrict feedback = feedbacks;
        const auto* __restrict wet = wets;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto delayed = read[i];
            write[i] = saturateInline ((delayed * feedback[i] + x[i]) * drive) * ceiling;
            x[i] = delayed * wet[i] + x[i];
        }
    }

    GLOOMWICK_KERNEL_BODY void runLofiBody (float* samples, const float* noise, int numSamples, float noiseAmount, float levels, float drive, float inverseNormaliser) noexcept
    {
        const auto stepSize = 1.0f / levels;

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

} // namespace

GLOOMWICK_KERNEL_FORMS (runEcho,
                        (float* line, int readIndex, int writeIndex, float* samples, int numSamples, float feedback, float wet, float drive, float ceiling),
                        (line, readIndex, writeIndex, samples, numSamples, feedback, wet, drive, ceiling))

GLOOMWICK_KERNEL_FORMS (runGlidingEcho,
                        (float* line, int readIndex, int writeIndex, float* samples, int numSamples, const float* feedback, const float* wet, float drive, float ceiling),
                        (line, readIndex, writeIndex, samples, numSamples, feedback, wet, drive, ceiling))

GLOOMWICK_KERNEL_FORMS (runLofi,
                        (float* samples, const float* noise, int numSamples, float noiseAmount, float levels, float drive, float inverseNormaliser),
                        (samples, noise, numSamples, noiseAmount, levels, drive, inverseNormaliser))

float lofiInverseNormaliser (float drive) noexcept
{
    return 1.0f / std::tanh (drive);
}

GLOOMWICK_KERNEL_FORMS (runWidth,
                        (float* left, float* right, int numSamples, float width),
                        (left, right, numSamples, width))

// Not cloned for wider vector units: the per-sample form below, used while the
// volume ramps, must give the same results bit for bit, wherever a block or a
// ramp happens to begin. A stretch of up to outputDelay samples needs only
// outputs from before it: its offsets are summed one after the other as in the
// per-sample form, and the curve then runs over the stretch as vector code.
namespace
{
    /** The clipper over numChannels channels at one gain, each around its own
        coupling. Each channel's offsets are summed in the same order as in the
        per-sample form; with two channels the two sums, each a chain of
        dependent additions, run side by side in the processor.
    */
    template <std::size_t numChannels>
    void clipChannels (float* const* samples, int numSamples, float scale, const float* follow, float ceiling, OutputCoupling* const* couplings, int recentIndex) noexcept
    {
        constexpr int delay = OutputCoupling::outputDelay;

        // The ring is first turned so that its oldest output is at the front; then
        // stretches of half the ring read and write its halves in turn, with a
        // fixed count that the compiler unrolls. A stretch's offsets need only the
        // outputs of the stretch before the last, so the curve of one stretch and
        // the offsets of the next overlap in the processor.
        constexpr int stretch = delay / 2;
        float ring[numChannels][delay];
        float offset[numChannels];

        for (std::size_t c = 0; c < numChannels; ++c)
        {
            offset[c] = couplings[c]->offset;

            for (int j = 0; j < delay; ++j)
                ring[c][j] = couplings[c]->recent[(recentIndex + j) % delay];
        }

        int done = 0;

        for (; done + stretch <= numSamples; done += stretch)
        {
            float offsets[numChannels][stretch];

            for (int j = 0; j < stretch; ++j)
                for (std::size_t c = 0; c < numChannels; ++c)
                {
                    offset[c] += follow[c] * ring[c][done % delay + j];
                    offsets[c][j] = offset[c];
                }

            for (std::size_t c = 0; c < numChannels; ++c)
            {
                auto* x = samples[c] + done;
                auto* half = ring[c] + done % delay;

                for (int j = 0; j < stretch; ++j)
                    half[j] = saturateInline (scale * (x[j] - offsets[c][j]));

                for (int j = 0; j < stretch; ++j)
                    x[j] = half[j] * ceiling;
            }
        }

        for (; done < numSamples; ++done)
            for (std::size_t c = 0; c < numChannels; ++c)
            {
                auto& slot = ring[c][done % delay];
                offset[c] += follow[c] * slot;
                slot = saturateInline (scale * (samples[c][done] - offset[c]));
                samples[c][done] = slot * ceiling;
            }

        // Back into the ring's own order.
        for (std::size_t c = 0; c < numChannels; ++c)
        {
            couplings[c]->offset = offset[c];

            for (int j = 0; j < delay; ++j)
                couplings[c]->recent[(recentIndex + j) % delay] = ring[c][j];
        }
    }
} // namespace

void runOutputClipper (float* samples, int numSamples, float gain, float drive, float ceiling, OutputCoupling& coupling, int recentIndex, float offsetCoefficient) noexcept
{
    const auto scale = drive * gain;
    const float follow[] = { offsetFollowFactor (scale, offsetCoefficient) };
    float* channels[] = { samples };
    OutputCoupling* couplings[] = { &coupling };
    clipChannels<1> (channels, numSamples, scale, follow, ceiling, couplings, recentIndex);
}

void runOutputClipperPair (float* left, float* right, int numSamples, float gain, float drive, float ceiling, OutputCoupling& leftCoupling, OutputCoupling& rightCoupling, int recentIndex, float offsetCoefficient) noexcept
{
    const auto scale = drive * gain;
    const auto f = offsetFollowFactor (scale, offsetCoefficient);
    const float follow[] = { f, f };
    float* channels[] = { left, right };
    OutputCoupling* couplings[] = { &leftCoupling, &rightCoupling };
    clipChannels<2> (channels, numSamples, scale, follow, ceiling, couplings, recentIndex);
}

float outputClipperSample (float x, float gain, float drive, float ceiling, OutputCoupling& coupling, int recentIndex, float offsetCoefficient) noexcept
{
    const auto scale = drive * gain;
    return clipAroundOffset (x, scale, offsetFollowFactor (scale, offsetCoefficient), ceiling, coupling, recentIndex);
}

} // namespace gloomwick::dsp::effects
