// The offline render tool: most tests run the built program the way a user
// does (MIDI files written here with juce::MidiFile, WAV files read back), a few
// call its parts directly.

#include "FilePlayHead.h"
#include "MidiScript.h"
#include "OfflineRenderer.h"
#include "PresetLookup.h"
#include "ProcessorSetup.h"
#include "TempoMap.h"
#include "WavWriter.h"
#include "helpers/SignalAnalysis.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetSelection.h"
#include "processor/UserPresetStore.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <tuple>
#include <unistd.h>
#include <vector>

#ifndef GLOOMWICK_RENDER_TOOL
#error "The build passes the path of the gloomwick-render program in GLOOMWICK_RENDER_TOOL."
#endif

#ifndef GLOOMWICK_PROJECT_VERSION
#error "The build passes the project's version in GLOOMWICK_PROJECT_VERSION."
#endif

// Sanitizer builds run several times slower, so timings mean nothing there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RENDER_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RENDER_TEST_SANITIZED 1
#endif
#endif
#ifndef RENDER_TEST_SANITIZED
#define RENDER_TEST_SANITIZED 0
#endif

namespace
{
using gloomwick::render::TempoMap;

constexpr int ticksPerQuarter = 960;

//==============================================================================
struct ToolRun
{
    int exitCode = -1;
    juce::String output; ///< stderr, or stdout when that was asked for
};

ToolRun runTool (const juce::StringArray& arguments, int streams = juce::ChildProcess::wantStdErr)
{
    juce::StringArray command { GLOOMWICK_RENDER_TOOL };
    command.addArray (arguments);

    juce::ChildProcess process;
    ToolRun run;

    if (! process.start (command, streams))
        return run;

    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

/** The lines of a text that are not empty. */
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings();
    return lines;
}

//==============================================================================
/** A note by beats, for files written at ticksPerQuarter. */
struct Note
{
    int noteNumber = 60;
    double startBeat = 0.0;
    double lengthBeats = 1.0;
    int channel = 1;
    juce::uint8 velocity = 100;
};

juce::MidiMessage at (juce::MidiMessage message, double beat)
{
    message.setTimeStamp (beat * ticksPerQuarter);
    return message;
}

juce::MidiMessageSequence notesTrack (const std::vector<Note>& notes, std::optional<double> endBeat = {})
{
    juce::MidiMessageSequence track;

    for (const auto& n : notes)
    {
        track.addEvent (at (juce::MidiMessage::noteOn (n.channel, n.noteNumber, n.velocity), n.startBeat));
        track.addEvent (at (juce::MidiMessage::noteOff (n.channel, n.noteNumber), n.startBeat + n.lengthBeats));
    }

    if (endBeat)
        track.addEvent (at (juce::MidiMessage::endOfTrack(), *endBeat));

    return track;
}

juce::MidiMessageSequence tempoTrack (std::initializer_list<std::pair<double, double>> beatAndBpm)
{
    juce::MidiMessageSequence track;

    for (const auto& [beat, bpm] : beatAndBpm)
        track.addEvent (at (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / bpm)), beat));

    return track;
}

juce::MidiFile midiFileOf (std::initializer_list<juce::MidiMessageSequence> tracks, short timeFormat = ticksPerQuarter)
{
    juce::MidiFile file;

    // The header's word as it is, SMPTE (negative) too: the framework's
    // setSmpteTimeFormat() shifts a negative frame rate left, which is
    // undefined, and the sanitizer build stops on it.
    file.setTicksPerQuarterNote (timeFormat);

    for (const auto& track : tracks)
        file.addTrack (track);

    return file;
}

void writeMidi (const juce::File& target, const juce::MidiFile& file)
{
    target.deleteFile();
    juce::FileOutputStream out (target);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (file.writeTo (out, file.getNumTracks() > 1 ? 1 : 0));
}

//==============================================================================
struct Wav
{
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    int formatTag = 0;
    juce::int64 riffSize = 0;
    juce::int64 fileSize = 0;
    juce::AudioBuffer<float> audio;
};

std::optional<Wav> readWav (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.getSize() < 44)
        return {};

    const auto* b = static_cast<const juce::uint8*> (bytes.getData());

    Wav wav;
    wav.fileSize = static_cast<juce::int64> (bytes.getSize());
    wav.riffSize = juce::ByteOrder::littleEndianInt (b + 4);
    wav.formatTag = juce::ByteOrder::littleEndianShort (b + 20);

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (bytes, false), true));

    if (reader == nullptr)
        return {};

    wav.sampleRate = reader->sampleRate;
    wav.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    wav.isFloat = reader->usesFloatingPointData;
    wav.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&wav.audio, 0, wav.audio.getNumSamples(), 0, true, true);
    return wav;
}

float peakOf (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds, double sampleRate)
{
    const auto start = juce::jlimit (0, audio.getNumSamples(), static_cast<int> (fromSeconds * sampleRate));
    const auto end = juce::jlimit (start, audio.getNumSamples(), static_cast<int> (toSeconds * sampleRate));
    return gloomwick::test::peakOf (audio, start, end - start);
}

float rmsOf (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds, double sampleRate)
{
    const auto start = juce::jlimit (0, audio.getNumSamples(), static_cast<int> (fromSeconds * sampleRate));
    const auto end = juce::jlimit (start, audio.getNumSamples(), static_cast<int> (toSeconds * sampleRate));
    auto sum = 0.0f;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        sum += juce::square (audio.getRMSLevel (ch, start, end - start));

    return std::sqrt (sum / (float) juce::jmax (audio.getNumChannels(), 1));
}

/** The fundamental of a stretch of the left channel, by autocorrelation: the
    shortest lag whose correlation comes close to the best one, refined between
    samples. The first strong peak is taken so that a period of two cycles is
    never mistaken for one.
*/
double estimatePitch (const juce::AudioBuffer<float>& audio, double sampleRate, double fromSeconds, int windowLength)
{
    const auto* x = audio.getReadPointer (0, static_cast<int> (fromSeconds * sampleRate));
    const auto minLag = static_cast<int> (sampleRate / 2000.0);
    const auto maxLag = static_cast<int> (sampleRate / 50.0);

    std::vector<double> r ((size_t) maxLag + 2, 0.0);

    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;

        for (int i = 0; i < windowLength; ++i)
        {
            xy += (double) x[i] * x[i + lag];
            xx += (double) x[i] * x[i];
            yy += (double) x[i + lag] * x[i + lag];
        }

        r[(size_t) lag] = xy / std::sqrt (xx * yy + 1.0e-30);
    }

    auto best = 0.0;

    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const auto a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];

        if (b >= 0.9 * best && b >= a && b >= c)
        {
            const auto offset = 0.5 * (a - c) / (a - 2.0 * b + c);
            return sampleRate / (lag + (std::isfinite (offset) ? offset : 0.0));
        }
    }

    return 0.0;
}

//==============================================================================
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("gloomwick-render-test", "");
        ASSERT_TRUE (folder.createDirectory());

        // The tool runs with the user presets of this test only, never the
        // ones of whoever runs the tests.
        if (const auto* old = std::getenv ("XDG_DATA_HOME"))
            savedDataHome = old;

        setDataHome (path ("data"));
    }

    void TearDown() override
    {
        if (savedDataHome)
            ::setenv ("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");

        folder.deleteRecursively();
    }

    /** Where the tool, run from now on, looks for user presets. */
    static void setDataHome (const juce::String& dataHome)
    {
        ::setenv ("XDG_DATA_HOME", dataHome.toRawUTF8(), 1);
    }

    juce::File presetsFolder() const { return file ("data/Gloomwick/Presets"); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    /** The names in the folder, hidden files (where temporary output goes) included. */
    juce::StringArray folderContents() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    /** Renders and reads the result back; fails the test if either goes wrong. */
    std::optional<Wav> render (const juce::StringArray& arguments, const juce::String& outputName = "out.wav")
    {
        auto args = arguments;
        args.addArray ({ "--out", path (outputName) });
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readWav (file (outputName));
    }

    juce::File folder;
    std::optional<std::string> savedDataHome;
};

