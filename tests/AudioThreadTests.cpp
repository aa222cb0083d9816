// Audio-thread discipline: once prepareToPlay has run, processing a block must
// not allocate or free memory, whatever the host and the user do between and
// during blocks. The allocation watch replaces every allocation function of
// this executable by a counting one that only counts on a thread that is inside
// a watched block, and remembers where the first few came from.

#include "helpers/AllocationWatch.h"
#include "helpers/MidiTuningFlood.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/UserPresetLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace allocation_watch = gloomwick::test::allocation_watch;

namespace
{

//==============================================================================
struct Setup
{
    double sampleRate;
    int blockSize;
    bool mono;
};

std::ostream& operator<< (std::ostream& os, const Setup& s)
{
    return os << s.sampleRate << " Hz, " << s.blockSize << " samples, " << (s.mono ? "mono" : "stereo");
}

/** A host transport that plays and moves, so the tempo-synced paths run. */
class MovingPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }

    double bpm = 128.0, ppq = 0.0;
};

class AudioThreadTest : public ::testing::TestWithParam<Setup>
{
protected:
    void SetUp() override
    {
        const auto& s = GetParam();
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (s.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor.setBusesLayout (layout));

        processor.setRateAndBufferSizeDetails (s.sampleRate, s.blockSize);
        processor.prepareToPlay (s.sampleRate, s.blockSize);
        processor.setPlayHead (&playHead);

        // Everything the test itself needs on the "audio thread" is sized here.
        buffer.setSize (processor.getTotalNumOutputChannels(), s.blockSize);
        midi.ensureSize (8192);
        allocation_watch::reset();
    }

    void TearDown() override
    {
        processor.setPlayHead (nullptr);
    }

    /** One block of the prepared size or shorter, with the MIDI already in `midi`.
        Host automation (`automate`) runs on the audio thread too, as in a real host.
    */
    template <typename Automation>
    void processBlock (int numSamples, Automation&& automate, bool hostBypass = false)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

        {
            const allocation_watch::Scope watch;
            automate();

            if (hostBypass)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            peak = juce::jmax (peak, block.getMagnitude (ch, 0, numSamples));

            for (int i = 0; i < numSamples; ++i)
                nonFiniteSamples += std::isfinite (block.getSample (ch, i)) ? 0 : 1;
        }

        midi.clear();
        playHead.ppq += numSamples * playHead.bpm / (60.0 * GetParam().sampleRate);
    }

    void processBlock (int numSamples)
    {
        processBlock (numSamples, [] {});
    }

    /** The locks a block takes with nothing new to do: what a flood's blocks are held to. */
    int locksOfAQuietBlock()
    {
        allocation_watch::reset();
        processBlock (GetParam().blockSize);
        return allocation_watch::locks.load();
    }

    /** Twenty blocks, each with what `flood` adds to it, take exactly `quietLocks`. */
    template <typename Flood>
    void expectFloodedBlocksToTake (int quietLocks, Flood&& flood)
    {
        for (int b = 0; b < 20; ++b)
        {
            allocation_watch::reset();
            flood();
            processBlock (GetParam().blockSize);
            EXPECT_EQ (allocation_watch::locks.load(), quietLocks) << "block " << b;
        }
    }

    int randomLength()
    {
        // Mostly full blocks, often shorter ones, now and then a single sample.
        const auto p = std::uniform_int_distribution<int> (0, 9) (rng);
        const auto full = GetParam().blockSize;
        return p < 5 ? full : (p < 9 ? std::uniform_int_distribution<int> (1, full) (rng) : 1);
    }

    /** Voices sounding or releasing; asked between blocks, as the editor might. */
    int activeVoices()
    {
        int count = 0;

        for (int i = 0; i < processor.synth.getNumVoices(); ++i)
            count += processor.synth.getVoice (i)->isVoiceActive() ? 1 : 0;

        return count;
    }

    void addChord (int firstNote, int count, int channel = 1)
    {
        for (int i = 0; i < count; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (channel, firstNote + 3 * i, (juce::uint8) 100), 0);
    }

    ::testing::AssertionResult noAllocations()
    {
        const auto allocations = allocation_watch::allocations.load();
        const auto releases = allocation_watch::releases.load();

        if (allocations == 0 && releases == 0)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << allocations << " allocation(s) and " << releases
                                             << " release(s) while processing blocks\n"
                                             << allocation_watch::describeTraces();
    }

    GloomwickAudioProcessor processor;
    MovingPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::mt19937 rng { 5489u };
    float peak = 0.0f;
    int nonFiniteSamples = 0;
};

