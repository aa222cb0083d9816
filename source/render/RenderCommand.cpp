/*
 * Runs the command the arguments ask for: help, version, listing, dumping or saving a preset, or
 * rendering. savePreset and render share readSound and applyOptions, so a saved preset holds what
 * a render with the same options would play. render keeps a fixed order: read and check every
 * input, set up the processor, check the length and open the writer, prepare, render with progress
 * and cancellation, then commit the WAV. Errors and warnings go to stderr with the program-name
 * prefix, and results go to stdout.
 */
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
#include "processor/UserPresetLoader.h"

#include <cstdio>

namespace gloomwick::render
{

namespace
{
    // Returns the exit code, so that a caller can write "return fail (...)".
    int fail (const juce::String& message, int exitCode)
    {
        std::fprintf (stderr, "gloomwick-render: error: %s\n", message.toRawUTF8());
        return exitCode;
    }

    void warn (const juce::String& message)
    {
        std::fprintf (stderr, "gloomwick-render: warning: %s\n", message.toRawUTF8());
    }

    void print (const juce::String& text)
    {
        // The flush keeps stdout text ahead of any stderr line printed after it.
        std::fputs (text.toRawUTF8(), stdout);
        std::fflush (stdout);
    }

    int dumpPreset (const juce::String& indexOrName)
    {
        // This overload never reads the user folder, so only factory presets can be dumped.
        const auto lookup = findPreset (indexOrName);

        if (! lookup.ok())
            return fail (lookup.error, exitUsageError);

        // The macro positions are read back from a real processor, so they are
        // exactly what the plug-in shows after selecting the preset.
        GloomwickAudioProcessor processor;
        processor.selectPreset (lookup.index);

        // Filled in the order of ParameterIds::macros, which is the order presetToJson expects.
        std::array<float, ParameterIds::numMacros> macros {};

        for (size_t i = 0; i < macros.size(); ++i)
            macros[i] = processor.getParameterValue (ParameterIds::macros[i]);

        print (presetToJson (lookup.index, macros));
        return exitSuccess;
    }

    int listAllPresets()
    {
        // A damaged file costs its own line and nothing else.
        const auto scan = UserPresetStore().scan();

        // Warnings go to stderr before the list, so stdout carries only list lines.
        for (const auto& warning : scan.warnings)
            warn (warning);

        print (listPresets (scan.presets));
        return exitSuccess;
    }

    /** The sound the options ask for, read and checked before anything is
        written: the preset (factory or user, by name or file) and the state.
    */
    struct Sound
    {
        int presetIndex = -1;
        std::optional<UserPreset> userPreset;
        juce::MemoryBlock stateData;
    };

    /** exitSuccess, or the exit code after a one-line message saying what is wrong. */
    int readSound (const RenderOptions& options, Sound& sound)
    {
        if (options.preset.isNotEmpty())
        {
            // An unknown name exits with the usage code, because it is a bad option value. An
            // unreadable preset file below exits with the input code.
            const auto lookup = findPreset (options.preset, UserPresetStore());

            if (! lookup.ok())
                return fail (lookup.error, exitUsageError);

            sound.presetIndex = lookup.index;
            sound.userPreset = lookup.userPreset;
        }

        // parseArguments refuses --preset together with --preset-file, so at most one of these two
        // blocks fills the sound.
        if (options.presetFile != juce::File())
        {
            UserPreset preset;

            if (const auto read = UserPresetFile::read (options.presetFile, preset); read.failed())
                return fail ("preset file " + UserPresetFile::quoted (options.presetFile.getFullPathName(), 1000) + " " + read.getErrorMessage(), exitInputError);

            // A preset file gives both the factory preset to start from and the user preset to
            // load over it.
            sound.presetIndex = preset.factoryIndex;
            sound.userPreset = preset;
        }

        // The state is only read and checked here. applyOptions applies it before the preset.
        if (options.stateFile != juce::File())
            if (const auto error = readStateFile (options.stateFile, sound.stateData); error.isNotEmpty())
                return fail (error, exitInputError);

        return exitSuccess;
    }

    int savePreset (const RenderOptions& options)
    {
        Sound sound;

        if (const auto code = readSound (options, sound); code != exitSuccess)
            return code;

        // The sound is taken from a processor set up exactly as for a render,
        // so the preset plays back what these options would have rendered.
        GloomwickAudioProcessor processor;
        applyOptions (processor, options, sound.stateData, sound.presetIndex, sound.userPreset);

        // The note of a loaded user preset is carried into the new one. Without a user preset the
        // note is empty.
        auto preset = UserPresets::capture (processor, options.nameToSave, sound.userPreset ? sound.userPreset->note : juce::String());
        juce::File saved;

        // saveAsNew chooses the file and reports it in saved. A failure exits with the output
        // code.
        if (const auto result = UserPresetStore().saveAsNew (preset, saved); result.failed())
            return fail (result.getErrorMessage(), exitOutputError);

        print ("Saved " + UserPresetFile::quoted (preset.name, 1000) + " as " + saved.getFullPathName() + "\n");
        return exitSuccess;
    }

