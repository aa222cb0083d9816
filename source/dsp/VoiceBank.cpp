// The kernels below pass vectors of eight floats between inline functions;
// they are always inlined into a function compiled for AVX2, so the baseline's
// calling convention for such vectors never comes into play.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "VoiceBank.h"

#include "ControlSteps.h"
#include "FastMath.h"
#include "LaneOps.h"
#include "VectorTargets.h"
#include "Voicing.h"
#include "WaveShapes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gloomwick::dsp
{

namespace
{
    // GCC's vector extensions: the same code compiles to SSE2 in the baseline
    // kernels and to AVX2 and FMA in the wide ones, with no intrinsics.
    using lanes::allLanesEqual;
    using lanes::anyLane;
    using lanes::broadcast;
    using lanes::load;
    using lanes::store;

    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef float Float8 __attribute__ ((vector_size (32)));
    typedef std::uint32_t Bits4 __attribute__ ((vector_size (16)));
    typedef std::uint32_t Bits8 __attribute__ ((vector_size (32)));

    template <typename V>
    using BitsOf = std::conditional_t<sizeof (V) == sizeof (Bits8), Bits8, Bits4>;

    /** The main oscillators' phases of every lane, and whether B follows A. */
    struct alignas (32) PhaseLanes
    {
        float a[VoiceBank::maxVoices], b[VoiceBank::maxVoices], sub[VoiceBank::maxVoices], interval[VoiceBank::maxVoices];
        float previousA[VoiceBank::maxVoices];
        float hardSync[VoiceBank::maxVoices]; // 1 or 0
    };

    /** The voices' vibrato phases, pitch envelopes and click levels, and their steps. */
    struct alignas (32) ControlLanes
    {
        float vibratoPhase[VoiceBank::maxVoices], vibratoIncrement[VoiceBank::maxVoices];
        float pitchEnv[VoiceBank::maxVoices], pitchEnvDecay[VoiceBank::maxVoices];
        float click[VoiceBank::maxVoices], clickDecay[VoiceBank::maxVoices];
    };

    /** One envelope (Envelope::Lane) of every lane, one array per value. */
    struct alignas (32) EnvelopeArrays
    {
        float stage[VoiceBank::maxVoices], level[VoiceBank::maxVoices];
        float attackRate[VoiceBank::maxVoices], decayRate[VoiceBank::maxVoices], releaseRate[VoiceBank::maxVoices], sustain[VoiceBank::maxVoices];

        void set (int lane, const Envelope::Lane& e) noexcept
        {
            stage[lane] = e.stage;
            level[lane] = e.level;
            attackRate[lane] = e.attackRate;
            decayRate[lane] = e.decayRate;
            releaseRate[lane] = e.releaseRate;
            sustain[lane] = e.sustain;
        }

        Envelope::Lane get (int lane) const noexcept
        {
            return { stage[lane], level[lane], attackRate[lane], decayRate[lane], releaseRate[lane], sustain[lane] };
        }
    };

    /** Both envelopes of every lane and what turns them into the output gain
        and the ladder's coefficient (GrooveVoice::EnvelopeLanes), and whether
        the lane's gate is the first lane's.
    */
    struct alignas (32) EnvelopeLanes
    {
        EnvelopeArrays amp, filter;
        float velocityGain[VoiceBank::maxVoices], cutoffBase[VoiceBank::maxVoices], cutoffEnvOctaves[VoiceBank::maxVoices];
        float cutoffLimit[VoiceBank::maxVoices], cutoffToExponent[VoiceBank::maxVoices];
        float sharesGate[VoiceBank::maxVoices]; // 1 or 0
    };

    /** What turns every lane's controls into its pitch and increments
        (GrooveVoice::PitchLane), and whether its wobble is the first lane's.
    */
    struct alignas (32) PitchLanes
    {
        float f0[VoiceBank::maxVoices], inverseSampleRate[VoiceBank::maxVoices], driftCents[VoiceBank::maxVoices];
        float wobbleDepth[VoiceBank::maxVoices], vibratoDepth[VoiceBank::maxVoices];
        float ratioB[VoiceBank::maxVoices], ratioInterval[VoiceBank::maxVoices];
        float sharesWobble[VoiceBank::maxVoices]; // 1 or 0
    };

    /** What turns every lane's phases into the ladder's input
        (GrooveVoice::SourceLane): waveforms by their codes, widths, levels and
        the saturation.
    */
    struct alignas (32) SourceLanes
    {
        float waveA[VoiceBank::maxVoices], waveB[VoiceBank::maxVoices], waveSub[VoiceBank::maxVoices];
        float widthA[VoiceBank::maxVoices], widthB[VoiceBank::maxVoices];
        float levelA[VoiceBank::maxVoices], levelB[VoiceBank::maxVoices], levelSub[VoiceBank::maxVoices], levelInterval[VoiceBank::maxVoices];
        float saturatorK[VoiceBank::maxVoices], saturatorGain[VoiceBank::maxVoices];
        float hasLayers[VoiceBank::maxVoices]; // 1 or 0
    };

    /** Every lane's layers (GrooveVoice::LayerLane), slot by slot: waveforms
        by their codes, the constants and the phase and level each carries. A
        slot a voice leaves empty is silent: no waveform and no level.
    */
    struct alignas (32) LayerLanes
    {
        static constexpr int numSlots = GrooveVoice::maxLayers;

        float wave[numSlots][VoiceBank::maxVoices], width[numSlots][VoiceBank::maxVoices];
        float driftShare[numSlots][VoiceBank::maxVoices], ratio[numSlots][VoiceBank::maxVoices];
        float level[numSlots][VoiceBank::maxVoices], decay[numSlots][VoiceBank::maxVoices];
        float ringOffset[numSlots][VoiceBank::maxVoices], ringScale[numSlots][VoiceBank::maxVoices];
        float gritty[numSlots][VoiceBank::maxVoices]; // 1 or 0
        float grit[numSlots][VoiceBank::maxVoices], gritSteps[numSlots][VoiceBank::maxVoices], gritDrive[numSlots][VoiceBank::maxVoices];
        float phase[numSlots][VoiceBank::maxVoices], amp[numSlots][VoiceBank::maxVoices];
        int slotsInUse = 0; // the most layers any lane has

        void clear (int slot, int lane) noexcept
        {
            set (slot, lane, { -1, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, false, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f });
        }

        void set (int slot, int lane, const GrooveVoice::LayerLane& l) noexcept
        {
            const auto s = (size_t) slot;
            wave[s][lane] = (float) l.wave;
            width[s][lane] = waves::widthFor ((Waveform) l.wave, l.pulseWidth);
            driftShare[s][lane] = l.driftShare;
            ratio[s][lane] = l.ratio;
            level[s][lane] = l.level;
            decay[s][lane] = l.decay;
            ringOffset[s][lane] = l.ringOffset;
            ringScale[s][lane] = l.ringScale;
            gritty[s][lane] = l.gritty ? 1.0f : 0.0f;
            grit[s][lane] = l.grit;
            gritSteps[s][lane] = l.gritSteps;
            gritDrive[s][lane] = l.gritDrive;
            phase[s][lane] = l.phase;
            amp[s][lane] = l.amp;
        }
    };

    /** The ladder and coupling high-pass state of every lane, one array per stage. */
    struct alignas (32) LadderLanes
    {
        float s0[VoiceBank::maxVoices], s1[VoiceBank::maxVoices], s2[VoiceBank::maxVoices], s3[VoiceBank::maxVoices];
        float z[VoiceBank::maxVoices]; // the feedback tap, (1 + resonance) * s3, see GrooveVoice
        float dirt[VoiceBank::maxVoices], feedbackInput[VoiceBank::maxVoices], feedbackScale[VoiceBank::maxVoices];
        float blockerInput[VoiceBank::maxVoices], blockerOutput[VoiceBank::maxVoices], blockerPole[VoiceBank::maxVoices];
    };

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

        void load (const EnvelopeArrays& e, int first) noexcept
        {
            stage = lanes::load<V> (e.stage + first);
            level = lanes::load<V> (e.level + first);
            attackRate = lanes::load<V> (e.attackRate + first);
            decayRate = lanes::load<V> (e.decayRate + first);
            releaseRate = lanes::load<V> (e.releaseRate + first);
            sustain = lanes::load<V> (e.sustain + first);
        }

        void store (EnvelopeArrays& e, int first) const noexcept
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

    template <typename V>
    forcedinline V clampSymmetric (V x, float limit) noexcept
    {
        const V hi = x < limit ? x : limit;
        return hi > -limit ? hi : -limit;
    }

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

    template <typename V>
    forcedinline V wrapAfterAdvance (V phase, V increment) noexcept
    {
        const V next = phase + increment;
        return next >= 1.0f ? next - 1.0f : next;
    }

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

        void load (const SourceLanes& state, int first) noexcept
        {
            k = lanes::load<V> (state.saturatorK + first);
            gain = lanes::load<V> (state.saturatorGain + first);
            hasLayers = lanes::load<V> (state.hasLayers + first) > 0.0f;
        }

        forcedinline V operator() (const VoiceBankColumns& c, int offset) const noexcept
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

    /** Runs numGroups registers of lanes through a chunk and sums their outputs,
        leaving out the lanes at numLanes and above.
    */
    template <typename V, size_t numGroups>
    forcedinline void runLadders (LadderLanes& state, const SourceLanes& sources, const VoiceBankColumns& c, int numLanes, unsigned silentGroups, float* mix, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;

        LadderGroup<V> groups[numGroups];
        SaturationGroup<V> saturation[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            saturation[k].load (sources, first);
            groups[k] = { load<V> (state.s0 + first), load<V> (state.s1 + first), load<V> (state.s2 + first), load<V> (state.s3 + first), load<V> (state.z + first), load<V> (state.dirt + first), load<V> (state.feedbackInput + first), load<V> (state.feedbackScale + first), load<V> (state.blockerInput + first), load<V> (state.blockerOutput + first), load<V> (state.blockerPole + first) };
        }

        // Lanes beyond the playing voices are left out of the sum.
        V inUse[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
            for (int lane = 0; lane < width; ++lane)
                inUse[k][lane] = (int) k * width + lane < numLanes ? 1.0f : 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            V sum {};

            for (size_t k = 0; k < numGroups; ++k)
            {
                if (((silentGroups >> k) & 1) != 0)
                    continue;

                const auto offset = i * stride + (int) k * width;
                sum += inUse[k] * groups[k].step (saturation[k](c, offset), load<V> (c.coefficient + offset), load<V> (c.gain + offset));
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
    forcedinline void runEnvelopes (EnvelopeLanes& state, const float* sharedGate, const float* ownGate, float* gain, float* coefficient, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;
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

    /** A phase increment (a frequency times the inverse of the sample rate),
        limited to 0..0.49 of a cycle per sample.
    */
    template <typename V>
    forcedinline V limitIncrement (V perSample) noexcept
    {
        const V atLeast = perSample < 0.0f ? V {} : perSample;
        return voicing.pitch.maxIncrement < atLeast ? broadcast<V> (voicing.pitch.maxIncrement) : atLeast;
    }

    /** The waveforms a register of lanes plays on one oscillator: one for all
        of them (the usual case, chosen once per chunk) or a mix of codes.
    */
    template <typename V>
    struct WaveChoice
    {
        V code;
        int single = -1; // the one Waveform of every lane, or -1
        unsigned present = 0; // the codes 0..4 some lane has, one bit each

        void load (const float* codes, int first) noexcept
        {
            constexpr int width = (int) (sizeof (V) / sizeof (float));
            code = gloomwick::dsp::load<V> (codes + first);
            present = 0;

            for (int lane = 0; lane < width; ++lane)
                if (code[lane] >= 0.0f && code[lane] <= 4.0f)
                    present |= 1u << (int) code[lane];

            single = (int) code[0];

            for (int lane = 1; lane < width; ++lane)
                if (! juce::exactlyEqual (code[lane], code[0]))
                    single = -1;

            if (code[0] < 0.0f || code[0] > 4.0f)
                single = single >= 0 ? 5 : -1; // silent for every lane
        }

        /** True if some lane's waveform has steps to correct, which takes the
            inverse of its increment.
        */
        bool needsInverse() const noexcept
        {
            return (present & ((1u << (int) Waveform::saw) | (1u << (int) Waveform::square) | (1u << (int) Waveform::pulse))) != 0;
        }

        /** The waveforms' values, given waves::inverseOf (increment) where needsInverse(). */
        forcedinline V operator() (V phase, V increment, V pulseWidth, V inverse) const noexcept
        {
            if (single >= 0)
                return waves::shape ((Waveform) single, phase, increment, pulseWidth, inverse);

            V out {};

            for (int w = 0; w <= 4; ++w)
                if ((present & (1u << w)) != 0)
                    out = code == (float) w ? waves::shape ((Waveform) w, phase, increment, pulseWidth, inverse) : out;

            return out;
        }

        forcedinline V operator() (V phase, V increment, V pulseWidth) const noexcept
        {
            return (*this) (phase, increment, pulseWidth, needsInverse() ? waves::inverseOf (increment) : V {});
        }
    };

    /** One register of lanes through a chunk, from the voices' controls to
        their oscillators' mix, as the voice does on its own:
        - the controls: vibrato phase, pitch envelope and click level (the
          click level goes to its column for the voices' noise and click);
        - the pitch: wobble, drift and vibrato in cents and the pitch envelope
          give the frequency, and from it the main oscillators' increments;
          with layers, also the layers' common increment (the frequency with
          the layers' share of the wobble, per sample of a cycle), which each
          layer scales by its own ratio and drift;
        - the main oscillators' phases: each sample's phase, then its advance;
          with hard sync, B restarts from 0 in every sample in which A wraps;
        - their waveforms and mix, summed in the voice's order; oscillator A's
          waveform is kept for the layers' ring modulation.

        Left out where they give the same values: the sine of a wobble the
        lanes share (worked out once per sample for all of them), a vibrato of
        no depth, and the pitch envelope once it has settled in every lane.
    */
    template <typename V>
    forcedinline void runOscillatorGroup (ControlLanes& controls, const PitchLanes& pitch, PhaseLanes& phases, const SourceLanes& sources, int first, const float* sharedWobble, bool withLayers, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int stride = VoiceBank::maxVoices;
        using Mask = decltype (V {} > V {});

        V vibratoPhase = load<V> (controls.vibratoPhase + first);
        const V vibratoIncrement = load<V> (controls.vibratoIncrement + first);
        V semitones = load<V> (controls.pitchEnv + first);
        const V pitchEnvDecay = load<V> (controls.pitchEnvDecay + first);
        V click = load<V> (controls.click + first);
        const V clickDecay = load<V> (controls.clickDecay + first);

        const V f0 = load<V> (pitch.f0 + first);
        const V inverseRate = load<V> (pitch.inverseSampleRate + first);
        const V driftCents = load<V> (pitch.driftCents + first);
        const V wobbleDepth = load<V> (pitch.wobbleDepth + first);
        const V vibratoDepth = load<V> (pitch.vibratoDepth + first);
        const V ratioB = load<V> (pitch.ratioB + first);
        const V ratioInterval = load<V> (pitch.ratioInterval + first);
        const Mask sharesWobble = load<V> (pitch.sharesWobble + first) > 0.0f;
        const bool ownWobble = anyLane (! sharesWobble);
        const bool noVibrato = allLanesEqual (vibratoDepth, 0.0f);
        const bool pitchEnvSettled = ! anyLane ((semitones > 0.001f) | (semitones < -0.001f)); // see nextPitchEnvelope
        const V settledPitchEnvFactor = f0 * fast::exp2Lanes<V, BitsOf<V>> (semitones / 12.0f);

        V a = load<V> (phases.a + first), b = load<V> (phases.b + first), sub = load<V> (phases.sub + first);
        V interval = load<V> (phases.interval + first), previousA = load<V> (phases.previousA + first);
        const Mask hardSync = load<V> (phases.hardSync + first) > 0.0f;

        WaveChoice<V> waveA, waveB, waveSub;
        waveA.load (sources.waveA, first);
        waveB.load (sources.waveB, first);
        waveSub.load (sources.waveSub, first);
        const V widthA = load<V> (sources.widthA + first), widthB = load<V> (sources.widthB + first);
        const V levelA = load<V> (sources.levelA + first), levelB = load<V> (sources.levelB + first);
        const V levelSub = load<V> (sources.levelSub + first), levelInterval = load<V> (sources.levelInterval + first);
        // B's increment is A's where it plays at A's pitch (no detune).
        const bool bFollowsA = allLanesEqual (ratioB, 1.0f);
        const bool inverseOfA = waveA.needsInverse() || waveSub.needsInverse() || (bFollowsA && waveB.needsInverse());
        // Most sounds leave the interval oscillator out; its phase still runs.
        const bool intervalSilent = allLanesEqual (levelInterval, 0.0f);
        const V half = broadcast<V> (0.5f);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto offset = i * stride + first;

            // Each control's value in this sample, then its step.
            const V vibratoNow = vibratoPhase;
            vibratoPhase = nextVibratoPhase (vibratoPhase, vibratoIncrement);
            const V pitchEnv = semitones;
            semitones = nextPitchEnvelope (semitones, pitchEnvDecay);
            store (c.clickLevel + offset, click);
            click = click * clickDecay;

            const V shared = broadcast<V> (sharedWobble[i]);
            const V sine = ownWobble ? (sharesWobble ? shared : fast::sinLanes (load<V> (c.ownWobbleArgument + offset))) : shared;
            const V wobble = sine * wobbleDepth;
            const V vibrato = noVibrato ? V {} : fast::sinLanes (vibratoNow) * vibratoDepth * 100.0f;
            const V cents = (wobble + driftCents) + vibrato;
            const V pitchEnvFactor = pitchEnvSettled ? settledPitchEnvFactor : f0 * fast::exp2Lanes<V, BitsOf<V>> (pitchEnv / 12.0f);
            const V f = pitchEnvFactor * fast::exp2Lanes<V, BitsOf<V>> (cents / 1200.0f);

            const V incrementA = limitIncrement (f * inverseRate);
            const V incrementB = bFollowsA ? incrementA : limitIncrement ((f * ratioB) * inverseRate);
            const V incrementSub = incrementA / 2.0f;
            const V incrementInterval = limitIncrement ((f * ratioInterval) * inverseRate);

            store (c.incrementA + offset, incrementA);
            store (c.incrementB + offset, incrementB);
            store (c.incrementSub + offset, incrementSub);
            store (c.incrementInterval + offset, incrementInterval);

            // The layers' share of the wobble is rounded on its own before it
            // moves their pitch, as the voice always rounded it.
            if (withLayers)
                store (c.layerIncrement + offset, (f * fast::exp2Lanes<V, BitsOf<V>> ((voicing.wobble.layerShare * wobble) / 1200.0f)) * inverseRate);
        }

        // The phases and waveforms in a loop of their own: in one with the
        // pitch, too few samples would be under way at once.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto offset = i * stride + first;
            const V incrementA = load<V> (c.incrementA + offset);
            const V incrementB = load<V> (c.incrementB + offset);
            const V incrementSub = load<V> (c.incrementSub + offset);
            const V incrementInterval = load<V> (c.incrementInterval + offset);

            previousA = a;
            const V phaseA = a;
            a = wrapAfterAdvance (a, incrementA);
            b = (hardSync & (previousA > a)) ? V {} : b;
            const V phaseB = b;
            b = wrapAfterAdvance (b, incrementB);
            const V phaseSub = sub;
            sub = wrapAfterAdvance (sub, incrementSub);
            const V phaseInterval = interval;
            interval = wrapAfterAdvance (interval, incrementInterval);

            // One division serves all three oscillators where B plays at A's
            // pitch: the sub's increment is half of A's, so its inverse is
            // exactly twice A's.
            const V inverseA = inverseOfA ? waves::inverseOf (incrementA) : V {};
            const V inverseB = ! waveB.needsInverse() ? V {} : (bFollowsA ? inverseA : waves::inverseOf (incrementB));
            const V waveOfA = waveA (phaseA, incrementA, widthA, inverseA);
            const V waveOfB = waveB (phaseB, incrementB, widthB, inverseB);
            const V waveOfSub = waveSub (phaseSub, incrementSub, half, inverseA * 2.0f);
            store (c.waveA + offset, waveOfA);
            const V mainMix = waveOfB * levelB + waveOfA * levelA + waveOfSub * levelSub;
            store (c.mainMix + offset, intervalSilent ? mainMix : mainMix + waves::triangle (phaseInterval) * levelInterval);
        }

        store (controls.vibratoPhase + first, vibratoPhase);
        store (controls.pitchEnv + first, semitones);
        store (controls.click + first, click);
        store (phases.a + first, a);
        store (phases.b + first, b);
        store (phases.sub + first, sub);
        store (phases.interval + first, interval);
        store (phases.previousA + first, previousA);
    }

    template <typename V>
    forcedinline void stepOscillators (ControlLanes& controls, const PitchLanes& pitch, PhaseLanes& phases, const SourceLanes& sources, int numLanes, unsigned silentGroups, const float* sharedWobbleArgument, bool withLayers, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));

        // The wobble most voices share, once per sample for all of them.
        alignas (32) float sharedWobble[GrooveVoice::chunkSize];

        for (int i = 0; i < numSamples; i += width)
            store (sharedWobble + i, fast::sinLanes (load<V> (sharedWobbleArgument + i)));

        for (int first = 0; first < numLanes; first += width)
            if (((silentGroups >> (first / width)) & 1) == 0)
                runOscillatorGroup<V> (controls, pitch, phases, sources, first, sharedWobble, withLayers, c, numSamples);
    }

    /** The vector of 32-bit integers as wide as V. */
    template <typename V>
    using IntsOf = std::conditional_t<sizeof (V) == 32, std::int32_t __attribute__ ((vector_size (32))), std::int32_t __attribute__ ((vector_size (16)))>;

    /** fast::tanh() for a register of lanes. */
    template <typename V>
    forcedinline V tanhLanes (V x) noexcept
    {
        using Tanh = fast::TanhRational;
        x = clampSymmetric (x, Tanh::limit);
        const V y = x * x;
        const V y2 = y * y;
        return x * Tanh::numerator (y, y2) / Tanh::denominator (y, y2);
    }

    /** The layers of numGroups registers of lanes through a chunk, slot by
        slot, summed into the layers' column, as the voice did on its own: each
        layer's increment from the frequency and its share of the drift and the
        wobble, its phase and decaying level, its waveform, ring modulation by
        oscillator A and grit.
    */
    template <typename V, size_t numGroups>
    forcedinline void runLayers (LayerLanes& state, unsigned silentGroups, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;
        using Mask = decltype (V {} > V {});
        using Ints = IntsOf<V>;

        for (int slot = 0; slot < state.slotsInUse; ++slot)
        {
            const auto s = (size_t) slot;
            WaveChoice<V> wave[numGroups];
            V shapeWidth[numGroups], driftShare[numGroups], ratio[numGroups], level[numGroups], decay[numGroups];
            V ringOffset[numGroups], ringScale[numGroups], grit[numGroups], gritSteps[numGroups], gritScale[numGroups];
            V phase[numGroups], amp[numGroups], pitchFactor[numGroups];
            Mask gritty[numGroups];
            bool anyGritty = false, anyRing = false;

            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto first = (int) k * width;
                wave[k].load (state.wave[s], first);
                shapeWidth[k] = load<V> (state.width[s] + first);
                driftShare[k] = load<V> (state.driftShare[s] + first);
                ratio[k] = load<V> (state.ratio[s] + first);
                level[k] = load<V> (state.level[s] + first);
                decay[k] = load<V> (state.decay[s] + first);
                ringOffset[k] = load<V> (state.ringOffset[s] + first);
                ringScale[k] = load<V> (state.ringScale[s] + first);
                grit[k] = load<V> (state.grit[s] + first);
                gritSteps[k] = load<V> (state.gritSteps[s] + first);
                // The crushed value's drive over the steps, one factor for both.
                gritScale[k] = load<V> (state.gritDrive[s] + first) / gritSteps[k];
                phase[k] = load<V> (state.phase[s] + first);
                amp[k] = load<V> (state.amp[s] + first);
                gritty[k] = load<V> (state.gritty[s] + first) > 0.0f;
                pitchFactor[k] = fast::exp2Lanes<V, BitsOf<V>> (driftShare[k] / 1200.0f) * ratio[k];

                for (int lane = 0; lane < width; ++lane)
                    anyGritty = anyGritty || gritty[k][lane] != 0;

                // A layer without ring modulation is multiplied by exactly 1.
                anyRing = anyRing || ! allLanesEqual (ringOffset[k], 1.0f) || ! allLanesEqual (ringScale[k], 0.0f);
            }

            for (int i = 0; i < numSamples; ++i)
            {
                for (size_t k = 0; k < numGroups; ++k)
                {
                    if (((silentGroups >> k) & 1) != 0)
                        continue;

                    const auto offset = i * stride + (int) k * width;
                    const V increment = limitIncrement (load<V> (c.layerIncrement + offset) * pitchFactor[k]);
                    const V now = phase[k];
                    phase[k] = wrapAfterAdvance (phase[k], increment);
                    amp[k] = amp[k] * decay[k];

                    V out = wave[k](now, increment, shapeWidth[k]);
                    if (anyRing)
                        out = out * (ringOffset[k] + ringScale[k] * load<V> (c.waveA + offset));

                    if (anyGritty)
                    {
                        // Rounds half away from zero, as the voice did: truncating
                        // twice the rest gives -1, 0 or 1.
                        const V scaled = gritSteps[k] * out;
                        const V truncated = __builtin_convertvector(__builtin_convertvector(scaled, Ints), V);
                        const V rounded = truncated + __builtin_convertvector(__builtin_convertvector(2.0f * (scaled - truncated), Ints), V);
                        const V crushed = tanhLanes (rounded * gritScale[k]);
                        out = gritty[k] ? out + grit[k] * (crushed - out) : out;
                    }

                    const V term = out * level[k] * amp[k];
                    store (c.layerSum + offset, slot == 0 ? term : load<V> (c.layerSum + offset) + term);
                }
            }

            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto first = (int) k * width;
                store (state.phase[s] + first, phase[k]);
                store (state.amp[s] + first, amp[k]);
            }
        }
    }

    // The ladders, layers and envelopes take the number of registers the lanes
    // fill as a compile-time constant, so that their state stays in registers;
    // runForLanes picks it. (A lambda would not do: it would be compiled for
    // the baseline even inside an AVX2 function.)
    struct Ladders
    {
        template <typename V, size_t numGroups, typename... Args>
        static forcedinline void run (Args&&... args) noexcept
        {
            runLadders<V, numGroups> (args...);
        }
    };

    struct Layers
    {
        template <typename V, size_t numGroups, typename... Args>
        static forcedinline void run (Args&&... args) noexcept
        {
            runLayers<V, numGroups> (args...);
        }
    };

    struct Envelopes
    {
        template <typename V, size_t numGroups, typename... Args>
        static forcedinline void run (Args&&... args) noexcept
        {
            runEnvelopes<V, numGroups> (args...);
        }
    };

    /** Runs Kernel for as many registers of V as numLanes lanes fill. */
    template <typename V, typename Kernel, typename... Args>
    forcedinline void runForLanes (int numLanes, Args&&... args) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));

        switch ((numLanes + width - 1) / width)
        {
            case 1:
                Kernel::template run<V, 1> (args...);
                break;
            case 2:
                Kernel::template run<V, 2> (args...);
                break;
            case 3:
                if constexpr (width * 3 <= VoiceBank::maxVoices)
                    Kernel::template run<V, 3> (args...);
                break;
            case 4:
                if constexpr (width * 4 <= VoiceBank::maxVoices)
                    Kernel::template run<V, 4> (args...);
                break;
            default:
                break;
        }
    }

    void stepBaselineOscillators (ControlLanes& controls, const PitchLanes& pitch, PhaseLanes& phases, const SourceLanes& sources, int numLanes, unsigned silentGroups, const float* sharedWobbleArgument, bool withLayers, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepOscillators<Float4> (controls, pitch, phases, sources, numLanes, silentGroups, sharedWobbleArgument, withLayers, c, numSamples);
    }

    void stepBaselineLayers (LayerLanes& state, int numLanes, unsigned silentGroups, VoiceBankColumns& c, int numSamples) noexcept
    {
        runForLanes<Float4, Layers> (numLanes, state, silentGroups, c, numSamples);
    }

    void stepBaselineEnvelopes (EnvelopeLanes& state, int numLanes, const float* sharedGate, VoiceBankColumns& c, int numSamples) noexcept
    {
        runForLanes<Float4, Envelopes> (numLanes, state, sharedGate, c.ownGate, c.gain, c.coefficient, numSamples);
    }

    void stepBaselineLadders (LadderLanes& state, const SourceLanes& sources, int numLanes, unsigned silentGroups, const VoiceBankColumns& c, float* mix, int numSamples) noexcept
    {
        runForLanes<Float4, Ladders> (numLanes, state, sources, c, numLanes, silentGroups, mix, numSamples);
    }

