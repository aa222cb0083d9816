#pragma once

#include <juce_core/juce_core.h>

namespace gloomwick::dsp
{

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

} // namespace gloomwick::dsp
