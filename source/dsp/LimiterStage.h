#pragma once

#include "CompressorStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace gloomwick::dsp
{

//==============================================================================
/** The framework's limiter (juce::dsp::Limiter) from our own stages: a gentle
    compressor (-10 dB, 4:1, 2 ms attack, 200 ms release) into a hard one
    (the threshold, 1000:1, 1 microsecond attack, the release), the make-up
    gain that brings the threshold back to full scale, and a clip at +-1.

    prepare() allocates; the rest is for the audio thread.
*/
class LimiterStage final
{
public:
    LimiterStage() = default;

    /** Threshold in decibels. */
    void setThreshold (float newThresholdDb) noexcept;

    /** Release time of the second stage in milliseconds. */
    void setRelease (float newReleaseMs) noexcept;

    void prepare (double sampleRate, int numChannels);

    /** Clears both envelopes; the make-up gain lands on its target. */
    void reset() noexcept;

    /** Limits numChannels channels (no more than prepared) from sample start on, in place. */
    void process (float* const* channels, int numChannels, int start, int numSamples) noexcept;

private:
    void update() noexcept;

    CompressorStage firstStage, secondStage;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputVolume;
    double sampleRate = 44100.0;
    float thresholdDb = -10.0f, releaseMs = 100.0f;
};

} // namespace gloomwick::dsp
