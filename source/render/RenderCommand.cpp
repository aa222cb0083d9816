#include "RenderCommand.h"

#include "DemoPhrase.h"
#include "MidiScript.h"
#include "OfflineRenderer.h"
#include "PresetJson.h"
#include "PresetLookup.h"
#include "ProcessorSetup.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "WavWriter.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

namespace gloomwick::render
{

namespace
{
    int fail (const juce::String& message, int exitCode)
    {
        std::fprintf (stderr, "gloomwick-render: error: %s\n", message.toRawUTF8());
        return exitCode;
    }

    void print (const juce::String& text)
    {
        std::fputs (text.toRawUTF8(), stdout);
        std::fflush (stdout);
    }

    int dumpPreset (const juce::String& indexOrName)
    {
        const auto lookup = findPreset (indexOrName);

        if (! lookup.ok())
            return fail (lookup.error, exitUsageError);

        // The macro positions are read back from a real processor, so they are
        // exactly what the plug-in shows after selecting the preset.
        GloomwickAudioProcessor processor;
        processor.selectPreset (lookup.index);

        std::array<float, 6> macros {};

        for (size_t i = 0; i < macros.size(); ++i)
            macros[i] = processor.getParameterValue (ParameterIds::macros[i]);

        print (presetToJson (lookup.index, macros));
        return exitSuccess;
    }

    juce::String describeSeconds (juce::int64 samples, double sampleRate)
    {
        return juce::String ((double) samples / sampleRate, 2) + " s";
    }

    int render (const RenderOptions& options, const std::atomic<bool>& stopRequested)
    {
        if (options.outputFile == juce::File())
            return fail ("no output file given (use --out FILE.wav)", exitUsageError);

        auto presetIndex = -1;

        if (options.preset.isNotEmpty())
        {
            const auto lookup = findPreset (options.preset);

            if (! lookup.ok())
                return fail (lookup.error, exitUsageError);

            presetIndex = lookup.index;
        }

        juce::MemoryBlock stateData;

        if (options.stateFile != juce::File())
            if (const auto error = readStateFile (options.stateFile, stateData); error.isNotEmpty())
                return fail (error, exitInputError);

        const auto loaded = options.midiFile != juce::File() ? loadMidiFile (options.midiFile)
                                                             : createMidiScript (createDemoPhrase());

        if (! loaded.ok())
            return fail (loaded.error, exitInputError);

        const auto& script = loaded.script;

        GloomwickAudioProcessor processor;
        applyOptions (processor, options, stateData, presetIndex);

        if (const auto error = applyTuningFiles (processor, options); error.isNotEmpty())
            return fail (error, exitInputError);

        WavWriter writer (options.outputFile, options.sampleRate, juce::jmax (processor.getTotalNumOutputChannels(), 1), options.bitDepth);

        const auto longest = static_cast<juce::int64> (std::ceil ((script.endSeconds + options.maxTailSeconds) * options.sampleRate));

        if (longest > writer.getMaximumFrames())
            return fail ("the render would be " + describeSeconds (longest, options.sampleRate) + " long, too long for a WAV file in this format", exitInputError);

        if (const auto error = writer.open(); error.isNotEmpty())
            return fail (error, exitOutputError);

        prepareForRender (processor, options.sampleRate, options.blockSize, options.seed);

        ProgressBar bar (ProgressBar::isTerminal());

        OfflineRenderSettings settings;
        settings.sampleRate = options.sampleRate;
        settings.blockSize = options.blockSize;
        settings.tailThresholdDb = options.tailThresholdDb;
        settings.maxTailSeconds = options.maxTailSeconds;

        const auto summary = renderScript (
            processor,
            script,
            settings,
            writer,
            [&] (juce::int64 done, juce::int64 fileSamples, bool inTail)
            { bar.update (done, fileSamples, inTail, options.sampleRate); },
            [&]
            { return stopRequested.load(); });

        bar.clear();

        if (summary.cancelled)
            return fail ("interrupted; no output written", exitInterrupted);

        if (summary.writeFailed)
            return fail ("cannot write " + options.outputFile.getFullPathName().quoted() + ": writing the audio failed (disk full?)", exitOutputError);

        if (const auto error = writer.commit(); error.isNotEmpty())
            return fail (error, exitOutputError);

        const auto total = writer.getNumFramesWritten();
        const auto audioSeconds = (double) total / options.sampleRate;
        const auto speed = summary.wallSeconds > 0.0 ? audioSeconds / summary.wallSeconds : 0.0;

        juce::String text;
        text << "Wrote " << options.outputFile.getFullPathName() << ": " << describeSeconds (total, options.sampleRate)
             << " (" << describeSeconds (summary.fileSamples, options.sampleRate) << " of MIDI + "
             << describeSeconds (summary.tailSamples, options.sampleRate) << " tail"
             << (summary.tailHitLimit ? ", cut at the tail limit" : "") << "), "
             << juce::String (options.sampleRate, 0) << " Hz, " << options.bitDepth << (options.bitDepth == 32 ? "-bit float" : "-bit")
             << ", preset " << processor.presetSelection.getCurrentIndex() << " " << processor.presetSelection.getCurrentPresetName().quoted() << "\n";
        text << "Rendered in " << juce::String (summary.wallSeconds, 2) << " s: " << juce::String (speed, 1) << "x real time\n";
        print (text);
        return exitSuccess;
    }
} // namespace

int runRenderTool (const juce::StringArray& arguments, const std::atomic<bool>& stopRequested)
{
    const auto parsed = parseArguments (arguments);

    if (! parsed.ok())
        return fail (parsed.error, exitUsageError);

    const auto& options = parsed.options;

    switch (options.command)
    {
        case RenderOptions::Command::help:
            print (getUsageText());
            return exitSuccess;

        case RenderOptions::Command::version:
            print (getVersionText() + "\n");
            return exitSuccess;

        case RenderOptions::Command::listPresets:
            print (listPresets());
            return exitSuccess;

        case RenderOptions::Command::dumpPreset:
            return dumpPreset (options.presetToDump);

        case RenderOptions::Command::render:
            break;
    }

    return render (options, stopRequested);
}

} // namespace gloomwick::render
