// What the player's expression costs: the processor's time for 16 held voices
// of a pad and the chain, with MPE off, with MPE on and nothing moving, and
// with MPE on and every note's bend, pressure and slide moving, the mod wheel
// too. The three run in turn, best of five each, so that a machine busy with
// other work weighs on all of them alike. Figures only.
//
// Usage: bench_ExpressionCheck [seconds [workload]]
//   With a workload (0 MPE off, 1 at rest, 2 moving), only that one runs, once:
//   for a profiler.
#include <processor/PluginProcessor.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

enum class Workload
{
    mpeOff,
    mpeOnAtRest,
    mpeOnMoving
};

/** The channel of each of the 16 notes: the 15 member channels of the lower zone, and channel 2 twice. */
int channelOf (int voice) { return 2 + voice % 15; }

double cpuSecondsFor (Workload workload, double seconds)
{
    GloomwickAudioProcessor processor;
    processor.selectPreset (22); // a pad: every voice sounds all the way through
    processor.expression.setMpeMode (workload == Workload::mpeOff ? gloomwick::dsp::MpeMode::off : gloomwick::dsp::MpeMode::on);
    processor.prepareToPlay (rate, blockSize);
    processor.setRandomSeed (1);

    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto blocks = (int) (seconds * rate / blockSize);

    // The messages are made before the clock starts: only their handling counts.
    std::vector<juce::MidiBuffer> midi ((size_t) blocks);

    for (int i = 0; i < GloomwickAudioProcessor::numVoices; ++i)
        midi[0].addEvent (juce::MidiMessage::noteOn (channelOf (i), 36 + 3 * i, (juce::uint8) 100), 0);

    // Every member channel sends a bend, a pressure and a slide every 4 ms,
    // each on its own phase, up and down once a second; the mod wheel too.
    for (int b = 0; workload == Workload::mpeOnMoving && b < blocks; ++b)
    {
        for (int s = 0; s < blockSize; s += 192)
        {
            const auto t = (b * blockSize + s) % 48000;
            const auto wave = [t] (int offset, int top)
            {
                const auto u = (t + offset) % 48000;
                return (u < 24000 ? u : 48000 - u) * top / 24000;
            };

            for (int ch = 2; ch <= 16; ++ch)
            {
                midi[(size_t) b].addEvent (juce::MidiMessage::pitchWheel (ch, 8192 - 512 + wave (ch * 1000, 1024)), s);
                midi[(size_t) b].addEvent (juce::MidiMessage::channelPressureChange (ch, wave (ch * 2000, 127)), s);
                midi[(size_t) b].addEvent (juce::MidiMessage::controllerEvent (ch, 74, wave (ch * 3000, 127)), s);
            }

            midi[(size_t) b].addEvent (juce::MidiMessage::controllerEvent (1, 1, wave (0, 127)), s);
        }
    }

    const auto started = std::clock();

    for (auto& blockMidi : midi)
        processor.processBlock (buffer, blockMidi);

    return (double) (std::clock() - started) / CLOCKS_PER_SEC;
}
} // namespace

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 10.0;

    if (argc > 2)
    {
        const auto w = std::clamp (std::atoi (argv[2]), 0, 2);
        std::printf ("%.3f s\n", cpuSecondsFor ((Workload) w, seconds));
        return 0;
    }

    const char* names[] = { "MPE off", "MPE on, nothing moving", "MPE on, everything moving" };
    double best[] = { 1.0e9, 1.0e9, 1.0e9 };

    for (int run = 0; run < 5; ++run)
        for (int w = 0; w < 3; ++w)
            best[w] = std::min (best[w], cpuSecondsFor ((Workload) w, seconds));

    std::printf ("16 held voices of preset 22 + chain, %.0f s at 48 kHz in blocks of %d, CPU seconds (best of 5, in turn):\n", seconds, blockSize);

    for (int w = 0; w < 3; ++w)
        std::printf ("  %-28s %.3f s  (%+.1f %% against MPE off)\n", names[w], best[w], 100.0 * (best[w] / best[0] - 1.0));

    return 0;
}
