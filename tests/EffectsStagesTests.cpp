/*
 * Checks each cheaper effects stage against its JUCE counterpart, and checks the glide against
 * juce::SmoothedValue. The shared compare routine feeds identical copies of deterministic
 * programme-like material, block by block, to both stages. The JUCE stage gets it through a
 * ProcessContextReplacing and ours through raw channel pointers. A per-block configure callback
 * runs first, so both stages see the same setting changes, and compare then sums input, reference
 * and difference energies. The glide test demands bit-exact agreement sample by sample. The reset
 * test demands that a reset stage give exact silence on silent input and the same samples as an
 * untouched, identically prepared stage.
 */
#include <dsp/ChorusStage.h>
#include <dsp/CompressorStage.h>
#include <dsp/LimiterStage.h>
#include <dsp/LinearGlide.h>

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

// Our chorus, compressor and limiter follow the framework's algorithms with
// cheaper arithmetic (the gain law's power from exp2/log2 approximations, a
// polynomial sine for the LFO); on program material their outputs must stay
// within -80 dB of the framework stages' outputs.

namespace
{

// Both the framework spec and our prepare call use this count, and fillMaterial writes every
// channel of buffers made with it.
constexpr int numChannels = 2;
// Each comparison runs whole blocks covering this duration; at 44100 Hz in 157-sample blocks that
// is floor(66150 / 157) = 421 blocks, so a partial last block is dropped.
constexpr double secondsPerRun = 1.5;
// Upper bound on the residual, in dB relative to the framework output's energy; -80 dB lets the
// difference carry at most one hundred-millionth of that energy.
constexpr double residualLimitDb = -80.0;

/** Programme-like material: tone bursts and noise bursts at levels from
    -40 dB to +6 dB over full scale, with silent gaps, different per channel.
*/
void fillMaterial (juce::AudioBuffer<float>& buffer, long long firstSample, double sampleRate, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Time comes from the absolute sample index, so the material is the same however it is
            // cut into blocks.
            const auto t = static_cast<double> (firstSample + i) / sampleRate;
            const auto section = static_cast<int> (t * 8.0); // 125 ms sections
            const float levels[] = { 0.3f, 2.0f, 0.01f, 0.0f, 1.0f, 0.6f, 1.6f, 0.05f };
            // Channel 1 reads one section ahead of channel 0: in section 2 (250..375 ms) channel 0
            // plays at 0.01 while channel 1, at index 3, is silent.
            const auto level = levels[(section + ch) % 8];
            // Each channel has its own base tone (220 Hz on channel 0, 330 Hz on channel 1) plus a
            // shared 3150 Hz partial at half amplitude.
            const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * ch) * t)
                              + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 3150.0 * t);
            // Noise appears only in sections 1, 4, 7 and so on, and the generator is drawn only
            // there, so its sequence depends on how many noisy samples came before.
            const auto noise = (section % 3 == 1) ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
            // Tone and noise are weighted 0.6 and 0.4 before the section level scales them, so
            // samples in the 1.6 and 2.0 sections go past full scale.
            data[i] = level * (0.6f * static_cast<float> (tone) + 0.4f * noise);
        }
    }
}

struct Comparison
{
    double residualDb; // residual energy over the framework's output energy
    double gainChangeDb; // framework output energy over input energy
};

juce::dsp::ProcessSpec specFor (double sampleRate, int blockSize)
{
    // The maximum block size is the run's block size, since compare never passes longer blocks.
    return { sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) };
}

