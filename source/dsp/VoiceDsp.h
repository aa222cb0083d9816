#pragma once

#include "Waveform.h"

#include <array>
#include <cstdint>

namespace gloomwick::dsp
{

//==============================================================================
/** Accent of each sixteenth-note step of the groove gate; the pattern repeats
    every four beats.
*/
inline constexpr std::array<float, 16> grooveAccent { 1.0f, 0.42f, 0.78f, 0.34f, 0.92f, 0.52f, 0.7f, 0.48f, 1.0f, 0.38f, 0.84f, 0.3f, 0.76f, 0.58f, 0.64f, 0.44f };

//==============================================================================
/** State of the voice's four-stage ladder low-pass: the output of each one-pole
    stage.
*/
struct LadderFilter
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;

    /** Sets all four stages to 0. */
    void reset() noexcept { s0 = s1 = s2 = s3 = 0.0f; }
};

//==============================================================================
/** State of the voice's coupling high-pass, which keeps the ladder's steady
    offset away from the amplifier: its last input and output.
*/
struct DcBlocker
{
    float input = 0.0f, output = 0.0f;

    /** Clears both, as at the start of a note. */
    void reset() noexcept { input = output = 0.0f; }
};

/** Corner frequency of the coupling high-pass. Low enough to leave the lowest
    notes alone (an A0 loses about half a decibel); high enough to settle within
    the first tenth of a second of a note, and to take out the slow swell of the
    offset that two slightly detuned oscillators make in the driven ladder.
*/
inline constexpr float dcBlockerCutoffHz = 10.0f;

//==============================================================================
/** Frequency in Hz of a (possibly fractional) MIDI note number, A4 = 69 = 440 Hz. */
float noteToHz (float noteNumber) noexcept;

/** Brings a phase into 0 <= p < 1 by whole cycles.

    Values the cycle-by-cycle wrap could never reduce (infinite, NaN, or too
    large for float to step through) come back as 0, so a corrupted phase cannot
    hang the audio thread.
*/
float wrapPhase (float phase) noexcept;

/** Two-sample polynomial correction of a unit step at phase 0.
    Returns 0 for a non-positive increment.
*/
float polyBlep (float t, float dt) noexcept;

/** Returns the oscillator's sample for the phase on entry, then advances the
    phase by the increment (and wraps it).

    The pulse's width is limited to 0.08..0.92; a silent oscillator still
    advances its phase.
*/
float nextOscillatorSample (Waveform waveform, float& phase, float increment, float pulseWidth) noexcept;

/** Gain of the beat-locked sixteenth-note gate at a beat position, about
    0.35..1. A groove amount of 0 gives exactly 1.
*/
float grooveGate (double beat, float groove) noexcept;

/** Crossfades a sample with a bit-reduced, driven copy of itself.
    Amounts below 0 or up to 0.0001 leave the sample untouched; amounts above 1
    act as 1.
*/
float applyGrit (float sample, float amount) noexcept;

/** Level-normalised tanh saturation: an input of +-1 always gives exactly +-1.
    The drive must be greater than -0.2.
*/
float saturateInput (float sample, float drive) noexcept;

/** Runs one sample through the non-linear four-stage ladder and returns the
    fourth stage's output.
*/
float processLadder (LadderFilter& state, float input, float cutoffHz, float resonance, float drive, float dirt, double sampleRate) noexcept;

/** Pole of the one-pole coupling high-pass at a sample rate, exp (-2 pi fc / sr),
    so that it has the same corner at every rate.
*/
float dcBlockerPole (double sampleRate) noexcept;

/** Runs one sample through the coupling high-pass: y = x - x[-1] + pole y[-1]. */
float blockDc (DcBlocker& state, float input, double sampleRate) noexcept;

} // namespace gloomwick::dsp
