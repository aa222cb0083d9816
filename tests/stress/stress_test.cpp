// Drives GloomwickAudioProcessor the way a careless host would, for as long as
// asked, and stops at the first block whose output or meter leaves its bounds.
//
// Three threads, as in a host:
//  - audio: prepares at a random sample rate (22.05 to 192 kHz), block size and
//    channel count, then processes blocks of 0 to 4 times the prepared size with
//    floods of random MIDI on all channels (MIDI tuning messages of every form
//    among them, well formed or not, and MPE configurations and bend ranges), parameter automation across and
//    beyond the ranges every block, a wild play head, garbage in the buffer, and
//    both bypass paths; after every block all output must be finite and within
//    +/-0.86 and the meter between -90 dB and the clipper's ceiling;
//  - host: program changes, MPE and expression choices, preset steps, state saves and restores (good,
//    truncated and corrupted), scales and keyboard mappings loaded and
//    dropped, as a host does from a thread of its choosing;
//  - message (main): the framework's message loop, and what the editor reads.
//
// Usage: gloomwick_stress [--seconds N] [--seed S] [--non-finite-automation] [--audio-only]

#include "../helpers/MidiTuningFlood.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The build forbids modal loops, so runDispatchLoopUntil() is not compiled in;
// this is the step it runs on.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

//==============================================================================
constexpr float outputCeiling = 0.86f;
const float meterCeilingDb = 20.0f * std::log10 (outputCeiling) + 0.01f;
constexpr float meterFloorDb = -90.0f;

struct Options
{
    double seconds = 20.0;
    unsigned seed = 0;
    bool nonFiniteAutomation = false;
    bool audioOnly = false; // no host thread: a seed then replays the audio thread exactly
};

/** The first failure wins; every thread stops when it is set. */
class Verdict final
{
public:
    void fail (const std::string& message)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (! failed.exchange (true))
            firstFailure = message;
    }

    bool hasFailed() const noexcept { return failed.load(); }
    std::string getMessage() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return firstFailure;
    }

private:
    std::atomic<bool> failed { false };
    mutable std::mutex mutex;
    std::string firstFailure;
};

std::string format (const char* fmt, ...)
{
    char text[512];
    va_list args;
    va_start (args, fmt);
    std::vsnprintf (text, sizeof (text), fmt, args);
    va_end (args);
    return text;
}

//==============================================================================
/** A play head whose answers change every block: missing, absurd or ordinary. */
class WildPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    void shuffle (std::mt19937& rng)
    {
        std::uniform_int_distribution<int> pick (0, 99);

        if (pick (rng) < 15)
        {
            info = {};
            return;
        }

        PositionInfo p;
        const double bpms[] = { 120.0, 0.0, -90.0, 1.0, 29.9, 301.0, 1.0e9, std::nan (""), INFINITY };
        const double ppqs[] = { 0.0, -1.0e6, 1.0e12, std::nan (""), -INFINITY, 3.999999 };

        if (pick (rng) < 80)
            p.setBpm (pick (rng) < 60 ? std::uniform_real_distribution<double> (40.0, 240.0) (rng) : bpms[(size_t) pick (rng) % std::size (bpms)]);

        if (pick (rng) < 80)
            p.setPpqPosition (pick (rng) < 60 ? std::uniform_real_distribution<double> (0.0, 4000.0) (rng) : ppqs[(size_t) pick (rng) % std::size (ppqs)]);

        p.setIsPlaying (pick (rng) < 50);
        info = p;
    }

private:
    juce::Optional<PositionInfo> info;
};

