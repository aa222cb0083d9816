#include "dsp/GrooveVoice.h"
#include "dsp/ScalaFiles.h"
#include "dsp/TuningTable.h"
#include "helpers/SignalAnalysis.h"
#include "helpers/VoiceRig.h"
#include "processor/PluginProcessor.h"
#include "processor/StatePersistence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace gloomwick;
using gloomwick::dsp::GrooveVoice;
using gloomwick::test::VoiceRig;

namespace
{
dsp::RenderSettings plainSettings (double sampleRate = 48000.0)
{
    dsp::RenderSettings s;
    s.groove = s.fright = s.neon = s.punch = s.space = s.age = 0.0f;
    s.patch.vibratoDepth = 0.0f;
    s.sampleRate = sampleRate;
    return s;
}

/** The per-note detune the voice draws first from a seeded random source. */
double driftFor (juce::int64 seed)
{
    juce::Random random (seed);
    return 7.0 * random.nextFloat() - 3.5;
}

dsp::Scale scaleFrom (const char* text)
{
    return *dsp::parseScale (text).value;
}

dsp::KeyboardMapping mappingFrom (const char* text)
{
    return *dsp::parseKeyboardMapping (text).value;
}

/** Plays one key in the tuning and measures oscillator A's pitch from the
    waveform's repeat (the square sub-oscillator an octave down), without the
    note's random drift. Returns 0 when the key stays silent.
*/
double measuredHz (const dsp::TuningTable& table, int key, juce::int64 seed = 5)
{
    VoiceRig<GrooveVoice> rig (plainSettings(), seed);
    rig.synthesiser().setTuning (table);
    rig.noteOn (key);
    const auto out = rig.render (48000);
    if (! rig.isPlaying())
        return 0.0;

    const auto expectedSub = 0.5 * table.hz[(std::size_t) key];
    const auto sub = test::estimateFrequency (out, 9600, out.size(), 48000.0, 0.9 * expectedSub, 1.1 * expectedSub);
    return 2.0 * sub * std::exp2 (-driftFor (seed) / 1200.0);
}

const char* const nineteenEqual = "19 equal divisions\n19\n63.157895\n126.315789\n189.473684\n252.631579\n315.789474\n378.947368\n442.105263\n"
                                  "505.263158\n568.421053\n631.578947\n694.736842\n757.894737\n821.052632\n884.210526\n947.368421\n"
                                  "1010.526316\n1073.684211\n1136.842105\n2/1\n";
const char* const justMajor = "Five-limit just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
const char* const whiteKeysAt415 = "12\n0\n127\n60\n69\n415.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";
} // namespace

