#include "CombReverb.h"

#include <algorithm>

namespace gloomwick::dsp
{

namespace
{
    bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }
} // namespace

//==============================================================================
void CombReverb::Line::setSize (int size)
{
    const auto newSize = (size_t) std::max (size, 1);

    if (newSize != buffer.size())
    {
        index = 0;
        buffer.assign (newSize, 0.0f);
    }

    clear();
}

void CombReverb::Line::clear() noexcept
{
    last = 0.0f;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

//==============================================================================
CombReverb::CombReverb()
{
    setParameters (juce::Reverb::Parameters());
    setSampleRate (44100.0);
}

void CombReverb::setParameters (const juce::Reverb::Parameters& newParameters) noexcept
{
    const auto wet = newParameters.wetLevel * 3.0f;
    dryGain.setTargetValue (newParameters.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;

    if (isFrozen (parameters.freezeMode))
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * 0.4f);
        feedback.setTargetValue (parameters.roomSize * 0.28f + 0.7f);
    }
}

void CombReverb::setSampleRate (double sampleRate)
{
    static constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
    static constexpr int allPassTunings[] = { 556, 441, 341, 225 };
    constexpr int stereoSpread = 23;
    const auto rate = (int) sampleRate;

    for (size_t i = 0; i < (size_t) numCombs; ++i)
    {
        combs[0][i].setSize ((rate * combTunings[i]) / 44100);
        combs[1][i].setSize ((rate * (combTunings[i] + stereoSpread)) / 44100);
    }

    for (size_t i = 0; i < (size_t) numAllPasses; ++i)
    {
        allPasses[0][i].setSize ((rate * allPassTunings[i]) / 44100);
        allPasses[1][i].setSize ((rate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoother->reset (sampleRate, 0.01);
}

void CombReverb::reset() noexcept
{
    for (auto& channel : combs)
        for (auto& line : channel)
            line.clear();

    for (auto& channel : allPasses)
        for (auto& line : channel)
            line.clear();
}

//==============================================================================
void CombReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto input = (left[i] + right[i]) * gain;
        auto outL = 0.0f, outR = 0.0f;
        const auto damp = damping.getNextValue();
        const auto feedbackLevel = feedback.getNextValue();

        for (size_t j = 0; j < (size_t) numCombs; ++j)
        {
            outL += combs[0][j].processComb (input, damp, feedbackLevel);
            outR += combs[1][j].processComb (input, damp, feedbackLevel);
        }

        for (size_t j = 0; j < (size_t) numAllPasses; ++j)
        {
            outL = allPasses[0][j].processAllPass (outL);
            outR = allPasses[1][j].processAllPass (outR);
        }

        const auto dry = dryGain.getNextValue();
        const auto wet1 = wetGain1.getNextValue();
        const auto wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

void CombReverb::processMono (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto input = samples[i] * gain;
        auto output = 0.0f;
        const auto damp = damping.getNextValue();
        const auto feedbackLevel = feedback.getNextValue();

        for (auto& comb : combs[0])
            output += comb.processComb (input, damp, feedbackLevel);

        for (auto& allPass : allPasses[0])
            output = allPass.processAllPass (output);

        const auto dry = dryGain.getNextValue();
        const auto wet1 = wetGain1.getNextValue();
        samples[i] = output * wet1 + samples[i] * dry;
    }
}

} // namespace gloomwick::dsp