    juce::String describeSeconds (juce::int64 samples, double sampleRate)
    {
        return juce::String ((double) samples / sampleRate, 2) + " s";
    }

    int render (const RenderOptions& options, const std::atomic<bool>& stopRequested)
    {
        // This is checked before any input is read, so a missing --out is reported first.
        if (options.outputFile == juce::File())
            return fail ("no output file given (use --out FILE.wav)", exitUsageError);

        Sound sound;

        if (const auto code = readSound (options, sound); code != exitSuccess)
            return code;

        // Without --midi the built-in demo phrase is rendered.
        const auto loaded = options.midiFile != juce::File() ? loadMidiFile (options.midiFile)
                                                             : createMidiScript (createDemoPhrase());

        if (! loaded.ok())
            return fail (loaded.error, exitInputError);

        const auto& script = loaded.script;

        GloomwickAudioProcessor processor;
        applyOptions (processor, options, sound.stateData, sound.presetIndex, sound.userPreset);

        if (const auto error = applyTuningFiles (processor, options); error.isNotEmpty())
            return fail (error, exitInputError);

        // At least one channel is written, even if the processor reports no outputs.
        WavWriter writer (options.outputFile, options.sampleRate, juce::jmax (processor.getTotalNumOutputChannels(), 1), options.bitDepth);

        // The longest the render can get is the MIDI length plus the full tail limit, rounded up.
        // Example: 4.0 s of MIDI with a 30 s limit at 48000 Hz gives ceil(34 × 48000) = 1632000
        // frames.
        const auto longest = static_cast<juce::int64> (std::ceil ((script.endSeconds + options.maxTailSeconds) * options.sampleRate));

        // This is checked before open, so a render that cannot fit never opens the writer.
        if (longest > writer.getMaximumFrames())
            return fail ("the render would be " + describeSeconds (longest, options.sampleRate) + " long, too long for a WAV file in this format", exitInputError);

        if (const auto error = writer.open(); error.isNotEmpty())
            return fail (error, exitOutputError);

        // Preparation comes after the options and tuning and just before rendering, and the seed
        // is applied inside it.
        prepareForRender (processor, options.sampleRate, options.blockSize, options.seed);

        ProgressBar bar (ProgressBar::isTerminal());

        OfflineRenderSettings settings;
        settings.sampleRate = options.sampleRate;
        settings.blockSize = options.blockSize;
        settings.tailThresholdDb = options.tailThresholdDb;
        settings.maxTailSeconds = options.maxTailSeconds;

        // The first callback receives progress for each block. The second is polled so that a set
        // flag stops the render.
        const auto summary = renderScript (
            processor,
            script,
            settings,
            writer,
            [&] (juce::int64 done, juce::int64 fileSamples, bool inTail)
            { bar.update (done, fileSamples, inTail, options.sampleRate); },
            [&]
            { return stopRequested.load(); });

        // The bar is cleared before any message, so the error or summary starts on a clean line.
        bar.clear();

        // A cancelled or failed render returns before commit, so the written audio is never
        // committed.
        if (summary.cancelled)
            return fail ("interrupted; no output written", exitInterrupted);

        if (summary.writeFailed)
            return fail ("cannot write " + options.outputFile.getFullPathName().quoted() + ": writing the audio failed (disk full?)", exitOutputError);

        if (const auto error = writer.commit(); error.isNotEmpty())
            return fail (error, exitOutputError);

        const auto total = writer.getNumFramesWritten();
        const auto audioSeconds = (double) total / options.sampleRate;
        // This guards against a wall time of zero. Example: 10 s of audio rendered in 2 s reads
        // "5.0x real time".
        const auto speed = summary.wallSeconds > 0.0 ? audioSeconds / summary.wallSeconds : 0.0;

        juce::String text;
        text << "Wrote " << options.outputFile.getFullPathName() << ": " << describeSeconds (total, options.sampleRate)
             << " (" << describeSeconds (summary.fileSamples, options.sampleRate) << " of MIDI + "
             << describeSeconds (summary.tailSamples, options.sampleRate) << " tail"
             << (summary.tailHitLimit ? ", cut at the tail limit" : "") << "), "
             << juce::String (options.sampleRate, 0) << " Hz, " << options.bitDepth << (options.bitDepth == 32 ? "-bit float" : "-bit")
             << ", preset " << processor.presetSelection.getCurrentIndex() << " " << processor.presetSelection.getCurrentPresetName().quoted()
             << (sound.userPreset ? " as user preset " + UserPresetFile::quoted (sound.userPreset->name, 1000) : juce::String()) << "\n";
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

    // Every command except render returns inside the switch. render breaks out to the call below.
    switch (options.command)
    {
        case RenderOptions::Command::help:
            print (getUsageText());
            return exitSuccess;

        case RenderOptions::Command::version:
            print (getVersionText() + "\n");
            return exitSuccess;

        case RenderOptions::Command::listPresets:
            return listAllPresets();

        case RenderOptions::Command::savePreset:
            return savePreset (options);

        case RenderOptions::Command::dumpPreset:
            return dumpPreset (options.presetToDump);

        case RenderOptions::Command::render:
            break;
    }

    return render (options, stopRequested);
}

} // namespace gloomwick::render