//==============================================================================
TEST (RenderToolParts, TempoMapFollowsTempoChangesAcrossTracks)
{
    // 120 BPM for four beats, then 60 BPM, given in a separate tempo track.
    const auto file = midiFileOf ({ tempoTrack ({ { 0.0, 120.0 }, { 4.0, 60.0 } }), notesTrack ({ { 60, 0.0, 1.0 } }) });
    const TempoMap map (file);

    struct Case
    {
        double beat, seconds, bpm;
    };

    for (const auto& c : { Case { 0.0, 0.0, 120.0 }, Case { 2.0, 1.0, 120.0 }, Case { 4.0, 2.0, 60.0 }, Case { 6.5, 4.5, 60.0 } })
    {
        SCOPED_TRACE (c.beat);
        EXPECT_NEAR (map.ticksToSeconds (c.beat * ticksPerQuarter), c.seconds, 1.0e-9);
        EXPECT_NEAR (map.secondsToQuarterNotes (c.seconds), c.beat, 1.0e-9);
        EXPECT_NEAR (map.getBpmAt (c.seconds + 1.0e-6), c.bpm, 1.0e-6);
    }

    // SMPTE timing: 25 frames of 40 ticks, a thousand ticks a second, read as 120 BPM.
    const TempoMap smpte (midiFileOf ({ notesTrack ({ { 60, 0.0, 1.0 } }) }, static_cast<short> (-25 * 256 + 40)));
    EXPECT_NEAR (smpte.ticksToSeconds (1500.0), 1.5, 1.0e-9);
    EXPECT_NEAR (smpte.secondsToQuarterNotes (1.5), 3.0, 1.0e-9);
    EXPECT_NEAR (smpte.getBpmAt (1.0), 120.0, 1.0e-9);
}

TEST (RenderToolParts, PlayHeadReportsFilePositionWhilePlaying)
{
    auto signature = at (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0.0);
    auto conductor = tempoTrack ({ { 0.0, 90.0 } });
    conductor.addEvent (signature);
    const TempoMap map (midiFileOf ({ conductor }));

    gloomwick::render::FilePlayHead playHead (map, 48000.0);
    playHead.setSamplePosition (48000 * 3); // 3 s at 90 BPM is 4.5 beats, in the second 3/4 bar

    const auto info = playHead.getPosition();
    ASSERT_TRUE (info.hasValue());
    EXPECT_TRUE (info->getIsPlaying());
    // A tempo event holds whole microseconds per quarter note, so 90 BPM is not quite exact.
    EXPECT_NEAR (*info->getBpm(), 90.0, 1.0e-3);
    EXPECT_NEAR (*info->getPpqPosition(), 4.5, 1.0e-4);
    EXPECT_NEAR (*info->getPpqPositionOfLastBarStart(), 3.0, 1.0e-9);
    EXPECT_EQ (info->getTimeSignature()->numerator, 3);
    EXPECT_EQ (*info->getTimeInSamples(), 48000 * 3);
}

TEST (RenderToolParts, SixtySecondsOfSixteenVoicesRenderFasterThanRealTime)
{
    // Sixteen notes sounding nearly all the time: a new chord of eight every
    // two beats, each held for almost four, at 120 BPM for a minute.
    std::vector<Note> notes;

    for (int step = 0; step < 59; ++step)
        for (int i = 0; i < 8; ++i)
            notes.push_back ({ 40 + (step * 5 + i * 7) % 40, step * 2.0, 3.9, 1, static_cast<juce::uint8> (70 + i * 5) });

    const auto script = gloomwick::render::createMidiScript (midiFileOf ({ notesTrack (notes, 120.0) }));
    ASSERT_TRUE (script.ok());
    ASSERT_NEAR (script.script.endSeconds, 60.0, 1.0e-9);

    constexpr double sampleRate = 48000.0;
    GloomwickAudioProcessor processor;
    processor.selectPreset (22); // a pad: long envelopes, every voice busy
    gloomwick::render::prepareForRender (processor, sampleRate, 512, 1);

    const auto target = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("gloomwick-speed", ".wav");
    gloomwick::render::WavWriter writer (target, sampleRate, 2, 24);
    ASSERT_TRUE (writer.open().isEmpty());

    gloomwick::render::OfflineRenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.maxTailSeconds = 0.0;

    // CPU time of this thread, so that other work on the machine does not count.
    timespec before {}, after {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &before);
    const auto summary = gloomwick::render::renderScript (processor, script.script, settings, writer, nullptr, nullptr);
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &after);

    const auto cpuSeconds = (double) (after.tv_sec - before.tv_sec) + 1.0e-9 * (double) (after.tv_nsec - before.tv_nsec);
    const auto audioSeconds = (double) writer.getNumFramesWritten() / sampleRate;
    const auto speed = audioSeconds / cpuSeconds;

    std::printf ("[ figure ] 60 s, 16 voices, 48 kHz: %.2f s of one core, %.1fx real time (wall %.2f s)\n", cpuSeconds, speed, summary.wallSeconds);

    EXPECT_EQ (summary.fileSamples, static_cast<juce::int64> (60.0 * sampleRate));
    EXPECT_EQ (writer.getNumFramesWritten(), summary.fileSamples);

    // Only an optimised build without sanitizers says anything about speed.
#if defined(NDEBUG) && ! RENDER_TEST_SANITIZED
    EXPECT_GE (speed, 10.0);
#endif
}

//==============================================================================
TEST_F (RenderTool, WavFormatAndLength)
{
    // Two beats at 120 BPM: one second of file.
    writeMidi (file ("one-second.mid"), midiFileOf ({ notesTrack ({ { 57, 0.0, 1.0 } }, 2.0) }));

    struct Case
    {
        int sampleRate, bitDepth, blockSize;
        int formatTag;
    };

    for (const auto& c : { Case { 44100, 16, 512, 1 }, Case { 48000, 24, 100, 1 }, Case { 96000, 32, 4096, 3 }, Case { 22050, 24, 1, 1 } })
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz " + juce::String (c.bitDepth) + " bit");

        // The tail runs to its limit: half a second after the note its echo is still far above -150 dB.
        // Seeded: with some voice phases the echo's level between its repeats
        // dips under the lo-fi stage's noise floor, which ends the tail early.
        const auto wav = render ({ "--preset", "0", "--seed", "1", "--midi", path ("one-second.mid"), "--sample-rate", juce::String (c.sampleRate), "--bit-depth", juce::String (c.bitDepth), "--block-size", juce::String (c.blockSize), "--max-tail", "0.5", "--tail-threshold", "-150" });
        ASSERT_TRUE (wav.has_value());

        EXPECT_EQ (wav->sampleRate, c.sampleRate);
        EXPECT_EQ (wav->bitsPerSample, c.bitDepth);
        EXPECT_EQ (wav->isFloat, c.bitDepth == 32);
        EXPECT_EQ (wav->formatTag, c.formatTag);
        EXPECT_EQ (wav->riffSize, wav->fileSize - 8);
        EXPECT_EQ (wav->audio.getNumChannels(), 2);
        EXPECT_EQ (wav->audio.getNumSamples(), c.sampleRate + c.sampleRate / 2);
        EXPECT_GT (peakOf (wav->audio, 0.0, 0.5, c.sampleRate), 0.05f);
    }

    // Without a MIDI file the demo phrase plays: ten beats at 112 BPM. A tail
    // threshold no output reaches ends the file right where the phrase does.
    const auto demo = render ({ "--sample-rate", "48000", "--tail-threshold", "0" }, "demo.wav");
    ASSERT_TRUE (demo.has_value());
    EXPECT_EQ (demo->audio.getNumSamples(), static_cast<int> (std::ceil (10.0 * 60.0 / 112.0 * 48000.0)));
    EXPECT_GT (peakOf (demo->audio, 0.0, 5.0, 48000.0), 0.05f);
}

