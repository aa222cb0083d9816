/*
 * Compresses channels in place in three steps: a setter stores its value and calls update() to
 * recompute the derived threshold, exponent and coefficients, but only when the value differs;
 * prepare() sets the time factor and one envelope per channel; process() walks the block in
 * stretches of at most 256 samples. In each stretch a pair of channels shares one peak follower
 * and a lone last channel gets its own, and each channel's gain is applied from its envelope.
 * Before prepare() no envelopes exist, so process() touches no channel.
 */
#include "CompressorStage.h"

#include "DynamicsKernels.h"
#include "EnvelopeFollower.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace gloomwick::dsp
{

namespace
{
    // The envelopes of one stretch live on the stack: any block length goes
    // through in stretches of this size.
    constexpr int stretch = 256;
} // namespace

// Starting from the unprepared time factor lets update() form usable coefficients before prepare()
// has run.
CompressorStage::CompressorStage()
    : timeFactor (EnvelopeFollower::unpreparedTimeFactor)
{
    update();
}

void CompressorStage::setThreshold (float newThresholdDb) noexcept
{
    if (juce::exactlyEqual (thresholdDb, newThresholdDb))
        return;

    thresholdDb = newThresholdDb;
    update();
}

void CompressorStage::setRatio (float newRatio) noexcept
{
    if (juce::exactlyEqual (ratio, newRatio))
        return;

    ratio = newRatio;
    update();
}

void CompressorStage::setAttack (float newAttackMs) noexcept
{
    if (juce::exactlyEqual (attackMs, newAttackMs))
        return;

    attackMs = newAttackMs;
    update();
}

void CompressorStage::setRelease (float newReleaseMs) noexcept
{
    if (juce::exactlyEqual (releaseMs, newReleaseMs))
        return;

    releaseMs = newReleaseMs;
    update();
}

void CompressorStage::prepare (double sampleRate, int numChannels)
{
    timeFactor = EnvelopeFollower::timeFactorFor (sampleRate);
    envelopes.assign (static_cast<size_t> (std::max (numChannels, 1)), 0.0f);
    update();
    reset();
}

void CompressorStage::reset() noexcept
{
    std::fill (envelopes.begin(), envelopes.end(), 0.0f);
}

void CompressorStage::update() noexcept
{
    // At -200 dB or below the framework's conversion gives a threshold gain of 0.
    threshold = juce::Decibels::decibelsToGain (thresholdDb, -200.0f);
    thresholdInverse = 1.0f / threshold;
    // A ratio of 4 gives 0.25 - 1 = -0.75; a ratio of 1 gives 0, so the gain stays 1 above the
    // threshold as well.
    exponent = 1.0f / ratio - 1.0f;
    attackCoefficient = EnvelopeFollower::coefficientFor (timeFactor, attackMs);
    releaseCoefficient = EnvelopeFollower::coefficientFor (timeFactor, releaseMs);
}

void CompressorStage::applyGain (float* samples, const float* envelope, int numSamples) const noexcept
{
    // A stretch whose envelope stays below the threshold keeps a gain of
    // exactly 1: the limiter's second stage mostly has nothing to do.
    if (juce::FloatVectorOperations::findMaximum (envelope, numSamples) < threshold)
        return;

    effects::applyCompressorGain (samples, envelope, numSamples, threshold, thresholdInverse, exponent);
}

void CompressorStage::process (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    // The count is capped at the prepared channels, because envelopes holds state for those alone.
    numChannels = std::min (numChannels, static_cast<int> (envelopes.size()));
    // The stack buffers are one stretch long, so this method never allocates, whatever the block
    // length.
    float envelopeA[stretch], envelopeB[stretch];

    // For example, 600 samples go through as 256, 256 and 88.
    for (int done = 0; done < numSamples; done += stretch)
    {
        const auto n = std::min (stretch, numSamples - done);
        int ch = 0;

        // With three channels, channels 0 and 1 form a pair and channel 2 is handled after the
        // loop.
        for (; ch + 1 < numChannels; ch += 2)
        {
            auto* a = channels[ch] + start + done;
            auto* b = channels[ch + 1] + start + done;
            // The envelopes entries carry each follower's state across stretches and blocks.
            effects::followPeakPair (a, b, envelopeA, envelopeB, n, envelopes[(size_t) ch], envelopes[(size_t) ch + 1], attackCoefficient, releaseCoefficient);
            applyGain (a, envelopeA, n);
            applyGain (b, envelopeB, n);
        }

        if (ch < numChannels)
        {
            auto* a = channels[ch] + start + done;
            effects::followPeaks (a, envelopeA, n, envelopes[(size_t) ch], attackCoefficient, releaseCoefficient);
            applyGain (a, envelopeA, n);
        }
    }
}

} // namespace gloomwick::dsp
