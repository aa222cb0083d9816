#pragma once

#include "Waveform.h"

#include <cstdint>

namespace gloomwick::dsp
{

//==============================================================================
/** Phases of the voice's four main oscillators, each 0..1. */
struct MainOscillatorPhases
{
    float a = 0.0f, b = 0.0f, sub = 0.0f, interval = 0.0f;
    float previousA = 0.0f; ///< A's phase before its latest advance
};

/** Walks the four main oscillators through a run of samples.

    Writes every sample's phase on entry (the phase its waveform is computed
    from) and advances each oscillator by its increment, wrapping into 0..1.
    With hard sync, B restarts from 0 in every sample in which A wraps.
    Increments must lie within 0..0.49.
*/
void advanceMainPhases (MainOscillatorPhases& phases, bool hardSync, const float* incrementA, const float* incrementB, const float* incrementSub, const float* incrementInterval, float* phaseA, float* phaseB, float* phaseSub, float* phaseInterval, int numSamples) noexcept;

/** Computes one oscillator's waveform for a run of phases and increments: the
    same shapes as nextOscillatorSample, with the waveform chosen once for the
    whole run.
*/
void renderWaveform (Waveform waveform, const float* phase, const float* increment, float pulseWidth, float* output, int numSamples) noexcept;

} // namespace gloomwick::dsp
