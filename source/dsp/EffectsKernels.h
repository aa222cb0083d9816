#pragma once

namespace gloomwick::dsp::effects
{

//==============================================================================
/* The per-sample arithmetic of the effects chain's own stages, as loops over
   one channel that the compiler turns into vector code. The saturations use
   the fast tanh (absolute error below 2e-6) instead of the library's.
*/

/** Saturation curve of the echo's line, the lo-fi stage and the output clipper:
    tanh (x) limited to +-1, so that a ceiling times it is never exceeded.
*/
float saturate (float x) noexcept;

/** One stretch of an echo line. For each sample: the line's value at
    readIndex + i is the echo heard; the line at writeIndex + i gets the
    saturated sum of the input and the fed-back echo. The two stretches must not
    overlap (numSamples no more than the delay) and must lie inside the line.
*/
void runEcho (float* line, int readIndex, int writeIndex, float* samples, int numSamples, float feedback, float wet, float drive, float ceiling) noexcept;

/** runEcho() with a feedback and a wet level of their own for every sample, while they glide. */
void runGlidingEcho (float* line, int readIndex, int writeIndex, float* samples, int numSamples, const float* feedback, const float* wet, float drive, float ceiling) noexcept;

/** Adds noise (values 0..1, scaled to +-noiseAmount), rounds to steps of
    1 / levels (halves away from zero) and saturates, normalised by the
    saturation of the drive itself: inverseNormaliser is lofiInverseNormaliser (drive),
    worked out once by the caller rather than on every call.
*/
void runLofi (float* samples, const float* noise, int numSamples, float noiseAmount, float levels, float drive, float inverseNormaliser) noexcept;

/** 1 / tanh (drive), what runLofi multiplies its saturated output by. */
float lofiInverseNormaliser (float drive) noexcept;

/** Mid/side width: width 1 leaves a pair of channels as it is, 0 makes it mono. */
void runWidth (float* left, float* right, int numSamples, float width) noexcept;

/** What the output clipper of one channel keeps from sample to sample: the
    offset it takes out in front of its curve, and its last outputs (divided by
    the ceiling), which move that offset outputDelay samples later. The delay
    keeps the slow curve off the path from one sample to the next.
*/
struct OutputCoupling
{
    static constexpr int outputDelay = 16;

    float offset = 0.0f;
    float recent[outputDelay] {};
};

/** The output clipper at a fixed gain: ceiling * tanh (drive * gain * (x - offset)).

    The offset follows what the clipper lets out, so the output carries no
    steady offset, also none made by the clipper's own curve from a lopsided
    waveform. For small signals this is a one-pole high-pass whose coefficient
    (1 - pole) is offsetCoefficient at any gain; a gain of 0 holds the offset.
    The curve stays last, so the ceiling holds. recentIndex is where in the
    coupling's ring of recent outputs the block starts; it is the same for every
    channel and moves on by numSamples.
*/
void runOutputClipper (float* samples, int numSamples, float gain, float drive, float ceiling, OutputCoupling& coupling, int recentIndex, float offsetCoefficient) noexcept;

/** runOutputClipper on a pair of channels, each around its own coupling, with
    the same results as two calls: the two channels' offset followers run side
    by side.
*/
void runOutputClipperPair (float* left, float* right, int numSamples, float gain, float drive, float ceiling, OutputCoupling& leftCoupling, OutputCoupling& rightCoupling, int recentIndex, float offsetCoefficient) noexcept;

/** One sample of runOutputClipper, for a gain that changes from sample to sample. */
float outputClipperSample (float x, float gain, float drive, float ceiling, OutputCoupling& coupling, int recentIndex, float offsetCoefficient) noexcept;

} // namespace gloomwick::dsp::effects
