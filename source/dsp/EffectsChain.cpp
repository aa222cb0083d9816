#include "EffectsChain.h"

#include "InlineRandom.h"

#include <algorithm>
#include <cmath>

namespace gloomwick::dsp
{

namespace
{
    // The framework reverb sizes its shortest all-pass line as rate × 225 / 44100
    // samples; below about 196 Hz that is zero samples and the reverb divides by
    // zero. Absurdly low rates therefore run the reverb as if at this rate.
    constexpr double lowestReverbRate = 200.0;

    constexpr float echoDrive = 1.35f;
    constexpr double echoGlideSeconds = 0.02;
    constexpr float echoCeiling = 0.86f;
    constexpr float gateAttack = 0.25f;
    constexpr float gateFloor = 0.2f;
    constexpr float gateOffset = 0.22f;
    constexpr float outputDrive = 1.35f;
    constexpr float outputCeiling = 0.86f;

    // Corner of the output's coupling high-pass: low enough to leave the
    // lowest notes whole, high enough to settle within a fraction of a second.
    constexpr double outputCouplingHz = 5.0;

    /** The gated reverb's settings; the dry path goes round the reverb. */
    juce::Reverb::Parameters makeReverbParameters (const EffectsSettings& s) noexcept
    {
        juce::Reverb::Parameters params;
        params.roomSize = s.reverbRoomSize;
        params.damping = s.reverbDamping;
        params.wetLevel = s.reverbWetLevel;
        params.dryLevel = 0.0f;
        params.width = s.reverbWidth;
        params.freezeMode = 0.0f;
        return params;
    }
} // namespace

//==============================================================================
void EffectsChain::prepare (double newSampleRate, int maximumBlockSize, int numChannelsToUse, const RenderSettings& settings, float masterVolumeDb)
{
    const auto sr = std::max (newSampleRate, 1.0);
    const auto nc = std::max (numChannelsToUse, 1);
    const auto blockSize = std::max (maximumBlockSize, 1);

    sampleRate = sr;
    numChannels = nc;
    echoLength = static_cast<int> (std::ceil (4.0 * sr));

    echoLines.assign (static_cast<size_t> (nc), std::vector<float> (static_cast<size_t> (echoLength) + 1, 0.0f));

    scratch.setSize (nc, std::max (1, 2 * maximumBlockSize));
    scratch.clear();

    // Every stage is given the first block's settings before it is prepared:
    // preparing a stage starts its gliding settings at their targets, where they
    // would otherwise glide in from the defaults (a chorus mix of one half, a
    // reverb dry level of 0.8, the limiter's -10 dB threshold) and the first
    // blocks after every preparation would swell.
    applySettingsAtOnce (makeEffectsSettings (settings, masterVolumeDb, sr, echoLength));

    chorus.prepare (sr, nc);
    compressor.prepare (sr, nc);
    limiter.prepare (sr, nc);

    reverb.setSampleRate (std::max (sr, lowestReverbRate));

    outputGain.reset (static_cast<int> (std::floor (0.03 * sr)));
    echoWet.reset (sr, echoGlideSeconds);
    echoFeedback.reset (sr, echoGlideSeconds);

    // The offset follows the output of a few samples before; at absurdly low
    // rates its coefficient is limited so that this delay cannot make it swing.
    outputCouplings.assign (static_cast<size_t> (nc), {});
    outputOffsetCoefficient = static_cast<float> (std::min (1.0 - std::exp (-juce::MathConstants<double>::twoPi * outputCouplingHz / sr), 0.02));

    noise.setSeedRandomly();

    preparedBlockSize = blockSize;
    reset();
}

void EffectsChain::applySettingsAtOnce (const EffectsSettings& s)
{
    chorus.setParameters (s.chorusRateHz, s.chorusDepth, s.chorusCentreDelayMs, s.chorusFeedback, s.chorusMix);

    compressor.setThreshold (s.compressorThresholdDb);
    compressor.setRatio (s.compressorRatio);
    compressor.setAttack (s.compressorAttackMs);
    compressor.setRelease (s.compressorReleaseMs);

    limiter.setThreshold (s.limiterThresholdDb);
    limiter.setRelease (s.limiterReleaseMs);

    reverb.setParameters (makeReverbParameters (s));

    echoWet.setCurrentAndTargetValue (s.echoWet);
    echoFeedback.setCurrentAndTargetValue (s.echoFeedback);

    outputGain.setCurrentAndTargetValue (s.outputTargetGain);
}

void EffectsChain::reset() noexcept
{
    // Whatever was asked for before this point is done by this reset.
    resetPending.store (false, std::memory_order_relaxed);

    for (auto& line : echoLines)
        std::fill (line.begin(), line.end(), 0.0f);

    echoWriteIndex = 0;
    echoWet.setCurrentAndTargetValue (echoWet.getTargetValue());
    echoFeedback.setCurrentAndTargetValue (echoFeedback.getTargetValue());

    reverb.reset();
    chorus.reset();
    compressor.reset();
    limiter.reset();
    gateEnvelope = 0.0f;
    std::fill (outputCouplings.begin(), outputCouplings.end(), effects::OutputCoupling {});
    outputRecentIndex = 0;
}

void EffectsChain::requestReset() noexcept
{
    resetPending.store (true, std::memory_order_release);
}

void EffectsChain::handlePendingReset() noexcept
{
    if (resetPending.exchange (false, std::memory_order_acq_rel))
        reset();
}

//==============================================================================
void EffectsChain::process (juce::AudioBuffer<float>& buffer, const RenderSettings& settings, float masterVolumeDb) noexcept
{
    processStretch (buffer, 0, buffer.getNumSamples(), settings, masterVolumeDb);
}

void EffectsChain::processStretch (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const RenderSettings& settings, float masterVolumeDb) noexcept
{
    const auto startsBlock = startSample <= 0;

    if (startsBlock)
        handlePendingReset();

    startSample = std::max (startSample, 0);
    numSamples = std::min (numSamples, buffer.getNumSamples() - startSample);

    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
        return;

    // The stages are unusable unprepared; a chain used without preparation
    // sizes itself once for the block it was given.
    if (preparedBlockSize <= 0)
        prepare (sampleRate, buffer.getNumSamples(), buffer.getNumChannels(), settings, masterVolumeDb);

    const auto stageSettings = makeEffectsSettings (settings, masterVolumeDb, sampleRate, echoLength);

    if (startsBlock)
    {
        levelBeforeNoise = 0.0f;
        noiseLevel = stageSettings.lofiNoise;
    }
    else
    {
        noiseLevel = std::max (noiseLevel, stageSettings.lofiNoise);
    }

    // The reverb's copy is sized for the prepared block, so a longer host
    // block goes through in pieces. Every stage carries its state from piece to
    // piece as it does from block to block, so a long block sounds exactly like
    // the same audio in blocks of the prepared size.
    const auto end = startSample + numSamples;

    for (int start = startSample; start < end; start += preparedBlockSize)
        processPiece (buffer, start, std::min (preparedBlockSize, end - start), stageSettings);
}

void EffectsChain::processPiece (juce::AudioBuffer<float>& buffer, int start, int length, const EffectsSettings& s) noexcept
{
    const auto numBufferChannels = buffer.getNumChannels();
    auto* const* data = buffer.getArrayOfWritePointers();

    // The chorus, compressor and limiter keep per-channel state for the prepared
    // channel count only; channels beyond it pass them untouched.
    const auto numStageChannels = std::min (numBufferChannels, numChannels);

    ensureScratchCapacity (numBufferChannels >= 2 ? 2 : 1, length);

    processChorus (data, numStageChannels, start, length, s);
    processEcho (data, numBufferChannels, start, length, s);
    processGatedReverb (data, numBufferChannels, start, length, s);
    measureLevelBeforeNoise (data, numBufferChannels, start, length);
    processCompressor (data, numStageChannels, start, length, s);
    processLofi (data, numBufferChannels, start, length, s);
    processWidth (data, numBufferChannels, start, length, s);
    processLimiter (data, numStageChannels, start, length, s);
    processOutput (data, numBufferChannels, start, length, s);
}

void EffectsChain::ensureScratchCapacity (int channelsNeeded, int samplesNeeded)
{
    // Only reached beyond the prepared size (a mono-prepared chain given stereo);
    // the old content is not needed, the memory is reused where it is big enough.
    if (scratch.getNumChannels() < channelsNeeded || scratch.getNumSamples() < samplesNeeded)
        scratch.setSize (std::max (channelsNeeded, scratch.getNumChannels()),
                         std::max (samplesNeeded, scratch.getNumSamples()),
                         false,
                         true,
                         true);
}

//==============================================================================
void EffectsChain::processChorus (float* const* data, int numStageChannels, int start, int length, const EffectsSettings& s) noexcept
{
    chorus.setParameters (s.chorusRateHz, s.chorusDepth, s.chorusCentreDelayMs, s.chorusFeedback, s.chorusMix);
    chorus.process (data, numStageChannels, start, length);
}

void EffectsChain::processEcho (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept
{
    const auto numLines = static_cast<int> (echoLines.size());

    if (numLines == 0)
        return;

    const auto delay = s.echoDelaySamples;
    echoWet.setTargetValue (s.echoWet);
    echoFeedback.setTargetValue (s.echoFeedback);

    // At rest the level and feedback are the settings' own; while they glide,
    // each sample has its own, in stretches of at most glideStretch.
    const auto glides = echoWet.isSmoothing() || echoFeedback.isSmoothing();
    constexpr int glideStretch = 64;
    float wets[glideStretch], feedbacks[glideStretch];

    if (numBufferChannels <= numLines)
    {
        // Each channel has its own line: the block goes through in stretches
        // that neither wrap around the line nor read what they write.
        for (int done = 0; done < length;)
        {
            const auto readIndex = (echoWriteIndex + echoLength - delay) % echoLength;
            const auto n = std::min ({ length - done, delay, echoLength - readIndex, echoLength - echoWriteIndex, glides ? glideStretch : length });

            if (glides)
            {
                echoWet.fill (wets, n);
                echoFeedback.fill (feedbacks, n);
            }

            for (int ch = 0; ch < numBufferChannels; ++ch)
            {
                auto* line = echoLines[static_cast<size_t> (ch)].data();
                auto* samples = data[ch] + start + done;

                if (glides)
                    effects::runGlidingEcho (line, readIndex, echoWriteIndex, samples, n, feedbacks, wets, echoDrive, echoCeiling);
                else
                    effects::runEcho (line, readIndex, echoWriteIndex, samples, n, s.echoFeedback, s.echoWet, echoDrive, echoCeiling);
            }

            done += n;
            echoWriteIndex = (echoWriteIndex + n) % echoLength;
        }

        return;
    }

    for (int i = start; i < start + length; ++i)
    {
        const auto readIndex = (echoWriteIndex + echoLength - delay) % echoLength;
        const auto wet = glides ? echoWet.getNextValue() : s.echoWet;
        const auto feedback = glides ? echoFeedback.getNextValue() : s.echoFeedback;

        for (int ch = 0; ch < numBufferChannels; ++ch)
        {
            // Extra channels share lines; the later channel's write wins.
            auto* line = echoLines[static_cast<size_t> (ch % numLines)].data();
            const auto delayed = line[readIndex];
            const auto x = data[ch][i];

            // The line holds input plus fed-back echo after the curve, so every
            // repeat, the first included, is saturated while the dry path is clean.
            line[echoWriteIndex] = effects::saturate ((delayed * feedback + x) * echoDrive) * echoCeiling;
            data[ch][i] = delayed * wet + x;
        }

        echoWriteIndex = (echoWriteIndex + 1) % echoLength;
    }
}

void EffectsChain::processGatedReverb (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept
{
    if (! s.reverbActive)
        return;

    reverb.setParameters (makeReverbParameters (s));

    // The reverb has at most two channels; further output channels take its last one.
    const auto reverbChannels = numBufferChannels >= 2 ? 2 : 1;

    for (int ch = 0; ch < reverbChannels; ++ch)
        scratch.copyFrom (ch, 0, data[ch] + start, length);

    if (reverbChannels == 2)
        reverb.processStereo (scratch.getWritePointer (0), scratch.getWritePointer (1), length);
    else
        reverb.processMono (scratch.getWritePointer (0), length);

    const auto* const* wet = scratch.getArrayOfReadPointers();

    // Only the envelope follower depends on the sample before; the peaks, the
    // gate's curve and the mixing run over a stretch at a time as vector code,
    // with the same arithmetic sample for sample.
    constexpr int stretch = 64;
    float gains[stretch];
    const auto releaseFactor = s.gateReleaseFactor;
    const auto slope = s.gateSlope;

    for (int done = 0; done < length; done += stretch)
    {
        const auto n = std::min (stretch, length - done);

        std::fill (gains, gains + n, 0.0f);

        for (int ch = 0; ch < numBufferChannels; ++ch)
        {
            const auto* __restrict x = data[ch] + start + done;

            for (int i = 0; i < n; ++i)
                gains[i] = std::max (gains[i], std::abs (x[i]));
        }

        // Fast rise, slow fall: the reverb opens with the dry signal and is cut
        // back as the dry signal's envelope dies away.
        auto envelope = gateEnvelope;

        for (int i = 0; i < n; ++i)
        {
            const auto peak = gains[i];
            envelope += (peak - envelope) * (peak > envelope ? gateAttack : releaseFactor);
            gains[i] = envelope;
        }

        gateEnvelope = envelope;

        for (int i = 0; i < n; ++i)
            gains[i] = juce::jlimit (gateFloor, 1.0f, slope * gains[i] + gateOffset);

        for (int ch = 0; ch < numBufferChannels; ++ch)
        {
            auto* __restrict x = data[ch] + start + done;
            const auto* __restrict w = wet[std::min (ch, reverbChannels - 1)] + done;

            for (int i = 0; i < n; ++i)
                x[i] += gains[i] * w[i];
        }
    }
}

void EffectsChain::measureLevelBeforeNoise (const float* const* data, int numBufferChannels, int start, int length) noexcept
{
    // Read only: the block itself passes on untouched.
    for (int ch = 0; ch < numBufferChannels; ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (data[ch] + start, length);
        levelBeforeNoise = std::max ({ levelBeforeNoise, -range.getStart(), range.getEnd() });
    }
}

void EffectsChain::processCompressor (float* const* data, int numStageChannels, int start, int length, const EffectsSettings& s) noexcept
{
    compressor.setThreshold (s.compressorThresholdDb);
    compressor.setRatio (s.compressorRatio);
    compressor.setAttack (s.compressorAttackMs);
    compressor.setRelease (s.compressorReleaseMs);
    compressor.process (data, numStageChannels, start, length);
}

void EffectsChain::processLofi (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept
{
    // The noise is drawn sample by sample, channel by channel, as one stream;
    // the rest runs over each channel at once.
    InlineRandom random { static_cast<std::uint64_t> (noise.getSeed()) };
    const auto drive = s.lofiDrive + 1.0f;
    const auto inverseNormaliser = effects::lofiInverseNormaliser (drive);
    constexpr int maxDraws = 256;
    float drawn[maxDraws];

    if (numBufferChannels <= std::min (scratch.getNumChannels(), maxDraws))
    {
        auto* const* draws = scratch.getArrayOfWritePointers();

        for (int done = 0; done < length;)
        {
            const auto n = std::min ({ length - done, maxDraws / numBufferChannels, scratch.getNumSamples() });
            random.fill (drawn, n * numBufferChannels);

            if (numBufferChannels == 2)
            {
                // The usual case, with a fixed stride that vectorises.
                for (int i = 0; i < n; ++i)
                {
                    draws[0][i] = drawn[2 * i];
                    draws[1][i] = drawn[2 * i + 1];
                }
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    for (int ch = 0; ch < numBufferChannels; ++ch)
                        draws[ch][i] = drawn[i * numBufferChannels + ch];
            }

            for (int ch = 0; ch < numBufferChannels; ++ch)
                effects::runLofi (data[ch] + start + done, draws[ch], n, s.lofiNoise, s.lofiLevels, drive, inverseNormaliser);

            done += n;
        }
    }
    else
    {
        for (int i = start; i < start + length; ++i)
            for (int ch = 0; ch < numBufferChannels; ++ch)
            {
                const auto r = random.nextFloat();
                effects::runLofi (data[ch] + i, &r, 1, s.lofiNoise, s.lofiLevels, drive, inverseNormaliser);
            }
    }

    noise.setSeed (static_cast<juce::int64> (random.seed));
}

void EffectsChain::processWidth (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept
{
    if (numBufferChannels >= 2)
        effects::runWidth (data[0] + start, data[1] + start, length, s.stereoWidth);
}

void EffectsChain::processLimiter (float* const* data, int numStageChannels, int start, int length, const EffectsSettings& s) noexcept
{
    limiter.setThreshold (s.limiterThresholdDb);
    limiter.setRelease (s.limiterReleaseMs);
    limiter.process (data, numStageChannels, start, length);
}

void EffectsChain::processOutput (float* const* data, int numBufferChannels, int start, int length, const EffectsSettings& s) noexcept
{
    // A new volume ramps over the time set in prepare(); the same target again
    // leaves a running ramp alone. The volume acts before the clipper: louder
    // settings drive it harder, and nothing leaves the chain above the ceiling.
    // Each prepared channel's clipper works around its own offset, so the
    // output carries none of the offset that the chain's curves make of
    // lopsided waveforms; channels beyond the prepared count have no coupling
    // memory and are clipped as they are.
    outputGain.setTargetValue (s.outputTargetGain);

    const auto numCouplings = static_cast<int> (outputCouplings.size());
    effects::OutputCoupling uncoupled; // its coefficient is 0: the offset stays 0

    const auto couplingOf = [&] (int ch) -> effects::OutputCoupling&
    { return ch < numCouplings ? outputCouplings[static_cast<size_t> (ch)] : uncoupled; };
    const auto coefficientOf = [&] (int ch)
    { return ch < numCouplings ? outputOffsetCoefficient : 0.0f; };

    if (! outputGain.isSmoothing())
    {
        const auto gain = outputGain.getCurrentValue();
        int ch = 0;

        // A coupled pair goes through together: its two offset followers overlap.
        if (numBufferChannels >= 2 && numCouplings >= 2)
        {
            effects::runOutputClipperPair (data[0] + start, data[1] + start, length, gain, outputDrive, outputCeiling, outputCouplings[0], outputCouplings[1], outputRecentIndex, outputOffsetCoefficient);
            ch = 2;
        }

        for (; ch < numBufferChannels; ++ch)
            effects::runOutputClipper (data[ch] + start, length, gain, outputDrive, outputCeiling, couplingOf (ch), outputRecentIndex, coefficientOf (ch));

        outputRecentIndex = (outputRecentIndex + length) % effects::OutputCoupling::outputDelay;
        return;
    }

    for (int i = start; i < start + length; ++i)
    {
        const auto gain = outputGain.getNextValue();

        for (int ch = 0; ch < numBufferChannels; ++ch)
            data[ch][i] = effects::outputClipperSample (data[ch][i], gain, outputDrive, outputCeiling, couplingOf (ch), outputRecentIndex, coefficientOf (ch));

        outputRecentIndex = (outputRecentIndex + 1) % effects::OutputCoupling::outputDelay;
    }
}

} // namespace gloomwick::dsp