//==============================================================================
TEST_P (AudioThreadTest, NotesControllersAndPitchWheelDoNotAllocate)
{
    // Never more notes than free voices here: stealing has its own test below.
    std::uniform_int_distribution<int> note (24, 100), channel (1, 16), velocity (1, 127), percent (0, 99);

    for (int b = 0; b < 300; ++b)
    {
        const auto n = randomLength();
        std::uniform_int_distribution<int> position (0, n - 1);
        auto freeVoices = GloomwickAudioProcessor::numVoices - activeVoices();

        for (int e = 0; e < 12; ++e)
        {
            const auto ch = channel (rng);
            const auto p = percent (rng);

            if (p < 40 && freeVoices > 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (ch, note (rng), (juce::uint8) velocity (rng)), position (rng));
                --freeVoices;
            }
            else if (p < 70)
                midi.addEvent (juce::MidiMessage::noteOff (ch, note (rng)), position (rng));
            else if (p < 80)
                midi.addEvent (juce::MidiMessage::pitchWheel (ch, std::uniform_int_distribution<int> (0, 16383) (rng)), position (rng));
            else if (p < 88)
                midi.addEvent (juce::MidiMessage::controllerEvent (ch, 64, p % 2 == 0 ? 127 : 0), position (rng));
            else if (p < 95)
                midi.addEvent (juce::MidiMessage::controllerEvent (ch, velocity (rng), velocity (rng)), position (rng));
            else
                midi.addEvent (juce::MidiMessage::allNotesOff (ch), position (rng));
        }

        processBlock (n);
    }

    EXPECT_TRUE (noAllocations());
    EXPECT_GT (peak, 0.01f) << "the blocks never sounded, so the voice paths were not exercised";
}

TEST_P (AudioThreadTest, VoiceStealingDoesNotAllocate)
{
    // More notes than voices, held and re-struck: every note-on past the sixteenth steals.
    for (int b = 0; b < 60; ++b)
    {
        if (b % 6 == 0)
            addChord (30 + b % 5, 24);

        processBlock (randomLength());
    }

    EXPECT_TRUE (noAllocations());
    EXPECT_GT (peak, 0.01f);
}

TEST_P (AudioThreadTest, OnScreenKeyboardNotesDoNotAllocate)
{
    // Played on the message thread between blocks, as the stand-alone app's
    // keyboard does: a few at a time, now and then a glissando that overflows
    // the queue (the block then stops every note instead).
    std::uniform_int_distribution<int> note (36, 96), percent (0, 99);

    for (int b = 0; b < 200; ++b)
    {
        const auto p = percent (rng);
        const auto count = p < 5 ? gloomwick::OnScreenNotes::capacity + 10 : p % 4;

        for (int i = 0; i < count; ++i)
        {
            const auto n = note (rng);
            processor.onScreenNotes.noteOn (n, 0.8f);

            if (i % 2 == 1)
                processor.onScreenNotes.noteOff (n);
        }

        processBlock (randomLength());
    }

    EXPECT_FALSE (processor.onScreenNotes.hasPendingNotes());
    EXPECT_GT (peak, 0.0f);
    EXPECT_EQ (nonFiniteSamples, 0);
    EXPECT_TRUE (noAllocations());
}

