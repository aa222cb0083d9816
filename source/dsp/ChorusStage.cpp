/*
 * Applies a chorus in place, a stretch of up to 256 samples at a time. For each stretch, a sine
 * LFO's phase is stepped once per sample and turned into one delay per sample, which all channels
 * share. Each channel then reads its own delay line at that delay with linear interpolation,
 * subtracts the scaled output at the line's input, and blends dry and wet. setParameters stores
 * the settings and update() hands them to the gliding values. process only touches channels that
 * prepare has sized, so it does nothing before prepare.
 */
#include "ChorusStage.h"

#include "VectorTargets.h"

#include <algorithm>
#include <cmath>

namespace gloomwick::dsp
{

namespace
{
    // Per-sample values of one stretch live on the stack: any block length
    // goes through in stretches of this size.
    constexpr int stretch = 256;

    constexpr float maximumDepth = 1.0f;
    constexpr float maximumCentreDelayMs = 100.0f;
    constexpr float lfoVolumeMultiplier = 0.5f;
    constexpr float maximumDelayModulationMs = 20.0f;
    constexpr double glideSeconds = 0.05;

    /** sin (x) for x in -pi..pi, in double precision: the outer quarters are
        mirrored inwards and the Taylor series runs to x^15, which leaves out
        less than 4e-12 on -pi/2..pi/2. Rounded to single precision, it is the
        library's sinf but for the rare last-place tie.
    */
    inline double sineHalfCycle (double x) noexcept
    {
        constexpr double pi = 3.141592653589793;
        // Mirrors the outer quarters inwards, since sin (x) = sin (pi - x); for example, x = 2.5
        // is evaluated at 0.6416. -pi is mirrored to 0.
        x = x > 0.5 * pi ? pi - x : x;
        x = x < -0.5 * pi ? -pi - x : x;

        const auto x2 = x * x;
        // Horner's scheme in x^2 builds the series after its x^3 factor, so the result is x + x^3
        // p.
        auto p = -7.6471637318198164759e-13; // -1/15!
        p = p * x2 + 1.6059043836821614599e-10; // 1/13!
        p = p * x2 - 2.5052108385441718775e-8; // -1/11!
        p = p * x2 + 2.7557319223985890653e-6; // 1/9!
        p = p * x2 - 1.9841269841269841270e-4; // -1/7!
        p = p * x2 + 8.3333333333333333333e-3; // 1/5!
        p = p * x2 - 1.6666666666666666667e-1; // -1/3!
        return x + x * x2 * p;
    }

    /** The delay of every sample of a stretch from the LFO's phase and volume,
        as the framework's chorus forms it, split into whole samples and a fraction.
    */
    GLOOMWICK_KERNEL_BODY void chorusDelaysBody (const float* phases,
                                                 const float* volumes,
                                                 int numSamples,
                                                 float centreDelayMs,
                                                 double sampleRate,
                                                 float maximumDelay,
                                                 int* wholeDelays,
                                                 float* fractions) noexcept
    {
        const auto* __restrict phase = phases;
        const auto* __restrict volume = volumes;
        auto* __restrict whole = wholeDelays;
        auto* __restrict fraction = fractions;
        const auto samplesPerMs = sampleRate / 1000.0;

        for (int i = 0; i < numSamples; ++i)
        {
            // Shifts the phase from 0..2 pi into -pi..pi, the range sineHalfCycle accepts.
            const auto lfo = static_cast<float> (sineHalfCycle (static_cast<double> (phase[i] - juce::MathConstants<float>::pi))) * volume[i];
            // The volume is depth times 0.5, so a depth of 0.25 gives a swing of 20 * 0.125 = 2.5
            // ms around the centre delay, for example 4.5..9.5 ms around 7 ms. The delay never
            // drops below 1 ms.
            const auto delayMs = std::max (1.0f, maximumDelayModulationMs * lfo + centreDelayMs);
            // Converts to samples and clamps to maximumDelay (lineLength - 2), which keeps the
            // interpolation's second index within one wrap. For example, 7 ms at 48000 Hz is 336
            // samples.
            const auto delay = std::min (std::max (static_cast<float> (static_cast<double> (delayMs) * samplesPerMs), 0.0f), maximumDelay);
            // The delay is never negative, so this truncation is the floor and the fraction lies
            // in 0..1.
            const auto w = static_cast<int> (delay);
            whole[i] = w;
            fraction[i] = delay - static_cast<float> (w);
        }
    }

