#pragma once

#include <juce_core/juce_core.h>

namespace gloomwick::dsp
{

//==============================================================================
/* One sample's step of the voice's simple serial controls, written once for a
   float and for a vector of floats (GCC's vector extensions), so that the voice
   bank's SSE2 and AVX2 lanes compute exactly the same values.
*/

/** The vibrato's phase in radians, wrapped once it passes two pi. */
template <typename T>
forcedinline T nextVibratoPhase (T phase, T increment) noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    const T next = phase + increment;
    return next > twoPi ? next - twoPi : next;
}

/** The pitch envelope in semitones: decays until it is within 0.001 of zero, then stays. */
template <typename T>
forcedinline T nextPitchEnvelope (T semitones, T decay) noexcept
{
    return ((semitones > 0.001f) | (semitones < -0.001f)) ? semitones * decay : semitones;
}

} // namespace gloomwick::dsp