TEST_P (AudioThreadTest, BlocksAfterEveryPresetChangeDoNotAllocate)
{
    const auto numPresets = processor.getNumPrograms();

    for (int i = 0; i < numPresets + 6; ++i)
    {
        // The message thread changes the preset between blocks, in every way it can.
        switch (i % 4)
        {
            case 0:
                processor.selectPreset (i);
                break;
            case 1:
                processor.setCurrentProgram (i);
                break;
            case 2:
                processor.nextPreset();
                break;
            default:
                processor.setCurrentProgram (i % 3 == 0 ? -5 : 100);
                break;
        }

        addChord (40 + i % 12, 4);

        for (int b = 0; b < 12; ++b)
            processBlock (randomLength());

        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        processBlock (randomLength());
    }

    EXPECT_TRUE (noAllocations());
    EXPECT_GT (peak, 0.01f);
}

TEST_P (AudioThreadTest, ParameterAutomationEveryBlockDoesNotAllocate)
{
    auto& params = processor.getParameters();
    std::uniform_real_distribution<float> value (-0.5f, 1.5f);

    addChord (45, 5);

    for (int b = 0; b < 300; ++b)
    {
        if (b % 50 == 25)
            addChord (50, 3, 2);

        playHead.bpm = b % 100 < 50 ? 96.0 : 174.0;

        processBlock (randomLength(), [&]
                      {
            for (auto* p : params)
                if (p != processor.parameters.getParameter (ParameterIds::bypass))
                    p->setValue (value (rng)); });
    }

    EXPECT_TRUE (noAllocations());
    EXPECT_GT (peak, 0.01f);
}

TEST_P (AudioThreadTest, BypassTogglingDoesNotAllocate)
{
    auto* bypass = processor.parameters.getParameter (ParameterIds::bypass);
    addChord (48, 6);

    for (int b = 0; b < 200; ++b)
    {
        if (b % 30 == 0)
            addChord (55, 2);

        const auto hostBypass = b % 17 < 3;

        processBlock (
            randomLength(), [&]
            {
            if (b % 9 == 0)
                bypass->setValueNotifyingHost (bypass->getValue() > 0.5f ? 0.0f : 1.0f); },
            hostBypass);
    }

    EXPECT_TRUE (noAllocations());
    EXPECT_GT (peak, 0.01f);
}

TEST_P (AudioThreadTest, BlocksAfterStateRestoresDoNotAllocate)
{
    juce::MemoryBlock saved;
    processor.setCurrentProgram (7);
    processor.getStateInformation (saved);

    for (int i = 0; i < 20; ++i)
    {
        // The message thread saves and restores between blocks; a note keeps sounding through it.
        processor.setCurrentProgram (i);
        juce::MemoryBlock current;
        processor.getStateInformation (current);
        processor.setStateInformation (i % 2 == 0 ? saved.getData() : current.getData(),
                                       (int) (i % 2 == 0 ? saved.getSize() : current.getSize()));

        addChord (43, 3);

        for (int b = 0; b < 10; ++b)
            processBlock (randomLength());
    }

    EXPECT_TRUE (noAllocations());
    EXPECT_GT (peak, 0.01f);
}