/** Runs the same material through a framework stage and ours in blocks of
    blockSize, both prepared after configure (0); configure (block) sets both
    before each block. Prints the residual and expects it below the limit.
*/
template <typename Framework, typename Ours>
Comparison compare (const char* name,
                    Framework& framework,
                    Ours& ours,
                    double sampleRate,
                    int blockSize,
                    const std::function<void (int)>& configure)
{
    // Settings for block 0 are applied before preparing, so both stages start from the first
    // settings; block 0 then applies them again.
    configure (0);
    framework.prepare (specFor (sampleRate, blockSize));
    ours.prepare (sampleRate, numChannels);

    // Integer division truncates; the tests compute halfway from the same expression, so the
    // switch lands on the same block.
    const auto numBlocks = static_cast<int> (secondsPerRun * sampleRate / blockSize);
    juce::AudioBuffer<float> input (numChannels, blockSize), a (numChannels, blockSize), b (numChannels, blockSize);
    // A fixed seed makes the noise, and so the material, repeat between runs of the same rate and
    // block size.
    juce::Random random (11);
    double inputEnergy = 0.0, referenceEnergy = 0.0, residualEnergy = 0.0;

    for (int block = 0; block < numBlocks; ++block)
    {
        configure (block);
        fillMaterial (input, static_cast<long long> (block) * blockSize, sampleRate, random);
        // Each stage processes its own copy in place, and input stays untouched for the energy
        // sums.
        a.makeCopyOf (input, true);
        b.makeCopyOf (input, true);

        juce::dsp::AudioBlock<float> frameworkBlock (a);
        framework.process (juce::dsp::ProcessContextReplacing<float> (frameworkBlock));
        ours.process (b.getArrayOfWritePointers(), numChannels, 0, blockSize);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                // Energies accumulate in double across all channels and blocks, so one ratio
                // covers the whole run.
                const double x = input.getSample (ch, i), r = a.getSample (ch, i), o = b.getSample (ch, i);
                inputEnergy += x * x;
                referenceEnergy += r * r;
                residualEnergy += (r - o) * (r - o);
            }
    }

    // The floor of 1e-300 keeps log10 finite when the outputs match exactly, giving about -3000 dB
    // instead of minus infinity; a residual energy of 1e-9 against a reference of 1 gives -90 dB
    // and passes.
    const Comparison result { 10.0 * std::log10 (std::max (residualEnergy, 1.0e-300) / referenceEnergy),
                              10.0 * std::log10 (referenceEnergy / inputEnergy) };
    std::printf ("%s %.0f Hz, %d-sample blocks: residual %.1f dB\n", name, sampleRate, blockSize, result.residualDb);
    // A failure is recorded but the run still returns, so the caller's further checks still
    // execute.
    EXPECT_LE (result.residualDb, residualLimitDb) << name << ", " << sampleRate << " Hz";
    return result;
}

} // namespace

//==============================================================================
TEST (EffectsStages, LinearGlideStepsAsTheFrameworksSmoothedValue)
{
    // Targets that glide, retarget mid-glide, repeat, land, or come within the
    // framework's tolerance; stretches that end before, at and past a landing.
    for (const auto steps : { 0, 1, 2, 7, 480 })
    {
        // Both start at 0.25 and must agree from the first sample.
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> framework (0.25f);
        gloomwick::dsp::LinearGlide ours (0.25f);
        // reset sets the ramp length in steps; with 0 steps each new target is reached at once.
        framework.reset (steps);
        ours.reset (steps);
        // Seeding from steps gives each ramp length its own repeatable sequence of targets and
        // stretch lengths.
        juce::Random random (steps + 1);
        std::vector<float> expected, filled (600);

        for (int move = 0; move < 200; ++move)
        {
            // Every fifth move repeats the current target, and every seventh move that is not a
            // multiple of five nudges it by 1e-9; the rest pick a fresh target in [-1, 1), so move
            // 0 repeats 0.25.
            const auto target = move % 5 == 0 ? ours.getTargetValue() : (move % 7 == 0 ? ours.getTargetValue() + 1.0e-9f : random.nextFloat() * 2.0f - 1.0f);
            framework.setTargetValue (target);
            ours.setTargetValue (target);

            // Stretch lengths run from 0 to steps + 2, so a ramp can be left partway, end on its
            // landing or run past it; the 600-entry buffer covers the longest, 482.
            const auto length = random.nextInt ({ 0, steps + 3 });
            expected.clear();

            for (int i = 0; i < length; ++i)
                expected.push_back (framework.getNextValue());

            // Even moves use the block fill and odd moves the per-sample call, so each path also
            // continues from state the other left behind.
            if (move % 2 == 0)
                ours.fill (filled.data(), length);
            else
                for (int i = 0; i < length; ++i)
                    filled[(size_t) i] = ours.getNextValue();

            // Exact float equality: the glide must round as the framework does at every step, not
            // merely stay close.
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (filled[(size_t) i], expected[(size_t) i]) << steps << " steps, move " << move << ", sample " << i;

            // State after the stretch must match too, since the next move retargets from it.
            ASSERT_EQ (ours.isSmoothing(), framework.isSmoothing()) << steps << " steps, move " << move;
            ASSERT_EQ (ours.getCurrentValue(), framework.getCurrentValue()) << steps << " steps, move " << move;
        }
    }
}

