// Times the effects chain alone on a stereo mix at 48 kHz in 256-sample blocks
// and prints how much of one core it needs. Prints figures only; never fails.

#include <dsp/EffectsChain.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace
{

using gloomwick::dsp::EffectsChain;
using gloomwick::dsp::RenderSettings;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double secondsOfAudio = 10.0;

void fillBlock (juce::AudioBuffer<float>& buffer, long long firstSample, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = static_cast<double> (firstSample + i) / sampleRate;
            const auto saw = static_cast<float> (std::fmod (t * (110.0 + 2.0 * ch), 1.0)) * 2.0f - 1.0f;
            const auto gate = std::fmod (t * 4.0, 1.0) < 0.5 ? 1.0f : 0.1f;
            data[i] = 0.5f * gate * saw + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
        }
    }
}

struct Timing
{
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
};

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
}

Timing timeOneRun (const RenderSettings& settings)
{
    EffectsChain chain;
    chain.prepare (sampleRate, blockSize + blockSize / 2, 2);
    chain.setNoiseSeedForTesting (7);

    juce::AudioBuffer<float> input (2, blockSize), work (2, blockSize);
    juce::Random random (42);

    const auto numBlocks = static_cast<int> (secondsOfAudio * sampleRate / blockSize);
    Timing timing;

    for (int block = 0; block < numBlocks; ++block)
    {
        // The test signal is made outside the timed part.
        fillBlock (input, static_cast<long long> (block) * blockSize, random);
        work.makeCopyOf (input, true);

        const auto cpuStart = threadCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        chain.process (work, settings, 0.0f);
        timing.wallSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        timing.cpuSeconds += threadCpuSeconds() - cpuStart;
    }

    return timing;
}

void runCase (const char* name, const RenderSettings& settings)
{
    // Best of a few runs: the machine is shared, and the best run is the one
    // least disturbed by everything else.
    constexpr int runs = 5;
    Timing best { 1.0e9, 1.0e9 };

    for (int run = 0; run < runs; ++run)
    {
        const auto t = timeOneRun (settings);
        best.wallSeconds = std::min (best.wallSeconds, t.wallSeconds);
        best.cpuSeconds = std::min (best.cpuSeconds, t.cpuSeconds);
    }

    std::printf ("%-18s wall %7.1f ms  real-time factor %.5f (%.3f %% of one core)   thread CPU %7.1f ms (%.3f %%)\n",
                 name,
                 best.wallSeconds * 1000.0,
                 best.wallSeconds / secondsOfAudio,
                 100.0 * best.wallSeconds / secondsOfAudio,
                 best.cpuSeconds * 1000.0,
                 100.0 * best.cpuSeconds / secondsOfAudio);
}

RenderSettings withAllMacros (float value)
{
    RenderSettings r;
    r.groove = r.fright = r.neon = r.punch = r.space = r.age = value;
    return r;
}

} // namespace

int main()
{
    std::printf ("Effects chain alone, stereo, %.0f Hz, %d-sample blocks, %.0f s of audio per run, best of 5 runs\n",
                 sampleRate,
                 blockSize,
                 secondsOfAudio);

    RenderSettings noReverb = withAllMacros (0.0f);
    noReverb.patch.reverbAmount = 0.0f;

    runCase ("default settings", RenderSettings {});
    runCase ("all macros at 1", withAllMacros (1.0f));
    runCase ("reverb skipped", noReverb);
    return 0;
}