TEST_F (RenderTool, NotesLandWhereTheTempoMapPutsThem)
{
    // Type 1: the tempo halves at beat 4, so beat 6 is at 2 s + 2 s.
    writeMidi (file ("tempo.mid"), midiFileOf ({ tempoTrack ({ { 0.0, 120.0 }, { 4.0, 60.0 } }), notesTrack ({ { 48, 6.0, 1.0 } }, 8.0) }));

    const auto wav = render ({ "--preset", "Midnight Growl Bass", "--midi", path ("tempo.mid"), "--sample-rate", "48000", "--tail-threshold", "0" });
    ASSERT_TRUE (wav.has_value());
    EXPECT_EQ (wav->audio.getNumSamples(), 6 * 48000);

    auto onset = -1;

    for (int i = 0; i < wav->audio.getNumSamples() && onset < 0; ++i)
        if (std::abs (wav->audio.getSample (0, i)) > 0.02f)
            onset = i;

    EXPECT_NEAR (onset / 48000.0, 4.0, 0.01);
}

TEST_F (RenderTool, HeldNoteSoundsAtItsPitch)
{
    struct Case
    {
        int noteNumber, sampleRate;
    };

    for (const auto& c : { Case { 69, 44100 }, Case { 57, 96000 }, Case { 76, 48000 } })
    {
        SCOPED_TRACE (c.noteNumber);
        writeMidi (file ("held.mid"), midiFileOf ({ notesTrack ({ { c.noteNumber, 0.0, 4.0 } }) }));

        // The whistle lead: a triangle with no sub oscillator; the macros that
        // gate, detune or wobble the pitch are turned down.
        const auto wav = render ({ "--preset", "Ghost Whistle Glide", "--midi", path ("held.mid"), "--sample-rate", juce::String (c.sampleRate), "--groove", "0", "--fright", "0", "--age", "0", "--space", "0", "--seed", "3", "--max-tail", "0" });
        ASSERT_TRUE (wav.has_value());

        const auto expected = 440.0 * std::pow (2.0, (c.noteNumber - 69) / 12.0);
        const auto measured = estimatePitch (wav->audio, c.sampleRate, 1.0, c.sampleRate / 5);

        // A quarter of a semitone covers the voice's own drift and vibrato.
        EXPECT_NEAR (measured / expected, 1.0, 0.0145) << measured << " Hz";
    }
}

