#pragma once

namespace gloomwick::dsp::effects
{

//==============================================================================
/* The vector loops of the compressor and the limiter: everything of them that
   does not depend on the sample before.
*/

/** The framework compressor's gain law, applied in place: a sample whose
    envelope is below the threshold passes as it is; above, it is multiplied by
    (envelope / threshold)^exponent, exponent = 1 / ratio - 1 (never positive).

    The power is formed as exp2 (exponent * log2 (envelope / threshold)) from
    fast::log2 and fast::exp2: for the exponents of a ratio of 1 up to 1000
    and envelopes up to 2^20 times the threshold, its relative error stays
    below 1e-6 (against 1 ulp, 6e-8, for the library's powf); gains below
    2^-126 are held there.
*/
void applyCompressorGain (float* samples, const float* envelope, int numSamples, float threshold, float thresholdInverse, float exponent) noexcept;

/** samples = clamp (samples * gain, -1, 1). */
void scaleAndClip (float* samples, int numSamples, float gain) noexcept;

} // namespace gloomwick::dsp::effects
