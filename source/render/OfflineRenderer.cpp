#include "OfflineRenderer.h"

#include "FilePlayHead.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace gloomwick::render
{

namespace
{
    /** How far below the peak of the lo-fi stage's noise the sound before it
        must sink for a block of the tail to count as quiet. Measured over the
        factory presets (a held A4, seed 1), a tail then ends between a tenth
        of a second before and a second after its output has come within
        0.5 dB of the floor (in quarter-second windows); at -6 dB some ended a
        fifth of a second early, at -12 dB some ran on a second and a half.
    */
    constexpr float belowNoiseFloorDb = -9.0f;

    /** Index of the last sample in [start, start + length) whose magnitude on any
        channel reaches the threshold, or -1.
    */
    int findLastLoudSample (const juce::AudioBuffer<float>& buffer, int start, int length, float threshold)
    {
        for (int i = start + length - 1; i >= start; --i)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                if (std::abs (buffer.getSample (ch, i)) >= threshold)
                    return i;

        return -1;
    }

    /** Audio held back because it is quiet: it is written only if something loud follows. */
    class QuietStretch
    {
    public:
        QuietStretch (int numChannels, int capacity)
            : audio (numChannels, juce::jmax (capacity, 1)) {}

        int size() const noexcept { return length; }

        void append (const juce::AudioBuffer<float>& source, int start, int numSamples)
        {
            if (length + numSamples > audio.getNumSamples())
                audio.setSize (audio.getNumChannels(), length + numSamples, true);

            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                audio.copyFrom (ch, length, source, juce::jmin (ch, source.getNumChannels() - 1), start, numSamples);

            length += numSamples;
        }

        bool flushTo (WavWriter& writer)
        {
            const auto ok = writer.write (audio, 0, length);
            length = 0;
            return ok;
        }

    private:
        juce::AudioBuffer<float> audio;
        int length = 0;
    };
} // namespace

double getQuietHoldSeconds (GloomwickAudioProcessor& processor, double bpm)
{
    // The echo's delay, the way the effects chain derives it from the patch:
    // beats at the host tempo with sync on, a fixed time in seconds with it off.
    const auto& patch = processor.presetSelection.getCurrentPreset().patch;
    const auto beats = static_cast<double> (juce::jlimit (0.125f, 2.0f, patch.echoBeats));
    const auto synced = processor.getParameterValue (ParameterIds::tempoSync) > 0.5f;
    const auto echoSeconds = synced ? 60.0 / juce::jlimit (30.0, 300.0, bpm) * beats
                                    : 0.2 * beats + 0.18;
    return echoSeconds + 0.1;
}

RenderSummary renderScript (GloomwickAudioProcessor& processor,
                            const MidiScript& script,
                            const OfflineRenderSettings& settings,
                            WavWriter& writer,
                            const ProgressCallback& progress,
                            const std::function<bool()>& shouldStop)
{
    const auto started = std::chrono::steady_clock::now();
    const auto sampleRate = settings.sampleRate;
    const auto blockSize = juce::jmax (settings.blockSize, 1);
    const auto numChannels = juce::jmax (processor.getTotalNumOutputChannels(), 1);

    RenderSummary summary;
    summary.fileSamples = static_cast<juce::int64> (std::ceil (script.endSeconds * sampleRate - 1.0e-6));

    const auto maxTailSamples = static_cast<juce::int64> (std::llround (settings.maxTailSeconds * sampleRate));
    const auto holdSamples = static_cast<juce::int64> (std::ceil (getQuietHoldSeconds (processor, script.tempoMap.getBpmAt (script.endSeconds)) * sampleRate));
    const auto threshold = juce::Decibels::decibelsToGain (settings.tailThresholdDb, -1000.0f);
    const auto floorFactor = juce::Decibels::decibelsToGain (belowNoiseFloorDb);

    FilePlayHead playHead (script.tempoMap, sampleRate);
    processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    QuietStretch quiet (numChannels, static_cast<int> (std::min<juce::int64> (holdSamples + blockSize, 1 << 22)));

    size_t nextEvent = 0;
    juce::int64 position = 0;
    const auto endOfTail = summary.fileSamples + maxTailSamples;

    const auto sampleOf = [sampleRate] (double seconds)
    {
        return static_cast<juce::int64> (std::llround (juce::jmax (seconds, 0.0) * sampleRate));
    };

    while (position < endOfTail)
    {
        if (shouldStop != nullptr && shouldStop())
        {
            summary.cancelled = true;
            break;
        }

        // Blocks never straddle the file's end, so the tail starts on a block of its own.
        const auto inTail = position >= summary.fileSamples;
        const auto blockEnd = inTail ? endOfTail : summary.fileSamples;
        const auto numSamples = static_cast<int> (std::min<juce::int64> (blockSize, blockEnd - position));

        midi.clear();

        while (nextEvent < script.events.size() && sampleOf (script.events[nextEvent].seconds) < position + numSamples)
        {
            const auto& event = script.events[nextEvent++];
            midi.addEvent (event.message, static_cast<int> (std::max<juce::int64> (sampleOf (event.seconds) - position, 0)));
        }

        // Notes the file leaves on (or holds with the pedal) are released where it ends.
        if (position == summary.fileSamples)
            for (int channel = 1; channel <= 16; ++channel)
                midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);

        buffer.setSize (numChannels, numSamples, false, false, true);
        playHead.setSamplePosition (position);
        processor.processBlock (buffer, midi);
        position += numSamples;

        if (! inTail)
        {
            if (! writer.write (buffer, 0, numSamples))
            {
                summary.writeFailed = true;
                break;
            }
        }
        else
        {
            // The lo-fi stage lays a faint noise floor over the output that never
            // dies away, so the output alone would run every tail to its limit.
            // A block only counts as sounding while the voices, echo and reverb
            // before that floor are above the threshold, and above the floor
            // itself: a sound lost in the hiss has ended as far as anyone hears.
            const auto floor = processor.getNoiseLevel() * floorFactor;
            const auto stillSounding = processor.getLevelBeforeNoise() >= std::max (threshold, floor);
            const auto lastLoud = stillSounding ? findLastLoudSample (buffer, 0, numSamples, threshold) : -1;

            if (lastLoud >= 0)
            {
                if (! quiet.flushTo (writer) || ! writer.write (buffer, 0, lastLoud + 1))
                {
                    summary.writeFailed = true;
                    break;
                }

                quiet.append (buffer, lastLoud + 1, numSamples - (lastLoud + 1));
            }
            else
            {
                quiet.append (buffer, 0, numSamples);
            }

            if (quiet.size() > holdSamples)
                break;

            if (position >= endOfTail)
            {
                // Still not quiet for long enough: keep everything up to the limit.
                summary.tailHitLimit = true;

                if (! quiet.flushTo (writer))
                    summary.writeFailed = true;
            }
        }

        if (progress != nullptr)
            progress (position, summary.fileSamples, position >= summary.fileSamples);
    }

    processor.setPlayHead (nullptr);

    summary.tailSamples = writer.getNumFramesWritten() - juce::jmin (writer.getNumFramesWritten(), summary.fileSamples);
    summary.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return summary;
}

} // namespace gloomwick::render