TEST_F (RenderTool, TuningFilesAndTuningMessagesSetThePitch)
{
    ASSERT_TRUE (file ("19.scl").replaceWithText ("! 19 equal divisions, cents with labels\n19-EDO\n19\n"
                                                  "63.157895\n126.315789\n189.473684\n252.631579\n315.789474\n378.947368\n442.105263\n"
                                                  "505.263158\n568.421053\n631.578947\n694.736842\n757.894737\n821.052632\n884.210526\n"
                                                  "947.368421\n1010.526316\n1073.684211\n1136.842105\n2/1 octave\n"));
    ASSERT_TRUE (file ("a432.kbm").replaceWithText ("0\n0\n127\n60\n69\n432.0\n0\n"));

    // Key 69 retuned to semitone 64 by a real-time single-note message at the start of the file.
    auto retuned = notesTrack ({ { 69, 0.5, 4.0 } });
    const juce::uint8 singleNote[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 69, 64, 0x00, 0x00 };
    retuned.addEvent (at (juce::MidiMessage::createSysExMessage (singleNote, (int) sizeof (singleNote)), 0.0));
    retuned.updateMatchedPairs();
    writeMidi (file ("retuned.mid"), midiFileOf ({ retuned }));
    writeMidi (file ("a4.mid"), midiFileOf ({ notesTrack ({ { 69, 0.0, 4.0 } }) }));

    const auto middleC = 440.0 * std::exp2 (-9.0 / 12.0);
    struct Case
    {
        juce::StringArray arguments;
        double expectedHz;
    };

    const Case cases[] = {
        { { "--midi", path ("a4.mid"), "--scl", path ("19.scl") }, middleC * std::exp2 (9.0 / 19.0) },
        { { "--midi", path ("a4.mid"), "--kbm", path ("a432.kbm") }, 432.0 },
        { { "--midi", path ("a4.mid"), "--scl", path ("19.scl"), "--kbm", path ("a432.kbm") }, 432.0 },
        { { "--midi", path ("retuned.mid") }, 440.0 * std::exp2 (-5.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        auto arguments = c.arguments;
        arguments.addArray ({ "--preset", "Ghost Whistle Glide", "--groove", "0", "--fright", "0", "--age", "0", "--space", "0", "--seed", "3", "--max-tail", "0" });
        const auto wav = render (arguments);
        ASSERT_TRUE (wav.has_value());
        const auto measured = estimatePitch (wav->audio, 48000, 1.0, 48000 / 5);
        EXPECT_NEAR (measured / c.expectedHz, 1.0, 0.0145) << measured << " Hz";
    }
}

TEST_F (RenderTool, MpeOptionDecidesHowMemberChannelBendsPlay)
{
    // An MPE controller's note on channel 2 bent up a quarter of the wheel, with
    // no configuration message in the file: 12 semitones over the member
    // channels' 48, or half a semitone over a plain keyboard's 2.
    auto bent = notesTrack ({ { 69, 0.0, 4.0, 2 } });
    bent.addEvent (at (juce::MidiMessage::pitchWheel (2, 8192 + 2048), 0.1));
    bent.updateMatchedPairs();
    writeMidi (file ("bent.mid"), midiFileOf ({ bent }));

    struct Case
    {
        const char* mpe; ///< nullptr: no --mpe
        double expectedHz;
    };

    const auto plainBend = 440.0 * std::exp2 (0.5 / 12.0);
    const Case cases[] = {
        { nullptr, plainBend },
        { "auto", plainBend },
        { "off", plainBend },
        { "on", 880.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mpe != nullptr ? c.mpe : "default");
        juce::StringArray arguments { "--midi", path ("bent.mid"), "--preset", "Ghost Whistle Glide", "--groove", "0", "--fright", "0", "--age", "0", "--space", "0", "--seed", "3", "--max-tail", "0" };

        if (c.mpe != nullptr)
            arguments.addArray ({ "--mpe", c.mpe });

        const auto wav = render (arguments);
        ASSERT_TRUE (wav.has_value());
        const auto measured = estimatePitch (wav->audio, 48000, 1.0, 48000 / 5);
        EXPECT_NEAR (measured / c.expectedHz, 1.0, 0.0145) << measured << " Hz";
    }
}

TEST_F (RenderTool, ProgramChangeInTheFileSelectsItsPreset)
{
    const std::vector<Note> phrase { { 45, 0.0, 1.0 }, { 57, 0.5, 1.5 } };
    auto withProgram = notesTrack (phrase, 3.0);
    withProgram.addEvent (at (juce::MidiMessage::programChange (1, 5), 0.0));
    withProgram.updateMatchedPairs();
    writeMidi (file ("program.mid"), midiFileOf ({ withProgram }));
    writeMidi (file ("plain.mid"), midiFileOf ({ notesTrack (phrase, 3.0) }));

    const auto renderOf = [this] (const juce::StringArray& arguments, const juce::String& name)
    {
        auto args = arguments;
        args.addArray ({ "--seed", "7", "--max-tail", "1", "--bit-depth", "32", "--out", path (name) });
        const auto run = runTool (args, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return std::make_pair (readWav (file (name)), run.output);
    };

    const auto [programmed, programmedSays] = renderOf ({ "--midi", path ("program.mid") }, "program.wav");
    const auto [preset5, preset5Says] = renderOf ({ "--midi", path ("plain.mid"), "--preset", "5" }, "preset5.wav");
    const auto [preset0, preset0Says] = renderOf ({ "--midi", path ("plain.mid") }, "preset0.wav");
    ASSERT_TRUE (programmed && preset5 && preset0);

    // The summary names the preset that played last.
    const auto preset5Name = getFactoryPresets()[5].name.quoted();
    EXPECT_TRUE (programmedSays.contains ("preset 5 " + preset5Name)) << programmedSays;
    EXPECT_TRUE (preset0Says.contains ("preset 0 ")) << preset0Says;

    // The level of what one render has that another has not, against the
    // level of the other, in dB over the stretch both have.
    const auto differenceDb = [] (const Wav& x, const Wav& y)
    {
        const auto length = juce::jmin (x.audio.getNumSamples(), y.audio.getNumSamples());
        juce::AudioBuffer<float> difference (2, length);

        for (int ch = 0; ch < 2; ++ch)
        {
            difference.copyFrom (ch, 0, x.audio, ch, 0, length);
            difference.addFrom (ch, 0, y.audio, ch, 0, length, -1.0f);
        }

        const auto seconds = length / 48000.0;
        return juce::Decibels::gainToDecibels (rmsOf (difference, 0.0, seconds, 48000.0) / rmsOf (y.audio, 0.0, seconds, 48000.0), -200.0f);
    };

    // A program change at the file's start plays as --preset does, but for the
    // first moments, where the macros glide from preset 0's positions to the
    // new preset's; preset 0 is another sound altogether.
    const auto toPreset5 = differenceDb (*programmed, *preset5);
    const auto toPreset0 = differenceDb (*programmed, *preset0);
    std::printf ("[ figure ] difference from --preset 5 %.1f dB, from preset 0 %.1f dB\n", toPreset5, toPreset0);

    EXPECT_EQ (programmed->audio.getNumSamples(), preset5->audio.getNumSamples());
    EXPECT_LT (toPreset5, -30.0f);
    EXPECT_GT (toPreset0, -6.0f);
}

TEST_F (RenderTool, BypassGivesSilenceFromStateFileOrOption)
{
    writeMidi (file ("chord.mid"), midiFileOf ({ notesTrack ({ { 48, 0.0, 2.0 }, { 55, 0.0, 2.0 }, { 60, 0.5, 1.0 } }, 3.0) }));

    const auto saveState = [this] (const juce::String& name, bool bypass)
    {
        GloomwickAudioProcessor processor;
        processor.selectPreset (7);
        setParameterValue (processor.parameters, ParameterIds::bypass, bypass ? 1.0f : 0.0f);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        ASSERT_TRUE (file (name).replaceWithData (state.getData(), state.getSize()));
    };

    saveState ("bypassed.state", true);
    saveState ("playing.state", false);

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        bool silent;
    };

    const Case cases[] = {
        { "state with bypass on", { "--state", path ("bypassed.state") }, true },
        { "option on top of a playing state", { "--state", path ("playing.state"), "--bypass", "on" }, true },
        { "option after a bypassed state", { "--state", path ("bypassed.state"), "--bypass", "off" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto arguments = c.arguments;
        arguments.addArray ({ "--midi", path ("chord.mid"), "--sample-rate", "44100", "--bit-depth", "32" });

        const auto wav = render (arguments);
        ASSERT_TRUE (wav.has_value());

        if (c.silent)
        {
            // Exact silence, and a silent tail ends at once: the file's length.
            EXPECT_EQ (peakOf (wav->audio, 0.0, 10.0, 44100.0), 0.0f);
            EXPECT_EQ (wav->audio.getNumSamples(), static_cast<int> (1.5 * 44100));
        }
        else
        {
            EXPECT_GT (peakOf (wav->audio, 0.0, 1.5, 44100.0), 0.05f);
        }
    }
}

TEST_F (RenderTool, SameSeedRepeatsTheRender)
{
    writeMidi (file ("phrase.mid"), midiFileOf ({ notesTrack ({ { 45, 0.0, 1.0 }, { 52, 0.5, 1.0 }, { 57, 1.0, 2.0 }, { 64, 1.0, 2.0 } }, 4.0) }));

    const auto renderWithSeed = [this] (const char* seed, const juce::String& name)
    {
        return render ({ "--preset", "5", "--midi", path ("phrase.mid"), "--seed", seed, "--age", "0", "--fright", "0", "--max-tail", "1", "--bit-depth", "32" }, name);
    };

    const auto a = renderWithSeed ("7", "a.wav");
    const auto b = renderWithSeed ("7", "b.wav");
    const auto c = renderWithSeed ("8", "c.wav");
    ASSERT_TRUE (a && b && c);
    ASSERT_EQ (a->audio.getNumSamples(), b->audio.getNumSamples());

    // Another seed may end the tail elsewhere; the stretch both have is compared.
    const auto largestDifference = [] (const Wav& x, const Wav& y)
    {
        auto largest = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < juce::jmin (x.audio.getNumSamples(), y.audio.getNumSamples()); ++i)
                largest = juce::jmax (largest, std::abs (x.audio.getSample (ch, i) - y.audio.getSample (ch, i)));

        return largest;
    };

    // The same seed repeats the render sample for sample (voices and lo-fi noise);
    // another seed moves the voices' start phases and drift audibly.
    const auto sameSeed = largestDifference (*a, *b);
    const auto otherSeed = largestDifference (*a, *c);
    std::printf ("[ figure ] largest difference: same seed %.2f dBFS, other seed %.2f dBFS\n",
                 juce::Decibels::gainToDecibels (sameSeed, -200.0f),
                 juce::Decibels::gainToDecibels (otherSeed, -200.0f));

    EXPECT_EQ (sameSeed, 0.0f);
    EXPECT_GT (otherSeed, juce::Decibels::decibelsToGain (-30.0f));
}

TEST_F (RenderTool, TailEndsSoonAfterTheSoundSinksIntoTheNoiseFloor)
{
    // Half a second of nothing, then A4 held for two seconds, where the file
    // ends (120 BPM). The first stretch is the lo-fi stage's floor on its own.
    writeMidi (file ("note.mid"), midiFileOf ({ notesTrack ({ { 69, 1.0, 4.0 } }, 5.0) }));
    constexpr double sampleRate = 44100.0, fileSeconds = 2.5;

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        std::optional<double> maxTail; ///< the default when unset
        bool cutAtLimit; ///< still sounding when the longest tail has passed
    };

    const Case cases[] = {
        { "dry bass", { "--preset", "Midnight Growl Bass", "--space", "0" }, {}, false },
        { "echo lead", { "--preset", "Neon Rock Edge" }, {}, false },
        // The three longest fades into the hiss; the last is the longest tail
        // of all, which the default limit must not cut.
        { "sweep", { "--preset", "Falling Star Sweep" }, {}, false },
        { "bell", { "--preset", "Phased Metal Bell" }, {}, false },
        { "pad", { "--preset", "Fog Machine" }, {}, false },
        { "pad with long SPACE, 10 s limit", { "--preset", "Fog Machine", "--space", "100" }, 10.0, true },
        { "the same, shorter limit", { "--preset", "Fog Machine", "--space", "100" }, 1.5, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto arguments = c.arguments;
        arguments.addArray ({ "--midi", path ("note.mid"), "--sample-rate", "44100", "--seed", "1", "--bit-depth", "32" });

        if (c.maxTail)
            arguments.addArray ({ "--max-tail", juce::String (*c.maxTail) });

        const auto wav = render (arguments);
        ASSERT_TRUE (wav.has_value());

        const auto& audio = wav->audio;
        const auto endSeconds = audio.getNumSamples() / sampleRate;
        const auto noiseFloor = rmsOf (audio, 0.0, 0.45, sampleRate);
        ASSERT_GT (noiseFloor, 0.0f) << "no noise floor to tell the sound from";

        // Where the sound last stands out of the floor: by 6 dB (clearly
        // heard), and by 0.5 dB (the floor is reached), in quarter seconds.
        const auto lastAbove = [&] (float gain)
        {
            auto until = 0.0;

            for (auto t = 0.5; t + 0.25 <= endSeconds + 1.0e-9; t += 0.25)
                if (rmsOf (audio, t, t + 0.25, sampleRate) > gain * noiseFloor)
                    until = t + 0.25;

            return until;
        };

        const auto audibleUntil = lastAbove (2.0f);
        const auto floorReached = lastAbove (juce::Decibels::decibelsToGain (0.5f));

        std::printf ("[ figure ] %s: floor %.1f dBFS RMS, audible until %.2f s, floor reached %.2f s, file ends %.2f s\n",
                     c.name,
                     juce::Decibels::gainToDecibels (noiseFloor),
                     audibleUntil,
                     floorReached,
                     endSeconds);

        EXPECT_GT (audibleUntil, 1.0);

        if (c.cutAtLimit)
        {
            // The echo and reverb get every second the limit allows and are
            // still heard in the last of them.
            EXPECT_EQ (audio.getNumSamples(), juce::roundToInt ((fileSeconds + *c.maxTail) * sampleRate));
            EXPECT_GT (audibleUntil, endSeconds - 1.0);
        }
        else
        {
            // The file ends in the floor, within a second and a half of the
            // sound reaching it, and not before (give or take the window).
            EXPECT_LT (endSeconds, fileSeconds + gloomwick::render::OfflineRenderSettings().maxTailSeconds);
            EXPECT_GE (endSeconds, floorReached - 0.25);
            EXPECT_LE (endSeconds, floorReached + 1.5);
        }
    }
}

TEST_F (RenderTool, AwkwardMidiRendersWithoutCrashing)
{
    // Thousands of notes at once on every channel, none ever released.
    juce::MidiMessageSequence crowd;

    for (int i = 0; i < 4000; ++i)
        crowd.addEvent (at (juce::MidiMessage::noteOn (1 + i % 16, 24 + i % 80, (juce::uint8) (1 + i % 127)), (i % 7) * 0.001));

    crowd.addEvent (at (juce::MidiMessage::endOfTrack(), 2.0));
    writeMidi (file ("crowd.mid"), midiFileOf ({ crowd }));

    // Three notes in running status, the note-offs as note-ons of velocity 0.
    // clang-format off
    const juce::uint8 runningStatus[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0,     // type 0, one track, 480 ticks
        'M', 'T', 'r', 'k', 0, 0, 0, 24,
        0x00, 0x90, 60, 100, 0x00, 64, 100, 0x00, 67, 100,          // one status byte for three note-ons
        0x83, 0x60, 60, 0, 0x00, 64, 0, 0x00, 67, 0,                // 480 ticks later, three note-offs
        0x00, 0xff, 0x2f, 0x00
    };
    // clang-format on
    ASSERT_TRUE (file ("running.mid").replaceWithData (runningStatus, sizeof (runningStatus)));

    for (const auto& [name, preset, fileSeconds] : { std::tuple { "crowd.mid", "22", 1.0 }, std::tuple { "running.mid", "0", 0.5 } })
    {
        SCOPED_TRACE (name);
        const auto wav = render ({ "--preset", preset, "--midi", path (name), "--sample-rate", "44100", "--max-tail", "6" });
        ASSERT_TRUE (wav.has_value());

        const auto fileSamples = static_cast<int> (fileSeconds * 44100);
        EXPECT_GE (wav->audio.getNumSamples(), fileSamples);
        EXPECT_LE (wav->audio.getNumSamples(), fileSamples + 6 * 44100);
        EXPECT_GT (peakOf (wav->audio, 0.0, fileSeconds, 44100.0), 0.05f);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < wav->audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (wav->audio.getSample (ch, i)));
    }

    // Notes the file never ends are released where it ends, so the tail fades
    // and, with a threshold above the lo-fi floor, stops early.
    const auto held = render ({ "--preset", "0", "--midi", path ("crowd.mid"), "--sample-rate", "44100", "--tail-threshold", "-50" }, "held.wav");
    ASSERT_TRUE (held.has_value());
    EXPECT_LT (held->audio.getNumSamples(), 44100 + 5 * 44100);

    // A note of zero length is released as soon as it starts; the same note
    // held to the end of the file is the comparison. (The file reader puts a
    // note-off before a note-on at the same tick, which would otherwise leave
    // the zero-length note sounding for good.)
    for (const auto& [name, lengthBeats] : { std::pair { "zero.mid", 0.0 }, std::pair { "whole.mid", 6.0 } })
    {
        juce::MidiMessageSequence track;
        track.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0));
        track.addEvent (at (juce::MidiMessage::noteOff (1, 60), lengthBeats));
        track.addEvent (at (juce::MidiMessage::endOfTrack(), 6.0));
        writeMidi (file (name), midiFileOf ({ track }));
    }

    const auto renderNote = [this] (const char* name)
    {
        return render ({ "--preset", "Neon Rock Edge", "--midi", path (name), "--sample-rate", "44100", "--space", "0", "--max-tail", "0" }, juce::String (name) + ".wav");
    };

    const auto zero = renderNote ("zero.mid");
    const auto whole = renderNote ("whole.mid");
    ASSERT_TRUE (zero && whole);
    EXPECT_GT (peakOf (whole->audio, 1.0, 3.0, 44100.0), 0.05f);
    EXPECT_LT (peakOf (zero->audio, 1.0, 3.0, 44100.0), 0.01f * peakOf (whole->audio, 1.0, 3.0, 44100.0));
}

