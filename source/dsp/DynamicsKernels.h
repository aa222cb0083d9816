#pragma once

namespace gloomwick::dsp::effects
{

//==============================================================================
/* The vector loops of the compressor and the limiter: everything of them that
   does not depend on the sample before.
*/

/** Peak ballistics over one channel: envelope[i] is the follower's value
    after input[i], starting from state, which is left at the last value.
    Each step is y = c y + (1 - c) |x| with c the attack coefficient while |x|
    is above y, the release coefficient otherwise: the framework's
    |x| + c (y - |x|) with both candidates formed before the choice, so that a
    step waits for one multiply-add and a blend only. It rounds differently in
    the last place.
*/
void followPeaks (const float* input, float* envelope, int numSamples, float& state, float attack, float release) noexcept;

/** followPeaks for two channels at once, in two lanes of one register: one
    serial chain for both, and a blend where plain code would branch (and
    mispredict) at every crossing of the envelope.
*/
void followPeakPair (const float* inputA, const float* inputB, float* envelopeA, float* envelopeB, int numSamples, float& stateA, float& stateB, float attack, float release) noexcept;

/** The framework compressor's gain law, applied in place: a sample whose
    envelope is below the threshold passes as it is; above, it is multiplied by
    (envelope / threshold)^exponent, exponent = 1 / ratio - 1 (never positive).

    The power is formed as exp2 (exponent * log2 (envelope / threshold)) from
    fast::log2 and fast::exp2. Its relative error is below 2e-7 + 1e-7 times
    the envelope's distance from the threshold in octaves: under 1e-6 up to
    60 dB above it, for any ratio (the library's powf: 6e-8). Gains below
    2^-126 are held there.
*/
void applyCompressorGain (float* samples, const float* envelope, int numSamples, float threshold, float thresholdInverse, float exponent) noexcept;

/** samples = clamp (samples * gain, -1, 1). */
void scaleAndClip (float* samples, int numSamples, float gain) noexcept;

} // namespace gloomwick::dsp::effects
