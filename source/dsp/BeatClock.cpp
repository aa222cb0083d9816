#include "BeatClock.h"

#include <cmath>

namespace gloomwick::dsp
{

void BeatClock::advance (int numSamples, double bpm, double sampleRate) noexcept
{
    const auto rate = bpm / (sampleRate * 60.0);

    if (! juce::exactlyEqual (rate, beatsPerSample))
    {
        anchorBeat = getBeat();
        samplesSinceAnchor = 0;
        beatsPerSample = rate;
    }

    samplesSinceAnchor += juce::jmax (numSamples, 0);

    if (const auto beat = getBeat(); beat > 4096.0)
    {
        anchorBeat = std::fmod (beat, 16.0);
        samplesSinceAnchor = 0;
    }
}

} // namespace gloomwick::dsp
