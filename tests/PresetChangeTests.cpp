/*
 * Drives the full processor through program changes: its starting state, the host program
 * interface with clamping and wrap-around, silencing of held notes when the program changes,
 * changes made from another thread while audio runs, and every preset at the macro extremes. Each
 * test builds its own processor, prepares it, and feeds MIDI block by block through processBlock.
 * It then measures the output with rms or a per-sample peak and finiteness check.
 */
#include "helpers/SignalAnalysis.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using gloomwick::test::rms;

namespace
{
// Reads the macro at position i of ParameterIds::macros, on its plain scale.
float macro (GloomwickAudioProcessor& p, size_t i)
{
    return p.getParameterValue (ParameterIds::macros[i]);
}

// Counts the voices still sounding after the last processed block.
int activeVoices (GloomwickAudioProcessor& p)
{
    auto n = 0;
    for (int i = 0; i < p.synth.getNumVoices(); ++i)
        n += p.synth.getVoice (i)->isVoiceActive() ? 1 : 0;
    return n;
}

} // namespace

TEST (PresetChange, FreshProcessorShowsPresetZero)
{
    GloomwickAudioProcessor p;
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Plain macro values of preset 0, in ParameterIds::macros order.
    const float expected[] = { 44, 20, 12, 82, 4, 12 };
    for (size_t i = 0; i < ParameterIds::numMacros; ++i)
        EXPECT_FLOAT_EQ (macro (p, i), expected[i]) << ParameterIds::macros[i];

    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::outputGain), 0.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::tempoSync), 1.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::uiSize), 100.0f);
}

TEST (PresetChange, ProgramInterface)
{
    GloomwickAudioProcessor p;
    // 34 programs, indices 0 to 33; names outside that range come back empty.
    EXPECT_EQ (p.getNumPrograms(), 34);
    EXPECT_EQ (p.getProgramName (0), "Midnight Growl Bass");
    EXPECT_EQ (p.getProgramName (26), "Gloomwick Bell");
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (34), "");

    // Factory names cannot be renamed; the call is accepted and has no effect.
    p.changeProgramName (26, "Renamed");
    EXPECT_EQ (p.getProgramName (26), "Gloomwick Bell");

    // Requests below 0 go to 0 and requests above 33 go to 33; the last pair shows that a valid
    // index passes through unchanged.
    const std::pair<int, int> clamps[] = { { -5, 0 }, { 100, 33 }, { 3, 3 } };
    for (auto [asked, got] : clamps)
    {
        p.setCurrentProgram (asked);
        EXPECT_EQ (p.getCurrentProgram(), got) << asked;
    }

    // Preset 3 moves the six macros and leaves everything else alone.
    p.parameters.getParameter (ParameterIds::outputGain)->setValueNotifyingHost (0.25f);
    p.parameters.getParameter (ParameterIds::theme)->setValueNotifyingHost (1.0f);
    p.setCurrentProgram (3);
    const float expected[] = { 18, 72, 16, 20, 74, 46 };
    for (size_t i = 0; i < ParameterIds::numMacros; ++i)
        EXPECT_FLOAT_EQ (macro (p, i), expected[i]);
    EXPECT_FLOAT_EQ (p.parameters.getParameter (ParameterIds::outputGain)->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::theme), 1.0f);

    // nextPreset and previousPreset wrap: forward from 33 gives 0, and back from 0 gives 33.
    p.selectPreset (33);
    p.nextPreset();
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.previousPreset();
    EXPECT_EQ (p.getCurrentProgram(), 33);
    p.previousPreset();
    EXPECT_EQ (p.getCurrentProgram(), 32);
}

TEST (PresetChange, StopsNotesAndClearsTails)
{
    // After clamping, these requests land on presets 0, 33 and 2. Preset 2 is already chosen, so
    // even reselecting it must stop the notes.
    for (int asked : { -5, 100, 2 })
    {
        GloomwickAudioProcessor p;
        p.selectPreset (2);
        p.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 127), 0);

        // Forty 256-sample blocks, about 0.21 s at 48 kHz. The chord goes only into the first
        // block, and the assertion below confirms it is still sounding.
        for (int i = 0; i < 40; ++i)
        {
            p.processBlock (buffer, midi);
            midi.clear();
        }
        ASSERT_GT (rms (buffer), 1.0e-3f);

        // The audio thread stops the notes at the start of its next block. No
        // note, no tail: that block is the lo-fi stage's hiss and nothing more,
        // as loud as that of a processor that never played.
        p.setCurrentProgram (asked);
        p.processBlock (buffer, midi);
        EXPECT_EQ (activeVoices (p), 0);

        // A processor that has never played, set to the same preset, gives the noise floor to
        // compare against.
        GloomwickAudioProcessor quiet;
        quiet.selectPreset (p.getCurrentProgram());
        quiet.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> floor (2, 256);
        quiet.processBlock (floor, midi);

        // Twice the floor plus 1e-5 leaves room for variation in the hiss but still fails on any
        // remaining note tail.
        EXPECT_LT (rms (buffer), 2.0f * rms (floor) + 1.0e-5f) << asked;
    }
}

