// Times the whole processor, the effects chain and the output stage included,
// stereo at 48 kHz in 256-sample blocks, 10 s of audio per run, for two
// workloads: 16 held notes, and a played sequence (a bass note on every beat
// and a melody in eighths with rests, at 120 bpm: at most three notes sound at
// once and most voices are idle, so the block's fixed costs weigh most).
// Prints figures only.
//
// Usage: bench_ProcessorBenchmark [held|sequence] [preset]
//   With arguments only that workload (and preset) is timed, for a profiler.
#include <processor/PluginProcessor.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double seconds = 10.0;

struct NoteEvent
{
    int sample;
    juce::MidiMessage message;
};

std::vector<NoteEvent> heldNotes()
{
    std::vector<NoteEvent> events;

    for (int i = 0; i < GloomwickAudioProcessor::numVoices; ++i)
        events.push_back ({ 0, juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100) });

    return events;
}

std::vector<NoteEvent> playedSequence()
{
    std::vector<NoteEvent> events;
    const auto total = static_cast<int> (seconds * sampleRate);
    const auto beat = static_cast<int> (0.5 * sampleRate);
    const auto eighth = beat / 2;

    const auto addNote = [&] (int start, int length, int note, int velocity)
    {
        events.push_back ({ start, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) });
        events.push_back ({ start + length, juce::MidiMessage::noteOff (1, note) });
    };

    const int bassLine[] = { 36, 36, 43, 41, 38, 38, 33, 43 };
    const int melody[] = { 72, 74, 76, -1, 79, 76, 74, 72, 71, -1, 74, 79, 77, 76, 74, -1 }; // -1: a rest
    const int melodyVelocity[] = { 100, 64, 88, 72, 118, 56, 94, 80 };

    for (int b = 0; b * beat < total; ++b)
        addNote (b * beat, beat * 9 / 20, bassLine[b % 8], b % 4 == 0 ? 110 : 84);

    for (int s = 0; s * eighth < total; ++s)
        if (melody[s % 16] >= 0)
            addNote (s * eighth, eighth * 9 / 10, melody[s % 16], melodyVelocity[s % 8]);

    std::stable_sort (events.begin(), events.end(), [] (const NoteEvent& a, const NoteEvent& b)
                      { return a.sample < b.sample; });
    return events;
}

double cpuSecondsFor (int preset, const std::vector<NoteEvent>& events)
{
    GloomwickAudioProcessor processor;
    processor.selectPreset (preset);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setRandomSeed (1);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const auto blocks = static_cast<int> (seconds * sampleRate / blockSize);
    size_t next = 0;
    const auto start = std::clock();

    for (int b = 0; b < blocks; ++b)
    {
        const auto blockStart = b * blockSize;

        for (; next < events.size() && events[next].sample < blockStart + blockSize; ++next)
            midi.addEvent (events[next].message, events[next].sample - blockStart);

        processor.processBlock (buffer, midi);
        midi.clear();
    }

    return static_cast<double> (std::clock() - start) / CLOCKS_PER_SEC;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const char* onlyWorkload = argc > 1 ? argv[1] : nullptr;
    const int onlyPreset = argc > 2 ? std::atoi (argv[2]) : -1;

    struct Workload
    {
        const char* key;
        const char* name;
        std::vector<NoteEvent> events;
    };

    const Workload workloads[] = { { "held", "16 held notes", heldNotes() }, { "sequence", "a played sequence", playedSequence() } };

    for (const auto& workload : workloads)
    {
        if (onlyWorkload != nullptr && std::strcmp (onlyWorkload, workload.key) != 0)
            continue;

        std::printf ("Whole processor, %s, stereo, 48000 Hz, 256-sample blocks, 10 s of audio, best of 3\n", workload.name);

        for (int preset : { 10, 0, 3 })
        {
            if (onlyPreset >= 0 && preset != onlyPreset)
                continue;

            auto best = 1.0e9;
            for (int run = 0; run < 3; ++run)
                best = std::min (best, cpuSecondsFor (preset, workload.events));

            std::printf ("preset %2d  %-24s  CPU %.3f s  real-time factor %.4f (%.2f %% of one core)\n",
                         preset,
                         getFactoryPresets()[(size_t) preset].name.toRawUTF8(),
                         best,
                         best / 10.0,
                         best * 10.0);
        }
    }

    return 0;
}