TEST_P (AudioThreadTest, LearnedControllersMoveTheirParametersWithoutAllocating)
{
    // A host that listens to parameter changes and gestures, as every plug-in wrapper does.
    struct ListeningHost final : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }

        int changes = 0, begun = 0, ended = 0;
    } host;

    processor.addListener (&host);

    using gloomwick::MidiLearn;
    auto& learn = processor.midiLearn;
    const auto groove = MidiLearn::findTarget (ParameterIds::groove);
    learn.bind (MidiLearn::findTarget (ParameterIds::outputGain), 7);
    learn.bind (MidiLearn::findTarget (ParameterIds::bypass), 80);

    // The first controller to arrive is learned inside a block.
    learn.startLearning (groove);

    std::uniform_int_distribution<int> controllerValue (0, 127);
    auto lastGroove = 0;
    addChord (45, 4);

    for (int b = 0; b < 200; ++b)
    {
        const auto n = randomLength();
        std::uniform_int_distribution<int> position (0, n - 1);

        // The learned controller comes first in the first block, to be the one learned.
        lastGroove = controllerValue (rng);
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + b % 16, 74, lastGroove), b == 0 ? 0 : position (rng));

        if (b % 3 == 1)
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, std::uniform_int_distribution<int> (40, 127) (rng)), position (rng));

        if (b % 50 == 10 || b % 50 == 20)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 80, b % 50 == 10 ? 127 : 0), 0);

        processBlock (
            n, [] {}, b % 7 == 3);
    }

    processor.removeListener (&host);

    EXPECT_TRUE (noAllocations());
    EXPECT_EQ (learn.getController (groove), 74);
    EXPECT_NEAR (processor.getParameterValue (ParameterIds::groove), static_cast<float> (lastGroove) * 100.0f / 127.0f, 0.051f);
    EXPECT_EQ (processor.getParameterValue (ParameterIds::bypass), 0.0f);
    EXPECT_GT (host.changes, 150);
    EXPECT_EQ (host.begun, host.ended);
    EXPECT_GT (peak, 0.01f) << "the chord never sounded between the bypassed stretches";
}

TEST_P (AudioThreadTest, BlocksAfterUserPresetLoadsDoNotAllocate)
{
    // Loading (message thread, between blocks) reads no file and hands the audio
    // thread only a preset index and parameter values.
    for (int i = 0; i < 24; ++i)
    {
        gloomwick::UserPreset preset;
        preset.name = "Mine " + juce::String (i);
        preset.factoryIndex = (i * 7) % 34;
        preset.macros = { (float) (i * 4 % 101), 50.0f, (float) (100 - i * 3), 20.0f, 70.0f, (float) (i % 2) * 40.0f };
        preset.volume = -12.0f + (float) i * 0.5f;
        preset.tempoSync = i % 3 != 0;
        gloomwick::UserPresets::load (processor, preset, preset.name + ".gwpreset");

        addChord (41 + i % 12, 4);

        for (int b = 0; b < 12; ++b)
            processBlock (randomLength());

        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        processBlock (randomLength());
    }

    EXPECT_TRUE (noAllocations());
    EXPECT_GT (peak, 0.01f);
}

TEST_P (AudioThreadTest, MidiTuningFloodsNeitherAllocateNorLock)
{
    const auto addTuningFlood = [this] (int numSamples, int count)
    {
        std::uniform_int_distribution<int> position (0, numSamples - 1);

        for (int i = 0; i < count; ++i)
        {
            const auto body = gloomwick::test::randomMidiTuningMessage (rng);
            midi.addEvent (juce::MidiMessage::createSysExMessage (body.data(), (int) body.size()), position (rng));
        }
    };

    // Notes, the wheel and floods of every tuning message form, while the
    // message thread loads scales and goes back to the standard tuning.
    const juce::String scales[] = { "19 equal\n1\n63.157895\n1200.0\n", "just\n3\n5/4\n3/2\n2/1\n" };

    for (int b = 0; b < 240; ++b)
    {
        if (b % 40 == 0)
            EXPECT_TRUE (processor.tuning.loadScale (scales[(b / 40) % 2]).wasOk());
        else if (b % 40 == 20)
            processor.tuning.resetToStandard();

        const auto n = randomLength();

        if (b % 12 == 0)
            addChord (36 + b % 24, 4, 1 + b % 16);
        if (b % 12 == 11)
            midi.addEvent (juce::MidiMessage::allNotesOff (1 + (b - 11) % 16), 0);
        if (b % 3 == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (1 + b % 16, (b * 977) % 16384), 0);

        addTuningFlood (n, b % 20 == 7 ? 300 : 24);
        processBlock (n);
    }

    EXPECT_TRUE (noAllocations());
    EXPECT_EQ (nonFiniteSamples, 0);
    EXPECT_GT (peak, 0.01f) << "the blocks never sounded, so the retuned voices were not exercised";
    EXPECT_TRUE (processor.synth.isRetunedByMidi()) << "no message of the flood was applied";

#if GLOOMWICK_WATCH_LOCKS
    // The tuning messages themselves take no lock: a block of nothing but a
    // flood takes exactly the locks of a block without MIDI (the synthesiser's
    // own, once a block).
    addChord (48, 4);
    processBlock (GetParam().blockSize);

    const auto quietLocks = locksOfAQuietBlock();
    EXPECT_GT (quietLocks, 0) << "the lock watch does not see the synthesiser's lock";
    expectFloodedBlocksToTake (quietLocks, [&]
                               { addTuningFlood (GetParam().blockSize, 100); });

    EXPECT_TRUE (noAllocations());
#endif
}

