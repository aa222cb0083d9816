#pragma once

#include "dsp/NoteExpression.h"
#include "processor/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace gloomwick::render
{

//==============================================================================
/** What the program returns to the shell. */
enum ExitCode
{
    exitSuccess = 0,
    exitUsageError = 2, ///< a bad option or value, an unknown preset
    exitInputError = 3, ///< a MIDI, state, tuning or preset file that cannot be read or used
    exitOutputError = 4, ///< the output file, or a preset to save, cannot be written
    exitInterrupted = 130 ///< stopped by Ctrl+C
};

//==============================================================================
/** Everything the command line asks for, checked for range but not yet
    resolved against the preset table or the file system.
*/
struct RenderOptions
{
    enum class Command
    {
        render,
        listPresets,
        dumpPreset,
        savePreset,
        help,
        version
    };

    Command command = Command::render;

    juce::String preset; ///< index or exact name; empty keeps the state's or preset 0
    juce::File presetFile; ///< a user preset file, instead of --preset
    juce::String presetToDump; ///< index or exact name for --dump-preset
    juce::String nameToSave; ///< the user preset --save-preset stores the sound as
    juce::File midiFile; ///< the demo phrase plays when this is left unset
    juce::File outputFile;
    juce::File stateFile;
    juce::File scaleFile; ///< a Scala scale (.scl), applied after the state
    juce::File mappingFile; ///< a Scala keyboard mapping (.kbm), applied after the state

    double sampleRate = 48000.0;
    int blockSize = 512;
    int bitDepth = 24;

    std::optional<float> volumeDb;
    std::optional<bool> tempoSync;
    std::optional<bool> bypass;
    std::array<std::optional<float>, ParameterIds::numMacros> macros; ///< groove, fright, neon, punch, space, age
    std::optional<juce::int64> seed;
    std::optional<dsp::MpeMode> mpeMode; ///< unset keeps the state's, else automatic

    float tailThresholdDb = -90.0f;
    double maxTailSeconds = 30.0;
};

/** The outcome of reading the command line: options, or one line saying what is wrong. */
struct ParsedArguments
{
    RenderOptions options;
    juce::String error;

    bool ok() const noexcept { return error.isEmpty(); }
};

/** Reads the arguments that follow the program name. */
ParsedArguments parseArguments (const juce::StringArray& arguments);

/** The --help text. */
juce::String getUsageText();

/** The --version line: the program's name and the release it belongs to. */
juce::String getVersionText();

/** The sample rates the tool renders at, ascending. */
const std::array<int, 9>& getSupportedSampleRates();

} // namespace gloomwick::render
