#pragma once

#include "LinearGlide.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace gloomwick::dsp
{

//==============================================================================
/** The framework's chorus (juce::dsp::Chorus) as our own loops: a sine LFO
    sweeps the delay of a linearly interpolated delay line per channel around
    a centre delay, with the delayed signal fed back (subtracted) at its input,
    and a linear dry/wet mix. Rate, depth, feedback and mix glide over 50 ms
    as the framework's do.

    The LFO and the delay times it gives are shared by all channels and run as
    a vector loop (the sine in double precision, so that it rounds like the
    library's); each channel's delay line then runs sample by sample, as its
    feedback requires.

    prepare() allocates; the rest is for the audio thread.
*/
class ChorusStage final
{
public:
    ChorusStage();

    /** Sets the LFO's rate in Hz (below 100); its depth, 0..1, where 1 sweeps
        the delay by +-10 ms; the centre delay in milliseconds, limited to
        1..100; the feedback, -1..1; and the wet proportion, limited to 0..1.
        Each setting that changes glides to its new value.
    */
    void setParameters (float newRateHz, float newDepth, float newCentreDelayMs, float newFeedback, float newMix) noexcept;

    /** Sizes the delay lines for the rate and the channel count, and resets. */
    void prepare (double sampleRate, int numChannels);

    /** Clears the delay lines and the feedback, restarts the LFO, and lands
        every gliding setting on its target.
    */
    void reset() noexcept;

    /** Runs numChannels channels (no more than prepared) from sample start on, in place. */
    void process (float* const* channels, int numChannels, int start, int numSamples) noexcept;

private:
    using Smoothed = LinearGlide;

    void update() noexcept;
    void processStretch (float* const* channels, int numChannels, int start, int numSamples) noexcept;

    double sampleRate = 44100.0;
    float rate = 1.0f, depth = 0.25f, feedback = 0.0f, mix = 0.5f, centreDelay = 7.0f;

    // The LFO: its own single-precision rate, as the framework's oscillator has.
    float lfoSampleRate = 48000.0f;
    float lfoPhase = 0.0f;
    Smoothed lfoFrequency { 440.0f };
    Smoothed lfoVolume;

    Smoothed dryVolume, wetVolume;
    std::vector<Smoothed> feedbackVolumes = std::vector<Smoothed> (2);
    std::vector<float> lastOutputs = std::vector<float> (2, 0.0f);

    // One line per channel, lineLength samples each, written backwards from
    // linePositions[ch]; the longest delay is lineLength - 2.
    std::vector<float> lines;
    std::vector<int> linePositions;
    int lineLength = 4;
};

} // namespace gloomwick::dsp