TEST_P (AudioThreadTest, GlidingControlsNeitherAllocateNorLock)
{
    // Controllers bound to the macros and the volume move at random samples,
    // the host automates them too, and the glides cut the blocks into pieces:
    // no allocation, and no lock beyond the synthesiser's own once a block.
    // (A controller's message also writes its parameter, whose listeners the
    // framework calls under a lock of its own; the lock count is compared in
    // the blocks between, where the glides it started still run.)
    for (int target = 0; target < 7; ++target)
        processor.midiLearn.bind (target, 20 + target);

    addChord (45, 6);
    processBlock (GetParam().blockSize);

    const auto quietLocks = locksOfAQuietBlock();
    juce::ignoreUnused (quietLocks);

    auto& params = processor.getParameters();
    std::uniform_int_distribution<int> controller (20, 26), value (0, 127);
    std::uniform_real_distribution<float> automated (0.0f, 1.0f);

    for (int b = 0; b < 200; ++b)
    {
        const auto n = randomLength();
        std::uniform_int_distribution<int> position (0, n - 1);

        const auto withControllers = b % 2 == 0;

        for (int e = 0; withControllers && e < (b % 5 == 0 ? 40 : 3); ++e)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, controller (rng), value (rng)), position (rng));

        allocation_watch::reset();
        processBlock (n, [&]
                      {
            if (b % 7 == 3)
                for (int i = 0; i < 7; ++i)
                    params[i]->setValue (automated (rng)); });

        ASSERT_TRUE (noAllocations()) << "block " << b;
#if GLOOMWICK_WATCH_LOCKS
        if (! withControllers)
        {
            EXPECT_EQ (allocation_watch::locks.load(), quietLocks) << "block " << b;
        }
#endif
    }

    EXPECT_EQ (nonFiniteSamples, 0);
    EXPECT_GT (peak, 0.01f);
}

