// Controller moves land at their own sample and glide on the sample clock, so
// a render sounds the same whatever the host's block size; a jump glides
// instead of clicking.

#include "helpers/ControllerRig.h"
#include "processor/ControlGlides.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using namespace gloomwick::test;

const char* targetName (int target)
{
    return gloomwick::MidiLearn::targetIDs[(size_t) target];
}

constexpr int volumeTarget = 6;

//==============================================================================
TEST (ControllerGlide, SweepSoundsTheSameAtEveryBlockSize)
{
    // A sweep over 0.4 s with its messages at arbitrary samples.
    for (int target = 0; target <= volumeTarget; ++target)
    {
        ControllerRender r;
        r.preset = 3;
        r.target = target;
        r.numSamples = 28800;
        r.moves = controllerSweep (2411, 19200);

        r.blockSize = 32;
        const auto reference = renderControllerMoves (r);
        ASSERT_GT (peakOf (reference), 0.01f) << targetName (target);

        for (int blockSize : { 1, 256, 2048 })
        {
            r.blockSize = blockSize;
            const auto other = renderControllerMoves (r);
            EXPECT_LE (residualDb (reference, other), -80.0) << targetName (target) << " at blocks of " << blockSize;
        }
    }
}

TEST (ControllerGlide, JumpGlidesInsteadOfClicking)
{
    // Energy above 8 kHz just after a jump from 0 to 127 is no more than 1 dB
    // over that of the same move spread over 20 ms by the controller itself.
    constexpr int jump = 14413, window = 240; // 5 ms

    // Preset 0 echoes its saturated sound: SPACE raises bright repeats there.
    for (int preset : { 0, 3 })
        for (int target = 0; target <= volumeTarget; ++target)
            EXPECT_LE (jumpClickDb (preset, target, jump, window), 1.0) << "preset " << preset << ", " << targetName (target);
}

TEST (ControllerGlide, ControllerMidBlockActsAtItsSample)
{
    // One message at sample 1000 of a 2048-sample block. The volume takes it at
    // that very sample; a macro at the first control step from there. Before
    // it, the render is the one without the message; and it is the render in
    // which every sample is a block of its own.
    constexpr int at = 1000;

    for (int target : { volumeTarget, 2 })
    {
        ControllerRender r;
        r.target = target;
        r.numSamples = 4096;
        r.blockSize = 2048;
        const auto still = renderControllerMoves (r);

        r.moves = { { at, 127 } };
        const auto moved = renderControllerMoves (r);

        const auto first = firstDifference (still, moved, r.numSamples);
        const auto expected = target == volumeTarget ? at : 1024;
        EXPECT_EQ (first, expected) << targetName (target);

        r.blockSize = 1;
        EXPECT_EQ (firstDifference (moved, renderControllerMoves (r), r.numSamples), -1) << targetName (target);
    }
}

TEST (ControllerGlide, HostChangeGlidesFromTheBlockItArrivesIn)
{
    // The host hands NEON a new value at sample 256, to a processor in blocks
    // of 256 and to one in blocks of 32: the glide starts at that sample in
    // both and runs on the sample clock, so both sound the same throughout.
    std::vector<float> renders[2];
    const int blockSizes[] = { 256, 32 };

    for (int k = 0; k < 2; ++k)
    {
        const auto blockSize = blockSizes[k];
        GloomwickAudioProcessor p;
        p.selectPreset (3);
        p.prepareToPlay (48000.0, blockSize);
        p.setRandomSeed (1);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);

        for (int start = 0; start < 2048; start += blockSize)
        {
            if (start == 256)
                p.parameters.getParameter (ParameterIds::neon)->setValueNotifyingHost (1.0f);

            p.processBlock (buffer, midi);
            midi.clear();
            renders[k].insert (renders[k].end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
    }

    EXPECT_TRUE (renders[0] == renders[1]);
}

//==============================================================================
TEST (ControlGlides, GlideRunsOnTheSampleClockInControlSteps)
{
    gloomwick::ControlGlides glides;
    gloomwick::ControlValues rest;
    glides.prepare (48000.0, rest);
    const auto length = glides.getGlideSamples();
    ASSERT_EQ (length, 480);

    // Nothing moves: no change after the block's first sample.
    glides.beginBlock (rest, 100);
    auto quiet = glides.startPass (100);
    EXPECT_FALSE (quiet.advanceToNextChange());
    glides.endBlock (quiet);

    // A change at sample 10 of the block (sample 110 of the clock): the macro
    // moves at each control step from there until it arrives.
    glides.beginBlock (rest, 1000);
    glides.addChange (1, 10, 100.0f);
    auto pass = glides.startPass (1000);
    std::vector<int> positions;
    float last = 0.0f;

    while (pass.advanceToNextChange())
    {
        positions.push_back (pass.position());
        EXPECT_GT (pass.values().macros[1], last);
        last = pass.values().macros[1];
        EXPECT_FLOAT_EQ (last, 100.0f * std::min (1.0f, (float) (pass.position() + 100 - 110) / (float) length));
    }

    ASSERT_FALSE (positions.empty());
    EXPECT_EQ (positions.front(), 28); // clock 128
    EXPECT_EQ ((positions.back() + 100) % gloomwick::ControlGlides::controlStep, 0);
    EXPECT_FLOAT_EQ (last, 100.0f);

    // The volume and the switch take a change at its own sample.
    glides.endBlock (pass);
    glides.beginBlock (pass.values(), 64);
    glides.addChange (gloomwick::ControlGlides::volumeTarget, 7, -6.0f);
    glides.addChange (gloomwick::ControlGlides::tempoSyncTarget, 9, 0.0f);
    auto stepped = glides.startPass (64);
    ASSERT_TRUE (stepped.advanceToNextChange());
    EXPECT_EQ (stepped.position(), 7);
    EXPECT_FLOAT_EQ (stepped.values().volumeDb, -6.0f);
    ASSERT_TRUE (stepped.advanceToNextChange());
    EXPECT_EQ (stepped.position(), 9);
    EXPECT_FALSE (stepped.values().tempoSync);
    EXPECT_FALSE (stepped.advanceToNextChange());
    glides.endBlock (stepped);

    // The host's value arrives with a block: it glides from the block's first sample.
    auto moved = stepped.values();
    moved.macros[0] = 50.0f;
    glides.beginBlock (moved, 512);
    auto hosted = glides.startPass (512);
    EXPECT_FLOAT_EQ (hosted.values().macros[0], 0.0f);
    ASSERT_TRUE (hosted.advanceToNextChange());
    EXPECT_GT (hosted.values().macros[0], 0.0f);
    EXPECT_LT (hosted.values().macros[0], 50.0f * (float) gloomwick::ControlGlides::controlStep / (float) length + 0.001f);
}

} // namespace