#if GLOOMWICK_HAS_WIDE_TARGET
    GLOOMWICK_WIDE_TARGET void stepWideOscillators (ControlLanes& controls, const PitchLanes& pitch, PhaseLanes& phases, const SourceLanes& sources, int numLanes, unsigned silentGroups, const float* sharedWobbleArgument, bool withLayers, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepOscillators<Float8> (controls, pitch, phases, sources, numLanes, silentGroups, sharedWobbleArgument, withLayers, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWideLayers (LayerLanes& state, int numLanes, unsigned silentGroups, VoiceBankColumns& c, int numSamples) noexcept
    {
        runForLanes<Float8, Layers> (numLanes, state, silentGroups, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWideEnvelopes (EnvelopeLanes& state, int numLanes, const float* sharedGate, VoiceBankColumns& c, int numSamples) noexcept
    {
        runForLanes<Float8, Envelopes> (numLanes, state, sharedGate, c.ownGate, c.gain, c.coefficient, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWideLadders (LadderLanes& state, const SourceLanes& sources, int numLanes, unsigned silentGroups, const VoiceBankColumns& c, float* mix, int numSamples) noexcept
    {
        runForLanes<Float8, Ladders> (numLanes, state, sources, c, numLanes, silentGroups, mix, numSamples);
    }
#endif
    /** The registers of lanes (one bit each) whose voices can make no sound
        for the rest of their note: every lane's amplitude envelope is idle or
        holds a sustain of zero, or has no voice. Such a register's sources,
        layers and ladders rest; only their random streams run on, as later
        notes draw from them. (A sound change that raises the sustain of a
        held note brings it back from where it rested.)
    */
    unsigned silentRegisters (const EnvelopeArrays& amp, int numLanes, int laneWidth) noexcept
    {
        constexpr auto idle = (float) Envelope::State::idle;
        constexpr auto sustaining = (float) Envelope::State::sustain;
        unsigned silent = 0;

        for (int first = 0; first < numLanes; first += laneWidth)
        {
            auto quiet = true;

            for (int lane = first; lane < std::min (first + laneWidth, numLanes) && quiet; ++lane)
                quiet = juce::exactlyEqual (amp.stage[lane], idle)
                        || (juce::exactlyEqual (amp.stage[lane], sustaining) && juce::exactlyEqual (amp.sustain[lane], 0.0f));

            if (quiet)
                silent |= 1u << (first / laneWidth);
        }

        return silent;
    }
} // namespace

//==============================================================================
// The lane width follows the switch every kernel follows (VectorTargets.h).
bool VoiceBank::hasWideLanes() noexcept
{
    return kernels::avx2Available();
}

void VoiceBank::setWideLanesAllowedForTesting (bool allowed) noexcept
{
    kernels::restrictToSse2 (! allowed);
}

bool VoiceBank::usesWideLanes() noexcept
{
    return kernels::active() == kernels::InstructionSet::avx2;
}

void VoiceBank::render (GrooveVoice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    int numLanes = 0;

    for (int v = 0; v < std::min (numVoices, maxVoices); ++v)
        if (auto* voice = voices[v]; voice != nullptr && voice->getCurrentlyPlayingNote() >= 0)
            playing[(size_t) numLanes++] = voice;

    if (numLanes == 0 || numSamples <= 0)
        return;

    ControlLanes controls {};
    PhaseLanes phases {};
    LadderLanes ladders {};
    EnvelopeLanes envelopes {};
    PitchLanes pitches {};
    SourceLanes sources {};
    LayerLanes layers {};

    for (int lane = 0; lane < numLanes; ++lane)
    {
        auto* voice = playing[(size_t) lane];
        beatOrigins[(size_t) lane] = voice->beginBankBlock();

        const auto laneControls = voice->getLaneControls();
        controls.vibratoPhase[lane] = laneControls.vibratoPhase;
        controls.vibratoIncrement[lane] = laneControls.vibratoIncrement;
        controls.pitchEnv[lane] = laneControls.pitchEnv;
        controls.pitchEnvDecay[lane] = laneControls.pitchEnvDecay;
        controls.click[lane] = laneControls.click;
        controls.clickDecay[lane] = laneControls.clickDecay;

        const auto main = voice->getMainPhases();
        phases.a[lane] = main.a;
        phases.b[lane] = main.b;
        phases.sub[lane] = main.sub;
        phases.interval[lane] = main.interval;
        phases.previousA[lane] = main.previousA;
        phases.hardSync[lane] = voice->hasHardSync() ? 1.0f : 0.0f;

        const auto envelope = voice->getEnvelopeLanes();
        envelopes.amp.set (lane, envelope.amp);
        envelopes.filter.set (lane, envelope.filter);
        envelopes.velocityGain[lane] = envelope.velocityGain;
        envelopes.cutoffBase[lane] = envelope.cutoffBase;
        envelopes.cutoffEnvOctaves[lane] = envelope.cutoffEnvOctaves;
        envelopes.cutoffLimit[lane] = envelope.cutoffLimit;
        envelopes.cutoffToExponent[lane] = envelope.cutoffToExponent;

        const auto pitch = voice->getPitchLane();
        pitches.f0[lane] = pitch.f0;
        pitches.inverseSampleRate[lane] = 1.0f / pitch.sampleRate;
        pitches.driftCents[lane] = pitch.driftCents;
        pitches.wobbleDepth[lane] = pitch.wobbleDepth;
        pitches.vibratoDepth[lane] = pitch.vibratoDepth;
        pitches.ratioB[lane] = pitch.ratioB;
        pitches.ratioInterval[lane] = pitch.ratioInterval;

        const auto source = voice->getSourceLane();
        sources.waveA[lane] = (float) source.waveA;
        sources.waveB[lane] = (float) source.waveB;
        sources.waveSub[lane] = (float) source.waveSub;
        sources.widthA[lane] = waves::widthFor (source.waveA, source.pulseWidthA);
        sources.widthB[lane] = waves::widthFor (source.waveB, source.pulseWidthB);
        sources.levelA[lane] = source.levelA;
        sources.levelB[lane] = source.levelB;
        sources.levelSub[lane] = source.levelSub;
        sources.levelInterval[lane] = source.levelInterval;
        sources.saturatorK[lane] = source.saturatorK;
        sources.saturatorGain[lane] = source.saturatorGain;
        sources.hasLayers[lane] = source.hasLayers ? 1.0f : 0.0f;

        const auto numLayers = voice->getNumLayers();
        layers.slotsInUse = std::max (layers.slotsInUse, numLayers);

        for (int slot = 0; slot < LayerLanes::numSlots; ++slot)
            if (slot < numLayers)
                layers.set (slot, lane, voice->getLayerLane (slot));
            else
                layers.clear (slot, lane);

        const auto ladder = voice->getLadderLane();
        ladders.s0[lane] = ladder.state.s0;
        ladders.s1[lane] = ladder.state.s1;
        ladders.s2[lane] = ladder.state.s2;
        ladders.s3[lane] = ladder.state.s3;
        ladders.z[lane] = ladder.feedback;
        ladders.dirt[lane] = ladder.dirt;
        ladders.feedbackInput[lane] = ladder.feedbackInput;
        ladders.feedbackScale[lane] = ladder.feedbackScale;
        ladders.blockerInput[lane] = ladder.dcBlocker.input;
        ladders.blockerOutput[lane] = ladder.dcBlocker.output;
        ladders.blockerPole[lane] = ladder.dcBlockerPole;
    }

    for (int lane = 0; lane < numLanes; ++lane)
    {
        sharesBeat[(size_t) lane] = playing[(size_t) lane]->sharesBeatWith (*playing[0]);
        envelopes.sharesGate[lane] = pitches.sharesWobble[lane] = sharesBeat[(size_t) lane] ? 1.0f : 0.0f;
    }

    // Lanes without a voice stand still and run on silence: their envelopes
    // are idle, so their gain is zero and their coefficient keeps their
    // ladders at rest; their output is left out of the sum.
    const auto wide = usesWideLanes();
    const auto laneWidth = wide ? 8 : 4;
    const auto lanesInUse = (numLanes + laneWidth - 1) / laneWidth * laneWidth;

    // Their pitch is zero, so their increments are zero and their phases stand.
    for (int lane = numLanes; lane < lanesInUse; ++lane)
    {
        envelopes.sharesGate[lane] = pitches.sharesWobble[lane] = 1.0f;
        pitches.inverseSampleRate[lane] = 1.0f;
        pitches.ratioB[lane] = 1.0f;

        // They take the first voice's waveforms, so that a register whose
        // voices all play the same ones works them out once, not each with a
        // select; silent all the same. Their B needs no division of its own.
        sources.waveA[lane] = sources.waveA[0];
        sources.waveB[lane] = sources.waveB[0];
        sources.waveSub[lane] = sources.waveSub[0];

        for (int slot = 0; slot < LayerLanes::numSlots; ++slot)
        {
            layers.clear (slot, lane);
            layers.wave[(size_t) slot][lane] = layers.wave[(size_t) slot][0];
        }
    }

    // Their noise and click are zero (renderBankSources writes them); their
    // saturation's gain is zero.

    const auto numChannels = output.getNumChannels();
    auto& c = columns;

    for (int first = 0; first < numSamples; first += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - first);
        const auto silentGroups = silentRegisters (envelopes.amp, numLanes, laneWidth);

        // The beat-locked gate and wobble depend only on the beat and the
        // settings, which voices normally share: computed once for all of them.
        playing[0]->renderBeatControls (beatOrigins[0], startSample + first, n, sharedGate, sharedWobbleArgument);

        // A voice on a beat of its own (rare: settings changed between voices)
        // has its own gate and wobble.
        for (int lane = 0; lane < numLanes; ++lane)
        {
            if (sharesBeat[(size_t) lane])
                continue;

            playing[(size_t) lane]->renderBeatControls (beatOrigins[(size_t) lane], startSample + first, n, ownGate, ownWobbleArgument);

            for (int i = 0; i < n; ++i)
            {
                c.ownGate[i * maxVoices + lane] = ownGate[i];
                c.ownWobbleArgument[i * maxVoices + lane] = ownWobbleArgument[i];
            }
        }

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWideOscillators (controls, pitches, phases, sources, numLanes, silentGroups, sharedWobbleArgument, layers.slotsInUse > 0, c, n);
        else
#endif
            stepBaselineOscillators (controls, pitches, phases, sources, numLanes, silentGroups, sharedWobbleArgument, layers.slotsInUse > 0, c, n);

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWideEnvelopes (envelopes, numLanes, sharedGate, c, n);
        else
#endif
            stepBaselineEnvelopes (envelopes, numLanes, sharedGate, c, n);

        GrooveVoice::renderBankSources (playing.data(), numLanes, n, { c.clickLevel, c.noise, c.click, maxVoices });

        if (layers.slotsInUse > 0)
        {
#if GLOOMWICK_HAS_WIDE_TARGET
            if (wide)
                stepWideLayers (layers, numLanes, silentGroups, c, n);
            else
#endif
                stepBaselineLayers (layers, numLanes, silentGroups, c, n);
        }

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWideLadders (ladders, sources, numLanes, silentGroups, c, mix, n);
        else
#endif
            stepBaselineLadders (ladders, sources, numLanes, silentGroups, c, mix, n);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::add (output.getWritePointer (ch, startSample + first), mix, n);
    }

    for (int lane = 0; lane < numLanes; ++lane)
    {
        auto* voice = playing[(size_t) lane];
        voice->setLaneControls (controls.vibratoPhase[lane], controls.pitchEnv[lane], controls.click[lane]);
        voice->setEnvelopeLanes (envelopes.amp.get (lane), envelopes.filter.get (lane));
        voice->setMainPhases ({ phases.a[lane], phases.b[lane], phases.sub[lane], phases.interval[lane], phases.previousA[lane] });
        voice->setLadderState ({ ladders.s0[lane], ladders.s1[lane], ladders.s2[lane], ladders.s3[lane] }, ladders.z[lane], { ladders.blockerInput[lane], ladders.blockerOutput[lane] });

        for (int slot = 0; slot < voice->getNumLayers(); ++slot)
            voice->setLayerState (slot, layers.phase[(size_t) slot][lane], layers.amp[(size_t) slot][lane]);
        voice->endBankBlock();
    }
}

} // namespace gloomwick::dsp
