#pragma once

#include <cmath>

namespace gloomwick::dsp
{

//==============================================================================
/** The framework's peak ballistics (juce::dsp::BallisticsFilter in peak mode):
    y = |x| + c (y - |x|), with the attack coefficient while |x| rises above y
    and the release coefficient otherwise.

    The recurrence is serial in time, so it runs as a plain loop; for two
    channels both run in the same loop, so that the two dependency chains
    overlap. The arithmetic is the framework's, operation for operation, and
    this header is compiled without fused multiply-adds, so the envelopes are
    the framework's bit for bit.
*/
struct EnvelopeFollower
{
    /** -2 pi 1000 / rate: a time in milliseconds divided into it gives the log
        of the coefficient. The framework starts from -0.142 before it is prepared.
    */
    static double timeFactorFor (double sampleRate) noexcept
    {
        return -2.0 * 3.141592653589793 * 1000.0 / sampleRate;
    }

    static constexpr double unpreparedTimeFactor = -0.142;

    /** exp (timeFactor / ms); times below a microsecond give 0 (no smoothing). */
    static float coefficientFor (double timeFactor, float timeMs) noexcept
    {
        return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (timeFactor / timeMs));
    }

    /** Runs one channel: envelope[i] is the follower's value after input[i]. */
    static void run (const float* input, float* envelope, int numSamples, float& state, float attack, float release) noexcept
    {
        auto y = state;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = std::abs (input[i]);
            const auto c = x > y ? attack : release;
            y = x + c * (y - x);
            envelope[i] = y;
        }

        state = y;
    }

    /** Runs two channels side by side. */
    static void runPair (const float* inputA,
                         const float* inputB,
                         float* envelopeA,
                         float* envelopeB,
                         int numSamples,
                         float& stateA,
                         float& stateB,
                         float attack,
                         float release) noexcept
    {
        auto a = stateA;
        auto b = stateB;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto xa = std::abs (inputA[i]);
            const auto xb = std::abs (inputB[i]);
            const auto ca = xa > a ? attack : release;
            const auto cb = xb > b ? attack : release;
            a = xa + ca * (a - xa);
            b = xb + cb * (b - xb);
            envelopeA[i] = a;
            envelopeB[i] = b;
        }

        stateA = a;
        stateB = b;
    }
};

} // namespace gloomwick::dsp
