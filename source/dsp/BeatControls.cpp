#include "VoiceDsp.h"
#include "VoiceLanes.h"
#include "Voicing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The beat-locked gate and wobble of a lane: where its beat is counted from,
// and each sample's gate and wobble argument through a chunk.

namespace gloomwick::dsp
{

VoiceLanes::BeatOrigin VoiceLanes::beatOrigin (int lane) const noexcept
{
    const auto& s = records[(size_t) lane].settings;
    const auto synced = s.tempoSync && s.hostPlaying;
    const BeatOrigin origin { synced ? s.hostBeat : s.freeBeat, synced ? 0 : s.freeBeatSamples };

    // The gate's integer step needs a position that fits an int64.
    if (! (std::abs (origin.beat) < 1.0e15) || origin.samples < 0 || origin.samples > (1ll << 40))
        return {};

    return origin;
}

bool VoiceLanes::sharesBeat (int lane, BeatOrigin origin, int other, BeatOrigin otherOrigin) const noexcept
{
    const auto& a = records[(size_t) lane];
    const auto& b = records[(size_t) other];
    return juce::exactlyEqual (origin.beat, otherOrigin.beat) && origin.samples == otherOrigin.samples
           && juce::exactlyEqual (a.beatsPerSample, b.beatsPerSample)
           && juce::exactlyEqual (a.grooveDepth, b.grooveDepth) && juce::exactlyEqual (a.grooveThreshold, b.grooveThreshold)
           && juce::exactlyEqual (a.wobbleRate, b.wobbleRate);
}

void VoiceLanes::renderBeatControls (int lane, BeatOrigin origin, int firstSample, int numSamples, float* gate, float* wobbleArgument) const noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    const auto& c = records[(size_t) lane];
    const auto n = std::min (numSamples, chunkSize);

    if (n <= 0)
        return;

    // Each sample's beat, from the origin in whole samples. The sample count
    // stays below 2^41 (see beatOrigin()), so it and its sum with the chunk's
    // offset are whole numbers a double holds exactly: counting from the
    // chunk's first sample gives the very beat of counting from the origin.
    const auto chunkStart = (double) (origin.samples + firstSample);
    const auto beatAt = [&] (int i)
    { return origin.beat + (chunkStart + (double) i) * c.beatsPerSample; };
    const auto floorOf = [] (double sixteenths)
    {
        auto whole = (std::int64_t) sixteenths;
        whole -= (double) whole > sixteenths ? 1 : 0;
        return whole;
    };

    // The beat moves one way through the chunk, so when its first and last
    // samples are in the same sixteenth, all of them are, and share its accent:
    // what is left is a loop without branches over the chunk.
    const auto firstSixteenths = 4.0 * beatAt (0), lastSixteenths = 4.0 * beatAt (n - 1);

    if (std::isfinite (firstSixteenths) && std::isfinite (lastSixteenths) && floorOf (firstSixteenths) == floorOf (lastSixteenths))
    {
        const auto sixteenth = floorOf (firstSixteenths);
        const auto start = (double) sixteenth;
        const auto accent = grooveAccent[(size_t) (sixteenth & 15)];
        const auto onBeatGate = 1.0f - c.grooveDepth * (1.0f - 1.0f * accent);
        const auto offBeatGate = 1.0f - c.grooveDepth * (1.0f - voicing.groove.offBeatWeight * accent);

        for (int i = 0; i < n; ++i)
        {
            const auto beat = beatAt (i);
            const auto fraction = (float) (4.0 * beat - start);
            gate[i] = fraction < c.grooveThreshold ? onBeatGate : offBeatGate;
            wobbleArgument[i] = twoPi * (float) beat * c.wobbleRate;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const auto beat = beatAt (i);
            const auto sixteenths = 4.0 * beat;
            const auto whole = floorOf (sixteenths);
            const auto fraction = (float) (sixteenths - (double) whole);
            const auto weight = fraction < c.grooveThreshold ? 1.0f : voicing.groove.offBeatWeight;
            gate[i] = 1.0f - c.grooveDepth * (1.0f - weight * grooveAccent[(size_t) (whole & 15)]);
            wobbleArgument[i] = twoPi * (float) beat * c.wobbleRate;
        }
    }

    // The fast sine is accurate only near zero; a host can report a position
    // of millions of beats. fmod is exact, so small arguments stay untouched.
    for (int i = 0; i < n; ++i)
        if (std::abs (wobbleArgument[i]) > 1024.0f)
            wobbleArgument[i] = std::fmod (wobbleArgument[i], twoPi);
}

} // namespace gloomwick::dsp
