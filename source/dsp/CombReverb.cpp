#include "CombReverb.h"

#include "LaneOps.h"
#include "VectorTargets.h"

#include <algorithm>
#include <cstring>

namespace gloomwick::dsp
{

namespace
{
    bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }

    // Per-sample values of one stretch live on the stack: any block length
    // goes through in stretches of this size.
    constexpr int stretch = 256;

    constexpr int numCombLanes = CombReverb::CombLanes::numLanes;

    // The framework's denormal guard, spelt out: adding and taking away 0.1
    // leaves anything below its last place at exactly zero.
    constexpr float guard = 0.1f;

    //==============================================================================
    // GCC's vector extensions: the same code compiles to SSE2 in the baseline
    // form and to AVX2 in the wide one, with no intrinsics. This file is built
    // without contracting a multiply and an add into one fused operation, which
    // would round differently from the framework's reverb.
    using lanes::Float4;
    using lanes::Float8;
    using Index4 = lanes::Ints4;
    using Index8 = lanes::Ints8;

    template <typename V>
    GLOOMWICK_KERNEL_BODY void loadUnaligned (V& v, const float* source) noexcept
    {
        std::memcpy (&v, source, sizeof (V));
    }

    template <typename V>
    GLOOMWICK_KERNEL_BODY void storeUnaligned (float* destination, const V& v) noexcept
    {
        std::memcpy (destination, &v, sizeof (V));
    }

    /** Swaps rows and columns of a 4 × 4 block: r[k][s] becomes r[s][k]. */
    GLOOMWICK_KERNEL_BODY void transpose (Float4* r) noexcept
    {
        const auto t0 = __builtin_shuffle (r[0], r[1], Index4 { 0, 4, 1, 5 });
        const auto t1 = __builtin_shuffle (r[0], r[1], Index4 { 2, 6, 3, 7 });
        const auto t2 = __builtin_shuffle (r[2], r[3], Index4 { 0, 4, 1, 5 });
        const auto t3 = __builtin_shuffle (r[2], r[3], Index4 { 2, 6, 3, 7 });
        r[0] = __builtin_shuffle (t0, t2, Index4 { 0, 1, 4, 5 });
        r[1] = __builtin_shuffle (t0, t2, Index4 { 2, 3, 6, 7 });
        r[2] = __builtin_shuffle (t1, t3, Index4 { 0, 1, 4, 5 });
        r[3] = __builtin_shuffle (t1, t3, Index4 { 2, 3, 6, 7 });
    }

    /** Swaps rows and columns of an 8 × 8 block: r[k][s] becomes r[s][k]. */
    GLOOMWICK_KERNEL_BODY void transpose (Float8* r) noexcept
    {
        Float8 t[8], u[8];

        for (int k = 0; k < 8; k += 2)
        {
            t[k] = __builtin_shuffle (r[k], r[k + 1], Index8 { 0, 8, 1, 9, 4, 12, 5, 13 });
            t[k + 1] = __builtin_shuffle (r[k], r[k + 1], Index8 { 2, 10, 3, 11, 6, 14, 7, 15 });
        }

        for (int k = 0; k < 8; k += 4)
        {
            u[k] = __builtin_shuffle (t[k], t[k + 2], Index8 { 0, 1, 8, 9, 4, 5, 12, 13 });
            u[k + 1] = __builtin_shuffle (t[k], t[k + 2], Index8 { 2, 3, 10, 11, 6, 7, 14, 15 });
            u[k + 2] = __builtin_shuffle (t[k + 1], t[k + 3], Index8 { 0, 1, 8, 9, 4, 5, 12, 13 });
            u[k + 3] = __builtin_shuffle (t[k + 1], t[k + 3], Index8 { 2, 3, 10, 11, 6, 7, 14, 15 });
        }

        for (int k = 0; k < 4; ++k)
        {
            r[k] = __builtin_shuffle (u[k], u[k + 4], Index8 { 0, 1, 2, 3, 8, 9, 10, 11 });
            r[k + 4] = __builtin_shuffle (u[k], u[k + 4], Index8 { 4, 5, 6, 7, 12, 13, 14, 15 });
        }
    }

    /** One comb's step, as the framework's comb filter takes it. */
    inline float combStep (float* line, float& last, float input, float damp, float feedbackLevel) noexcept
    {
        const auto output = *line;
        last = (output * (1.0f - damp)) + (last * damp);
        last += guard;
        last -= guard;
        auto temp = input + (last * feedbackLevel);
        temp += guard;
        temp -= guard;
        *line = temp;
        return output;
    }

