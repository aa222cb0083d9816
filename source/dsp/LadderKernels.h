#pragma once

#include "BankColumns.h"
#include "FastMath.h"
#include "Voicing.h"

// The envelopes, the saturation and the ladders of the voice bank, for a
// register of lanes of any width: written once with GCC's vector extensions
// and instantiated for SSE2 and for AVX2 (BankWidth.cpp).

namespace gloomwick::dsp::bank
{

/** Envelope::getNextSample() for a register of lanes, stage by stage as
        masks; the stages are Envelope::State's numbers.
    */
template <typename V>
struct EnvelopeGroup
{
    V stage, level, attackRate, decayRate, releaseRate, sustain;

    static constexpr float idle = (float) Envelope::State::idle, attack = (float) Envelope::State::attack,
                           decay = (float) Envelope::State::decay, sustaining = (float) Envelope::State::sustain,
                           release = (float) Envelope::State::release;

    void load (const VoiceLanes::EnvelopeArrays& e, int first) noexcept
    {
        stage = lanes::load<V> (e.stage + first);
        level = lanes::load<V> (e.level + first);
        attackRate = lanes::load<V> (e.attackRate + first);
        decayRate = lanes::load<V> (e.decayRate + first);
        releaseRate = lanes::load<V> (e.releaseRate + first);
        sustain = lanes::load<V> (e.sustain + first);
    }

    void store (VoiceLanes::EnvelopeArrays& e, int first) const noexcept
    {
        lanes::store (e.stage + first, stage);
        lanes::store (e.level + first, level);
    }

    /** True if no lane's value moves: each sustains or is idle. */
    bool isHeld() const noexcept
    {
        const auto held = (stage == sustaining) | (stage == idle);

        for (int lane = 0; lane < (int) (sizeof (V) / sizeof (float)); ++lane)
            if (held[lane] == 0)
                return false;

        return true;
    }

    forcedinline V step() noexcept
    {
        const auto inAttack = stage == attack;
        const auto inDecay = stage == decay;
        const auto inRelease = stage == release;

        const V up = level + attackRate;
        const V down = level - decayRate;
        const V fall = level - releaseRate;

        const auto topped = inAttack & (up >= 1.0f);
        const auto settled = inDecay & (down <= sustain);
        const auto ended = inRelease & (fall <= 0.0f);

        V next = inAttack ? up : level;
        next = inDecay ? down : next;
        next = inRelease ? fall : next;
        next = stage == sustaining ? sustain : next;
        next = topped ? broadcast<V> (1.0f) : next;
        next = settled ? sustain : next;
        next = ended ? V {} : next;

        const V afterAttack = decayRate > 0.0f ? broadcast<V> (decay) : broadcast<V> (sustaining);
        V nextStage = topped ? afterAttack : stage;
        nextStage = settled ? broadcast<V> (sustaining) : nextStage;
        nextStage = ended ? broadcast<V> (idle) : nextStage;

        level = next;
        stage = nextStage;
        return stage == idle ? V {} : level;
    }
};

/** The voice's ladder and coupling high-pass step (GrooveVoice's
        LadderStepper) for a register of lanes.
    */
template <typename V>
struct LadderGroup
{
    V s0, s1, s2, s3, z, dirt, feedbackInput, feedbackScale;
    V blockerInput, blockerOutput, blockerPole;

    forcedinline V step (V input, V g, V gain) noexcept
    {
        using Tanh = fast::TanhRational;

        const V a = 1.0f - g;
        const V g2 = g * g;
        const V g3 = g2 * g;
        const V g4 = g2 * g2;

        const V xd = dirt * s0;
        const V yd = xd * xd;
        const V yd2 = yd * yd;
        const V dirtTerm = (xd * voicing.filter.dirtAmount) * Tanh::numerator (yd, yd2) / Tanh::denominator (yd, yd2);

        const V c0 = a * s0 - g * dirtTerm;
        const V c1 = a * s1 + g * c0;
        const V c2 = a * s2 + g * c1;
        const V c3 = a * s3 + g * c2;

        const V yf = z * z;
        const V yf2 = yf * yf;
        const V e = input + (z * feedbackScale) * Tanh::numerator (yf, yf2) / Tanh::denominator (yf, yf2);

        const V x = clampSymmetric (e, Tanh::limit);
        const V y = x * x;
        const V y2 = y * y;
        const V shaped = Tanh::numerator (y, y2) * (1.0f / Tanh::denominator (y, y2));

        s0 = c0 + (x * g) * shaped;
        s1 = c1 + (x * g2) * shaped;
        s2 = c2 + (x * g3) * shaped;
        s3 = c3 + (x * g4) * shaped;
        z = feedbackInput * c3 + (x * (feedbackInput * g4)) * shaped;

        blockerOutput = (s3 - blockerInput) + blockerPole * blockerOutput;
        blockerInput = s3;

        return clampSymmetric (gain * blockerOutput, voicing.outputLimit);
    }
};

/** The ladder's input for a register of lanes: the main mix, the layers,
        noise and click, through the input saturation (already scaled by the
        ladder's input drive).
    */
template <typename V>
struct SaturationGroup
{
    using Mask = decltype (V {} > V {});