//==============================================================================
/** Fills a block's MIDI: anything a keyboard, a sequencer or a broken cable
    sends; returns how many MIDI tuning messages it holds.
*/
int fillRandomMidi (juce::MidiBuffer& midi, int numSamples, std::mt19937& rng)
{
    midi.clear();
    std::uniform_int_distribution<int> pick (0, 99), byte (0, 127), channel (1, 16);
    std::uniform_int_distribution<int> position (0, juce::jmax (0, numSamples - 1));

    const auto count = pick (rng) < 5 ? 600 : std::uniform_int_distribution<int> (0, 40) (rng);

    for (int i = 0; i < count; ++i)
    {
        const auto ch = channel (rng);
        juce::MidiMessage m;

        switch (pick (rng) % 13)
        {
            case 0:
            case 1:
            case 2:
                m = juce::MidiMessage::noteOn (ch, byte (rng), (juce::uint8) byte (rng));
                break; // velocity 0 included
            case 3:
            case 4:
                m = juce::MidiMessage::noteOff (ch, byte (rng), (juce::uint8) byte (rng));
                break; // mostly never started
            case 5:
                m = juce::MidiMessage::pitchWheel (ch, std::uniform_int_distribution<int> (0, 16383) (rng));
                break;
            case 6:
                m = juce::MidiMessage::controllerEvent (ch, byte (rng), byte (rng));
                break;
            case 7:
                m = juce::MidiMessage::controllerEvent (ch, 64, pick (rng) < 50 ? 127 : 0);
                break; // sustain
            case 8:
                m = pick (rng) < 50 ? juce::MidiMessage::allNotesOff (ch) : juce::MidiMessage::allSoundOff (ch);
                break;
            case 9:
                m = juce::MidiMessage::aftertouchChange (ch, byte (rng), byte (rng));
                break;
            case 10:
                m = juce::MidiMessage::channelPressureChange (ch, byte (rng));
                break;
            case 11:
                m = juce::MidiMessage::programChange (ch, byte (rng));
                break;
            default:
            {
                // An MPE configuration (RPN 6) or a bend range (RPN 0), on a
                // zone's manager channel or anywhere; the value's MSB last.
                const auto at = position (rng);
                const auto manager = pick (rng) < 60 ? (pick (rng) < 50 ? 1 : 16) : ch;
                midi.addEvent (juce::MidiMessage::controllerEvent (manager, 101, 0), at);
                midi.addEvent (juce::MidiMessage::controllerEvent (manager, 100, pick (rng) < 50 ? 6 : 0), at);
                m = juce::MidiMessage::controllerEvent (manager, 6, byte (rng) % 20);
                midi.addEvent (m, at);
                continue;
            }
        }

        midi.addEvent (m, position (rng));
    }

    // Now and then a tuning program retunes the keyboard while it plays, at times a whole flood.
    const auto tuningMessages = pick (rng) < 15 ? (pick (rng) < 10 ? 300 : std::uniform_int_distribution<int> (1, 20) (rng)) : 0;

    for (int i = 0; i < tuningMessages; ++i)
    {
        const auto body = gloomwick::test::randomMidiTuningMessage (rng);
        midi.addEvent (juce::MidiMessage::createSysExMessage (body.data(), (int) body.size()), position (rng));
    }

    return tuningMessages;
}

//==============================================================================
struct Statistics
{
    std::atomic<long long> blocks { 0 }, emptyBlocks { 0 }, oversizedBlocks { 0 }, soundingBlocks { 0 };
    std::atomic<long long> samples { 0 }, runs { 0 }, hostBypassBlocks { 0 };
    std::atomic<long long> presetChanges { 0 }, stateSaves { 0 }, stateRestores { 0 }, badRestores { 0 };
    std::atomic<long long> tuningMessages { 0 }, tuningLoads { 0 };
    std::atomic<float> peak { 0.0f };
};

//==============================================================================
class AudioThread final
{
public:
    AudioThread (GloomwickAudioProcessor& p, const Options& o, Verdict& v, Statistics& s, std::atomic<bool>& stopFlag)
        : processor (p), options (o), verdict (v), stats (s), stop (stopFlag), rng (o.seed)
    {
    }