    /** A block of V's width of samples from a line, starting at position
        and going round the end of the line if it reaches it.
    */
    template <typename V>
    GLOOMWICK_KERNEL_BODY void loadBlock (V& v, const float* line, int position, int size) noexcept
    {
        constexpr int width = static_cast<int> (sizeof (V) / sizeof (float));

        if (position + width <= size)
            return loadUnaligned (v, line + position);

        for (int e = 0; e < width; ++e)
            v[e] = line[position + e < size ? position + e : position + e - size];
    }

    template <typename V>
    GLOOMWICK_KERNEL_BODY void storeBlock (float* line, int position, int size, const V& v) noexcept
    {
        constexpr int width = static_cast<int> (sizeof (V) / sizeof (float));

        if (position + width <= size)
            return storeUnaligned (line + position, v);

        for (int e = 0; e < width; ++e)
            line[position + e < size ? position + e : position + e - size] = v[e];
    }

    /** The first numLanes combs over a stretch: sums[channel][i] is the sum
        of the channel's comb outputs for input[i], added in comb order from
        zero as the framework adds them.

        The combs run one per lane, in blocks of V's width of samples: a
        block of samples from V's width of lines is transposed so that one
        register holds one sample of every comb, stepped, and transposed back.
        A comb's outputs are its line's samples as they stand (each is read
        just before it is overwritten, a whole line length after it was
        written), so the sums are formed from the block as it was loaded, one
        comb after the other. Lines shorter than a block, which only absurdly
        low rates give, and the samples after the last whole block go sample
        by sample.
    */
    template <typename V, int numLanes>
    GLOOMWICK_KERNEL_BODY void runCombsBody (CombReverb::CombLanes& combs,
                                             float* lines,
                                             const float* input,
                                             const float* damp,
                                             const float* feedbackLevel,
                                             float* sumLeft,
                                             float* sumRight,
                                             int numSamples) noexcept
    {
        constexpr int width = static_cast<int> (sizeof (V) / sizeof (float));
        constexpr int numGroups = numLanes / width;
        static_assert (numLanes % width == 0 && numLanes <= numCombLanes);
        constexpr auto groupCount = static_cast<size_t> (numGroups), widthCount = static_cast<size_t> (width);

        auto shortest = combs.size[0];

        for (int lane = 1; lane < numLanes; ++lane)
            shortest = std::min (shortest, combs.size[lane]);

        const auto blockEnd = shortest >= width ? numSamples - numSamples % width : 0;

        V last[groupCount];

        for (int g = 0; g < numGroups; ++g)
            loadUnaligned (last[g], combs.last + g * width);

        for (int i = 0; i < blockEnd; i += width)
        {
            // One group after the other keeps a group's block in registers;
            // the processor still overlaps the groups' chains.
#pragma GCC unroll 4
            for (int g = 0; g < numGroups; ++g)
            {
                V rows[widthCount];

#pragma GCC unroll 8
                for (int k = 0; k < width; ++k)
                {
                    const auto lane = g * width + k;
                    loadBlock (rows[k], lines + combs.start[lane], combs.index[lane], combs.size[lane]);
                }

                const auto firstComb = (g * width) % CombReverb::numCombs;
                auto* sum = (g * width < CombReverb::numCombs ? sumLeft : sumRight) + i;
                V total {};

                if (firstComb != 0)
                    loadUnaligned (total, sum);

#pragma GCC unroll 8
                for (int k = 0; k < width; ++k)
                    total += rows[k];

                storeUnaligned (sum, total);
                transpose (rows);

#pragma GCC unroll 8
                for (int s = 0; s < width; ++s)
                {
                    const auto sample = i + s;
                    const auto d = damp[sample];
                    auto l = (rows[s] * (1.0f - d)) + (last[g] * d);
                    l += guard;
                    l -= guard;
                    auto temp = input[sample] + (l * feedbackLevel[sample]);
                    temp += guard;
                    temp -= guard;
                    last[g] = l;
                    rows[s] = temp;
                }

                transpose (rows);

#pragma GCC unroll 8
                for (int k = 0; k < width; ++k)
                {
                    const auto lane = g * width + k;
                    storeBlock (lines + combs.start[lane], combs.index[lane], combs.size[lane], rows[k]);
                }
            }

            for (int lane = 0; lane < numLanes; ++lane)
            {
                const auto next = combs.index[lane] + width;
                combs.index[lane] = next >= combs.size[lane] ? next - combs.size[lane] : next;
            }
        }

        for (int g = 0; g < numGroups; ++g)
            storeUnaligned (combs.last + g * width, last[g]);

        for (int i = blockEnd; i < numSamples; ++i)
        {
            for (int lane = 0; lane < numLanes; ++lane)
            {
                auto* sum = lane < CombReverb::numCombs ? sumLeft : sumRight;
                const auto output = combStep (lines + combs.start[lane] + combs.index[lane], combs.last[lane], input[i], damp[i], feedbackLevel[i]);
                sum[i] = (lane % CombReverb::numCombs == 0 ? 0.0f : sum[i]) + output;
                combs.index[lane] = combs.index[lane] + 1 == combs.size[lane] ? 0 : combs.index[lane] + 1;
            }
        }
    }

