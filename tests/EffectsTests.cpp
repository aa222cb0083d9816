/*
 * Exercises the whole effects chain and two of its building blocks through their public calls.
 * Most tests build a PreparedChain, which prepares at 44100 Hz with 256-sample blocks and two
 * channels, and fixes the noise seed. They feed deterministic saw-plus-noise or square material
 * block by block and check peaks against the 0.86 ceiling, exact silence, the timing of echo
 * repeats, and bit-exact equality between differently split or differently formed computations.
 * Reset requests go through requestReset and take effect in the next process or handlePendingReset
 * call; one test issues them from a second thread. The allocation test counts heap allocations
 * made while a Counter is alive.
 */
#include <dsp/CombReverb.h>
#include <dsp/EffectsChain.h>
#include <dsp/EffectsKernels.h>
#include <helpers/AllocationWatch.h>
#include <helpers/SignalAnalysis.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <set>
#include <thread>
#include <vector>

// Stores through this keep the compiler from leaving out a test allocation.
namespace
{
void* volatile escapingPointer = nullptr;
}

using gloomwick::test::allFinite;
using gloomwick::test::peakOf;
using gloomwick::test::allocation_watch::Counter;

//==============================================================================
using gloomwick::dsp::EffectsChain;
using gloomwick::dsp::RenderSettings;

namespace
{

// Shared defaults: fillSignal computes its saw phases from this rate, and PreparedChain prepares
// with it and this block size unless told otherwise.
constexpr double rate = 44100.0;
constexpr int blockSize = 256;
// A fixed noise seed, so two chains fed the same input give identical output.
constexpr juce::int64 seed = 1234;

// Sets the six macros to one value and leaves the patch at its defaults.
RenderSettings withAllMacros (float value)
{
    RenderSettings r;
    r.groove = r.fright = r.neon = r.punch = r.space = r.age = value;
    return r;
}

/** Default patch, macros at 0, and no reverb, no lo-fi noise: silence stays exact. */
RenderSettings quietSettings()
{
    auto r = withAllMacros (0.0f);
    r.patch.reverbAmount = 0.0f;
    r.patch.lofiAmount = 0.0f;
    return r;
}

/** A busy, deterministic test signal: two detuned saws per channel plus noise. */
void fillSignal (juce::AudioBuffer<float>& buffer, int firstSample, float amplitude)
{
    // Seeded from the block's first sample, so a block starting at the same position always gets
    // the same noise, and the two channels draw successive values from one generator.
    juce::Random random (firstSample + 7);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = static_cast<double> (firstSample + i);
            // fmod keeps the phase in [0, 1), mapped to [-1, 1); channel 0 runs at 110 Hz and
            // channel 1 at 113 Hz, while the second saw is 164 Hz on both.
            const auto sawA = static_cast<float> (std::fmod (t * (110.0 + 3.0 * ch) / rate, 1.0)) * 2.0f - 1.0f;
            const auto sawB = static_cast<float> (std::fmod (t * 164.0 / rate, 1.0)) * 2.0f - 1.0f;
            // The weights sum to 1 and each term lies in [-1, 1], so the peak magnitude never
            // exceeds amplitude.
            buffer.setSample (ch, i, amplitude * (0.45f * sawA + 0.35f * sawB + 0.2f * (random.nextFloat() * 2.0f - 1.0f)));
        }
    }
}

struct PreparedChain
{
    // The defaults give the standard set-up; tests with unusual rates, channel counts or block
    // sizes pass their own.
    explicit PreparedChain (int numChannels = 2, double sampleRate = rate, int maximumBlockSize = blockSize)
    {
        chain.prepare (sampleRate, maximumBlockSize, numChannels);
        chain.setNoiseSeedForTesting (seed);
    }

    EffectsChain chain;
};

} // namespace

