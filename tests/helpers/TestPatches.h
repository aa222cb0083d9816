#pragma once

#include "dsp/Patch.h"

#include <cstddef>

namespace gloomwick::test
{

//==============================================================================
/** The voice at its busiest: all four layers sounding (saw, gritty pulse,
    triangle, ring-modulated sine, an octave apart, each decaying), over hard
    sync, the interval oscillator and a pitch envelope.
*/
inline dsp::Patch layeredPatch()
{
    dsp::Patch p;
    p.hardSync = true;
    p.oscBDetuneCents = 700.0f;
    p.intervalLevel = 0.1f;
    p.pitchEnvSemitones = 12.0f;
    p.pitchEnvTimeMs = 40.0f;

    const dsp::Waveform waves[] = { dsp::Waveform::saw, dsp::Waveform::pulse, dsp::Waveform::triangle, dsp::Waveform::sine };

    for (size_t j = 0; j < p.layers.size(); ++j)
    {
        auto& l = p.layers[j];
        l.wave = waves[j];
        l.level = 0.2f;
        l.semitones = 12.0f * (float) j - 12.0f;
        l.cents = 3.0f;
        l.decayMs = 300.0f;
        l.grit = j == 1 ? 0.5f : 0.0f;
        l.ringMod = j == 3;
    }

    return p;
}

} // namespace gloomwick::test