    GLOOMWICK_KERNEL_FORM void runStereoCombsSse2 (CombReverb::CombLanes& combs, float* lines, const float* input, const float* damp, const float* feedbackLevel, float* sumLeft, float* sumRight, int numSamples) noexcept
    {
        runCombsBody<Float4, numCombLanes> (combs, lines, input, damp, feedbackLevel, sumLeft, sumRight, numSamples);
    }

    GLOOMWICK_KERNEL_FORM void runMonoCombsSse2 (CombReverb::CombLanes& combs, float* lines, const float* input, const float* damp, const float* feedbackLevel, float* sum, int numSamples) noexcept
    {
        runCombsBody<Float4, CombReverb::numCombs> (combs, lines, input, damp, feedbackLevel, sum, nullptr, numSamples);
    }

#if GLOOMWICK_HAS_WIDE_TARGET
    GLOOMWICK_KERNEL_FORM GLOOMWICK_WIDE_TARGET void runStereoCombsAvx2 (CombReverb::CombLanes& combs, float* lines, const float* input, const float* damp, const float* feedbackLevel, float* sumLeft, float* sumRight, int numSamples) noexcept
    {
        runCombsBody<Float8, numCombLanes> (combs, lines, input, damp, feedbackLevel, sumLeft, sumRight, numSamples);
    }

    GLOOMWICK_KERNEL_FORM GLOOMWICK_WIDE_TARGET void runMonoCombsAvx2 (CombReverb::CombLanes& combs, float* lines, const float* input, const float* damp, const float* feedbackLevel, float* sum, int numSamples) noexcept
    {
        runCombsBody<Float8, CombReverb::numCombs> (combs, lines, input, damp, feedbackLevel, sum, nullptr, numSamples);
    }
#endif

    bool wideForm() noexcept
    {
        return kernels::active() == kernels::InstructionSet::avx2;
    }

    void runStereoCombs (CombReverb::CombLanes& combs, float* lines, const float* input, const float* damp, const float* feedbackLevel, float* sumLeft, float* sumRight, int numSamples) noexcept
    {
#if GLOOMWICK_HAS_WIDE_TARGET
        if (wideForm())
            return runStereoCombsAvx2 (combs, lines, input, damp, feedbackLevel, sumLeft, sumRight, numSamples);
#endif
        runStereoCombsSse2 (combs, lines, input, damp, feedbackLevel, sumLeft, sumRight, numSamples);
    }

    void runMonoCombs (CombReverb::CombLanes& combs, float* lines, const float* input, const float* damp, const float* feedbackLevel, float* sum, int numSamples) noexcept
    {
#if GLOOMWICK_HAS_WIDE_TARGET
        if (wideForm())
            return runMonoCombsAvx2 (combs, lines, input, damp, feedbackLevel, sum, numSamples);
#endif
        runMonoCombsSse2 (combs, lines, input, damp, feedbackLevel, sum, numSamples);
    }

    //==============================================================================
    /** One all-pass over a piece of its line that does not wrap round: the
        framework's steps, one sample after another, but no sample of the piece
        needs another's result, so they run side by side.
    */
    GLOOMWICK_KERNEL_BODY void runAllPassBody (float* line, float* samples, int numSamples) noexcept
    {
        auto* __restrict buffer = line;
        auto* __restrict x = samples;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto buffered = buffer[i];
            auto temp = x[i] + (buffered * 0.5f);
            temp += guard;
            temp -= guard;
            buffer[i] = temp;
            x[i] = buffered - x[i];
        }
    }

    GLOOMWICK_KERNEL_FORMS (runAllPass, (float* line, float* samples, int numSamples), (line, samples, numSamples))

    /** left = wetLeft wet1 + wetRight wet2 + left dry, and the same for right. */
    GLOOMWICK_KERNEL_BODY void mixStereoBody (float* left, float* right, const float* wetLeft, const float* wetRight, const float* dry, const float* wet1, const float* wet2, int numSamples) noexcept
    {
        auto* __restrict l = left;
        auto* __restrict r = right;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto newLeft = wetLeft[i] * wet1[i] + wetRight[i] * wet2[i] + l[i] * dry[i];
            const auto newRight = wetRight[i] * wet1[i] + wetLeft[i] * wet2[i] + r[i] * dry[i];
            l[i] = newLeft;
            r[i] = newRight;
        }
    }

    GLOOMWICK_KERNEL_FORMS (mixStereo,
                            (float* left, float* right, const float* wetLeft, const float* wetRight, const float* dry, const float* wet1, const float* wet2, int numSamples),
                            (left, right, wetLeft, wetRight, dry, wet1, wet2, numSamples))

    GLOOMWICK_KERNEL_BODY void mixMonoBody (float* samples, const float* wet, const float* dry, const float* wet1, int numSamples) noexcept
    {
        auto* __restrict x = samples;

        for (int i = 0; i < numSamples; ++i)
            x[i] = wet[i] * wet1[i] + x[i] * dry[i];
    }

    GLOOMWICK_KERNEL_FORMS (mixMono,
                            (float* samples, const float* wet, const float* dry, const float* wet1, int numSamples),
                            (samples, wet, dry, wet1, numSamples))

} // namespace