TEST_P (AudioThreadTest, MpeAndExpressionFloodsNeitherAllocateNorLock)
{
    // An MPE controller's stream on every member channel (per-note bends,
    // pressure, slide, bend ranges), polyphonic aftertouch, the mod wheel,
    // zones set up and taken down, and program changes between.
    const auto addFlood = [this] (int numSamples, int count)
    {
        std::uniform_int_distribution<int> position (0, numSamples - 1), channel (1, 16), value (0, 127), wheel (0, 16383), kind (0, 5);

        for (int i = 0; i < count; ++i)
        {
            const auto ch = channel (rng);

            switch (kind (rng))
            {
                case 0:
                    midi.addEvent (juce::MidiMessage::pitchWheel (ch, wheel (rng)), position (rng));
                    break;
                case 1:
                    midi.addEvent (juce::MidiMessage::channelPressureChange (ch, value (rng)), position (rng));
                    break;
                case 2:
                    midi.addEvent (juce::MidiMessage::controllerEvent (ch, 74, value (rng)), position (rng));
                    break;
                case 3:
                    midi.addEvent (juce::MidiMessage::aftertouchChange (ch, 36 + value (rng) % 48, value (rng)), position (rng));
                    break;
                case 4:
                    midi.addEvent (juce::MidiMessage::controllerEvent (ch, 1, value (rng)), position (rng));
                    break;
                default:
                    for (const auto& [number, data] : { std::pair { 101, 0 }, { 100, 0 }, { 6, 1 + value (rng) % 48 } })
                        midi.addEvent (juce::MidiMessage::controllerEvent (ch, number, data), 0);
                    break;
            }
        }
    };

    const auto configure = [this] (int manager, int members)
    {
        for (const auto& [number, data] : { std::pair { 101, 0 }, { 100, 6 }, { 6, members } })
            midi.addEvent (juce::MidiMessage::controllerEvent (manager, number, data), 0);
    };

    for (int b = 0; b < 240; ++b)
    {
        const auto n = randomLength();

        if (b % 60 == 0)
            configure (1, 15);
        else if (b % 60 == 30)
            configure (16, 7);
        else if (b % 60 == 50)
            configure (1, 0);

        if (b % 80 == 79)
            midi.addEvent (juce::MidiMessage::programChange (1, (b / 80) % 34), 0);

        if (b % 6 == 0)
            for (int ch = 2; ch <= 9; ++ch)
                midi.addEvent (juce::MidiMessage::noteOn (ch, 40 + ch * 3, 0.8f), 0);

        if (b % 6 == 5)
            for (int ch = 2; ch <= 9; ++ch)
                midi.addEvent (juce::MidiMessage::noteOff (ch, 40 + ch * 3), 0);

        addFlood (n, b % 20 == 7 ? 400 : 30);
        processBlock (n);
    }

    EXPECT_TRUE (noAllocations());
    EXPECT_EQ (nonFiniteSamples, 0);
    EXPECT_GT (peak, 0.01f);

#if GLOOMWICK_WATCH_LOCKS
    // The flood takes no lock of its own: exactly the locks of a quiet block.
    configure (1, 15);
    addChord (48, 4, 2);
    processBlock (GetParam().blockSize);

    expectFloodedBlocksToTake (locksOfAQuietBlock(), [&]
                               { addFlood (GetParam().blockSize, 200); });

    EXPECT_TRUE (noAllocations());
#endif
}

INSTANTIATE_TEST_SUITE_P (Devices, AudioThreadTest, ::testing::Values (Setup { 44100.0, 512, false }, Setup { 48000.0, 64, false }, Setup { 22050.0, 32, false }, Setup { 96000.0, 1024, true }, Setup { 192000.0, 4096, false }));

//==============================================================================
// The watch itself must see what it is meant to see, or a silent pass means nothing.
TEST (AllocationWatch, CountsOnlyInsideAWatchedScopeOnThisThread)
{
    allocation_watch::reset();

    auto outside = std::make_unique<int> (1);
    EXPECT_EQ (allocation_watch::allocations.load(), 0);

    {
        const allocation_watch::Scope watch;
        auto inside = std::make_unique<int> (2);
        juce::HeapBlock<float> heap (64); // the framework's own heap blocks call malloc

        // Unused memory may be left out by the compiler altogether; this one escapes.
        static void* volatile escaping = nullptr;
        escaping = inside.get();
        escaping = heap.get();
        juce::ignoreUnused (escaping);
    }

#if GLOOMWICK_WATCH_MALLOC
    EXPECT_EQ (allocation_watch::allocations.load(), 2);
    EXPECT_EQ (allocation_watch::releases.load(), 2);
#else
    EXPECT_GE (allocation_watch::allocations.load(), 1);
#endif

    allocation_watch::reset();
}

} // namespace
