// Renders 16 held voices the way the processor drives them, and prints how much
// of one core that takes: through the voice bank (8 lanes where the processor
// has AVX2, and the 4-lane baseline), and, for comparison, the straightforward
// per-sample voice the tests compare it with. It prints figures and never fails.

#include "dsp/GloomwickSound.h"
#include "dsp/GloomwickSynthesiser.h"
#include "dsp/GrooveVoice.h"
#include "dsp/Patch.h"
#include "dsp/SynthesiserSetup.h"
#include "helpers/ReferenceVoice.h"
#include "helpers/TestPatches.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numVoices = 16;

struct Result
{
    double cpuSeconds = 0.0, wallSeconds = 0.0, audioSeconds = 0.0;
    double checksum = 0.0;
};

template <typename Voice, typename Synth = juce::Synthesiser>
Result renderHeldVoices (const gloomwick::dsp::Patch& patch, double audioSeconds)
{
    // The processor renders with denormals off; so does the benchmark.
    juce::ScopedNoDenormals noDenormals;
    Synth synth;
    gloomwick::dsp::setUpSynthesiser<Voice> (synth, sampleRate, numVoices, [] (Voice& voice, int i)
                                             { voice.setRandomSeed (1234 + i); });

    gloomwick::dsp::RenderSettings settings;
    settings.patch = patch;
    settings.sampleRate = sampleRate;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < numVoices; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * i, (juce::uint8) 100), 0);

    const auto numBlocks = (int) (audioSeconds * sampleRate / blockSize);
    Result result;
    result.audioSeconds = numBlocks * blockSize / sampleRate;

    const auto cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<Voice*> (synth.getVoice (i)))
                voice->setRenderSettings (settings);

        buffer.clear();
        synth.renderNextBlock (buffer, midi, 0, blockSize);
        midi.clear();

        settings.freeBeat += blockSize * settings.bpm / (sampleRate * 60.0);
        result.checksum += buffer.getMagnitude (0, 0, blockSize);
    }

    result.cpuSeconds = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    result.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    return result;
}

void print (const char* name, const Result& r)
{
    const auto voiceSamples = numVoices * r.audioSeconds * sampleRate;
    std::printf ("%-40s cpu %.3f s for %.1f s audio: real-time factor %.4f (%.2f %% of one core),"
                 " %.1f ns per voice-sample (wall %.3f s, checksum %.3f)\n",
                 name,
                 r.cpuSeconds,
                 r.audioSeconds,
                 r.cpuSeconds / r.audioSeconds,
                 100.0 * r.cpuSeconds / r.audioSeconds,
                 1.0e9 * r.cpuSeconds / voiceSamples,
                 r.wallSeconds,
                 r.checksum);
}
} // namespace

int main (int argc, char** argv)
{
    // "--voice-only" skips the slow straightforward renders, "--bank-only" renders
    // with the bank alone, in the widest lanes there are (handy under a profiler).
    const auto bankOnly = argc > 1 && juce::String (argv[1]) == "--bank-only";
    const auto voiceOnly = bankOnly || (argc > 1 && juce::String (argv[1]) == "--voice-only");
    constexpr int repeats = 3;
    constexpr double seconds = 10.0;

    const gloomwick::dsp::Patch defaultPatch;
    const auto layered = gloomwick::test::layeredPatch();

    // Other work on the machine only ever adds time, so the fastest of a few
    // runs is the figure closest to the renderer's own cost.
    const auto best = [] (auto&& render)
    {
        Result fastest;

        for (int i = 0; i < repeats; ++i)
        {
            const auto r = render();

            if (i == 0 || r.cpuSeconds < fastest.cpuSeconds)
                fastest = r;
        }

        return fastest;
    };

    std::printf ("16 held voices, %.0f Hz, %d-sample blocks, %.0f s of audio, best of %d runs\n",
                 sampleRate,
                 blockSize,
                 seconds,
                 repeats);

    using gloomwick::dsp::GloomwickSynthesiser;
    using gloomwick::dsp::GrooveVoice;
    using gloomwick::dsp::VoiceBank;

    const auto bankName = [] (const char* patchName)
    {
        return juce::String (patchName) + ", bank " + (VoiceBank::usesWideLanes() ? "8 lanes" : "4 lanes");
    };

    // Before and after alternate, so that a change in the load of the machine
    // touches both.
    for (const auto* patch : { &defaultPatch, &layered })
    {
        const auto* name = patch == &defaultPatch ? "default patch" : "4 layers + sync";

        for (auto wide : { true, false })
        {
            if ((wide && ! VoiceBank::hasWideLanes()) || (bankOnly && wide != VoiceBank::hasWideLanes()))
                continue;

            VoiceBank::setWideLanesAllowedForTesting (wide);
            print (bankName (name).toRawUTF8(),
                   best ([&]
                         { return renderHeldVoices<GrooveVoice, GloomwickSynthesiser> (*patch, seconds); }));
        }

        VoiceBank::setWideLanesAllowedForTesting (true);
    }

    if (! voiceOnly)
    {
        print ("default patch, straightforward",
               best ([&]
                     { return renderHeldVoices<gloomwick::test::ReferenceVoice> (defaultPatch, seconds); }));
        print ("4 layers + sync, straightforward",
               best ([&]
                     { return renderHeldVoices<gloomwick::test::ReferenceVoice> (layered, seconds); }));
    }

    return 0;
}