TEST_F (RenderTool, BadInputFailsWithOneLineAndLeavesNoFile)
{
    writeMidi (file ("good.mid"), midiFileOf ({ notesTrack ({ { 60, 0.0, 1.0 } }, 2.0) }));

    juce::MemoryBlock good;
    ASSERT_TRUE (file ("good.mid").loadFileAsData (good));
    ASSERT_TRUE (file ("truncated.mid").replaceWithData (good.getData(), good.getSize() - 6));
    ASSERT_TRUE (file ("text.mid").replaceWithText ("these are not the notes you are looking for\n"));
    ASSERT_TRUE (file ("garbage.state").replaceWithText ("VC2! but not really"));
    ASSERT_TRUE (file ("a-folder.mid").createDirectory());
    ASSERT_TRUE (file ("bad.scl").replaceWithText ("! a scale with a broken pitch\nbroken\n 2\n 3/0\n 2/1\n"));
    ASSERT_TRUE (file ("bad.kbm").replaceWithText ("0\n0\n127\n60\n69\nfour-forty\n0\n"));

    const auto out = path ("out.wav");
    const auto midi = path ("good.mid");

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };

    const Case cases[] = {
        { { "--midi", path ("missing.mid"), "--out", out }, 3, "does not exist" },
        { { "--midi", path ("a-folder.mid"), "--out", out }, 3, "is a directory" },
        { { "--midi", path ("text.mid"), "--out", out }, 3, "not a Standard MIDI File" },
        { { "--midi", path ("truncated.mid"), "--out", out }, 3, "truncated" },
        { { "--midi", midi, "--state", path ("garbage.state"), "--out", out }, 3, "not a saved Gloomwick state" },
        { { "--midi", midi, "--state", path ("missing.state"), "--out", out }, 3, "does not exist" },
        { { "--midi", midi, "--scl", path ("bad.scl"), "--out", out }, 3, "line 4: the ratio 3/0 is not positive" },
        { { "--midi", midi, "--kbm", path ("bad.kbm"), "--out", out }, 3, "line 6: the reference frequency \"four-forty\" is not a number" },
        { { "--midi", midi, "--scl", path ("missing.scl"), "--out", out }, 3, "no such file" },
        { { "--midi", midi, "--preset", "Nite Drive Bas", "--out", out }, 2, "closest: \"Night Drive Bass\"" },
        { { "--midi", midi, "--preset", "34", "--out", out }, 2, "outside 0 to 33" },
        { { "--midi", midi, "--preset", "-1", "--out", out }, 2, "outside 0 to 33" },
        { { "--midi", midi, "--groove", "101", "--out", out }, 2, "--groove must be a number from 0 to 100" },
        { { "--midi", midi, "--age", "-0.5", "--out", out }, 2, "--age must be a number from 0 to 100" },
        { { "--midi", midi, "--neon", "loud", "--out", out }, 2, "--neon must be a number" },
        { { "--midi", midi, "--sample-rate", "12345", "--out", out }, 2, "unsupported sample rate" },
        { { "--midi", midi, "--bit-depth", "20", "--out", out }, 2, "unsupported bit depth" },
        { { "--midi", midi, "--volume", "13", "--out", out }, 2, "volume must be" },
        { { "--midi", midi, "--tempo-sync", "maybe", "--out", out }, 2, "on or off" },
        { { "--midi", midi, "--mpe", "yes", "--out", out }, 2, "--mpe must be on, off or auto, not \"yes\"" },
        { { "--midi", midi, "--mpe" }, 2, "--mpe needs a value" },
        { { "--midi", midi, "--wobble", "3", "--out", out }, 2, "unknown option" },
        { { "--midi", midi }, 2, "no output file" },
        { { "--midi", midi, "--out", path ("no-such-folder/out.wav") }, 4, "does not exist" },
        { { "--midi", midi, "--out", path ("a-folder.mid") }, 4, "is a directory" },
        { { "--midi", midi, "--out", "/proc/gloomwick-render-test.wav" }, 4, "cannot write" },
        { { "--dump-preset", "99" }, 2, "outside 0 to 33" },
    };

    const auto inputs = folderContents();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runTool (c.arguments);
        const auto lines = linesOf (run.output);

        EXPECT_EQ (run.exitCode, c.exitCode);
        ASSERT_EQ (lines.size(), 1) << run.output;
        EXPECT_TRUE (lines[0].startsWith ("gloomwick-render: error: ")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.message)) << lines[0];
        EXPECT_EQ (folderContents(), inputs) << "a file was left behind";
    }

    // A failed render leaves an existing output file as it was.
    ASSERT_TRUE (file ("out.wav").replaceWithText ("keep me"));
    EXPECT_EQ (runTool ({ "--midi", path ("truncated.mid"), "--out", out }).exitCode, 3);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "keep me");
}

