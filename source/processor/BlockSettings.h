#pragma once

#include "dsp/Patch.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace gloomwick
{

/** The six macro parameters of one block in their own units (0 to 100). */
struct MacroValues
{
    float groove = 0.0f, fright = 0.0f, neon = 0.0f, punch = 0.0f, space = 0.0f, age = 0.0f;
};

/** Fills the block's render settings: the preset's patch, the macros scaled to 0..1,
    the sample rate, and tempo and beat position from the host's play head (which
    may be absent, silent or report only part of a position).
    The tempo always follows the host; the host's position and playing state are
    used only while tempo sync is on.
*/
void fillRenderSettings (dsp::RenderSettings& settings,
                         const dsp::Patch& patch,
                         const MacroValues& macros,
                         double sampleRate,
                         juce::AudioPlayHead* playHead,
                         double beatClock,
                         bool tempoSync);

/** The processor's own free-running beat position.

    It is counted in whole samples since the tempo last changed, so that it
    reaches the same value at the same sample whatever block sizes the host
    uses; adding up each block's share of a beat would round differently for
    different blocks and move the groove's steps by a sample. Beyond 4096 beats
    it wraps to its position in the 16-beat cycle.
*/
class BeatClock
{
public:
    /** The position in beats at the current sample. */
    double getBeat() const noexcept { return anchorBeat + static_cast<double> (samplesSinceAnchor) * beatsPerSample; }

    /** The point the position is counted from, and the samples since then. */
    double getAnchorBeat() const noexcept { return anchorBeat; }
    juce::int64 getSamplesSinceAnchor() const noexcept { return samplesSinceAnchor; }

    /** Moves on by a block of numSamples (negative counts as 0) at bpm. */
    void advance (int numSamples, double bpm, double sampleRate) noexcept;

private:
    double anchorBeat = 0.0, beatsPerSample = 0.0;
    juce::int64 samplesSinceAnchor = 0;
};

} // namespace gloomwick