    V k, gain;
    Mask hasLayers;

    void load (const VoiceLanes::Sources& state, int first) noexcept
    {
        k = lanes::load<V> (state.saturatorK + first);
        gain = lanes::load<V> (state.saturatorGain + first);
        hasLayers = lanes::load<V> (state.hasLayers + first) > 0.0f;
    }

    forcedinline V operator() (const BankColumns& c, int offset) const noexcept
    {
        using Tanh = fast::TanhRational;

        const V main = lanes::load<V> (c.mainMix + offset);
        const V sources = hasLayers ? main + lanes::load<V> (c.layerSum + offset) : main;
        const V mix = sources + lanes::load<V> (c.noise + offset) + lanes::load<V> (c.click + offset);

        const V x = clampSymmetric (k * mix, Tanh::limit);
        const V y = x * x;
        const V y2 = y * y;
        return (x * gain) * Tanh::numerator (y, y2) / Tanh::denominator (y, y2);
    }
};

/** Runs numGroups registers of lanes through a chunk and sums their outputs
        into mix, leaving out the lanes without a playing voice (not in
        playing, one bit per lane).

        Summed in the registers, the voices' outputs add up in the order their
        lanes give. A sum in another order rounds differently, so where the
        playing lanes leave gaps below the last register (ordered), each
        sample's outputs are first moved side by side into the lowest lanes,
        as the voices would sit without the gaps, and summed from there.
    */
template <typename V, size_t numGroups, bool ordered>
forcedinline void runLadders (VoiceLanes::Ladders& state, const VoiceLanes::Sources& sources, BankColumns& c, unsigned playing, unsigned silentGroups, float* mix, int numSamples) noexcept
{
    constexpr int width = lanes::widthOf<V>;
    constexpr int stride = VoiceLanes::size;

    LadderGroup<V> groups[numGroups];
    SaturationGroup<V> saturation[numGroups];

    for (size_t k = 0; k < numGroups; ++k)
    {
        const auto first = (int) k * width;
        saturation[k].load (sources, first);
        groups[k] = { load<V> (state.s0 + first), load<V> (state.s1 + first), load<V> (state.s2 + first), load<V> (state.s3 + first), load<V> (state.z + first), load<V> (state.dirt + first), load<V> (state.feedbackInput + first), load<V> (state.feedbackScale + first), load<V> (state.blockerInput + first), load<V> (state.blockerOutput + first), load<V> (state.blockerPole + first) };
    }

    // Lanes without a playing voice are left out of the sum, whatever
    // their ladders hold.
    using Mask = decltype (V {} > V {});
    Mask inUse[numGroups];

    for (size_t k = 0; k < numGroups; ++k)
        for (int lane = 0; lane < width; ++lane)
            inUse[k][lane] = ((playing >> ((int) k * width + lane)) & 1u) != 0 ? -1 : 0;

    // With gaps: register m of the voices side by side takes, in its lane l,
    // the output of the (m * width + l)th playing lane, which register k holds
    // in its lane pick[m][k][l] where from[m][k] says so. Side by side, the
    // voices fill only the first `packedGroups` registers.
    using Ints = IntsOf<V>;
    Ints pick[numGroups][numGroups] {};
    Mask from[numGroups][numGroups] {};
    bool anyFrom[numGroups][numGroups] {};
    int packedGroups = 0;

    if constexpr (ordered)
    {
        int rank = 0;

        for (int lane = 0; lane < (int) numGroups * width; ++lane)
        {
            if (((playing >> lane) & 1u) == 0)
                continue;

            const auto m = (size_t) (rank / width), k = (size_t) (lane / width);
            pick[m][k][rank % width] = lane % width;
            from[m][k][rank % width] = -1;
            anyFrom[m][k] = true;
            ++rank;
        }

        packedGroups = (rank + width - 1) / width;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        V sum {};
        V outs[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto offset = i * stride + (int) k * width;

            if (((silentGroups >> k) & 1) != 0)
            {
                outs[k] = V {};
                continue;
            }

            const V step = groups[k].step (saturation[k](c, offset), load<V> (c.coefficient + offset), load<V> (c.gain + offset));
            const V out = inUse[k] ? step : V {};

            if constexpr (ordered)
                outs[k] = out;
            else
                sum += out;
        }

        if constexpr (ordered)
        {
            for (size_t m = 0; m < numGroups; ++m)
            {
                if ((int) m >= packedGroups)
                    break;

                V packed {};

                for (size_t k = 0; k < numGroups; ++k)
                    if (anyFrom[m][k])
                        packed = from[m][k] ? __builtin_shuffle (outs[k], pick[m][k]) : packed;

                sum += packed;
            }
        }

        auto total = 0.0f;

        for (int lane = 0; lane < width; ++lane)
            total += sum[lane];

        mix[i] = total;
    }

    for (size_t k = 0; k < numGroups; ++k)
    {
        const auto first = (int) k * width;
        store (state.s0 + first, groups[k].s0);
        store (state.s1 + first, groups[k].s1);
        store (state.s2 + first, groups[k].s2);
        store (state.s3 + first, groups[k].s3);
        store (state.z + first, groups[k].z);
        store (state.blockerInput + first, groups[k].blockerInput);
        store (state.blockerOutput + first, groups[k].blockerOutput);
    }
}

/** The ladder's coefficient from the filter envelope's value, as the voice
        works it out on its own.
    */
template <typename V>
forcedinline V coefficientOf (V filterEnv, V base, V octaves, V limit, V toExponent) noexcept
{
    const V cutoff = base * fast::exp2Lanes<V, BitsOf<V>> (filterEnv * octaves);
    const V atLeast = cutoff < voicing.filter.minCutoffHz ? broadcast<V> (voicing.filter.minCutoffHz) : cutoff;
    const V limited = limit < atLeast ? limit : atLeast;
    return 1.0f - fast::exp2Lanes<V, BitsOf<V>> (limited * toExponent);
}

/** Steps both envelopes of numGroups registers of lanes through a chunk and
        writes each sample's output gain (amplitude envelope, velocity and
        gate) and ladder coefficient (from the filter envelope), as the voice
        does on its own. A lane takes the shared gate or its own.
    */
template <typename V, size_t numGroups>
forcedinline void runEnvelopes (VoiceLanes::Envelopes& state, const float* sharedGate, const float* ownGate, float* gain, float* coefficient, int numSamples) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    constexpr int stride = VoiceLanes::size;
    using Mask = decltype (V {} > V {});

