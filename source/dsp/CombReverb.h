#pragma once

#include "LinearGlide.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace gloomwick::dsp
{

//==============================================================================
/**
    The framework's stereo reverb (juce::Reverb: eight parallel combs and four
    series all-passes per channel, with the same tunings, smoothing and
    denormal guard), sample for sample.

    The sixteen combs of both channels run side by side in vector lanes: their
    damping filters' memories sit in registers, and the delay lines are read and
    written a few samples at a time, transposed between the lines' order and the
    lanes'. Each comb still does the framework's operations in the framework's
    order, so only the layout differs. The all-passes and the mix into the
    output run over whole stretches of samples, since within a stretch that
    does not wrap round a line no sample depends on another.

    setSampleRate() allocates; the rest is for the audio thread.
*/
class CombReverb final
{
public:
    CombReverb();

    /** Takes the framework reverb's parameters; freeze mode is honoured. */
    void setParameters (const juce::Reverb::Parameters& newParameters) noexcept;

    /** Sizes the delay lines for a rate and clears them (allocates). */
    void setSampleRate (double sampleRate);

    /** Clears every delay line and filter memory. */
    void reset() noexcept;

    /** Replaces both channels with their mix of dry signal and reverb. */
    void processStereo (float* left, float* right, int numSamples) noexcept;

    /** Replaces a mono channel with its mix of dry signal and reverb. */
    void processMono (float* samples, int numSamples) noexcept;

    static constexpr int numCombs = 8, numAllPasses = 4;

    /** The combs of both channels, one lane each: the left channel's eight,
        then the right's. Every delay line lives in one buffer; a lane's line
        starts at start[lane] and is size[lane] samples long.
    */
    struct alignas (32) CombLanes
    {
        static constexpr int numLanes = 2 * numCombs;

        float last[numLanes] {}; // the damping filters' memories
        int start[numLanes] {}, size[numLanes] {}, index[numLanes] {};
    };

    /** One all-pass's place in the shared buffer. */
    struct AllPassLine
    {
        int start = 0, size = 1, index = 0;
    };

private:
    //==============================================================================
    void processStretch (float* left, float* right, int numSamples) noexcept;

    juce::Reverb::Parameters parameters;
    float gain = 0.015f;
    std::vector<float> lines; // every comb's and all-pass's delay line, one after another
    CombLanes combs;
    std::array<std::array<AllPassLine, numAllPasses>, 2> allPasses;
    LinearGlide damping, feedback, dryGain, wetGain1, wetGain2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CombReverb)
};

} // namespace gloomwick::dsp
