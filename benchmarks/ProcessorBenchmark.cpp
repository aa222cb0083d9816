// Times the whole processor: 16 held voices plus the effects chain and the output
// stage, stereo at 48 kHz in 256-sample blocks, 10 s of audio per run. Prints
// figures only.
#include <processor/PluginProcessor.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
double cpuSecondsFor (int preset)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr double seconds = 10.0;

    GloomwickAudioProcessor processor;
    processor.selectPreset (preset);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setRandomSeed (1);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < GloomwickAudioProcessor::numVoices; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);

    const auto blocks = static_cast<int> (seconds * sampleRate / blockSize);
    const auto start = std::clock();

    for (int b = 0; b < blocks; ++b)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }

    return static_cast<double> (std::clock() - start) / CLOCKS_PER_SEC;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("Whole processor, 16 held notes, stereo, 48000 Hz, 256-sample blocks, 10 s of audio, best of 3\n");

    for (int preset : { 10, 0, 3 })
    {
        auto best = 1.0e9;
        for (int run = 0; run < 3; ++run)
            best = std::min (best, cpuSecondsFor (preset));

        std::printf ("preset %2d  %-24s  CPU %.3f s  real-time factor %.4f (%.2f %% of one core)\n",
                     preset,
                     getFactoryPresets()[(size_t) preset].name.toRawUTF8(),
                     best,
                     best / 10.0,
                     best * 10.0);
    }

    return 0;
}