    void run()
    {
        processor.setPlayHead (&playHead);

        while (! stop.load() && ! verdict.hasFailed())
            runOneDeviceSession();

        processor.setPlayHead (nullptr);
    }

private:
    /** One device start: a new rate, block size and channel count, then blocks until the next restart. */
    void runOneDeviceSession()
    {
        const double rates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
        const int blockSizes[] = { 16, 32, 64, 100, 128, 256, 441, 512, 1024, 2048 };
        std::uniform_int_distribution<int> pick (0, 99);

        sampleRate = rates[(size_t) pick (rng) % std::size (rates)];
        preparedSize = blockSizes[(size_t) pick (rng) % std::size (blockSizes)];
        const auto mono = pick (rng) < 20;

        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());

        if (! processor.setBusesLayout (layout))
            return verdict.fail (format ("%s output layout refused", mono ? "mono" : "stereo"));

        numChannels = processor.getTotalNumOutputChannels();
        processor.setRateAndBufferSizeDetails (sampleRate, preparedSize);
        processor.prepareToPlay (sampleRate, preparedSize);

        if (pick (rng) < 10)
            processor.prepareToPlay (sampleRate, preparedSize); // some hosts prepare twice

        storage.setSize (numChannels, 4 * preparedSize + 1, false, false, true);
        ++stats.runs;

        const auto blocksInSession = std::uniform_int_distribution<int> (20, 400) (rng);

        for (int b = 0; b < blocksInSession && ! stop.load() && ! verdict.hasFailed(); ++b)
            processOneBlock (b);