//==============================================================================
CombReverb::CombReverb()
{
    setParameters (juce::Reverb::Parameters());
    setSampleRate (44100.0);
}

void CombReverb::setParameters (const juce::Reverb::Parameters& newParameters) noexcept
{
    const auto wet = newParameters.wetLevel * 3.0f;
    dryGain.setTargetValue (newParameters.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;

    if (isFrozen (parameters.freezeMode))
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * 0.4f);
        feedback.setTargetValue (parameters.roomSize * 0.28f + 0.7f);
    }
}

void CombReverb::setSampleRate (double sampleRate)
{
    static constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
    static constexpr int allPassTunings[] = { 556, 441, 341, 225 };
    constexpr int stereoSpread = 23;
    const auto rate = (int) sampleRate;
    const auto lengthOf = [rate] (int tuning)
    { return std::max ((rate * tuning) / 44100, 1); };

    // A line's place in the shared buffer; the buffer's size is the sum of the lengths.
    int total = 0;
    const auto place = [&total] (int length)
    {
        const auto start = total;
        total += length;
        return start;
    };

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto spread = channel * stereoSpread;

        for (int i = 0; i < numCombs; ++i)
        {
            const auto lane = channel * numCombs + i;
            combs.size[lane] = lengthOf (combTunings[i] + spread);
            combs.start[lane] = place (combs.size[lane]);
            combs.index[lane] = 0;
        }

        for (size_t i = 0; i < (size_t) numAllPasses; ++i)
        {
            auto& line = allPasses[(size_t) channel][i];
            line.size = lengthOf (allPassTunings[i] + spread);
            line.start = place (line.size);
            line.index = 0;
        }
    }

    lines.assign ((size_t) total, 0.0f);
    reset();

    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoother->reset (sampleRate, 0.01);
}

void CombReverb::reset() noexcept
{
    std::fill (lines.begin(), lines.end(), 0.0f);
    std::fill (std::begin (combs.last), std::end (combs.last), 0.0f);
}

//==============================================================================
void CombReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples; done += stretch)
        processStretch (left + done, right + done, std::min (stretch, numSamples - done));
}

void CombReverb::processMono (float* samples, int numSamples) noexcept
{
    for (int done = 0; done < numSamples; done += stretch)
        processStretch (samples + done, nullptr, std::min (stretch, numSamples - done));
}

void CombReverb::processStretch (float* left, float* right, int numSamples) noexcept
{
    const auto numChannels = right != nullptr ? 2 : 1;
    float input[stretch], damp[stretch], feedbackLevel[stretch];
    float wet[2][stretch];

    if (numChannels == 2)
        for (int i = 0; i < numSamples; ++i)
            input[i] = (left[i] + right[i]) * gain;
    else
        for (int i = 0; i < numSamples; ++i)
            input[i] = left[i] * gain;

    damping.fill (damp, numSamples);
    feedback.fill (feedbackLevel, numSamples);

    if (numChannels == 2)
        runStereoCombs (combs, lines.data(), input, damp, feedbackLevel, wet[0], wet[1], numSamples);
    else
        runMonoCombs (combs, lines.data(), input, damp, feedbackLevel, wet[0], numSamples);

    // Each all-pass takes the whole stretch in turn; a piece ends where its line wraps round.
    for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
    {
        for (auto& line : allPasses[channel])
        {
            for (int done = 0; done < numSamples;)
            {
                const auto n = std::min (numSamples - done, line.size - line.index);
                runAllPass (lines.data() + line.start + line.index, wet[channel] + done, n);
                line.index = line.index + n == line.size ? 0 : line.index + n;
                done += n;
            }
        }
    }

    // The setting arrays of the combs are free again: they take the mix's.
    auto* dry = damp;
    auto* wet1 = feedbackLevel;
    auto* wet2 = input;
    dryGain.fill (dry, numSamples);
    wetGain1.fill (wet1, numSamples);

    if (numChannels == 2)
    {
        wetGain2.fill (wet2, numSamples);
        mixStereo (left, right, wet[0], wet[1], dry, wet1, wet2, numSamples);
    }
    else
    {
        mixMono (left, wet[0], dry, wet1, numSamples);
    }
}

} // namespace gloomwick::dsp