//==============================================================================
TEST (TuningPlayback, KeysSoundAtTheTablesFrequencies)
{
    const auto middleC = 440.0 * std::exp2 (-9.0 / 12.0);
    const auto c415 = 415.0 * 3.0 / 5.0;

    struct Case
    {
        const char* name;
        dsp::TuningTable table;
        int key;
        double expectedHz; // 0: plays nothing
    };

    const auto edo19 = dsp::makeTuningTable (scaleFrom (nineteenEqual), dsp::KeyboardMapping::linearFromMiddleC());
    const auto just = dsp::makeTuningTable (scaleFrom (justMajor), mappingFrom (whiteKeysAt415));

    const Case cases[] = {
        { "equal temperament A4", dsp::TuningTable::standard(), 69, 440.0 },
        { "equal temperament C3", dsp::TuningTable::standard(), 48, 0.5 * middleC },
        { "19-EDO middle C", edo19, 60, middleC },
        { "19-EDO nine steps up", edo19, 69, middleC * std::exp2 (9.0 / 19.0) },
        { "19-EDO twenty steps down", edo19, 40, middleC * std::exp2 (-20.0 / 19.0) },
        { "just reference", just, 69, 415.0 },
        { "just major third", just, 64, c415 * 5.0 / 4.0 },
        { "just fifth an octave up", just, 79, c415 * 3.0 },
        { "unmapped black key", just, 61, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto hz = measuredHz (c.table, c.key);
        if (juce::exactlyEqual (c.expectedHz, 0.0))
            EXPECT_EQ (hz, 0.0) << c.name;
        else
            EXPECT_NEAR (test::centsBetween (hz, c.expectedHz), 0.0, 0.3) << c.name;
    }
}

TEST (TuningPlayback, PitchIsWithinAHundredthOfACentOfTheTableOnEveryKeyAndRate)
{
    const auto table = dsp::makeTuningTable (scaleFrom (justMajor), mappingFrom ("0\n0\n127\n60\n69\n432.1\n0\n"));

    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (int key = 0; key < 128; ++key)
        {
            VoiceRig<GrooveVoice> rig (plainSettings (rate));
            rig.synthesiser().setTuning (table);
            rig.noteOn (key);
            rig.render (64);
            EXPECT_NEAR (test::centsBetween (rig.voice->getNoteFrequency(), table.hz[(std::size_t) key]), 0.0, 0.01) << rate << " Hz, key " << key;
        }
}

TEST (TuningPlayback, TheWheelBendsAroundTheTunedPitch)
{
    const auto table = dsp::makeTuningTable (scaleFrom (nineteenEqual), dsp::KeyboardMapping::linearFromMiddleC());

    VoiceRig<GrooveVoice> rig (plainSettings(), 9);
    rig.synthesiser().setTuning (table);
    rig.pitchWheel (16383);
    rig.noteOn (62);
    rig.render (256);
    EXPECT_NEAR (test::centsBetween (rig.voice->getNoteFrequency(), table.hz[62]), 200.0 * 8191.0 / 8192.0, 0.01);
}

TEST (TuningPlayback, TheStandardTableSoundsExactlyAsNoTuning)
{
    VoiceRig<GrooveVoice> untuned (plainSettings(), 3), standard (plainSettings(), 3);
    standard.synthesiser().setTuning (dsp::TuningTable::standard());
    for (auto* rig : { &untuned, &standard })
    {
        rig->pitchWheel (5000);
        rig->noteOn (57);
    }
    EXPECT_EQ (untuned.render (20000), standard.render (20000));
}

TEST (TuningPlayback, RealTimeTuningMessagesRetuneASoundingNote)
{
    VoiceRig<GrooveVoice> rig (plainSettings(), 5);
    rig.noteOn (69);
    rig.render (4800);

    // Key 69 moves to semitone 70.25 (20 00 is a quarter of a semitone).
    rig.sysEx ({ 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 69, 70, 0x20, 0x00 });
    const auto out = rig.render (48000);
    const auto expected = 440.0 * std::exp2 (1.25 / 12.0);
    const auto sub = test::estimateFrequency (out, 0, out.size(), 48000.0, 0.45 * expected, 0.55 * expected);
    EXPECT_NEAR (test::centsBetween (2.0 * sub * std::exp2 (-driftFor (5) / 1200.0), expected), 0.0, 0.3);
}

//==============================================================================
TEST (TuningState, LoadsRefusesAndRestores)
{
    juce::ScopedJuceInitialiser_GUI juce;
    GloomwickAudioProcessor processor;

    EXPECT_TRUE (processor.tuning.isStandard());
    EXPECT_EQ (processor.tuning.getDescription(), "Standard tuning (12-TET, A4 = 440 Hz)");

    ASSERT_TRUE (processor.tuning.loadScale (justMajor).wasOk());
    const auto refused = processor.tuning.loadMapping ("12\n0\n127\n60\n61\n440\n12\n0\nx\n");
    EXPECT_EQ (refused.getErrorMessage(), "line 5: the reference key 61 falls on an unmapped entry of the map");
    EXPECT_EQ (processor.tuning.getDescription(), "Five-limit just major (7 notes), key 60 = 261.626 Hz");
    ASSERT_TRUE (processor.tuning.loadMapping (whiteKeysAt415).wasOk());
    EXPECT_EQ (processor.tuning.getDescription(), "Five-limit just major (7 notes), key 69 = 415 Hz");

    // The state carries both texts; a fresh processor plays the same table from it.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    GloomwickAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.tuning.getDescription(), processor.tuning.getDescription());
    ASSERT_TRUE (restored.tuning.fetchForAudio());
    EXPECT_EQ (restored.tuning.latestTable().hz, dsp::makeTuningTable (scaleFrom (justMajor), mappingFrom (whiteKeysAt415)).hz);

    // A state from before tunings existed, or one saved untuned, plays equal temperament.
    processor.tuning.resetToStandard();
    EXPECT_FALSE (processor.tuning.createState().isValid());
    juce::MemoryBlock untunedState;
    processor.getStateInformation (untunedState);
    EXPECT_EQ (untunedState.toString().indexOf ("Tuning"), -1);
    restored.setStateInformation (untunedState.getData(), (int) untunedState.getSize());
    EXPECT_TRUE (restored.tuning.isStandard());
    ASSERT_TRUE (restored.tuning.fetchForAudio());
    EXPECT_EQ (restored.tuning.latestTable().hz, dsp::TuningTable::standard().hz);
}

TEST (TuningState, ATunedStateStillRestoresItsPresetAndKnobsWhereTuningsAreUnknown)
{
    juce::ScopedJuceInitialiser_GUI juce;
    GloomwickAudioProcessor processor;
    processor.selectPreset (5);
    processor.parameters.getParameter ("groove")->setValueNotifyingHost (0.25f);
    ASSERT_TRUE (processor.tuning.loadScale (nineteenEqual).wasOk());
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // Reading it the way a build without tunings reads it: the root's preset
    // index and the parameter tree; the extra element is passed over.
    GloomwickAudioProcessor older;
    PresetSelection& selection = older.presetSelection;
    restoreStateBlock (state.getData(), (int) state.getSize(), selection, older.parameters);
    EXPECT_EQ (older.presetSelection.getCurrentIndex(), 5);
    EXPECT_FLOAT_EQ (older.parameters.getParameter ("groove")->getValue(), 0.25f);
}