TEST (EffectsStages, CompressorMatchesTheFrameworkCompressor)
{
    struct Settings
    {
        float thresholdDb, ratio, attackMs, releaseMs;
    };

    struct Case
    {
        double sampleRate;
        int blockSize;
        Settings first, second; // the second from halfway on
    };

    // The chain's range (-24..-6 dB, ratio 1.4..6.2, attack 3..21 ms, release
    // 80..200 ms), and the envelope's instant attack and release.
    const Case cases[] = {
        { 44100.0, 157, { -24.0f, 6.2f, 3.0f, 200.0f }, { -6.0f, 1.4f, 21.0f, 80.0f } },
        { 48000.0, 256, { -15.0f, 3.0f, 12.0f, 140.0f }, { -20.0f, 1000.0f, 0.0005f, 0.0f } },
        { 96000.0, 157, { -6.0f, 1.4f, 21.0f, 80.0f }, { -24.0f, 6.2f, 3.0f, 120.0f } },
    };

    for (const auto& c : cases)
    {
        juce::dsp::Compressor<float> framework;
        gloomwick::dsp::CompressorStage ours;
        // The block index at which configure switches to the second settings; at 44100 Hz in
        // 157-sample blocks it is 421 / 2 = 210.
        const auto halfway = static_cast<int> (secondsPerRun * c.sampleRate / c.blockSize) / 2;

        // compare calls this before every block; both stages get the same four values in the same
        // order.
        const auto configure = [&] (int block)
        {
            const auto& s = block < halfway ? c.first : c.second;
            framework.setThreshold (s.thresholdDb);
            framework.setRatio (s.ratio);
            framework.setAttack (s.attackMs);
            framework.setRelease (s.releaseMs);
            ours.setThreshold (s.thresholdDb);
            ours.setRatio (s.ratio);
            ours.setAttack (s.attackMs);
            ours.setRelease (s.releaseMs);
        };

        const auto result = compare ("compressor", framework, ours, c.sampleRate, c.blockSize, configure);
        // Makes sure the run covered real gain reduction, at least 1 dB overall, not only
        // near-unity gain.
        EXPECT_LT (result.gainChangeDb, -1.0) << "the material should be compressed";
    }
}

TEST (EffectsStages, LimiterMatchesTheFrameworkLimiter)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        float thresholdDb, releaseMs; // the chain's settings first
        float laterThresholdDb, laterReleaseMs; // from halfway on: the make-up gain glides
    };

    // The middle case keeps one setting throughout; the other two change threshold and release
    // halfway.
    const Case cases[] = {
        { 44100.0, 157, -0.25f, 55.0f, -6.0f, 10.0f },
        { 48000.0, 256, -0.25f, 55.0f, -0.25f, 55.0f },
        { 96000.0, 157, -3.0f, 200.0f, -0.25f, 55.0f },
    };

    for (const auto& c : cases)
    {
        juce::dsp::Limiter<float> framework;
        gloomwick::dsp::LimiterStage ours;
        const auto halfway = static_cast<int> (secondsPerRun * c.sampleRate / c.blockSize) / 2;

        const auto configure = [&] (int block)
        {
            // Threshold and release switch together at the same block.
            const auto threshold = block < halfway ? c.thresholdDb : c.laterThresholdDb;
            const auto release = block < halfway ? c.releaseMs : c.laterReleaseMs;
            framework.setThreshold (threshold);
            framework.setRelease (release);
            ours.setThreshold (threshold);
            ours.setRelease (release);
        };

        // Only the residual is checked here, not the gain change.
        compare ("limiter", framework, ours, c.sampleRate, c.blockSize, configure);
    }
}