    EnvelopeGroup<V> amp[numGroups], filter[numGroups];
    V velocityGain[numGroups], cutoffBase[numGroups], cutoffEnvOctaves[numGroups], cutoffLimit[numGroups], cutoffToExponent[numGroups];
    Mask sharesGate[numGroups];
    bool filterHeld = true, ampHeld = true;

    for (size_t k = 0; k < numGroups; ++k)
    {
        const auto first = (int) k * width;
        amp[k].load (state.amp, first);
        filter[k].load (state.filter, first);
        velocityGain[k] = load<V> (state.velocityGain + first);
        cutoffBase[k] = load<V> (state.cutoffBase + first);
        cutoffEnvOctaves[k] = load<V> (state.cutoffEnvOctaves + first);
        cutoffLimit[k] = load<V> (state.cutoffLimit + first);
        cutoffToExponent[k] = load<V> (state.cutoffToExponent + first);
        sharesGate[k] = load<V> (state.sharesGate + first) > 0.0f;
        filterHeld = filterHeld && filter[k].isHeld();
        ampHeld = ampHeld && amp[k].isHeld();
    }

    V heldCoefficient[numGroups] {};

    // While every envelope holds (a chord sustains), one step of each
    // gives its value for the whole chunk; only the gate moves the gain.
    if (ampHeld && filterHeld)
    {
        V heldGain[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            heldGain[k] = amp[k].step() * velocityGain[k];
            heldCoefficient[k] = coefficientOf (filter[k].step(), cutoffBase[k], cutoffEnvOctaves[k], cutoffLimit[k], cutoffToExponent[k]);
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const V shared = broadcast<V> (sharedGate[i]);

            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                store (gain + offset, heldGain[k] * (sharesGate[k] ? shared : load<V> (ownGate + offset)));
                store (coefficient + offset, heldCoefficient[k]);
            }
        }

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            amp[k].store (state.amp, first);
            filter[k].store (state.filter, first);
        }

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const V shared = broadcast<V> (sharedGate[i]);

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto offset = i * stride + (int) k * width;
            const V gate = sharesGate[k] ? shared : load<V> (ownGate + offset);
            store (gain + offset, amp[k].step() * velocityGain[k] * gate);

            const V filterEnv = filter[k].step();

            // While every filter envelope holds, the chunk shares one coefficient per lane.
            if (! filterHeld)
                store (coefficient + offset, coefficientOf (filterEnv, cutoffBase[k], cutoffEnvOctaves[k], cutoffLimit[k], cutoffToExponent[k]));
            else if (i == 0)
                heldCoefficient[k] = coefficientOf (filterEnv, cutoffBase[k], cutoffEnvOctaves[k], cutoffLimit[k], cutoffToExponent[k]);
        }
    }

    if (filterHeld)
        for (int i = 0; i < numSamples; ++i)
            for (size_t k = 0; k < numGroups; ++k)
                store (coefficient + i * stride + (int) k * width, heldCoefficient[k]);

    for (size_t k = 0; k < numGroups; ++k)
    {
        const auto first = (int) k * width;
        amp[k].store (state.amp, first);
        filter[k].store (state.filter, first);
    }
}

} // namespace gloomwick::dsp::bank