TEST_F (RenderTool, ListsAndDumpsEveryPreset)
{
    const auto& presets = getFactoryPresets();
    const auto list = runTool ({ "--list-presets" }, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (list.exitCode, 0);

    const auto lines = linesOf (list.output);
    ASSERT_EQ (lines.size(), static_cast<int> (presets.size()));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (presets[i].name);
        EXPECT_EQ (lines[(int) i], juce::String (i) + "\t" + presets[i].name + "\t" + presets[i].category);

        // By index for even presets, by name for odd ones.
        const auto dump = runTool ({ "--dump-preset", i % 2 == 0 ? juce::String (i) : presets[i].name }, juce::ChildProcess::wantStdOut);
        ASSERT_EQ (dump.exitCode, 0);

        const auto json = juce::JSON::parse (dump.output);
        ASSERT_TRUE (json.isObject()) << dump.output;

        const auto& p = presets[i].patch;
        const auto patch = json["patch"];
        EXPECT_EQ ((int) json["index"], (int) i);
        EXPECT_EQ (json["name"].toString(), presets[i].name);
        EXPECT_EQ (json["category"].toString(), presets[i].category);
        EXPECT_EQ (json["tags"].size(), presets[i].tags.size());

        // First, last and a few fields between, each read back as the same float.
        EXPECT_EQ ((int) patch["oscAWave"], gloomwick::dsp::codeOf (p.oscAWave));
        EXPECT_EQ ((bool) patch["hardSync"], p.hardSync);
        EXPECT_EQ ((float) (double) patch["cutoffHz"], p.cutoffHz);
        EXPECT_EQ ((float) (double) patch["ampReleaseMs"], p.ampReleaseMs);
        EXPECT_EQ ((float) (double) patch["echoBeats"], p.echoBeats);
        EXPECT_EQ ((float) (double) patch["pitchEnvTimeMs"], p.pitchEnvTimeMs);
        ASSERT_EQ (patch["layers"].size(), 4);

        for (int l = 0; l < 4; ++l)
        {
            EXPECT_EQ ((int) patch["layers"][l]["wave"], gloomwick::dsp::codeOf (p.layers[(size_t) l].wave));
            EXPECT_EQ ((float) (double) patch["layers"][l]["semitones"], p.layers[(size_t) l].semitones);
            EXPECT_EQ ((bool) patch["layers"][l]["ringMod"], p.layers[(size_t) l].ringMod);
        }

        // The macros as the knobs show them after choosing the preset, 0 to 100.
        EXPECT_NEAR ((double) json["macros"]["groove"], p.macroGroove * 100.0, 0.051);
        EXPECT_NEAR ((double) json["macros"]["age"], p.macroAge * 100.0, 0.051);
    }
}

TEST_F (RenderTool, VersionAndHelpGoToStandardOutput)
{
    // Packaging and users read the release from --version: one line on stdout,
    // the same release the build was made for, whatever else is on the line.
    for (const auto& arguments : { juce::StringArray { "--version" }, juce::StringArray { "--preset", "3", "--version" } })
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto run = runTool (arguments, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.output, juce::String ("gloomwick-render ") + GLOOMWICK_PROJECT_VERSION + "\n");
    }

    const auto help = runTool ({ "--help" }, juce::ChildProcess::wantStdOut);
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("Usage: gloomwick-render")) << help.output;
    EXPECT_TRUE (help.output.contains ("--version")) << help.output;
    EXPECT_TRUE (help.output.contains ("--mpe on|off|auto")) << help.output;
}

//==============================================================================
// User presets: the folder is XDG_DATA_HOME/Gloomwick/Presets under this test's folder.

int factoryIndexOf (const juce::String& name)
{
    const auto& presets = getFactoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return static_cast<int> (i);

    return -1;
}

gloomwick::UserPreset userPreset (const juce::String& name, int factoryIndex, float groove, float volume = 0.0f, bool tempoSync = true)
{
    gloomwick::UserPreset preset;
    preset.name = name;
    preset.factoryIndex = factoryIndex;
    preset.macros = { groove, 20.0f, 30.0f, 40.0f, 0.0f, 0.0f };
    preset.volume = volume;
    preset.tempoSync = tempoSync;
    return preset;
}