TEST (EffectsStages, ChorusMatchesTheFrameworkChorus)
{
    struct Settings
    {
        float rateHz, depth, centreDelayMs, feedback, mix;
    };

    struct Case
    {
        double sampleRate;
        int blockSize;
        Settings first, second; // the second from halfway on: every setting glides
    };

    // The chain's range (rate 0.18..0.74 Hz, depth 0.08..0.6, centre 7..10 ms,
    // feedback -0.2..0.2, mix 0..0.42), then the stage's extremes.
    const Case cases[] = {
        { 44100.0, 157, { 0.18f, 0.08f, 7.0f, -0.04f, 0.0f }, { 0.74f, 0.6f, 10.0f, 0.2f, 0.42f } },
        { 48000.0, 256, { 0.5f, 0.35f, 8.5f, -0.2f, 0.3f }, { 0.2f, 0.1f, 7.0f, 0.0f, 0.1f } },
        { 96000.0, 157, { 3.0f, 1.0f, 1.0f, 0.9f, 1.0f }, { 40.0f, 0.5f, 99.0f, -0.9f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        juce::dsp::Chorus<float> framework;
        gloomwick::dsp::ChorusStage ours;
        const auto halfway = static_cast<int> (secondsPerRun * c.sampleRate / c.blockSize) / 2;

        const auto configure = [&] (int block)
        {
            // Our stage takes all five settings in one call, in the order rate, depth, centre
            // delay, feedback, mix.
            const auto& s = block < halfway ? c.first : c.second;
            framework.setRate (s.rateHz);
            framework.setDepth (s.depth);
            framework.setCentreDelay (s.centreDelayMs);
            framework.setFeedback (s.feedback);
            framework.setMix (s.mix);
            ours.setParameters (s.rateHz, s.depth, s.centreDelayMs, s.feedback, s.mix);
        };

        compare ("chorus", framework, ours, c.sampleRate, c.blockSize, configure);
    }
}

//==============================================================================
// After a reset a stage must sound exactly like a freshly prepared one, and
// silence must give exact silence.
TEST (EffectsStages, ResetStagesSoundLikeFreshOnesAndSilenceStaysSilent)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 157;
    // 200 blocks of 157 samples are 31400 samples, about 0.65 s at 48000 Hz.
    constexpr int numBlocks = 200;

    gloomwick::dsp::ChorusStage chorus, freshChorus;
    gloomwick::dsp::CompressorStage compressor, freshCompressor;
    gloomwick::dsp::LimiterStage limiter, freshLimiter;

    // Settings go in before prepare for both the stage under test and its twin, so they start
    // identically.
    const auto setChorus = [] (gloomwick::dsp::ChorusStage& s)
    {
        s.setParameters (0.7f, 0.6f, 9.0f, 0.2f, 0.42f);
        s.prepare (sampleRate, numChannels);
    };
    const auto setCompressor = [] (gloomwick::dsp::CompressorStage& s)
    {
        s.setThreshold (-24.0f);
        s.setRatio (6.2f);
        s.setAttack (3.0f);
        s.setRelease (200.0f);
        s.prepare (sampleRate, numChannels);
    };
    const auto setLimiter = [] (gloomwick::dsp::LimiterStage& s)
    {
        s.setThreshold (-0.25f);
        s.setRelease (55.0f);
        s.prepare (sampleRate, numChannels);
    };

    setChorus (chorus);
    setChorus (freshChorus);
    setCompressor (compressor);
    setCompressor (freshCompressor);
    setLimiter (limiter);
    setLimiter (freshLimiter);

    // A generic lambda, instantiated once per stage type; fresh stays unprocessed until the final
    // pass.
    const auto run = [&] (auto& stage, auto& fresh, const char* name)
    {
        // One generator serves all three passes, and stage and fresh still see the same material
        // because the last pass copies each buffer before processing.
        juce::Random random (5);
        juce::AudioBuffer<float> buffer (numChannels, blockSize), expected (numChannels, blockSize);

        // Loud material leaves state behind, then the reset clears it.
        for (int block = 0; block < numBlocks; ++block)
        {
            fillMaterial (buffer, static_cast<long long> (block) * blockSize, sampleRate, random);
            stage.process (buffer.getArrayOfWritePointers(), numChannels, 0, blockSize);
        }

        stage.reset();

        for (int block = 0; block < numBlocks; ++block)
        {
            buffer.clear();
            // Any value other than exact zero fails, including a tiny remnant of the loud pass.
            stage.process (buffer.getArrayOfWritePointers(), numChannels, 0, blockSize);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << name << ": silence after a reset, block " << block;
        }

        // A second reset clears whatever the silent pass advanced, and fresh, prepared but never
        // run, is reset as well, so both begin the last pass straight after a reset.
        stage.reset();
        fresh.reset();

        for (int block = 0; block < numBlocks; ++block)
        {
            fillMaterial (buffer, static_cast<long long> (block) * blockSize, sampleRate, random);
            // expected holds a copy, so both stages process identical input in place.
            expected.makeCopyOf (buffer, true);
            stage.process (buffer.getArrayOfWritePointers(), numChannels, 0, blockSize);
            fresh.process (expected.getArrayOfWritePointers(), numChannels, 0, blockSize);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << name << ": block " << block << ", sample " << i;
        }
    };

    run (chorus, freshChorus, "chorus");
    run (compressor, freshCompressor, "compressor");
    run (limiter, freshLimiter, "limiter");
}