        processor.releaseResources();
    }

    int chooseBlockLength()
    {
        const auto p = std::uniform_int_distribution<int> (0, 99) (rng);
        const auto between = [this] (int lo, int hi)
        { return std::uniform_int_distribution<int> (lo, juce::jmax (lo, hi)) (rng); };

        if (p < 8)
            return 0;
        if (p < 18)
            return between (1, 31);
        if (p < 70)
            return between (1, preparedSize);
        if (p < 88)
            return between (preparedSize, preparedSize + preparedSize / 2);
        return between (preparedSize, 4 * preparedSize);
    }

    void automateParameters()
    {
        auto& params = processor.getParameters();
        std::uniform_int_distribution<int> pick (0, 99);
        std::uniform_real_distribution<float> wide (-1.0f, 2.0f);
        const float extremes[] = { 0.0f, 1.0f, -0.0f, 1.0e-30f, 0.99999f, -5.0f, 7.0f };
        const float nonFinite[] = { std::nanf (""), INFINITY, -INFINITY };

        const auto count = std::uniform_int_distribution<int> (1, params.size()) (rng);

        for (int i = 0; i < count; ++i)
        {
            auto* param = params[std::uniform_int_distribution<int> (0, params.size() - 1) (rng)];

            // Leave bypass to its own switching below, or most blocks would be silent.
            if (param == bypassParameter)
                continue;

            auto value = pick (rng) < 70 ? wide (rng) : extremes[(size_t) pick (rng) % std::size (extremes)];

            if (options.nonFiniteAutomation && pick (rng) < 3)
                value = nonFinite[(size_t) pick (rng) % std::size (nonFinite)];

            // Hosts set automation quietly; a plug-in's own gestures notify.
            if (pick (rng) < 80)
                param->setValue (value);
            else
                param->setValueNotifyingHost (value);
        }
    }

    void processOneBlock (int blockIndex)
    {
        std::uniform_int_distribution<int> pick (0, 99);
        const auto n = chooseBlockLength();

        // Garbage from the previous user of the buffer: the processor must not let it through.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                storage.setSample (ch, i, (i % 7 == 0) ? std::nanf ("") : 1.0e6f);

        juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), numChannels, n);

        stats.tuningMessages += fillRandomMidi (midi, n, rng);
        automateParameters();
        playHead.shuffle (rng);

        if (pick (rng) < 3)
            bypassParameter->setValueNotifyingHost (bypassParameter->getValue() > 0.5f ? 0.0f : 1.0f);

        const auto hostBypass = pick (rng) < 3;

        if (hostBypass)
        {
            processor.processBlockBypassed (buffer, midi);
            ++stats.hostBypassBlocks;
        }
        else
        {
            processor.processBlock (buffer, midi);
        }

        checkBlock (buffer, blockIndex, hostBypass);
    }

    void checkBlock (const juce::AudioBuffer<float>& buffer, int blockIndex, bool hostBypass)
    {
        const auto n = buffer.getNumSamples();
        const auto where = [&]
        { return format ("at %.0f Hz, prepared %d, %d channel(s), block %d of the session, %d samples%s",
                         sampleRate,
                         preparedSize,
                         numChannels,
                         blockIndex,
                         n,
                         hostBypass ? " (host bypass)" : "")
                 + describeState(); };
        float peak = 0.0f;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);

            for (int i = 0; i < n; ++i)
            {
                const auto x = data[i];

                if (! std::isfinite (x) || std::abs (x) > outputCeiling)
                    return verdict.fail (format ("sample %d of channel %d is %g, ", i, ch, (double) x) + where());

                peak = juce::jmax (peak, std::abs (x));
            }
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto level = processor.levels.getLevel (ch);

            if (! (level >= meterFloorDb && level <= meterCeilingDb))
                return verdict.fail (format ("meter level %d is %g dB, ", ch, (double) level) + where());
        }

        ++stats.blocks;
        stats.samples += n;
        stats.emptyBlocks += n == 0 ? 1 : 0;
        stats.oversizedBlocks += n > preparedSize ? 1 : 0;
        stats.soundingBlocks += peak > 1.0e-3f ? 1 : 0;

        if (peak > stats.peak.load())
            stats.peak.store (peak);
    }

    /** Preset, parameters and transport of the failing block, to reproduce it. */
    std::string describeState() const
    {
        auto text = format ("\n  preset %d", processor.getCurrentProgram());

        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                text += format (", %s %g", ranged->getParameterID().toRawUTF8(), (double) ranged->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValue())));

        if (const auto pos = playHead.getPosition())
            text += "\n  play head: bpm " + (pos->getBpm() ? format ("%g", *pos->getBpm()) : std::string ("none"))
                    + ", ppq " + (pos->getPpqPosition() ? format ("%g", *pos->getPpqPosition()) : std::string ("none"))
                    + (pos->getIsPlaying() ? ", playing" : ", stopped");
        else
            text += "\n  play head: no position";

        return text;
    }

    GloomwickAudioProcessor& processor;
    const Options& options;
    Verdict& verdict;
    Statistics& stats;
    std::atomic<bool>& stop;
    std::mt19937 rng;

    juce::AudioProcessorParameter* const bypassParameter = processor.parameters.getParameter (ParameterIds::bypass);
    WildPlayHead playHead;
    juce::AudioBuffer<float> storage;
    juce::MidiBuffer midi;
    double sampleRate = 44100.0;
    int preparedSize = 512;
    int numChannels = 2;
};

