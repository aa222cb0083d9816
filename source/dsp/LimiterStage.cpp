#include "LimiterStage.h"

#include "DynamicsKernels.h"

#include <cmath>

namespace gloomwick::dsp
{

void LimiterStage::setThreshold (float newThresholdDb) noexcept
{
    if (juce::exactlyEqual (thresholdDb, newThresholdDb))
        return;

    thresholdDb = newThresholdDb;
    update();
}

void LimiterStage::setRelease (float newReleaseMs) noexcept
{
    if (juce::exactlyEqual (releaseMs, newReleaseMs))
        return;

    releaseMs = newReleaseMs;
    update();
}

void LimiterStage::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    firstStage.prepare (sampleRate, numChannels);
    secondStage.prepare (sampleRate, numChannels);
    update();
    reset();
}

void LimiterStage::reset() noexcept
{
    firstStage.reset();
    secondStage.reset();

    // A change of the make-up gain glides over a millisecond.
    outputVolume.reset (sampleRate, 0.001);
}

void LimiterStage::update() noexcept
{
    firstStage.setThreshold (-10.0f);
    firstStage.setRatio (4.0f);
    firstStage.setAttack (2.0f);
    firstStage.setRelease (200.0f);

    secondStage.setThreshold (thresholdDb);
    secondStage.setRatio (1000.0f);
    secondStage.setAttack (0.001f);
    secondStage.setRelease (releaseMs);

    // The first stage takes 7.5 dB off a signal at full scale (4:1 above
    // -10 dB), the second holds the threshold; the make-up gain restores both.
    constexpr auto firstRatioInverse = static_cast<float> (1.0 / 4.0);
    auto gain = static_cast<float> (std::pow (10.0, 10.0 * (1.0 - firstRatioInverse) / 40.0));
    gain *= juce::Decibels::decibelsToGain (-thresholdDb, -100.0f);

    outputVolume.setTargetValue (gain);
}

void LimiterStage::process (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    firstStage.process (channels, numChannels, start, numSamples);
    secondStage.process (channels, numChannels, start, numSamples);

    if (! outputVolume.isSmoothing())
    {
        const auto gain = outputVolume.getTargetValue();

        for (int ch = 0; ch < numChannels; ++ch)
            effects::scaleAndClip (channels[ch] + start, numSamples, gain);

        return;
    }

    for (int i = start; i < start + numSamples; ++i)
    {
        const auto gain = outputVolume.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = juce::jlimit (-1.0f, 1.0f, channels[ch][i] * gain);
    }
}

} // namespace gloomwick::dsp
