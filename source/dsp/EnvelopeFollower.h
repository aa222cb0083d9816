#pragma once

#include <cmath>

namespace gloomwick::dsp
{

//==============================================================================
/** The coefficients of the framework's peak ballistics
    (juce::dsp::BallisticsFilter in peak mode): y = |x| + c (y - |x|), with the
    attack coefficient while |x| rises above y and the release coefficient
    otherwise. The loops are effects::followPeaks and followPeakPair.
*/
struct EnvelopeFollower
{
    /** -2 pi 1000 / rate: a time in milliseconds divided into it gives the log
        of the coefficient.
    */
    static double timeFactorFor (double sampleRate) noexcept
    {
        return -2.0 * 3.141592653589793 * 1000.0 / sampleRate;
    }

    /** The framework's time factor before it is prepared. */
    static constexpr double unpreparedTimeFactor = -0.142;

    /** exp (timeFactor / ms); times below a microsecond give 0 (no smoothing). */
    static float coefficientFor (double timeFactor, float timeMs) noexcept
    {
        return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (timeFactor / timeMs));
    }
};

} // namespace gloomwick::dsp