TEST (PresetChange, ConcurrentChangesWhileAudioRuns)
{
    GloomwickAudioProcessor p;
    p.prepareToPlay (48000.0, 128);

    std::atomic<bool> done { false };
    // The control thread makes 300 changes with 200 µs pauses. It cycles through a preset choice,
    // a program request from -3 to 36 that needs clamping at both ends, a next-preset step, and a
    // random normalised macro write.
    std::thread control ([&]
                         {
                             juce::Random random (7);
                             for (int i = 0; i < 300; ++i)
                             {
                                 switch (i % 4)
                                 {
                                     case 0: p.selectPreset (random.nextInt (34)); break;
                                     case 1: p.setCurrentProgram (random.nextInt (40) - 3); break;
                                     case 2: p.nextPreset(); break;
                                     default:
                                         p.parameters.getParameter (ParameterIds::macros[(size_t) i % ParameterIds::numMacros])->setValueNotifyingHost (random.nextFloat());
                                         break;
                                 }
                                 std::this_thread::sleep_for (std::chrono::microseconds (200));
                             }
                             done = true; });

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    int block = 0;
    // Audio runs until the control thread finishes. A note starts every eighth block and stops
    // five blocks later at sample 3, cycling through notes 40 to 79.
    while (! done)
    {
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (block / 8) % 40, (juce::uint8) 100), 0);
        if (block % 8 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block / 8) % 40), 3);

        p.processBlock (buffer, midi);
        midi.clear();
        ++block;

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                ASSERT_LE (std::abs (buffer.getSample (ch, s)), 0.86f);
    }

    control.join();
    // Shows that at least one block was processed while the changes ran.
    EXPECT_GT (block, 0);
}

TEST (PresetChange, EveryPresetStaysFiniteAndBoundedAtTheMacroExtremes)
{
    GloomwickAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    // 34 presets × 3 macro settings × 2 tempo modes make 204 runs on one processor, so its state
    // carries over from run to run.
    for (int preset = 0; preset < p.getNumPrograms(); ++preset)
    {
        for (const char* macros : { "own", "zero", "full" })
        {
            for (const bool sync : { true, false })
            {
                p.selectPreset (preset);
                // "own" keeps the preset's macro positions; the other two settings push all six
                // macros to 0 or to 100.
                if (juce::String (macros) != "own")
                    for (const auto* id : ParameterIds::macros)
                        setParameterValue (p.parameters, id, juce::String (macros) == "zero" ? 0.0f : 100.0f);
                setParameterValue (p.parameters, ParameterIds::tempoSync, sync ? 1.0f : 0.0f);

                auto peak = 0.0f;
                // 190 blocks of 256 samples are about 1.01 s at 48 kHz, and block 94 falls at
                // about 0.5 s.
                for (int block = 0; block < 190; ++block)
                {
                    // Half a second of a held low chord, then a fast sixteenth-note run.
                    if (block == 0)
                        for (int note : { 36, 43, 48, 55, 60, 63 })
                            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
                    if (block == 94)
                        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
                    if (block >= 94 && block % 3 == 0)
                    {
                        // Notes range from 48 to 83. For example, block 96 plays 48 + 672 % 36 =
                        // 72 and releases it at sample 200 of the same block.
                        const auto note = 48 + (block * 7) % 36;
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 200);
                    }

                    p.processBlock (buffer, midi);
                    midi.clear();

                    for (int ch = 0; ch < 2; ++ch)
                        for (int s = 0; s < buffer.getNumSamples(); ++s)
                        {
                            const auto x = buffer.getSample (ch, s);
                            ASSERT_TRUE (std::isfinite (x)) << preset << " " << macros << " " << sync;
                            peak = std::max (peak, std::abs (x));
                        }
                }

                EXPECT_LE (peak, 0.86f) << preset << " " << macros << " sync " << sync;
                // The lower bound makes a preset that falls silent fail as well as one that clips.
                EXPECT_GT (peak, 0.01f) << preset << " " << macros << " sync " << sync;
            }
        }
    }
}