    GLOOMWICK_KERNEL_FORMS (chorusDelays,
                            (const float* phases, const float* volumes, int numSamples, float centreDelayMs, double sampleRate, float maximumDelay, int* wholeDelays, float* fractions),
                            (phases, volumes, numSamples, centreDelayMs, sampleRate, maximumDelay, wholeDelays, fractions))

} // namespace

//==============================================================================
ChorusStage::ChorusStage()
{
    // Before the first update the mix is all wet, as the framework's mixer starts.
    wetVolume.setCurrentAndTargetValue (1.0f);
}

void ChorusStage::setParameters (float newRateHz, float newDepth, float newCentreDelayMs, float newFeedback, float newMix) noexcept
{
    // Each gliding setting takes its new target once.
    rate = newRateHz;
    depth = newDepth;
    // Only the centre delay is limited here, because prepare sized the lines for at most 100 ms.
    centreDelay = juce::jlimit (1.0f, maximumCentreDelayMs, newCentreDelayMs);
    feedback = newFeedback;
    mix = newMix;
    update();
}

void ChorusStage::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    lfoSampleRate = static_cast<float> (newSampleRate);

    const auto channels = static_cast<size_t> (std::max (numChannels, 1));
    // The longest reachable delay is 20 * 1 * 0.5 + 100 = 110 ms, which is 5280 samples at 48000
    // Hz, so lineLength becomes 5282.
    const auto longestDelay = std::ceil ((maximumDelayModulationMs * maximumDepth * lfoVolumeMultiplier + maximumCentreDelayMs) * sampleRate / 1000.0);
    lineLength = std::max (4, static_cast<int> (longestDelay) + 2);
    lines.assign (channels * static_cast<size_t> (lineLength), 0.0f);
    linePositions.assign (channels, 0);

    feedbackVolumes.resize (channels);
    lastOutputs.resize (channels);

    // update comes before reset, so the feedback glides just added by resize get their target and
    // reset lands them on it.
    update();
    reset();
}

void ChorusStage::reset() noexcept
{
    std::fill (lastOutputs.begin(), lastOutputs.end(), 0.0f);
    std::fill (lines.begin(), lines.end(), 0.0f);
    std::fill (linePositions.begin(), linePositions.end(), 0);

    lfoPhase = 0.0f;

    // The LFO glide is reset only when its rate is positive.
    if (lfoSampleRate > 0.0f)
        lfoFrequency.reset (lfoSampleRate, glideSeconds);

    dryVolume.reset (sampleRate, glideSeconds);
    wetVolume.reset (sampleRate, glideSeconds);
    lfoVolume.reset (sampleRate, glideSeconds);

    for (auto& volume : feedbackVolumes)
        volume.reset (sampleRate, glideSeconds);
}

void ChorusStage::update() noexcept
{
    lfoFrequency.setTargetValue (rate);
    lfoVolume.setTargetValue (depth * lfoVolumeMultiplier);

    // The wet share is clamped to 0..1 and dry is its complement, so the two gains always sum to
    // one.
    const auto wet = juce::jlimit (0.0f, 1.0f, mix);
    dryVolume.setTargetValue (1.0f - wet);
    wetVolume.setTargetValue (wet);

    for (auto& volume : feedbackVolumes)
        volume.setTargetValue (feedback);
}