//==============================================================================
TEST (EffectsChain, FullScaleInputNeverLeavesAboveTheCeiling)
{
    struct Case
    {
        float macros;
        float volumeDb;
    };

    // Macros off, macros full, macros full with 12 dB of volume, and a middle setting with 6 dB.
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 1.0f, 0.0f }, Case { 1.0f, 12.0f }, Case { 0.5f, 6.0f } })
    {
        PreparedChain p;
        auto settings = withAllMacros (c.macros);
        // Echo mix, echo feedback and reverb amount all at 1, the most build-up these settings
        // allow.
        settings.patch.echoMix = settings.patch.echoFeedback = settings.patch.reverbAmount = 1.0f;

        juce::AudioBuffer<float> buffer (2, blockSize);
        auto peak = 0.0f;

        for (int block = 0; block < 200; ++block)
        {
            // Full-scale square waves, opposite in the two channels: the widest,
            // loudest input there is.
            for (int i = 0; i < blockSize; ++i)
            {
                // Integer division flips the sign every 50 samples, a 100-sample period (441 Hz at
                // 44100 Hz) that runs on across blocks.
                const auto v = ((block * blockSize + i) / 50) % 2 == 0 ? 1.0f : -1.0f;
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, -v);
            }

            p.chain.process (buffer, settings, c.volumeDb);
            peak = std::max (peak, peakOf (buffer));
        }

        // The largest peak over all 200 blocks must stay at or under the 0.86 ceiling.
        EXPECT_LE (peak, 0.86f) << "macros " << c.macros << ", volume " << c.volumeDb;
        EXPECT_GT (peak, 0.5f) << "the test signal should reach the clipper";
    }
}

TEST (EffectsChain, OutputClipperFormsGiveTheSameAsThePerSampleForm)
{
    // The block forms (one channel, and a pair whose offset followers run side
    // by side) must give bit for bit what the per-sample form, used while the
    // volume ramps, gives: across stretch boundaries and
    // leftovers, for any position in the ring of recent outputs, and with the
    // lopsided, clipping material that moves the offsets.
    using gloomwick::dsp::effects::OutputCoupling;
    // The same drive, ceiling and coefficient go to all three forms, so any difference comes from
    // how each form steps through the samples.
    constexpr float drive = 1.35f, ceiling = 0.86f, coefficient = 0.02f;

    // Gain 0, a moderate gain, and a gain of 3 that pushes the 1.2-peak signal far into clipping.
    for (const auto gain : { 0.0f, 0.7f, 3.0f })
    {
        juce::AudioBuffer<float> pair (2, 4096);
        fillSignal (pair, 0, 1.2f);

        for (int i = 0; i < pair.getNumSamples(); ++i)
            pair.setSample (1, i, 0.4f + pair.getSample (1, i)); // a lopsided channel

        // Three identical starting buffers, one per form, each with its own couplings so their
        // states evolve separately.
        juce::AudioBuffer<float> single (pair), perSample (pair);
        OutputCoupling pairCouplings[2], singleCouplings[2], perSampleCouplings[2];
        int recentIndex = 0, position = 0;

        // Lengths just below, at and above 8 and 16, plus odd sizes, 837 samples in all, so
        // stretches start at varied positions in the buffer and in the ring.
        for (const auto length : { 1, 7, 8, 9, 16, 37, 256, 3, 500 })
        {
            // Both channels go through one call sharing recentIndex, the same index the
            // single-channel form receives for each channel.
            gloomwick::dsp::effects::runOutputClipperPair (pair.getWritePointer (0, position), pair.getWritePointer (1, position), length, gain, drive, ceiling, pairCouplings[0], pairCouplings[1], recentIndex, coefficient);

            for (int ch = 0; ch < 2; ++ch)
            {
                gloomwick::dsp::effects::runOutputClipper (single.getWritePointer (ch, position), length, gain, drive, ceiling, singleCouplings[ch], recentIndex, coefficient);

                for (int i = 0; i < length; ++i)
                {
                    // The per-sample form gets its ring position explicitly, advanced by one per
                    // sample and wrapped at outputDelay.
                    auto* x = perSample.getWritePointer (ch, position + i);
                    *x = gloomwick::dsp::effects::outputClipperSample (*x, gain, drive, ceiling, perSampleCouplings[ch], (recentIndex + i) % OutputCoupling::outputDelay, coefficient);
                }
            }

            position += length;
            // The next stretch picks up the ring where this one stopped.
            recentIndex = (recentIndex + length) % OutputCoupling::outputDelay;
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            // position now equals the total number of samples processed, 837.
            for (int i = 0; i < position; ++i)
            {
                ASSERT_EQ (single.getSample (ch, i), perSample.getSample (ch, i)) << "one channel, gain " << gain << ", channel " << ch << ", sample " << i;
                ASSERT_EQ (pair.getSample (ch, i), perSample.getSample (ch, i)) << "pair, gain " << gain << ", channel " << ch << ", sample " << i;
            }

            // Beyond the samples, the offset and the ring of recent outputs must match exactly, so
            // that later blocks would continue identically.
            for (const auto* couplings : { singleCouplings, pairCouplings })
            {
                EXPECT_EQ (couplings[ch].offset, perSampleCouplings[ch].offset);
                EXPECT_TRUE (std::equal (std::begin (couplings[ch].recent), std::end (couplings[ch].recent), std::begin (perSampleCouplings[ch].recent)));
            }
        }

        // With gain 0 the offset is not required to move.
        if (gain > 0.0f)
        {
            EXPECT_NE (pairCouplings[1].offset, 0.0f) << "the lopsided channel should move its offset";
        }
    }
}