//==============================================================================
/** Program changes and state traffic from a thread of the host's choosing. */
void runHostThread (GloomwickAudioProcessor& processor, unsigned seed, Verdict& verdict, Statistics& stats, std::atomic<bool>& stop)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> pick (0, 99);
    std::vector<juce::MemoryBlock> saved;

    while (! stop.load() && ! verdict.hasFailed())
    {
        const auto action = pick (rng);

        if (action < 27)
        {
            processor.setCurrentProgram (std::uniform_int_distribution<int> (-5, 40) (rng));
            ++stats.presetChanges;
        }
        else if (action < 30)
        {
            // The editor's expression choices, as a player makes them while playing.
            processor.expression.setMpeMode ((gloomwick::dsp::MpeMode) (pick (rng) % 3));
            processor.expression.setPressureTarget (pick (rng) % 8 - 1);
            processor.expression.setSlideTarget (pick (rng) % 8 - 1);
        }
        else if (action < 40)
        {
            if (pick (rng) < 50)
                processor.nextPreset();
            else
                processor.previousPreset();
            ++stats.presetChanges;
        }
        else if (action < 60)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            ++stats.stateSaves;

            if (block.getSize() < 9 || std::memcmp (block.getData(), "VC2!", 4) != 0)
                return verdict.fail (format ("saved state of %d bytes does not start with the binary XML magic", (int) block.getSize()));

            if (saved.size() < 16)
                saved.push_back (std::move (block));
            else
                saved[(size_t) pick (rng) % saved.size()] = std::move (block);
        }
        else if (action < 85 && ! saved.empty())
        {
            auto block = saved[(size_t) pick (rng) % saved.size()];
            const auto damage = pick (rng);

            if (damage < 15)
            {
                block.setSize ((size_t) std::uniform_int_distribution<int> (0, (int) block.getSize()) (rng));
                ++stats.badRestores;
            }
            else if (damage < 30)
            {
                auto* bytes = static_cast<juce::uint8*> (block.getData());

                for (int i = 0; i < 8 && block.getSize() > 0; ++i)
                    bytes[(size_t) std::uniform_int_distribution<int> (0, (int) block.getSize() - 1) (rng)] = (juce::uint8) pick (rng);

                ++stats.badRestores;
            }

            processor.setStateInformation (block.getData(), (int) block.getSize());
            ++stats.stateRestores;
        }
        else if (action < 92)
        {
            // The user learns and forgets controllers while the flood's controllers
            // move whatever is bound (saved states carry the bindings too).
            const auto target = std::uniform_int_distribution<int> (-1, gloomwick::MidiLearn::numTargets) (rng);
            const auto what = pick (rng);

            if (what < 40)
                processor.midiLearn.startLearning (target);
            else if (what < 80)
                processor.midiLearn.bind (target, std::uniform_int_distribution<int> (-1, 130) (rng));
            else
                processor.midiLearn.forget (target);
        }
        else if (action < 95)
        {
            // The editor loads scales and mappings (good and bad) or goes back to
            // the standard tuning, on whichever thread; the audio thread takes
            // each new table whole while tuning messages change its own copy.
            const char* const scales[] = { "19 equal\n1\n63.157895\n", "just\n3\n5/4\n3/2\n2/1\n", "broken\n2\nfifth\n2/1\n" };
            const char* const mappings[] = { "0\n0\n127\n60\n69\n432.0\n0\n", "4\n10\n100\n60\n60\n261.6\n4\n0\nx\n2\nx\n", "0\n0\n127\n60\n69\n0.0\n0\n" };
            const auto what = pick (rng);

            if (what < 40)
                processor.tuning.loadScale (scales[(size_t) pick (rng) % std::size (scales)]);
            else if (what < 80)
                processor.tuning.loadMapping (mappings[(size_t) pick (rng) % std::size (mappings)]);
            else
                processor.tuning.resetToStandard();

            if (processor.tuning.getDescription().isEmpty())
                return verdict.fail ("the tuning has no description");

            ++stats.tuningLoads;
        }
        else
        {
            // What a host's program menu and the editor's labels ask.
            const auto current = processor.getCurrentProgram();

            if (current < 0 || current >= processor.getNumPrograms())
                return verdict.fail (format ("current program %d out of range", current));

            if (processor.getProgramName (current).isEmpty())
                return verdict.fail (format ("program %d has no name", current));

            setParameterValue (processor.parameters, ParameterIds::theme, (float) (pick (rng) % 2));
        }

        std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (0, 3000) (rng)));
    }
}

