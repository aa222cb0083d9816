/*
 * Holds the compressor's and limiter's sample loops as bodies in an anonymous namespace. Each body
 * is passed with its parameter list and arguments to GLOOMWICK_KERNEL_FORMS, which produces the
 * public function of the same name. Only the peak followers depend on the sample before, and they
 * carry it through a state reference. The compressor gain and scaleAndClip treat every sample on
 * its own, so their loops need no state.
 */
#include "DynamicsKernels.h"

#include "FastMath.h"
#include "LaneOps.h"
#include "VectorTargets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gloomwick::dsp::effects
{

namespace
{
    struct PeakStep
    {
        // The complements are stored so that each step forms both candidates with one multiply-add
        // apiece. With attack 0.9, y 0.2 and x 1, rising is 0.9 * 0.2 + 0.1 * 1 = 0.28.
        float attack, attackRest, release, releaseRest;

        float operator() (float y, float x) const noexcept
        {
            const auto rising = attack * y + attackRest * x;
            const auto falling = release * y + releaseRest * x;
            // When x equals y, falling is taken.
            return x > y ? rising : falling;
        }
    };

    GLOOMWICK_KERNEL_BODY void followPeaksBody (const float* input, float* envelope, int numSamples, float& state, float attack, float release) noexcept
    {
        const PeakStep step { attack, 1.0f - attack, release, 1.0f - release };
        // The follower runs on a local copy and writes state back once, after the loop.
        auto y = state;

        for (int i = 0; i < numSamples; ++i)
        {
            y = step (y, std::abs (input[i]));
            envelope[i] = y;
        }

        state = y;
    }

    // Two channels in the lanes of one register (the other two lanes idle):
    // the choice between the candidates is a blend, where plain code would
    // branch on every crossing of the envelope and mispredict.
    using PairLanes = lanes::Float4;
    using PairMask = lanes::Ints4;

    GLOOMWICK_KERNEL_BODY void followPeakPairBody (const float* inputA, const float* inputB, float* envelopeA, float* envelopeB, int numSamples, float& stateA, float& stateB, float attack, float release) noexcept
    {
        const auto attackRest = 1.0f - attack;
        const auto releaseRest = 1.0f - release;
        // Clearing the sign bit in each lane yields |x| without a call. The idle lanes stay 0.
        const PairMask magnitudeBits = { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
        PairLanes y = { stateA, stateB, 0.0f, 0.0f };

        for (int i = 0; i < numSamples; ++i)
        {
            const PairLanes signedInput = { inputA[i], inputB[i], 0.0f, 0.0f };
            const auto x = (PairLanes) ((PairMask) signedInput & magnitudeBits);
            const auto rising = attack * y + attackRest * x;
            const auto falling = release * y + releaseRest * x;
            // The comparison gives a per-lane mask, and the conditional picks per lane with no
            // branch.
            y = x > y ? rising : falling;
            // Only lanes 0 and 1 hold channels, so only they are stored.
            envelopeA[i] = y[0];
            envelopeB[i] = y[1];
        }

        // Leaving the last values in the state references lets the next call continue the
        // envelope.
        stateA = y[0];
        stateB = y[1];
    }

    GLOOMWICK_KERNEL_BODY void applyCompressorGainBody (float* samples, const float* envelope, int numSamples, float threshold, float thresholdInverse, float exponent) noexcept
    {
        auto* __restrict x = samples;
        const auto* __restrict env = envelope;

        for (int i = 0; i < numSamples; ++i)
        {
            // Every lane computes the power; those below the threshold take 1.
            const auto gain = fast::exp2 (exponent * fast::log2 (env[i] * thresholdInverse));
            // An envelope exactly at the threshold takes the power, which is exp2 (0) = 1, so the
            // law is continuous there.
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

// Each form takes the same parameters as its body and passes them on in the same order.
GLOOMWICK_KERNEL_FORMS (followPeaks,
                        (const float* input, float* envelope, int numSamples, float& state, float attack, float release),
                        (input, envelope, numSamples, state, attack, release))

GLOOMWICK_KERNEL_FORMS (followPeakPair,
                        (const float* inputA, const float* inputB, float* envelopeA, float* envelopeB, int numSamples, float& stateA, float& stateB, float attack, float release),
                        (inputA, inputB, envelopeA, envelopeB, numSamples, stateA, stateB, attack, release))

GLOOMWICK_KERNEL_FORMS (applyCompressorGain,
                        (float* samples, const float* envelope, int numSamples, float threshold, float thresholdInverse, float exponent),
                        (samples, envelope, numSamples, threshold, thresholdInverse, exponent))

GLOOMWICK_KERNEL_FORMS (scaleAndClip, (float* samples, int numSamples, float gain), (samples, numSamples, gain))

} // namespace gloomwick::dsp::effects
