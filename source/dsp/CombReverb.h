#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace gloomwick::dsp
{

//==============================================================================
/**
    The framework's stereo reverb (juce::Reverb: eight parallel combs and four
    series all-passes per channel, with the same tunings, smoothing and
    denormal guard), sample for sample, with its delay lines stepped by a
    comparison instead of an integer division per filter and sample: the
    divisions were most of the reverb's cost.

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

private:
    //==============================================================================
    struct Line
    {
        std::vector<float> buffer;
        int index = 0;
        float last = 0.0f; // combs only: the damping filter's memory

        void setSize (int size);
        void clear() noexcept;

        forcedinline void advance() noexcept
        {
            index = index + 1 == (int) buffer.size() ? 0 : index + 1;
        }

        forcedinline float processComb (float input, float damp, float feedbackLevel) noexcept
        {
            const auto output = buffer[(size_t) index];
            last = (output * (1.0f - damp)) + (last * damp);
            JUCE_UNDENORMALISE (last);
            auto temp = input + (last * feedbackLevel);
            JUCE_UNDENORMALISE (temp);
            buffer[(size_t) index] = temp;
            advance();
            return output;
        }

        forcedinline float processAllPass (float input) noexcept
        {
            const auto bufferedValue = buffer[(size_t) index];
            auto temp = input + (bufferedValue * 0.5f);
            JUCE_UNDENORMALISE (temp);
            buffer[(size_t) index] = temp;
            advance();
            return bufferedValue - input;
        }
    };

    static constexpr int numCombs = 8, numAllPasses = 4;

    juce::Reverb::Parameters parameters;
    float gain = 0.015f;
    std::array<std::array<Line, numCombs>, 2> combs;
    std::array<std::array<Line, numAllPasses>, 2> allPasses;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CombReverb)
};

} // namespace gloomwick::dsp
