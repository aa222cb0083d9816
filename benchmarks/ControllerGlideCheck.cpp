// Prints how controller moves land: for a sweep of MIDI controller 74 bound to
// each macro and to the volume, the residual between renders in blocks of 32
// and of 2048 samples; the sample at which one message in the middle of a
// block first changes the output; the energy above 8 kHz just after a jump
// against the same move spread over 20 ms; and, with `cost`, the processor's
// time for 16 held voices with a controller sweeping, with host automation in
// every block, and with nothing moving. Figures only.
//
// Usage: bench_ControllerGlideCheck [cost [workload]]
//   With a workload (0 nothing moving, 1 CC sweep, 2 host automation), only
//   that one runs, once: for a profiler.
#include "helpers/ControllerRig.h"

#include <processor/ParameterIds.h>
#include <processor/PluginProcessor.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
using namespace gloomwick::test;

constexpr double rate = 48000.0;
const char* const names[] = { "GROOVE", "FRIGHT", "NEON", "PUNCH", "SPACE", "AGE", "VOLUME" };

void printBlockSizeResiduals()
{
    std::printf ("CC 74 sweep 0..127 over 2 s, held chord, residual between blocks of 32 and 2048:\n");

    for (int preset : { 0, 3, 22 })
    {
        std::printf ("  preset %2d:", preset);

        for (int target = 0; target < 7; ++target)
        {
            ControllerRender r;
            r.preset = preset;
            r.target = target;
            r.numSamples = (int) (2.6 * rate);
            r.moves = controllerSweep (4801, (int) (2.0 * rate));
            r.blockSize = 32;
            const auto small = renderControllerMoves (r);
            r.blockSize = 2048;
            const auto large = renderControllerMoves (r);
            const auto residual = residualDb (small, large);

            if (residual <= -399.0)
                std::printf ("  %s identical", names[target]);
            else
                std::printf ("  %s %.1f dB", names[target], residual);
        }

        std::printf ("\n");
    }
}

void printTiming()
{
    std::printf ("One message at sample 1000 of a 2048-sample block: first sample that differs from the render without it\n ");

    for (int target = 0; target < 7; ++target)
    {
        ControllerRender r;
        r.preset = 3;
        r.target = target;
        r.numSamples = 4096;
        r.blockSize = 2048;
        const auto still = renderControllerMoves (r);
        r.moves = { { 1000, 127 } };
        const auto moved = renderControllerMoves (r);
        std::printf (" %s %d", names[target], firstDifference (still, moved, r.numSamples));
    }

    std::printf ("\n");
}

void printJumps()
{
    std::printf ("Jump 0 -> 127 against the same move spread over 20 ms, energy above 8 kHz in the 5 ms after it:\n");
    constexpr int jump = 14413, window = 240;

    for (int preset : { 0, 3 })
    {
        std::printf ("  preset %2d:", preset);

        for (int target = 0; target < 7; ++target)
        {
            const auto db = jumpClickDb (preset, target, jump, window);
            std::printf ("  %s %+.2f dB", names[target], db);
        }

        std::printf ("\n");
    }
}

//==============================================================================
enum class Workload
{
    still,
    controllerSweep,
    hostAutomation
};

double cpuSecondsFor (Workload workload)
{
    constexpr int blockSize = 256;
    constexpr double seconds = 10.0;

    GloomwickAudioProcessor processor;
    processor.selectPreset (22); // a pad: every voice sounds all the way through
    processor.midiLearn.bind (2, renderController); // NEON
    processor.prepareToPlay (rate, blockSize);
    processor.setRandomSeed (1);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto* space = processor.parameters.getParameter (ParameterIds::space);
    const auto blocks = (int) (seconds * rate / blockSize);

    const auto started = std::clock();

    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();

        if (b == 0)
            for (int i = 0; i < GloomwickAudioProcessor::numVoices; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);

        // Up and down once a second: a message every 4 ms, a new value in every block.
        if (workload == Workload::controllerSweep)
            for (int s = 0; s < blockSize; s += 192)
            {
                const auto t = (b * blockSize + s) % 48000;
                midi.addEvent (juce::MidiMessage::controllerEvent (1, renderController, t < 24000 ? t * 127 / 24000 : (48000 - t) * 127 / 24000), s);
            }

        if (workload == Workload::hostAutomation)
            space->setValueNotifyingHost ((float) std::abs (std::sin (b * 0.05)));

        processor.processBlock (buffer, midi);
    }

    return (double) (std::clock() - started) / CLOCKS_PER_SEC;
}

void printCost()
{
    std::printf ("16 held voices of preset 22 + chain, 10 s at 48 kHz in blocks of 256, CPU seconds (best of 3):\n");
    const char* workloads[] = { "nothing moving", "CC sweep on NEON", "host automation on SPACE" };

    for (int w = 0; w < 3; ++w)
    {
        auto best = 1.0e9;

        for (int run = 0; run < 3; ++run)
            best = std::min (best, cpuSecondsFor ((Workload) w));

        std::printf ("  %-26s %.3f s\n", workloads[w], best);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 2 && std::strcmp (argv[1], "cost") == 0)
    {
        std::printf ("%.3f s\n", cpuSecondsFor ((Workload) std::clamp (std::atoi (argv[2]), 0, 2)));
        return 0;
    }

    if (argc > 1 && std::strcmp (argv[1], "cost") == 0)
    {
        printCost();
        return 0;
    }

    printBlockSizeResiduals();
    printTiming();
    printJumps();
    return 0;
}