TEST (EffectsChain, EchoRepeatsAtTheTempoDelay)
{
    struct Case
    {
        bool sync;
        int expectedIndex;
    };

    // 120 BPM, half a beat: 11025 samples synced, 0.28 s (12348 samples) free.
    for (const auto& c : { Case { true, 11025 }, Case { false, 12348 } })
    {
        PreparedChain p;
        auto settings = quietSettings();
        // quietSettings keeps reverb and lo-fi noise out of the output next to the repeat.
        settings.tempoSync = c.sync;

        juce::AudioBuffer<float> buffer (2, blockSize);
        std::vector<float> left;

        for (int block = 0; block < 100; ++block)
        {
            buffer.clear();

            // A single 0.5 impulse on both channels at sample 0 of the first block.
            if (block == 0)
            {
                buffer.setSample (0, 0, 0.5f);
                buffer.setSample (1, 0, 0.5f);
            }

            p.chain.process (buffer, settings, 0.0f);
            // Only the left channel is kept; 100 blocks give 25600 samples.
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        // Starting at sample 5000 skips the impulse itself, and stopping at 20000 keeps the window
        // short of twice either delay (22050 or 24696 samples).
        const auto first = left.begin() + 5000;
        const auto loudest = std::max_element (first, left.begin() + 20000, [] (float a, float b)
                                               { return std::abs (a) < std::abs (b); });

        // An exact index: the repeat must peak on the delay's own sample.
        EXPECT_EQ (loudest - left.begin(), c.expectedIndex) << (c.sync ? "synced" : "free");
        EXPECT_GT (std::abs (*loudest), 0.01f);
    }
}

TEST (EffectsChain, ReverbAndItsGateFollowerAreSkippedAtTheSmallestSend)
{
    PreparedChain p;
    juce::AudioBuffer<float> buffer (2, blockSize);

    // The default patch sends 0.06 to the reverb: the follower tracks the input.
    fillSignal (buffer, 0, 0.5f);
    // One block of signal with macros at 0 moves the follower away from zero.
    p.chain.process (buffer, withAllMacros (0.0f), 0.0f);
    const auto envelope = p.chain.getGateEnvelope();
    ASSERT_GT (envelope, 0.05f);

    struct Case
    {
        float reverbAmount;
        bool frozen;
    };

    // The boundary lies between 0.001 and 0.002: at or below 0.001 the follower must hold its
    // value, and at 0.002 it must run.
    for (const auto& c : { Case { 0.0f, true }, Case { 0.001f, true }, Case { 0.002f, false } })
    {
        auto settings = withAllMacros (0.0f);
        settings.patch.reverbAmount = c.reverbAmount;
        // The same chain carries on across cases, so each frozen case must leave the envelope
        // where the previous case left it.
        const auto before = p.chain.getGateEnvelope();

        buffer.clear(); // silence would let a running follower fall
        p.chain.process (buffer, settings, 0.0f);

        if (c.frozen)
            EXPECT_EQ (p.chain.getGateEnvelope(), before) << c.reverbAmount;
        else
            EXPECT_LT (p.chain.getGateEnvelope(), before) << c.reverbAmount;
    }
}

TEST (EffectsChain, SilenceGivesTheLofiNoiseFloorOnlyWhenNoiseIsAdded)
{
    // Default patch and macros at 0: the noise spans about 1.8 steps of 2^-14.1.
    {
        PreparedChain p;
        juce::AudioBuffer<float> buffer (2, blockSize);
        // One quantisation step, 2^-14.1, about 5.7e-5.
        const auto step = 1.0f / std::pow (2.0f, 14.1f);
        auto peak = 0.0f;
        double sumOfSquares = 0.0;

        // The set keeps each distinct left-channel value once, in ascending order, ready for
        // grouping into bands.
        std::set<float> leftValues;

        for (int block = 0; block < 100; ++block)
        {
            buffer.clear();
            p.chain.process (buffer, withAllMacros (0.0f), 0.0f);
            peak = std::max (peak, peakOf (buffer));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    sumOfSquares += buffer.getSample (ch, i) * buffer.getSample (ch, i);

            leftValues.insert (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        // RMS over 100 blocks of both channels, 51200 samples.
        const auto rms = std::sqrt (sumOfSquares / (100.0 * 2 * blockSize));
        // The floor must be present but bounded: RMS above 0.3 step, and the peak at most 6 steps.
        EXPECT_GT (rms, 0.3 * step);
        EXPECT_LE (peak, 6.0f * step);

        // Rounded noise: each channel leaves the lo-fi stage on one of five steps
        // (-2..2), and the width stage mixes two of them, so the floor takes a
        // handful of levels, not a continuum. The output's coupling high-pass
        // moves them all by its slowly wandering offset, a fraction of a step,
        // so each level is a narrow band, narrower than the gaps between them.
        std::vector<std::pair<float, float>> bands;

        // Walking up the sorted values, a gap of more than half a step starts a new band; values
        // at 0, 0.1 and 1.0 step give the bands [0, 0.1] and [1.0, 1.0].
        for (const auto value : leftValues)
        {
            if (bands.empty() || value - bands.back().second > 0.5f * step)
                bands.push_back ({ value, value });
            else
                bands.back().second = value;
        }

        // At least three levels shows that noise is present, and at most 25 shows that it is not a
        // continuum.
        ASSERT_GE (bands.size(), 3u);
        EXPECT_LE (bands.size(), 25u);

        // narrowestGap starts at 1.0, far above any gap between steps of about 5.7e-5.
        auto narrowestGap = 1.0f, widestBand = 0.0f;

        for (size_t i = 0; i < bands.size(); ++i)
        {
            widestBand = std::max (widestBand, bands[i].second - bands[i].first);

            if (i > 0)
                narrowestGap = std::min (narrowestGap, bands[i].first - bands[i - 1].second);
        }

        // Every band must be narrower than the smallest gap, so the bands cannot blur into one
        // another.
        EXPECT_LT (widestBand, narrowestGap);
    }

    // No lo-fi amount, AGE or FRIGHT: no noise, so silence stays exact silence.
    {
        PreparedChain p;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int block = 0; block < 20; ++block)
        {
            buffer.clear();
            // Any non-zero sample in the 20 blocks fails.
            p.chain.process (buffer, quietSettings(), 0.0f);
            ASSERT_EQ (peakOf (buffer), 0.0f) << "block " << block;
        }
    }
}

TEST (EffectsChain, VolumeAtOrBelowMinus100GivesSilenceAfterTheRamp)
{
    // 0.03 s at 44100 Hz gives floor(1323.0) = 1323 samples.
    const auto rampLength = static_cast<int> (std::floor (0.03 * rate));

    for (const auto volumeDb : { -100.0f, -140.0f })
    {
        PreparedChain p;
        juce::AudioBuffer<float> buffer (2, blockSize);
        std::vector<float> left;

        for (int block = 0; block < 12; ++block)
        {
            // Twelve blocks make 3072 samples, leaving 1749 samples after the ramp.
            fillSignal (buffer, block * blockSize, 0.7f);
            p.chain.process (buffer, withAllMacros (0.5f), volumeDb);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        // The gain falls from 1 over the ramp, so sound fades instead of clicking off.
        EXPECT_GT (std::abs (left[10]), 0.01f) << volumeDb;

        // From the ramp's end on, the output must be exact zero, not a faint signal.
        const auto tailPeak = std::abs (*std::max_element (left.begin() + rampLength, left.end(), [] (float a, float b)
                                                           { return std::abs (a) < std::abs (b); }));
        EXPECT_EQ (tailPeak, 0.0f) << volumeDb;
    }
}

TEST (EffectsChain, LongBlocksSoundLikeTheSameAudioInShortBlocks)
{
    // Three times the prepared size, and a length that does not divide evenly.
    for (const auto longLength : { 3 * blockSize, 2 * blockSize + 100 })
    {
        // Both chains get the same seed from PreparedChain, so their noise matches and an exact
        // comparison is possible.
        PreparedChain whole, pieces;
        auto settings = withAllMacros (0.7f);
        settings.patch.reverbAmount = 0.3f;

        for (int round = 0; round < 4; ++round)
        {
            // 768 or 612 samples, more than the prepared 256, so whole must handle blocks longer
            // than its maximum.
            juce::AudioBuffer<float> longBlock (2, longLength);
            fillSignal (longBlock, round * longLength, 0.6f);

            juce::AudioBuffer<float> reference (longBlock);
            // Round 2 starts a ramp to -12 dB and round 3 ramps back, each ramp running through
            // several 256-sample pieces.
            const auto volumeDb = round == 2 ? -12.0f : 0.0f; // a ramp across block edges

            whole.chain.process (longBlock, settings, volumeDb);

            for (int start = 0; start < longLength; start += blockSize)
            {
                // Pieces of 256 samples with a shorter last piece; 612 splits into 256, 256 and
                // 100.
                const auto length = std::min (blockSize, longLength - start);
                // This AudioBuffer constructor refers to reference's memory, so pieces writes its
                // output straight into reference for the comparison.
                juce::AudioBuffer<float> shortBlock (reference.getArrayOfWritePointers(), 2, start, length);
                pieces.chain.process (shortBlock, settings, volumeDb);
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < longLength; ++i)
                    ASSERT_EQ (longBlock.getSample (ch, i), reference.getSample (ch, i))
                        << "length " << longLength << ", round " << round << ", channel " << ch << ", sample " << i;
        }
    }
}

TEST (EffectsChain, ProcessingAllocatesNothingAfterPrepare)
{
    // The counter itself must see allocations, or a zero below proves nothing.
    {
        Counter counter;
        // The vector allocates through operator new, and the store to the volatile pointer keeps
        // that allocation in place.
        escapingPointer = new std::vector<int> (16);
        delete static_cast<std::vector<int>*> (escapingPointer);
        const auto afterNew = counter.count();
        ASSERT_GT (afterNew, 0);

#if GLOOMWICK_WATCH_MALLOC
        // HeapBlock allocates with malloc rather than new, so this checks the malloc side of the
        // watch when it is built in.
        juce::HeapBlock<float> heap (64);
        escapingPointer = heap.get();
        ASSERT_GT (counter.count(), afterNew);
#endif
    }

    PreparedChain p;
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Four sets of settings, switched every 25 blocks, so the chain meets setting changes while
    // being counted.
    std::vector<RenderSettings> variations { withAllMacros (0.0f), withAllMacros (1.0f), quietSettings(), withAllMacros (0.4f) };
    variations[3].tempoSync = false;
    // Free-running at 300 BPM instead of tempo sync.
    variations[3].bpm = 300.0;

    int allocations = 0;

    {
        Counter counter;

        for (int block = 0; block < 400; ++block)
        {
            // Blocks whose index is 3 modulo 7 use the odd length 1 + block mod 256: block 10 runs
            // 11 samples, block 255 runs 256.
            const auto length = block % 7 == 3 ? 1 + block % blockSize : blockSize;
            // A view of the first length samples of buffer, built inside the counted region.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, length);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    view.setSample (ch, i, 0.5f * std::sin (0.05f * static_cast<float> (block * blockSize + i)));

            // A reset request every 50 blocks, handled inside the counted region.
            if (block % 50 == 49)
                p.chain.requestReset();

            // Volume toggles between 0 and -18 dB every 50 blocks, so volume ramps also run while
            // being counted.
            p.chain.process (view, variations[static_cast<size_t> (block / 25) % variations.size()], block % 100 < 50 ? 0.0f : -18.0f);
        }

        // Read while the counter is still alive, before its scope ends.
        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);
}

TEST (EffectsChain, RequestedResetClearsTailsAtTheNextBlock)
{
    auto settings = quietSettings();
    // Full SPACE and a 0.5 reverb send leave a long tail after the input stops.
    settings.space = 1.0f;
    settings.patch.reverbAmount = 0.5f;

    juce::AudioBuffer<float> buffer (2, blockSize);

    // Each call builds a new chain, plays 40 blocks of signal, optionally requests a reset, then
    // returns the peak of one silent block.
    const auto tailAfter = [&] (bool requestReset)
    {
        PreparedChain p;

        for (int block = 0; block < 40; ++block)
        {
            fillSignal (buffer, block * blockSize, 0.8f);
            p.chain.process (buffer, settings, 0.0f);
        }

        if (requestReset)
        {
            p.chain.requestReset();
            EXPECT_GT (p.chain.getGateEnvelope(), 0.0f) << "nothing is cleared before the audio thread runs";
        }

        buffer.clear();
        p.chain.process (buffer, settings, 0.0f);
        return peakOf (buffer);
    };

    EXPECT_GT (tailAfter (false), 0.01f);
    // Without a reset the tail is clearly audible; with one, the silent block must be exact zero.
    EXPECT_EQ (tailAfter (true), 0.0f);

    // A block in which the chain does not run still honours the request.
    PreparedChain p;
    fillSignal (buffer, 0, 0.8f);
    p.chain.process (buffer, settings, 0.0f);
    p.chain.requestReset();
    // handlePendingReset applies the request without a process call, for blocks in which the chain
    // does not run.
    p.chain.handlePendingReset();
    EXPECT_EQ (p.chain.getGateEnvelope(), 0.0f);
}

TEST (EffectsChain, ResetRequestsFromAnotherThreadAreSafe)
{
    PreparedChain p;
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::atomic<bool> done { false };

    // A second thread requests resets continuously while the loop below processes.
    std::thread messageThread ([&]
                               {
        while (! done.load())
        {
            p.chain.requestReset();
            std::this_thread::yield();
        } });

    for (int block = 0; block < 300; ++block)
    {
        fillSignal (buffer, block * blockSize, 0.8f);
        p.chain.process (buffer, withAllMacros (0.6f), 0.0f);
        // Each block must stay finite and under the ceiling wherever a reset lands.
        ASSERT_TRUE (allFinite (buffer));
        ASSERT_LE (peakOf (buffer), 0.86f);
    }

    // The thread is stopped and joined before p goes out of scope, since it uses p.
    done = true;
    messageThread.join();
}

TEST (EffectsChain, UnusualChannelCountsAndRatesStaySafe)
{
    struct Case
    {
        double sampleRate;
        int preparedChannels;
        int bufferChannels;
        int maximumBlockSize;
    };

    const Case cases[] = {
        { 44100.0, 2, 3, blockSize }, // more channels than prepared
        { 44100.0, 2, 1, blockSize }, // mono into a stereo chain
        { 48000.0, 1, 2, blockSize }, // stereo into a mono chain: the scratch grows once
        { 1.0, 2, 2, 16 }, // the lowest rate preparation accepts
        { 96000.0, 2, 2, 1 }, // one-sample pieces
    };

    for (const auto& c : cases)
    {
        PreparedChain p (c.preparedChannels, c.sampleRate, c.maximumBlockSize);
        // 768-sample buffers are longer than every prepared maximum here (256, 16 or 1).
        juce::AudioBuffer<float> buffer (c.bufferChannels, 3 * blockSize);
        auto settings = withAllMacros (0.8f);

        for (int block = 0; block < 4; ++block)
        {
            fillSignal (buffer, block * buffer.getNumSamples(), 1.0f);
            // A volume of +6 dB with macros at 0.8 pushes the output toward the ceiling.
            p.chain.process (buffer, settings, 6.0f);

            EXPECT_TRUE (allFinite (buffer)) << c.sampleRate << " Hz, " << c.bufferChannels << " channels";
            EXPECT_LE (peakOf (buffer), 0.86f) << c.sampleRate << " Hz, " << c.bufferChannels << " channels";
        }
    }

    // Never prepared: the chain sizes itself on first use.
    EffectsChain unprepared;
    juce::AudioBuffer<float> buffer (2, blockSize);
    fillSignal (buffer, 0, 1.0f);
    unprepared.process (buffer, withAllMacros (0.5f), 0.0f);
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_GT (peakOf (buffer), 0.0f);
    // The first buffer's 256 samples become the maximum block size.
    EXPECT_EQ (unprepared.getMaximumBlockSize(), blockSize);
}

//==============================================================================
// The chain's reverb is the framework's algorithm in another layout; it must
// give the framework reverb's output exactly. One block through both; outputPeak
// is left at the loudest sample of the block's output.
static void expectSameReverbBlock (juce::Reverb& framework, gloomwick::dsp::CombReverb& ours, const juce::AudioBuffer<float>& input, bool stereo, const std::string& where, float& outputPeak)
{
    // a goes through the framework reverb and b through ours; both start from the same input.
    auto a = input, b = input;
    const auto n = input.getNumSamples();

    if (stereo)
    {
        framework.processStereo (a.getWritePointer (0), a.getWritePointer (1), n);
        ours.processStereo (b.getWritePointer (0), b.getWritePointer (1), n);
    }
    else
    {
        framework.processMono (a.getWritePointer (0), n);
        ours.processMono (b.getWritePointer (0), n);
    }

    // The peak is taken from our output only, over the channels that were processed.
    outputPeak = 0.0f;

    for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
    {
        outputPeak = std::max (outputPeak, b.getMagnitude (ch, 0, n));

        // A failing ASSERT returns only from this helper, which is why the caller checks
        // HasFatalFailure afterwards.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << where << ", channel " << ch << ", sample " << i;
    }
}

TEST (EffectsChain, ReverbMatchesTheFrameworkReverbSampleForSample)
{
    struct Case
    {
        double sampleRate;
        bool stereo;
        juce::Reverb::Parameters first, second;
        int blockLength;
    };

    juce::Reverb::Parameters wide;
    // A large, lightly damped, fully wet room.
    wide.roomSize = 0.9f;
    wide.damping = 0.2f;
    wide.wetLevel = 0.6f;
    wide.dryLevel = 0.0f;
    wide.width = 0.8f;

    auto frozen = wide;
    // The same room with freeze mode on.
    frozen.freezeMode = 1.0f;

    // Block lengths that are no multiple of the lanes' blocks, and longer than
    // the reverb's stretches; at 200 Hz every comb is shorter than a block.
    const Case cases[] = { { 44100.0, true, wide, juce::Reverb::Parameters(), blockSize },
                           { 48000.0, true, juce::Reverb::Parameters(), frozen, 13 },
                           { 96000.0, false, wide, frozen, 300 },
                           { 22050.0, true, juce::Reverb::Parameters(), wide, blockSize },
                           { 200.0, true, wide, juce::Reverb::Parameters(), 37 } };

    for (const auto& c : cases)
    {
        juce::Reverb framework;
        gloomwick::dsp::CombReverb ours;
        // Both get the same rate before any parameters.
        framework.setSampleRate (c.sampleRate);
        ours.setSampleRate (c.sampleRate);

        juce::AudioBuffer<float> input (2, c.blockLength);

        // The same 10240 samples whatever the block length: a quarter of
        // signal, then its tail, with new settings halfway.
        const auto numBlocks = 40 * blockSize / c.blockLength;
        // The loudest output seen once the input has stopped.
        auto tailPeak = 0.0f;

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto& params = block < numBlocks / 2 ? c.first : c.second;
            // Parameters are set before every block and switch halfway through.
            framework.setParameters (params);
            ours.setParameters (params);

            // Signal for the first quarter of the blocks; an amplitude of 0 gives exact silence
            // afterwards.
            const auto signal = block < numBlocks / 4;
            fillSignal (input, block * c.blockLength, signal ? 0.8f : 0.0f);
            auto peak = 0.0f;
            expectSameReverbBlock (framework, ours, input, c.stereo, std::to_string (c.sampleRate) + " Hz, block " + std::to_string (block), peak);

            // Stops the test after the first mismatch instead of reporting one for every later
            // block.
            if (HasFatalFailure())
                return;

            if (! signal)
                tailPeak = std::max (tailPeak, peak);
        }

        // Guards against both reverbs being silent, which would match trivially.
        EXPECT_GT (tailPeak, 1.0e-4f) << c.sampleRate << " Hz: the tail should ring once the input stops";
    }
}

//==============================================================================
TEST (EffectsChain, FirstBlocksAfterPrepareSoundLikeLaterOnes)
{
    // Chorus, echo, reverb, compression and lo-fi all busy, the volume turned down.
    const auto settings = withAllMacros (0.6f);
    constexpr float volumeDb = -6.0f;
    constexpr int numBlocks = 30; // about 170 ms

    const auto play = [&] (EffectsChain& chain)
    {
        // Seeded inside play, so both chains start the same noise sequence at their first block.
        chain.setNoiseSeedForTesting (seed);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            fillSignal (buffer, b * blockSize, 0.3f);
            chain.process (buffer, settings, volumeDb);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        return out;
    };

    EffectsChain fresh;
    // This prepare overload gets the settings and volume up front.
    fresh.prepare (rate, blockSize, 2, settings, volumeDb);
    const auto first = play (fresh);

    // The same chain long after it was prepared: every smoothed setting has
    // arrived, then the memories are cleared as a preset change clears them.
    EffectsChain settled;
    // Plain prepare, then 100 silent blocks, about 0.58 s, at the target settings and volume.
    settled.prepare (rate, blockSize, 2);
    juce::AudioBuffer<float> silence (2, blockSize);

    for (int b = 0; b < 100; ++b)
    {
        silence.clear();
        settled.process (silence, settings, volumeDb);
    }

    settled.reset();
    const auto later = play (settled);

    // 220 samples at 44100 Hz are 4.99 ms; 34 whole windows fit in the 7680 samples, and the
    // remainder is not compared.
    constexpr size_t window = 220; // 5 ms

    for (size_t start = 0; start + window <= first.size(); start += window)
    {
        auto a = 0.0, b = 0.0;

        for (auto i = start; i < start + window; ++i)
        {
            a += (double) first[i] * first[i];
            b += (double) later[i] * later[i];
        }

        // The energy of each window must agree within 0.1 dB, so the fresh chain cannot start with
        // a swell or a dip.
        EXPECT_NEAR (10.0 * std::log10 (a / b), 0.0, 0.1) << "window at " << start / window * 5 << " ms";
    }
}