//==============================================================================
void ChorusStage::process (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    // Channels beyond those prepared are left untouched.
    numChannels = std::min (numChannels, static_cast<int> (linePositions.size()));

    // For example, 600 samples run as stretches of 256, 256 and 88.
    for (int done = 0; done < numSamples; done += stretch)
        processStretch (channels, numChannels, start + done, std::min (stretch, numSamples - done));
}

void ChorusStage::processStretch (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    float phases[stretch], lfoVolumes[stretch], fractions[stretch], wetGains[stretch], dryGains[stretch];
    float frequencies[stretch], feedbacks[stretch];
    int wholeDelays[stretch];

    // The LFO's phase, wrapped into 0..2 pi, one step per sample at the gliding rate.
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    // The phase step for 1 Hz; multiplied by a frequency, it gives that frequency's step.
    const auto baseIncrement = twoPi / lfoSampleRate;

    // Each sample records the phase before it is stepped, so phases[0] continues from where the
    // previous stretch ended.
    const auto advance = [&] (auto incrementAt)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            phases[i] = lfoPhase;
            auto next = lfoPhase + incrementAt (i);

            // A loop rather than a single subtraction, so that a step larger than 2 pi still wraps
            // into range.
            while (next >= twoPi)
                next -= twoPi;

            lfoPhase = next;
        }
    };

    // Per-sample frequencies are filled only while the rate is gliding; otherwise a single
    // constant step serves every sample.
    if (lfoFrequency.isSmoothing())
    {
        lfoFrequency.fill (frequencies, numSamples);
        advance ([&] (int i)
                 { return baseIncrement * frequencies[i]; });
    }
    else
    {
        const auto increment = baseIncrement * lfoFrequency.getTargetValue();
        advance ([increment] (int)
                 { return increment; });
    }

    lfoVolume.fill (lfoVolumes, numSamples);
    chorusDelays (phases, lfoVolumes, numSamples, centreDelay, sampleRate, static_cast<float> (lineLength - 2), wholeDelays, fractions);
    wetVolume.fill (wetGains, numSamples);
    dryVolume.fill (dryGains, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = channels[ch] + start;
        auto* line = lines.data() + static_cast<size_t> (ch) * static_cast<size_t> (lineLength);
        auto& feedbackVolume = feedbackVolumes[(size_t) ch];
        const auto feedbackGlides = feedbackVolume.isSmoothing();
        const auto steadyFeedback = feedbackVolume.getTargetValue();

        if (feedbackGlides)
            feedbackVolume.fill (feedbacks, numSamples);

        auto position = linePositions[(size_t) ch];
        auto last = lastOutputs[(size_t) ch];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto input = samples[i];
            // Writing before reading means a whole delay of w reads the sample written w steps
            // earlier.
            line[position] = input - last;

            // The line is written backwards, so older samples lie further on.
            auto index1 = position + wholeDelays[i];
            auto index2 = index1 + 1;

            // position is at most lineLength - 1 and the whole delay at most lineLength - 2, so
            // one subtraction wraps each index. For example, with lineLength 10, position 8 and
            // whole delay 1, index1 stays 9 and index2 wraps from 10 to 0.
            if (index2 >= lineLength)
            {
                index1 = index1 >= lineLength ? index1 - lineLength : index1;
                index2 -= lineLength;
            }

            const auto value1 = line[index1];
            const auto delayed = value1 + fractions[i] * (line[index2] - value1);

            // Steps backwards and wraps from 0 to the end, keeping older samples at higher
            // offsets.
            position = position == 0 ? lineLength - 1 : position - 1;
            // The next input has this scaled output subtracted from it; the gliding gain is used
            // only while feedback is changing.
            last = delayed * (feedbackGlides ? feedbacks[i] : steadyFeedback);
            samples[i] = delayed * wetGains[i] + input * dryGains[i];
        }

        // Position and feedback state carry over to the next stretch and block.
        linePositions[(size_t) ch] = position;
        lastOutputs[(size_t) ch] = last;
    }
}

} // namespace gloomwick::dsp