TEST_F (RenderTool, ListsUserPresetsAfterFactoryOnesAndWarnsOfDamagedFiles)
{
    gloomwick::UserPresetStore store (presetsFolder());
    auto night = userPreset ("Night Crawl", factoryIndexOf ("Fog Machine"), 10.0f);
    auto unicode = userPreset (juce::String::fromUTF8 ("AC/DC \xc3\xa9t\xc3\xa9"), 0, 50.0f);
    juce::File saved;
    ASSERT_TRUE (store.saveAsNew (night, saved).wasOk());
    ASSERT_TRUE (store.saveAsNew (unicode, saved).wasOk());

    const auto good = gloomwick::UserPresetFile::toText (night);
    ASSERT_TRUE (presetsFolder().getChildFile ("cut.gwpreset").replaceWithText (good.substring (0, good.length() / 2)));
    ASSERT_TRUE (presetsFolder().getChildFile ("empty.gwpreset").create().wasOk());

    const auto list = runTool ({ "--list-presets" }, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (list.exitCode, 0);

    const auto& presets = getFactoryPresets();
    const auto lines = linesOf (list.output);
    ASSERT_EQ (lines.size(), static_cast<int> (presets.size()) + 2) << list.output;
    EXPECT_EQ (lines[0], "0\t" + presets[0].name + "\t" + presets[0].category);

    // Sorted by name after every factory preset, each with the category of its factory preset.
    EXPECT_EQ (lines[lines.size() - 2], "-\t" + unicode.name + "\t" + presets[0].category + "\t[user]");
    EXPECT_EQ (lines[lines.size() - 1], "-\tNight Crawl\t" + presets[(size_t) night.factoryIndex].category + "\t[user]");

    const auto warnings = linesOf (runTool ({ "--list-presets" }).output);
    ASSERT_EQ (warnings.size(), 2) << warnings.joinIntoString ("\n");
    EXPECT_TRUE (warnings[0].startsWith ("gloomwick-render: warning: Skipped \"cut.gwpreset\": it is damaged")) << warnings[0];
    EXPECT_TRUE (warnings[1].startsWith ("gloomwick-render: warning: Skipped \"empty.gwpreset\": it is empty")) << warnings[1];
}

TEST_F (RenderTool, SavedPresetRendersLikeTheOptionsThatMadeIt)
{
    writeMidi (file ("phrase.mid"), midiFileOf ({ notesTrack ({ { 45, 0.0, 1.0 }, { 57, 0.5, 1.5 } }, 3.0) }));
    const juce::StringArray common { "--midi", path ("phrase.mid"), "--seed", "5", "--max-tail", "0.5", "--bit-depth", "32" };
    const juce::StringArray sound { "--preset", "Neon Rock Edge", "--groove", "33.3", "--space", "70", "--age", "0", "--volume", "-6.5", "--tempo-sync", "off" };

    // Saving renders nothing and says what it saved where; a second save of
    // the same name is numbered, as the editor numbers it.
    for (const auto* expected : { "Night Crawl", "Night Crawl (2)" })
    {
        auto arguments = sound;
        arguments.addArray ({ "--save-preset", "Night Crawl" });
        const auto run = runTool (arguments, juce::ChildProcess::wantStdOut);
        const auto savedFile = presetsFolder().getChildFile (gloomwick::UserPresetStore::fileNameForName (expected));

        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.output, "Saved \"" + juce::String (expected) + "\" as " + savedFile.getFullPathName() + "\n");

        gloomwick::UserPreset read;
        ASSERT_TRUE (gloomwick::UserPresetFile::read (savedFile, read).wasOk());
        EXPECT_EQ (read.factoryIndex, factoryIndexOf ("Neon Rock Edge"));
        EXPECT_NEAR (read.macros[0], 33.3f, 1.0e-4f);
        EXPECT_NEAR (read.macros[4], 70.0f, 1.0e-4f);
        EXPECT_NEAR (read.volume, -6.5f, 1.0e-4f);
        EXPECT_FALSE (read.tempoSync);
    }

    EXPECT_FALSE (file ("out.wav").exists());

    const auto renderWith = [&] (juce::StringArray arguments, const juce::String& name)
    {
        arguments.addArray (common);
        return render (arguments, name);
    };

    // By name, by file, and with an option on top (which wins over the preset,
    // as it does over a factory preset's macro).
    auto groove80 = sound;
    groove80.set (groove80.indexOf ("--groove") + 1, "80");

    const auto direct = renderWith (sound, "direct.wav");
    const auto byName = renderWith ({ "--preset", "Night Crawl" }, "by-name.wav");
    const auto byFile = renderWith ({ "--preset-file", presetsFolder().getChildFile ("Night Crawl.gwpreset").getFullPathName() }, "by-file.wav");
    const auto directGroove80 = renderWith (groove80, "direct-80.wav");
    const auto byNameGroove80 = renderWith ({ "--preset", "Night Crawl", "--groove", "80" }, "by-name-80.wav");
    const auto factoryOnly = renderWith ({ "--preset", "Neon Rock Edge" }, "factory.wav");
    ASSERT_TRUE (direct && byName && byFile && directGroove80 && byNameGroove80 && factoryOnly);

    const auto sameAudio = [] (const Wav& a, const Wav& b)
    {
        if (a.audio.getNumSamples() != b.audio.getNumSamples() || a.audio.getNumChannels() != b.audio.getNumChannels())
            return false;

        for (int ch = 0; ch < a.audio.getNumChannels(); ++ch)
            for (int i = 0; i < a.audio.getNumSamples(); ++i)
                if (! juce::exactlyEqual (a.audio.getSample (ch, i), b.audio.getSample (ch, i)))
                    return false;

        return true;
    };

    EXPECT_GT (peakOf (direct->audio, 0.0, 2.0, 48000.0), 0.01f);
    EXPECT_TRUE (sameAudio (*direct, *byName));
    EXPECT_TRUE (sameAudio (*direct, *byFile));
    EXPECT_TRUE (sameAudio (*directGroove80, *byNameGroove80));
    EXPECT_FALSE (sameAudio (*direct, *directGroove80)) << "the macro made no difference, so the comparison shows nothing";
    EXPECT_FALSE (sameAudio (*direct, *factoryOnly)) << "the saved settings made no difference";
}