//==============================================================================
bool parseArguments (int argc, char** argv, Options& options)
{
    options.seed = (unsigned) std::random_device {}();

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        if (arg == "--seconds" && i + 1 < argc)
            options.seconds = std::atof (argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            options.seed = (unsigned) std::strtoul (argv[++i], nullptr, 10);
        else if (arg == "--non-finite-automation")
            options.nonFiniteAutomation = true;
        else if (arg == "--audio-only")
            options.audioOnly = true;
        else
            return false;
    }

    return options.seconds > 0.0;
}

} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    Options options;

    if (! parseArguments (argc, argv, options))
    {
        std::fprintf (stderr, "usage: %s [--seconds N] [--seed S] [--non-finite-automation] [--audio-only]\n", argv[0]);
        return 2;
    }

    std::printf ("stress: %.0f s, seed %u%s\n", options.seconds, options.seed, options.nonFiniteAutomation ? ", non-finite automation" : "");
    std::fflush (stdout);

    const juce::ScopedJuceInitialiser_GUI messageThread;
    Verdict verdict;
    Statistics stats;
    std::atomic<bool> stop { false };
    int result = 0;

    {
        GloomwickAudioProcessor processor;
        AudioThread audio (processor, options, verdict, stats, stop);

        std::thread audioThread ([&]
                                 { audio.run(); });
        std::thread hostThread ([&]
                                { if (! options.audioOnly) runHostThread (processor, options.seed + 1, verdict, stats, stop); });

        // The message thread: the framework's timers, and what an open editor reads.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (options.seconds);
        auto nextReport = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        while (std::chrono::steady_clock::now() < end && ! verdict.hasFailed())
        {
            while (juce::detail::dispatchNextMessageOnSystemQueue (true))
            {
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto level = processor.levels.getLevel (ch);

                if (! (level >= meterFloorDb && level <= meterCeilingDb))
                    verdict.fail (format ("editor read meter level %d as %g dB", ch, (double) level));
            }

            for (auto* id : ParameterIds::macros)
                if (processor.parameters.getParameter (id)->getCurrentValueAsText().isEmpty())
                    verdict.fail (std::string ("no text for ") + id);

            if (processor.presetSelection.getCurrentPresetName().isEmpty())
                verdict.fail ("current preset has no name");

            if (std::chrono::steady_clock::now() > nextReport)
            {
                std::printf ("  ... %lld blocks, %lld sessions so far\n", stats.blocks.load(), stats.runs.load());
                std::fflush (stdout);
                nextReport += std::chrono::seconds (60);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        stop = true;
        audioThread.join();
        hostThread.join();

        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    std::printf ("sessions %lld, blocks %lld (%lld empty, %lld longer than prepared, %lld host-bypassed), %lld samples\n",
                 stats.runs.load(),
                 stats.blocks.load(),
                 stats.emptyBlocks.load(),
                 stats.oversizedBlocks.load(),
                 stats.hostBypassBlocks.load(),
                 stats.samples.load());
    std::printf ("preset changes %lld, state saves %lld, restores %lld (%lld damaged)\n",
                 stats.presetChanges.load(),
                 stats.stateSaves.load(),
                 stats.stateRestores.load(),
                 stats.badRestores.load());
    std::printf ("MIDI tuning messages %lld, tunings loaded %lld\n", stats.tuningMessages.load(), stats.tuningLoads.load());
    std::printf ("blocks with sound %lld, loudest sample %.4f\n", stats.soundingBlocks.load(), (double) stats.peak.load());

    if (verdict.hasFailed())
    {
        std::printf ("FAIL: %s (seed %u)\n", verdict.getMessage().c_str(), options.seed);
        result = 1;
    }
    else if (stats.blocks.load() < 100 || stats.soundingBlocks.load() == 0 || stats.tuningMessages.load() == 0
             || (! options.audioOnly && (stats.presetChanges.load() == 0 || stats.stateRestores.load() == 0 || stats.tuningLoads.load() == 0)))
    {
        // A run that exercised nothing, or produced no sound at all, proves nothing.
        std::printf ("FAIL: the run did too little to count (seed %u)\n", options.seed);
        result = 1;
    }
    else
    {
        std::printf ("PASS\n");
    }

    return result;
}
