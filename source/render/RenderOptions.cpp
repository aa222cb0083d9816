/*
 * Parses the command line into RenderOptions and supplies the usage and version texts.
 * ArgumentReader walks the arguments once, stops at the first error, and leaves it in
 * ParsedArguments.error. Number options go through strict parsers that require the whole trimmed
 * text to be consumed, then through a shared range check that also writes the error. Settings from
 * later arguments overwrite earlier ones, and so do commands. Cross-option checks run after the
 * loop. The usage text builds the sample-rate list and the volume range from the same functions
 * the parser checks against, so the help cannot disagree with what is accepted.
 */
#include "RenderOptions.h"

#include "PresetLookup.h"

#include "processor/ExpressionSettings.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/UserPreset.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace gloomwick::render
{

namespace
{
    // Used for both the --block-size range check and its error message.
    constexpr int largestBlockSize = 8192;

    /** The master volume's range as the options' messages give it: "-24 to 12". */
    juce::String volumeRangeText()
    {
        // The ends are rounded to whole dB for display only. The range check in read uses the
        // exact bounds.
        return juce::String (juce::roundToInt (OutputGainRange::minDb)) + " to " + juce::String (juce::roundToInt (OutputGainRange::maxDb));
    }

    // Returns none for empty text, trailing characters ("3dB"), overflow (errno set) and infinity
    // or NaN, which strtod can parse but isfinite rejects. strtod also accepts exponents, so "1e1"
    // gives 10.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty())
            return {};

        // The end pointer must land exactly on the end of the UTF-8 bytes, so no text may follow
        // the number.
        const auto utf8 = trimmed.toStdString();
        char* end = nullptr;
        errno = 0;
        const auto value = std::strtod (utf8.c_str(), &end);

        if (errno != 0 || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return {};

        return value;
    }

    // The same rules as parseNumber with base 10. "12.0" is refused because strtoll stops at the
    // dot, and a value beyond 64 bits sets ERANGE.
    std::optional<juce::int64> parseInteger (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty())
            return {};

        const auto utf8 = trimmed.toStdString();
        char* end = nullptr;
        errno = 0;
        const auto value = std::strtoll (utf8.c_str(), &end, 10);

        if (errno != 0 || end != utf8.c_str() + utf8.size())
            return {};

        return static_cast<juce::int64> (value);
    }

    // Trimmed and compared in lower case, so " ON " and "Yes" both count as true. Any other text
    // gives none.
    std::optional<bool> parseSwitch (const juce::String& text)
    {
        const auto t = text.trim().toLowerCase();

        if (t == "on" || t == "1" || t == "true" || t == "yes")
            return true;

        if (t == "off" || t == "0" || t == "false" || t == "no")
            return false;

        return {};
    }

    juce::String listOfRates()
    {
        juce::StringArray rates;

        for (auto rate : getSupportedSampleRates())
            rates.add (juce::String (rate));

        return rates.joinIntoString (", ");
    }

    /** Walks the argument list; each option may be given as "--name value" or "--name=value". */
    class ArgumentReader
    {
    public:
        // Only a reference to the arguments is kept, so the array must outlive the reader.
        // parseArguments creates and uses the reader in a single expression.
        explicit ArgumentReader (const juce::StringArray& a)
            : arguments (a) {}

        ParsedArguments read()
        {
            ParsedArguments result;
            auto& o = result.options;

            // The loop stops at the first error. Arguments after it are not examined.
            while (position < arguments.size() && result.ok())
            {
                auto argument = arguments[position++];
                juce::String inlineValue;
                auto hasInlineValue = false;

                // Only arguments starting with "--" are split, at the first '='. For example,
                // "--out=a=b.wav" gives the value "a=b.wav". "-o=x" is not split and falls through
                // as an unknown option. An inline value may be empty, as in "--out=".
                if (argument.startsWith ("--") && argument.containsChar ('='))
                {
                    inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
                    argument = argument.upToFirstOccurrenceOf ("=", false, false);
                    hasInlineValue = true;
                }

                // Without an inline value, the next argument is taken as the value whatever it
                // looks like, even if it starts with "--".
                const auto value = [&] (juce::String& out) -> bool
                {
                    if (hasInlineValue)
                    {
                        out = inlineValue;
                        return true;
                    }

                    if (position >= arguments.size())
                    {
                        // The message names the option without any "=" part.
                        result.error = argument + " needs a value";
                        return false;
                    }

                    out = arguments[position++];
                    return true;
                };

                // Shared by value and within. within quotes v in its message, which works because
                // value(v) has already filled v before within is called.
                juce::String v;

                // The number when it lies within [lowest, highest]; otherwise none, and
                // the error says what was wanted and what came.
                const auto within = [&] (auto number, double lowest, double highest, const juce::String& wanted)
                {
                    // Both ends are inclusive. Converting to double lets one lambda check both
                    // optional<double> and optional<int64>.
                    if (number && static_cast<double> (*number) >= lowest && static_cast<double> (*number) <= highest)
                        return number;

                    result.error = wanted + ", not \"" + v + "\"";
                    // Returns an empty optional of the same type, so the caller's "if (const auto
                    // n = within (...))" is skipped.
                    return decltype (number) {};
                };

                // Each command option overwrites o.command, so the last one given counts. For
                // example, "--help --version" prints the version.
                if (argument == "--help" || argument == "-h")
                {
                    o.command = RenderOptions::Command::help;
                }
                else if (argument == "--version")
                {
                    o.command = RenderOptions::Command::version;
                }
                else if (argument == "--list-presets")
                {
                    o.command = RenderOptions::Command::listPresets;
                }
                else if (argument == "--dump-preset")
                {
                    if (value (v))
                    {
                        o.command = RenderOptions::Command::dumpPreset;
                        o.presetToDump = v;
                    }
                }
                else if (argument == "--preset")
                {
                    if (value (v))
                    {
                        // Text that is only whitespace is refused. Any other text is kept as
                        // typed, because findPreset trims it only when it is a number.
                        if (v.trim().isEmpty())
                            result.error = "--preset needs an index (0 to 33) or a preset name";
                        else
                            o.preset = v;
                    }
                }
                else if (argument == "--preset-file")
                {
                    if (value (v))
                    {
                        // An empty file name is refused here. The other file options instead turn
                        // it into juce::File(), as if they were not given.
                        if (v.isEmpty())
                            result.error = "--preset-file needs a file name";
                        else
                            o.presetFile = fileFromArgument (v);
                    }
                }
                else if (argument == "--save-preset")
                {
                    if (value (v))
                    {
                        // The name is kept as given: a name with surrounding spaces
                        // is refused rather than quietly saved as another.
                        if (const auto check = UserPresetFile::checkName (v); check.failed())
                        {
                            result.error = "cannot save a preset as " + UserPresetFile::quoted (v) + ": " + check.getErrorMessage();
                        }
                        else if (isPresetNumber (v))
                        {
                            // --preset would take it for a factory preset's index and
                            // never play it. A factory preset's name is numbered instead
                            // when the preset is saved (UserPresetStore::isFactoryName).
                            result.error = "cannot save a preset as " + UserPresetFile::quoted (v) + ": to --preset a number always means a factory preset";
                        }
                        else
                        {
                            // Switching the command means nothing is rendered, even when --out is
                            // also given.
                            o.command = RenderOptions::Command::savePreset;
                            o.nameToSave = v;
                        }
                    }
                }
                else if (argument == "--midi")
                {
                    if (value (v))
                        o.midiFile = fileFromArgument (v);
                }
                else if (argument == "--out" || argument == "-o")
                {
                    if (value (v))
                        o.outputFile = fileFromArgument (v);
                }
                else if (argument == "--state")
                {
                    if (value (v))
                        o.stateFile = fileFromArgument (v);
                }
                else if (argument == "--scl")
                {
                    if (value (v))
                        o.scaleFile = fileFromArgument (v);
                }
                else if (argument == "--kbm")
                {
                    if (value (v))
                        o.mappingFile = fileFromArgument (v);
                }
                else if (argument == "--sample-rate")
                {
                    if (value (v))
                        readSampleRate (v, o, result.error);
                }
                else if (argument == "--block-size")
                {
                    // For example, "512" is accepted, "0" and "9000" are out of range, and "512.0"
                    // fails parseInteger.
                    if (value (v))
                        if (const auto n = within (parseInteger (v), 1, largestBlockSize, "block size must be a whole number from 1 to " + juce::String (largestBlockSize)))
                            o.blockSize = static_cast<int> (*n);
                }
                else if (argument == "--bit-depth")
                {
                    if (value (v))
                    {
                        const auto n = parseInteger (v);

                        // Only 16, 24 or 32 are accepted. Text that is not a whole number gets the
                        // same message.
                        if (! n || (*n != 16 && *n != 24 && *n != 32))
                            result.error = "unsupported bit depth \"" + v + "\" (use 16 or 24 for integer, 32 for float)";
                        else
                            o.bitDepth = static_cast<int> (*n);
                    }
                }
                else if (argument == "--volume")
                {
                    // The range comes from OutputGainRange, so the option accepts exactly what the
                    // output-gain parameter uses.
                    if (value (v))
                        if (const auto db = within (parseNumber (v), OutputGainRange::minDb, OutputGainRange::maxDb, "volume must be a number of dB from " + volumeRangeText()))
                            o.volumeDb = static_cast<float> (*db);
                }
                else if (argument == "--tempo-sync" || argument == "--bypass")
                {
                    if (value (v))
                    {
                        const auto on = parseSwitch (v);

                        // The message names whichever of the two options was typed.
                        if (! on)
                            result.error = argument + " must be on or off, not \"" + v + "\"";
                        else if (argument == "--bypass")
                            o.bypass = on;
                        else
                            o.tempoSync = on;
                    }
                }
                else if (argument == "--mpe")
                {
                    if (value (v))
                    {
                        // mpeModeNamed receives trimmed lower-case text, and an unknown name gives
                        // an empty result.
                        if (const auto mode = ExpressionSettings::mpeModeNamed (v.trim().toLowerCase()))
                            o.mpeMode = mode;
                        else
                            result.error = "--mpe must be on, off or auto, not \"" + v + "\"";
                    }
                }
                else if (argument == "--seed")
                {
                    if (value (v))
                    {
                        // Any 64-bit integer is a seed, including negative numbers and zero.
                        const auto n = parseInteger (v);

                        if (! n)
                            result.error = "seed must be a whole number, not \"" + v + "\"";
                        else
                            o.seed = *n;
                    }
                }
                else if (argument == "--tail-threshold")
                {
                    if (value (v))
                        if (const auto db = within (parseNumber (v), -150.0, 0.0, "tail threshold must be a number of dB from -150 to 0"))
                            o.tailThresholdDb = static_cast<float> (*db);
                }
                else if (argument == "--max-tail")
                {
                    // A limit of 0 ends the render at the last MIDI event.
                    if (value (v))
                        if (const auto seconds = within (parseNumber (v), 0.0, 60.0, "maximum tail must be a number of seconds from 0 to 60"))
                            o.maxTailSeconds = *seconds;
                }
                else if (const auto macro = macroIndexOf (argument); macro >= 0)
                {
                    // Macro options are tried only after every fixed option name, so a fixed name
                    // is always read as that option.
                    if (value (v))
                        if (const auto amount = within (parseNumber (v), 0.0, 100.0, argument + " must be a number from 0 to 100"))
                            o.macros[(size_t) macro] = static_cast<float> (*amount);
                }
                else
                {
                    result.error = "unknown option \"" + argument + "\" (see --help)";
                }
            }

            // Each sets the factory preset and the macros; two would leave
            // which one counts to the order they were typed in.
            if (result.ok() && o.preset.isNotEmpty() && o.presetFile != juce::File())
                result.error = "--preset and --preset-file cannot be used together";

            return result;
        }

    private:
        // Relative paths are resolved against the current working directory when parsing, not when
        // the file is opened.
        static juce::File fileFromArgument (const juce::String& path)
        {
            // An empty path names no file; checking it later gives the clearer message.
            return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        // Builds "--" plus each macro parameter ID and compares exactly. -1 means the argument is
        // not a macro option.
        static int macroIndexOf (const juce::String& argument)
        {
            for (size_t i = 0; i < ParameterIds::numMacros; ++i)
                if (argument == "--" + juce::String (ParameterIds::macros[i]))
                    return (int) i;

            return -1;
        }

        // The parsed number must equal a supported rate exactly. For example, "48000", "48000.0"
        // and "4.8e4" are all accepted, while "48000.5" and "48 kHz" are not.
        static void readSampleRate (const juce::String& text, RenderOptions& o, juce::String& error)
        {
            if (const auto rate = parseNumber (text))
            {
                for (auto supported : getSupportedSampleRates())
                {
                    if (juce::exactlyEqual (*rate, static_cast<double> (supported)))
                    {
                        o.sampleRate = *rate;
                        return;
                    }
                }
            }

            // Reached both when the text is not a number and when it is a number but not a
            // supported rate.
            error = "unsupported sample rate \"" + text + "\" (use one of " + listOfRates() + ")";
        }

        const juce::StringArray& arguments;
        int position = 0;
    };
} // namespace

//==============================================================================
const std::array<int, 9>& getSupportedSampleRates()
{
    // The rates are in ascending order, and the usage text and error messages list them in that
    // order.
    static const std::array<int, 9> rates { 22050, 24000, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
    return rates;
}

ParsedArguments parseArguments (const juce::StringArray& arguments)
{
    // A fresh reader per call starts at position 0, so each parse begins at the first argument.
    return ArgumentReader (arguments).read();
}

juce::String getUsageText()
{
    juce::String text;
    text << "Usage: gloomwick-render [options] --out FILE.wav\n"
            "       gloomwick-render --list-presets\n"
            "       gloomwick-render --dump-preset INDEX|NAME\n"
            "       gloomwick-render [sound options] --save-preset NAME\n"
            "\n"
            "Renders a Standard MIDI File (or, without --midi, a short demo phrase)\n"
            "through Gloomwick into a WAV file.\n"
            "\n"
            "  --preset INDEX|NAME   factory preset, 0 to 33 or its exact name, or the\n"
            "                        exact name of a user preset; a factory preset wins\n"
            "                        a name clash (default: the one in --state, else 0)\n"
            "  --preset-file FILE    a user preset file, in place of --preset\n"
            "  --midi FILE           type 0 or 1 MIDI file; its tempo map drives GROOVE\n"
            "                        and the echo\n"
            "  --out FILE            the WAV file to write\n"
            "  --state FILE          a saved plug-in state, applied before the options below\n"
            "  --scl FILE            a Scala scale to play in (default: the state's tuning,\n"
            "                        else 12-tone equal temperament)\n"
            "  --kbm FILE            a Scala keyboard mapping for it\n";
    // The list is built by listOfRates, the same text the sample-rate error shows.
    text << "  --sample-rate HZ      " << listOfRates() << " (default 48000)\n";
    text << "  --block-size N        samples per processing block, 1 to 8192 (default 512)\n"
            "  --bit-depth N         16 or 24 (integer) or 32 (float) (default 24)\n";
    // The range comes from volumeRangeText, so the help shows the bounds --volume checks.
    text << "  --volume DB           master volume, " << volumeRangeText() << " dB\n";
    text << "  --groove, --fright, --neon, --punch, --space, --age N\n"
            "                        macro positions, 0 to 100\n"
            "  --tempo-sync on|off   follow the file's tempo and beat position\n"
            "  --bypass on|off       the plug-in's bypass switch\n"
            "  --mpe on|off|auto     MPE: on plays the lower zone (member channels 2-16)\n"
            "                        from the start; auto waits for the file's MPE\n"
            "                        configuration message; off plays every channel as a\n"
            "                        plain keyboard's (default: the state's, else auto)\n"
            "  --seed N              repeatable render: fixed voice start phases, drift and lo-fi noise\n"
            "  --tail-threshold DB   the tail ends once the voices, echo and reverb stay\n"
            "                        below this level or sink into the lo-fi noise floor,\n"
            "                        which itself never counts (default -90)\n"
            "  --max-tail SECONDS    the longest tail after the last MIDI event, 0 to 60\n"
            "                        (default 30)\n"
            "  --list-presets        print index, name and category of every factory preset,\n"
            "                        then \"-\", name, category and [user] of every user preset\n"
            "  --save-preset NAME    save the sound the other options set up (preset,\n"
            "                        macros, volume, tempo sync) as a user preset; a name\n"
            "                        in use, a factory preset's too, gets a number,\n"
            "                        \"NAME (2)\", and a bare number is refused; nothing\n"
            "                        is rendered\n"
            "  --dump-preset N       print a preset's patch and macro positions as JSON\n"
            "  --help                this text\n"
            "  --version             print the program's version\n"
            "\n"
            "\n"
            "User presets live in $XDG_DATA_HOME/Gloomwick/Presets (by default\n"
            "~/.local/share/Gloomwick/Presets), shared with the plug-ins and the app.\n"
            "\n"
            "Exit codes: 0 done, 2 bad option or value, 3 unusable input file,\n"
            "4 output (or a preset to save) cannot be written, 130 interrupted.\n";
    return text;
}

juce::String getVersionText()
{
    // The version text begins with the same program name that prefixes the error and warning
    // lines.
    return juce::String ("gloomwick-render ") + GLOOMWICK_VERSION;
}

} // namespace gloomwick::render