TEST_F (RenderTool, FactoryPresetWinsANameClash)
{
    // Neither the store nor this tool saves a factory preset's name or a bare
    // number any more, but an older version's file or one copied in by hand
    // may carry one; --preset still finds the factory preset by either.
    ASSERT_TRUE (presetsFolder().createDirectory().wasOk());

    for (const auto& preset : { userPreset ("Fog Machine", 0, 90.0f), userPreset ("5", 0, 90.0f), userPreset ("Bass Of My Own", 7, 90.0f) })
        ASSERT_TRUE (gloomwick::UserPresetStore::exportTo (preset, presetsFolder().getChildFile (gloomwick::UserPresetStore::fileNameForName (preset.name))).wasOk());

    writeMidi (file ("note.mid"), midiFileOf ({ notesTrack ({ { 57, 0.0, 0.5 } }, 1.0) }));

    struct Case
    {
        const char* preset;
        int factoryIndex;
        const char* userPreset; ///< nullptr: the factory preset itself
    };

    const Case cases[] = {
        { "Fog Machine", factoryIndexOf ("Fog Machine"), nullptr },
        { "5", 5, nullptr },
        { "Bass Of My Own", 7, "Bass Of My Own" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto run = runTool ({ "--preset", c.preset, "--midi", path ("note.mid"), "--max-tail", "0", "--out", path ("out.wav") }, juce::ChildProcess::wantStdOut);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto& factory = getFactoryPresets()[(size_t) c.factoryIndex];
        auto expected = "preset " + juce::String (c.factoryIndex) + " " + factory.name.quoted();

        if (c.userPreset != nullptr)
            expected << " as user preset \"" << c.userPreset << "\"\n";
        else
            expected << "\n";

        EXPECT_TRUE (linesOf (run.output)[0].endsWith (expected.trimEnd())) << run.output;
        EXPECT_EQ (run.output.contains ("user preset"), c.userPreset != nullptr) << run.output;
    }
}

TEST_F (RenderTool, EverySavedNameIsOneThePresetOptionPlays)
{
    // A factory preset's name is numbered, as a name in use is, so --preset
    // can play what was saved; a bare number is refused (see the test below).
    gloomwick::UserPresetStore store (presetsFolder());
    const std::pair<const char*, const char*> saves[] = {
        { "Crypt Pad", "Crypt Pad (2)" },
        { "crypt pad", "crypt pad (3)" },
    };

    for (const auto& [asked, expected] : saves)
    {
        SCOPED_TRACE (asked);
        const auto run = runTool ({ "--preset", "Neon Rock Edge", "--save-preset", asked }, juce::ChildProcess::wantStdOut);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.output, "Saved \"" + juce::String (expected) + "\" as " + presetsFolder().getChildFile (gloomwick::UserPresetStore::fileNameForName (expected)).getFullPathName() + "\n");

        const auto found = gloomwick::render::findPreset (expected, store);
        ASSERT_TRUE (found.ok()) << found.error;
        ASSERT_TRUE (found.userPreset.has_value());
        EXPECT_EQ (found.userPreset->name, expected);
        EXPECT_EQ (found.index, factoryIndexOf ("Neon Rock Edge"));
    }
}

TEST_F (RenderTool, BadPresetInputFailsWithOneLineAndLeavesNoFile)
{
    writeMidi (file ("good.mid"), midiFileOf ({ notesTrack ({ { 60, 0.0, 1.0 } }, 2.0) }));

    const auto good = gloomwick::UserPresetFile::toText (userPreset ("Night Crawl", 3, 10.0f));
    ASSERT_TRUE (good.contains ("formatVersion=\"1\""));
    ASSERT_TRUE (file ("good.gwpreset").replaceWithText (good));
    ASSERT_TRUE (file ("empty.gwpreset").create().wasOk());
    ASSERT_TRUE (file ("cut.gwpreset").replaceWithText (good.substring (0, good.length() - 40)));
    ASSERT_TRUE (file ("future.gwpreset").replaceWithText (good.replace ("formatVersion=\"1\"", "formatVersion=\"2\"")));
    ASSERT_TRUE (file ("state.gwpreset").replaceWithText ("<?xml version=\"1.0\"?>\n<GloomwickState/>\n"));
    ASSERT_TRUE (file ("huge.gwpreset").replaceWithText (good.replace ("<Macros", "<!-- " + juce::String::repeatedString ("padding ", 9000) + "-->\n  <Macros")));
    ASSERT_GT (file ("huge.gwpreset").getSize(), gloomwick::UserPresetFile::maxFileBytes);

    // A damaged file in the folder, and places no presets folder can be made in.
    gloomwick::UserPresetStore store (presetsFolder());
    juce::File saved;
    auto night = userPreset ("Night Crawl", 3, 10.0f);
    ASSERT_TRUE (store.saveAsNew (night, saved).wasOk());
    ASSERT_TRUE (presetsFolder().getChildFile ("broken.gwpreset").replaceWithText ("<GloomwickPreset"));
    ASSERT_TRUE (file ("plain-file").replaceWithText ("not a folder"));

    const auto out = path ("out.wav");
    const auto midi = path ("good.mid");
    const auto dataHome = path ("data");

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message;
        juce::String dataHome;
    };

    const Case cases[] = {
        { { "--midi", midi, "--preset-file", path ("empty.gwpreset"), "--out", out }, 3, "empty.gwpreset\" is empty", dataHome },
        { { "--midi", midi, "--preset-file", path ("cut.gwpreset"), "--out", out }, 3, "cut.gwpreset\" is damaged or cut short", dataHome },
        { { "--midi", midi, "--preset-file", path ("future.gwpreset"), "--out", out }, 3, "was saved by a newer Gloomwick (preset format 2", dataHome },
        { { "--midi", midi, "--preset-file", path ("state.gwpreset"), "--out", out }, 3, "is not a Gloomwick preset", dataHome },
        { { "--midi", midi, "--preset-file", path ("huge.gwpreset"), "--out", out }, 3, "is too large to be a preset (over 64 kB)", dataHome },
        { { "--midi", midi, "--preset-file", path ("missing.gwpreset"), "--out", out }, 3, "missing.gwpreset\" does not exist", dataHome },
        { { "--midi", midi, "--preset-file", path ("data"), "--out", out }, 3, "is a folder", dataHome },
        { { "--preset-file", path ("cut.gwpreset"), "--save-preset", "Copy" }, 3, "is damaged or cut short", dataHome },
        { { "--midi", midi, "--preset-file=", "--out", out }, 2, "--preset-file needs a file name", dataHome },
        { { "--midi", midi, "--preset", "3", "--preset-file", path ("good.gwpreset"), "--out", out }, 2, "cannot be used together", dataHome },
        { { "--midi", midi, "--preset", "Nite Crawl", "--out", out }, 2, "closest: \"Night Crawl\"", dataHome },
        { { "--midi", midi, "--preset", "Nite Crawl", "--out", out }, 2, "(1 preset file could not be read; --list-presets says why)", dataHome },
        { { "--save-preset", " Padded" }, 2, "cannot begin or end with a space", dataHome },
        { { "--save-preset", "two\nlines" }, 2, "control characters", dataHome },
        { { "--save-preset=" }, 2, "needs a name", dataHome },
        { { "--save-preset", "7" }, 2, "to --preset a number always means a factory preset", dataHome },
        { { "--save-preset", "+33" }, 2, "to --preset a number always means a factory preset", dataHome },
        { { "--preset", "3", "--save-preset", "Mine" }, 4, "Cannot create the presets folder", path ("plain-file") },
        { { "--preset", "3", "--save-preset", "Mine" }, 4, "Cannot create the presets folder", "/proc/gloomwick-render-test" },
    };

    const auto inputs = folderContents();
    const auto presetsBefore = presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" ") + " with XDG_DATA_HOME=" + c.dataHome);
        setDataHome (c.dataHome);
        const auto run = runTool (c.arguments);
        const auto lines = linesOf (run.output);

        EXPECT_EQ (run.exitCode, c.exitCode);
        ASSERT_EQ (lines.size(), 1) << run.output;
        EXPECT_TRUE (lines[0].startsWith ("gloomwick-render: error: ")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.message)) << lines[0];
        EXPECT_EQ (folderContents(), inputs) << "a file was left behind";
        EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(), presetsBefore);
    }

    setDataHome (dataHome);

    // A folder that exists but cannot be written to. Root writes anyway.
    if (::geteuid() != 0)
    {
        ASSERT_TRUE (presetsFolder().setReadOnly (true, false));
        const auto run = runTool ({ "--preset", "3", "--save-preset", "Mine" });
        presetsFolder().setReadOnly (false, false);

        EXPECT_EQ (run.exitCode, 4);
        EXPECT_EQ (linesOf (run.output).size(), 1) << run.output;
        EXPECT_FALSE (presetsFolder().getChildFile ("Mine.gwpreset").exists());
    }
}

} // namespace
