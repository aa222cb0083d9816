#include "GrooveVoice.h"

#include "ControlSteps.h"
#include "FastMath.h"
#include "InlineRandom.h"
#include "OscillatorKernels.h"
#include "VectorTargets.h"
#include "WaveShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The per-block constants and the renderer of GrooveVoice; the rest of the
// voice is in GrooveVoice.cpp.

namespace gloomwick::dsp
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float log2e = 1.4426950408889634f;
    constexpr float maxIncrement = 0.49f;

    /** Phase increment of a frequency, limited to 0..0.49 of a cycle per
        sample. A true division keeps it unbiased: with sample rates that float
        holds exactly it rounds like the division in double precision, where a
        multiplication by a rounded reciprocal would be off by up to one part
        in 10^7, always in the same direction.
    */
    inline float toIncrement (float hz, float sampleRate) noexcept
    {
        return std::min (std::max (hz / sampleRate, 0.0f), maxIncrement);
    }

    /** Per-sample decay factor of an exponential with a time constant in ms,
        never faster than one sample.
    */
    float decayPerSample (float timeConstantMs, double sampleRate)
    {
        return std::exp (-1.0f / (float) std::max (timeConstantMs * 0.001 * sampleRate, 1.0));
    }

} // namespace

//==============================================================================
/** Per-sample control values of one chunk: everything that steps serially
    through the envelopes, the LFO and pitch-envelope states and the random
    stream.
*/
struct GrooveVoice::ControlBuffers
{
    alignas (16) float gain[chunkSize];
    alignas (16) float filterEnv[chunkSize];
    alignas (16) float wobbleArgument[chunkSize];
    alignas (16) float vibrato[chunkSize];
    alignas (16) float pitchEnv[chunkSize];
    alignas (16) float noise[chunkSize];
    alignas (16) float click[chunkSize];
};

/** Intermediate signals of one chunk, from pitch to the filter's input. */
struct GrooveVoice::WorkBuffers
{
    alignas (16) float wobble[chunkSize];
    alignas (16) float cents[chunkSize];
    alignas (16) float pitchEnvFactor[chunkSize];
    alignas (16) float frequency[chunkSize];
    alignas (16) float incA[chunkSize];
    alignas (16) float incB[chunkSize];
    alignas (16) float incSub[chunkSize];
    alignas (16) float incInterval[chunkSize];
    alignas (16) float layerWobble[chunkSize];
    alignas (16) float coefficient[chunkSize];

    alignas (16) float phaseA[chunkSize];
    alignas (16) float phaseB[chunkSize];
    alignas (16) float phaseSub[chunkSize];
    alignas (16) float phaseInterval[chunkSize];

    alignas (16) float a[chunkSize];
    alignas (16) float b[chunkSize];
    alignas (16) float sub[chunkSize];
    alignas (16) float interval[chunkSize];

    alignas (16) float layerSum[chunkSize];
    alignas (16) float layerInc[4][chunkSize];
    alignas (16) float layerPhase[4][chunkSize];
    alignas (16) float layerAmp[4][chunkSize];
    alignas (16) float layerOut[chunkSize];

    alignas (16) float filterIn[chunkSize];
    alignas (16) float out[chunkSize];
};

/** Steps everything that advances serially from sample to sample: the beat
    and gate, both envelopes, the vibrato and pitch-envelope states, noise and
    click. It works on copies held in locals (the envelopes included), so the
    compiler can keep them in registers, and writes them back at the end.
*/
struct GrooveVoice::ControlStepper
{
    ControlStepper (GrooveVoice& v, BeatOrigin beatOrigin) noexcept
        : voice (v), amp (v.ampEnvelope), filter (v.filterEnvelope), random { (std::uint64_t) v.random.getSeed() }, vibratoPhase (v.vibratoPhase), pitchEnv (v.pitchEnvNow), click (v.clickNow), origin (beatOrigin), c (v.constants)
    {
    }

    /** The beat-locked gate and the wobble's sine argument at a sample: they
        depend on the beat and the settings only, not on the note.
    */
    static forcedinline void beatControls (const BlockConstants& c, BeatOrigin origin, int sampleIndex, float& gate, float& wobbleArgument) noexcept
    {
        const auto beat = origin.beat + (double) (origin.samples + sampleIndex) * c.beatsPerSample;

        const auto sixteenths = 4.0 * beat;
        auto sixteenth = (std::int64_t) sixteenths;
        sixteenth -= (double) sixteenth > sixteenths ? 1 : 0;
        const auto fraction = (float) (sixteenths - (double) sixteenth);
        const auto weight = fraction < c.grooveThreshold ? 1.0f : 0.34f;
        gate = 1.0f - c.grooveDepth * (1.0f - weight * grooveAccent[(size_t) (sixteenth & 15)]);

        // The fast sine is accurate only near zero; a host can report a position
        // of millions of beats. fmod is exact, so small arguments stay untouched.
        const auto argument = twoPi * (float) beat * c.wobbleRate;
        wobbleArgument = std::abs (argument) > 1024.0f ? std::fmod (argument, twoPi) : argument;
    }

    forcedinline void step (ControlBuffers& out, int i, int sampleIndex) noexcept
    {
        float gate, wobbleArgument;
        beatControls (c, origin, sampleIndex, gate, wobbleArgument);

        out.gain[i] = ampLevels[i] * c.velocityGain * gate;
        out.wobbleArgument[i] = wobbleArgument;

        const auto r1 = draws[2 * i];
        const auto r2 = draws[2 * i + 1];
        out.noise[i] = (2.0f * r1 - 1.0f) * c.noiseAmount;

        out.vibrato[i] = vibratoPhase;
        vibratoPhase = nextVibratoPhase (vibratoPhase, c.vibratoIncrement);

        out.pitchEnv[i] = pitchEnv;
        pitchEnv = nextPitchEnvelope (pitchEnv, c.pitchEnvDecay);

        out.click[i] = (2.0f * r2 - 1.0f) * click * c.clickGain;
        click *= c.clickDecay;
    }

    /** Draws the random numbers of the next numSamples steps (two a sample,
        noise and then click, in the stream's order) and steps both envelopes
        through them; call before step() for each sample of a chunk.
    */
    void beginChunk (ControlBuffers& out, int numSamples) noexcept
    {
        random.fill (draws, 2 * numSamples);
        amp.render (ampLevels, numSamples);
        filter.render (out.filterEnv, numSamples);
    }

    void store() noexcept
    {
        voice.ampEnvelope = amp;
        voice.filterEnvelope = filter;
        voice.random.setSeed ((juce::int64) random.seed);
        voice.setLaneControls (vibratoPhase, pitchEnv, click);
    }

    GrooveVoice& voice;
    Envelope amp, filter;
    InlineRandom random;
    float draws[2 * chunkSize];
    float ampLevels[chunkSize];
    float vibratoPhase, pitchEnv, click;
    const BeatOrigin origin;
    const BlockConstants& c;
};

/** One sample of the four-stage ladder and the coupling high-pass after it at
    a time, state in locals.

    Each stage's new value is written as a sum of old states plus a power of g
    times the input stage's tanh, so that only the two tanh evaluations sit on
    the chain from one sample to the next. Every stage is a convex mix of values
    within +-1.08, so the feedback and dirt arguments stay inside the tanh fit's
    range without clamping.
*/
struct GrooveVoice::LadderStepper
{
    LadderStepper (const LadderFilter& state, float feedback, float feedbackInputOfFeedback, const DcBlocker& blocker, const BlockConstants& constants) noexcept
        : s0 (state.s0), s1 (state.s1), s2 (state.s2), s3 (state.s3), z (juce::exactlyEqual (feedbackInputOfFeedback, constants.feedbackInput) ? feedback : constants.feedbackInput * state.s3), blockerInput (blocker.input), blockerOutput (blocker.output), dirt (constants.dirt), feedbackInput (constants.feedbackInput), feedbackScale (constants.feedbackScale), blockerPole (constants.dcBlockerPole)
    {
    }

    forcedinline float step (float input, float g) noexcept
    {
        using Tanh = fast::TanhRational;

        const auto a = 1.0f - g;
        const auto g2 = g * g;
        const auto g3 = g2 * g;
        const auto g4 = g2 * g2;

        const auto xd = dirt * s0;
        const auto yd = xd * xd;
        const auto yd2 = yd * yd;
        const auto dirtTerm = (xd * 0.08f) * Tanh::numerator (yd, yd2) / Tanh::denominator (yd, yd2);

        const auto c0 = a * s0 - g * dirtTerm;
        const auto c1 = a * s1 + g * c0;
        const auto c2 = a * s2 + g * c1;
        const auto c3 = a * s3 + g * c2;

        // z is (1 + resonance) * s3, carried along so that multiplication is
        // off the chain.
        const auto yf = z * z;
        const auto yf2 = yf * yf;
        const auto e = input + (z * feedbackScale) * Tanh::numerator (yf, yf2) / Tanh::denominator (yf, yf2);

        const auto x = std::min (std::max (e, -Tanh::limit), Tanh::limit);
        const auto y = x * x;
        const auto y2 = y * y;
        const auto numerator = Tanh::numerator (y, y2);
        const auto inverseDenominator = 1.0f / Tanh::denominator (y, y2);

        s0 = c0 + (x * g) * numerator * inverseDenominator;
        s1 = c1 + (x * g2) * numerator * inverseDenominator;
        s2 = c2 + (x * g3) * numerator * inverseDenominator;
        s3 = c3 + (x * g4) * numerator * inverseDenominator;
        z = feedbackInput * c3 + (x * (feedbackInput * g4)) * numerator * inverseDenominator;

        // The coupling high-pass runs beside the ladder's chain, not on it.
        blockerOutput = (s3 - blockerInput) + blockerPole * blockerOutput;
        blockerInput = s3;
        return blockerOutput;
    }

    void store (LadderFilter& state, float& feedback, float& feedbackInputOfFeedback, DcBlocker& blocker) const noexcept
    {
        state = { s0, s1, s2, s3 };
        feedback = z;
        feedbackInputOfFeedback = feedbackInput;
        blocker = { blockerInput, blockerOutput };
    }

    float s0, s1, s2, s3, z;
    float blockerInput, blockerOutput;
    const float dirt, feedbackInput, feedbackScale, blockerPole;
};

//==============================================================================
void GrooveVoice::updateBlockConstants()
{
    const auto& s = settings;
    const auto& p = s.patch;
    const auto sr = voiceSampleRate;
    auto& c = constants;

    // Untuned, the pitch is worked out exactly as it always was, so the sound
    // stays the same to the bit; a tuning gives the key's frequency, and the
    // wheel bends around it.
    if (tuning == nullptr || tuning->isStandard)
        c.f0 = noteToHz ((float) noteNumber + pitchBendSemitones);
    else
        c.f0 = (float) (tuning->hz[(std::size_t) std::clamp (noteNumber, 0, TuningTable::numKeys - 1)]
                        * std::exp2 ((double) pitchBendSemitones / 12.0));
    c.sampleRate = (float) sr;
    c.velocityGain = velocity * p.velocitySensitivity + (1.0f - p.velocitySensitivity);
    c.beatsPerSample = s.bpm / (sr * 60.0);

    c.grooveDepth = 0.72f * s.groove;
    c.grooveThreshold = 0.58f - 0.18f * s.groove;
    c.wobbleRate = 0.22f + 0.22f * s.age;
    c.wobbleDepth = 4.0f * s.fright + 9.0f * s.age;
    c.vibratoDepth = p.vibratoDepth;
    c.vibratoIncrement = twoPi * std::max (p.vibratoRateHz, 0.01f) / (float) sr;
    c.pitchEnvDecay = decayPerSample (p.pitchEnvTimeMs, sr);

    const auto interval = ! juce::exactlyEqual (p.intervalSemitones, 0.0f) ? p.intervalSemitones
                                                                           : (s.fright > 0.5f ? 6.0f : 7.0f);
    c.ratioB = std::pow (2.0f, p.oscBDetuneCents / 1200.0f);
    c.ratioInterval = std::pow (2.0f, interval / 12.0f);
    c.pulseWidthA = p.pulseWidth;
    c.pulseWidthB = std::clamp (p.pulseWidth + 0.12f * (s.fright - 0.5f), 0.16f, 0.84f);

    c.levelA = p.oscALevel;
    c.levelB = p.oscBLevel;
    c.levelSub = p.subLevel;
    c.levelInterval = std::clamp (p.intervalLevel + 0.16f * s.fright, 0.0f, 0.24f);
    c.noiseAmount = p.noiseLevel + 0.04f * s.fright + 0.018f * s.age;
    c.clickGain = 0.18f + 0.42f * s.punch;
    c.clickDecay = 0.955f - 0.035f * s.punch;

    // Everything in the cutoff except the filter envelope's octaves.
    c.cutoffBase = p.cutoffHz * std::pow (2.0f, (float) (noteNumber - 60) * p.keyTracking / 12.0f)
                   * (0.55f + 2.1f * s.neon) * (1.0f - 0.18f * s.fright);
    c.cutoffEnvOctaves = p.filterEnvAmount * (2.4f + 0.8f * s.punch);
    c.cutoffLimit = std::min (18000.0f, (float) (0.45 * sr));
    c.cutoffToExponent = -twoPi * log2e / (float) sr;

    const auto resonance = std::clamp (p.resonance + 0.16f * s.fright - 0.05f * s.punch, 0.02f, 0.92f);
    const auto drive = p.drive + 0.22f * s.punch + 0.08f * s.age;
    const auto dirt = std::clamp (p.filterDirt + 0.24f * s.age, 0.0f, 1.0f);
    const auto driveGain = 1.0f + drive * (1.7f + 1.2f * dirt);

    c.saturatorK = 5.0f * drive + 1.0f;
    c.saturatorGain = driveGain / std::tanh (c.saturatorK);
    c.feedbackInput = 1.0f + resonance;
    c.feedbackScale = -(3.15f + 0.65f * dirt) * resonance * driveGain;
    c.dirt = dirt;
    c.dcBlockerPole = dcBlockerPole (sr);

    c.numLayers = 0;

    for (size_t j = 0; j < p.layers.size(); ++j)
    {
        const auto& layer = p.layers[j];

        if (layer.level <= 0.0001f)
            continue;

        auto& l = c.layers[(size_t) c.numLayers++];
        l.index = j;
        l.wave = layer.wave;
        l.pulseWidth = layer.pulseWidth;
        l.level = layer.level;

        // The wobble share of the layer's detune varies per sample and is
        // applied in the loop; the rest is fixed for the note.
        l.driftShare = (0.18f + 0.006f * std::abs (layer.semitones)) * driftCents;
        l.ratio = std::pow (2.0f, (layer.semitones + 0.01f * layer.cents) / 12.0f);
        l.decay = layer.decayMs > 0.0f ? decayPerSample (layer.decayMs, sr) : 1.0f;
        l.ringOffset = layer.ringMod ? 0.58f : 1.0f;
        l.ringScale = layer.ringMod ? 0.42f : 0.0f;

        const auto grit = std::min (layer.grit, 1.0f);
        l.gritty = layer.grit >= 0.0f && grit > 0.0001f;
        l.grit = grit;
        l.gritSteps = std::pow (2.0f, std::clamp (15.0f - 8.0f * grit, 5.0f, 15.0f));
        l.gritDrive = 1.0f + 1.8f * grit;
    }

    constantsNeedUpdate = false;
}

//==============================================================================
GLOOMWICK_KERNEL_BODY void GrooveVoice::renderBlockBody (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples, BeatOrigin beatOrigin) noexcept
{
    ControlStepper control (*this, beatOrigin);
    LadderStepper filter (ladder, ladderFeedback, ladderFeedbackInput, dcBlocker, constants);

    ControlBuffers controlBuffers[2];
    WorkBuffers work;

    const auto chunkLength = [numSamples] (int first)
    { return std::min (chunkSize, numSamples - first); };

    if (numSamples > 0)
    {
        control.beginChunk (controlBuffers[0], chunkLength (0));

        for (int i = 0; i < chunkLength (0); ++i)
            control.step (controlBuffers[0], i, startSample + i);
    }

    for (int first = 0, index = 0; first < numSamples; first += chunkSize, index ^= 1)
    {
        const auto n = chunkLength (first);
        const auto nextFirst = first + chunkSize;
        const auto nextN = nextFirst < numSamples ? chunkLength (nextFirst) : 0;
        const auto& now = controlBuffers[index];
        auto& next = controlBuffers[index ^ 1];

        renderOscillators (now, work, n);
        control.beginChunk (next, nextN);

        // The ladder is one long chain of dependent operations per sample; the
        // next chunk's control values, computed in the same loop, give the
        // processor independent work while it waits on that chain.
        int i = 0;

        for (; i < nextN; ++i)
        {
            work.out[i] = std::min (std::max (now.gain[i] * filter.step (work.filterIn[i], work.coefficient[i]), -1.5f), 1.5f);
            control.step (next, i, startSample + nextFirst + i);
        }

        for (; i < n; ++i)
            work.out[i] = std::min (std::max (now.gain[i] * filter.step (work.filterIn[i], work.coefficient[i]), -1.5f), 1.5f);

        for (int ch = 0; ch < outputBuffer.getNumChannels(); ++ch)
        {
            auto* dest = outputBuffer.getWritePointer (ch, startSample + first);

            for (int j = 0; j < n; ++j)
                dest[j] += work.out[j];
        }
    }

    control.store();
    filter.store (ladder, ladderFeedback, ladderFeedbackInput, dcBlocker);
}

//==============================================================================
/** The voice's control values and intermediate signals between the bank's two
    passes over a chunk.
*/
struct GrooveVoice::BankBuffers
{
    ControlBuffers control;
    WorkBuffers work;
};

GrooveVoice::GrooveVoice()
    : bankBuffers (std::make_unique<BankBuffers>())
{
    random.setSeedRandomly();
}

GrooveVoice::~GrooveVoice() = default;

MainOscillatorPhases GrooveVoice::getMainPhases() const noexcept
{
    return { phaseA, phaseB, phaseSub, phaseInterval, previousPhaseA };
}

void GrooveVoice::setMainPhases (const MainOscillatorPhases& phases) noexcept
{
    phaseA = phases.a;
    phaseB = phases.b;
    phaseSub = phases.sub;
    phaseInterval = phases.interval;
    previousPhaseA = phases.previousA;
}

bool GrooveVoice::hasHardSync() const noexcept
{
    return settings.patch.hardSync;
}

GrooveVoice::LaneControls GrooveVoice::getLaneControls() const noexcept
{
    return { vibratoPhase, constants.vibratoIncrement, pitchEnvNow, constants.pitchEnvDecay, clickNow, constants.clickDecay };
}

GrooveVoice::PitchLane GrooveVoice::getPitchLane() const noexcept
{
    const auto& c = constants;
    return { c.f0, c.sampleRate, driftCents, c.wobbleDepth, c.vibratoDepth, c.ratioB, c.ratioInterval };
}

GrooveVoice::SourceLane GrooveVoice::getSourceLane() const noexcept
{
    const auto& c = constants;
    const auto& p = settings.patch;
    return { (Waveform) p.oscAWave, (Waveform) p.oscBWave, (Waveform) p.subWave, c.pulseWidthA, c.pulseWidthB, c.levelA, c.levelB, c.levelSub, c.levelInterval, c.saturatorK, c.saturatorGain, c.numLayers > 0 };
}

GrooveVoice::EnvelopeLanes GrooveVoice::getEnvelopeLanes() const noexcept
{
    const auto& c = constants;
    return { ampEnvelope.getLane(), filterEnvelope.getLane(), c.velocityGain, c.cutoffBase, c.cutoffEnvOctaves, c.cutoffLimit, c.cutoffToExponent };
}

void GrooveVoice::setEnvelopeLanes (const Envelope::Lane& amp, const Envelope::Lane& filter) noexcept
{
    ampEnvelope.setLane (amp.stage, amp.level);
    filterEnvelope.setLane (filter.stage, filter.level);
}

void GrooveVoice::setLaneControls (float newVibratoPhase, float newPitchEnv, float newClick) noexcept
{
    vibratoPhase = newVibratoPhase;
    pitchEnvNow = newPitchEnv;

    // An exponential decay never reaches zero by itself: it would sit on the
    // smallest denormal, which is very slow to multiply where the host has
    // not switched denormals off. Far below audibility it is cut to zero.
    clickNow = std::abs (newClick) < 1.0e-20f ? 0.0f : newClick;
}

bool GrooveVoice::sharesBeatWith (const GrooveVoice& other) const noexcept
{
    const auto& a = constants;
    const auto& b = other.constants;
    const auto origin = blockBeatOrigin(), otherOrigin = other.blockBeatOrigin();
    return juce::exactlyEqual (origin.beat, otherOrigin.beat) && origin.samples == otherOrigin.samples
           && juce::exactlyEqual (a.beatsPerSample, b.beatsPerSample)
           && juce::exactlyEqual (a.grooveDepth, b.grooveDepth) && juce::exactlyEqual (a.grooveThreshold, b.grooveThreshold)
           && juce::exactlyEqual (a.wobbleRate, b.wobbleRate);
}

void GrooveVoice::renderBeatControls (BeatOrigin beatOrigin, int firstSample, int numSamples, float* gate, float* wobbleArgument) const noexcept
{
    for (int i = 0; i < std::min (numSamples, chunkSize); ++i)
        ControlStepper::beatControls (constants, beatOrigin, firstSample + i, gate[i], wobbleArgument[i]);
}

GLOOMWICK_KERNEL_BODY void GrooveVoice::renderBankSourcesBody (int numSamples, const BankColumns& columns) noexcept
{
    auto& work = bankBuffers->work;
    const auto& c = constants;
    const auto n = std::min (numSamples, chunkSize);
    const auto stride = columns.stride;

    // The voice's own random stream: two draws a sample, noise and then click,
    // in the stream's order.
    alignas (32) float draws[2 * chunkSize];
    InlineRandom stream { (std::uint64_t) random.getSeed() };
    stream.fill (draws, 2 * n);
    random.setSeed ((juce::int64) stream.seed);

    for (int i = 0; i < n; ++i)
    {
        columns.noise[i * stride] = (2.0f * draws[2 * i] - 1.0f) * c.noiseAmount;
        columns.clickOut[i * stride] = (2.0f * draws[2 * i + 1] - 1.0f) * columns.click[i * stride] * c.clickGain;
    }

    if (c.numLayers == 0)
        return;

    for (int i = 0; i < n; ++i)
    {
        work.frequency[i] = columns.frequency[i * stride];
        work.wobble[i] = columns.wobble[i * stride];
        work.a[i] = columns.waveA[i * stride];
    }

    renderLayers (work, n);

    for (int i = 0; i < n; ++i)
        columns.layerSum[i * stride] = work.layerSum[i];
}

//==============================================================================
void GrooveVoice::renderOscillators (const ControlBuffers& control, WorkBuffers& w, int n) noexcept
{
    renderPitch (control, w, n);

    MainOscillatorPhases phases = getMainPhases();
    advanceMainPhases (phases, settings.patch.hardSync, w.incA, w.incB, w.incSub, w.incInterval, w.phaseA, w.phaseB, w.phaseSub, w.phaseInterval, n);
    setMainPhases (phases);

    renderSources (control, w, n);
}

GLOOMWICK_KERNEL_BODY void GrooveVoice::renderPitchBody (const ControlBuffers& control, WorkBuffers& w, int n) noexcept
{
    const auto& c = constants;

    // Pitch, split into short loops: long dependency chains in one vector loop
    // leave the processor waiting. The pitch follows the straightforward
    // formula's structure and roundings closely (two powers of two, a true
    // division by the sample rate): a bias of even one part in 10^8 would let
    // the phases drift and move hard-sync restarts by a sample.
    for (int i = 0; i < n; ++i)
    {
        w.wobble[i] = fast::sin (control.wobbleArgument[i]) * c.wobbleDepth;
        const auto vibrato = fast::sin (control.vibrato[i]) * c.vibratoDepth * 100.0f;
        w.cents[i] = (w.wobble[i] + driftCents) + vibrato;
    }

    // Once the pitch envelope has settled it no longer moves, so its factor
    // is the same for the whole chunk.
    if (std::abs (control.pitchEnv[0]) <= 0.001f)
        std::fill (w.pitchEnvFactor, w.pitchEnvFactor + n, c.f0 * fast::exp2 (control.pitchEnv[0] / 12.0f));
    else
        for (int i = 0; i < n; ++i)
            w.pitchEnvFactor[i] = c.f0 * fast::exp2 (control.pitchEnv[i] / 12.0f);

    for (int i = 0; i < n; ++i)
    {
        const auto f = w.pitchEnvFactor[i] * fast::exp2 (w.cents[i] / 1200.0f);
        w.frequency[i] = f;
        w.incA[i] = toIncrement (f, c.sampleRate);
        w.incB[i] = toIncrement (f * c.ratioB, c.sampleRate);
        w.incSub[i] = w.incA[i] / 2.0f;
        w.incInterval[i] = toIncrement (f * c.ratioInterval, c.sampleRate);
    }

    const auto coefficientFor = [&c] (float filterEnv)
    {
        const auto cutoff = std::min (std::max (c.cutoffBase * fast::exp2 (filterEnv * c.cutoffEnvOctaves), 35.0f), c.cutoffLimit);
        return 1.0f - fast::exp2 (cutoff * c.cutoffToExponent);
    };

    // While the filter envelope sustains, the whole chunk shares one coefficient.
    // (Counted rather than and-ed together, so that the loop vectorises.)
    int envelopeMoves = 0;

    for (int i = 0; i < n; ++i)
        envelopeMoves += juce::exactlyEqual (control.filterEnv[i], control.filterEnv[0]) ? 0 : 1;

    if (envelopeMoves == 0)
        std::fill (w.coefficient, w.coefficient + n, coefficientFor (control.filterEnv[0]));
    else
        for (int i = 0; i < n; ++i)
            w.coefficient[i] = coefficientFor (control.filterEnv[i]);
}

/** The layers, summed into w.layerSum, from the frequency, the wobble and
    oscillator A's waveform (for the ring modulation); only with layers.
*/
GLOOMWICK_KERNEL_BODY void GrooveVoice::renderLayers (WorkBuffers& w, int n) noexcept
{
    const auto& c = constants;

    for (int i = 0; i < n; ++i)
        w.layerWobble[i] = 0.22f * w.wobble[i];

    std::fill (w.layerSum, w.layerSum + n, 0.0f);

    // The layers' phases and decays are serial from sample to sample; stepped
    // side by side, the four of them share the wait for each step. Unused
    // slots stand still.
    std::array<float, 4> phase {}, amp {}, decay { 1.0f, 1.0f, 1.0f, 1.0f };

    for (int k = 0; k < c.numLayers; ++k)
    {
        const auto& l = c.layers[(size_t) k];
        phase[(size_t) k] = layerPhase[l.index];
        amp[(size_t) k] = layerAmp[l.index];
        decay[(size_t) k] = l.decay;

        for (int i = 0; i < n; ++i)
            w.layerInc[k][i] = toIncrement (w.frequency[i] * fast::exp2 ((l.driftShare + w.layerWobble[i]) / 1200.0f) * l.ratio,
                                            c.sampleRate);
    }

    for (int k = c.numLayers; k < 4; ++k)
        std::fill (w.layerInc[k], w.layerInc[k] + n, 0.0f);

    for (int i = 0; i < n; ++i)
    {
        for (size_t k = 0; k < 4; ++k)
        {
            w.layerPhase[k][i] = phase[k];
            const auto next = phase[k] + w.layerInc[k][i];
            phase[k] = next >= 1.0f ? next - 1.0f : next;
            amp[k] *= decay[k];
            w.layerAmp[k][i] = amp[k];
        }
    }

    for (int k = 0; k < c.numLayers; ++k)
    {
        const auto& l = c.layers[(size_t) k];
        layerPhase[l.index] = phase[(size_t) k];
        layerAmp[l.index] = amp[(size_t) k] < 1.0e-20f ? 0.0f : amp[(size_t) k]; // see the click's decay
    }

    for (int k = 0; k < c.numLayers; ++k)
    {
        const auto& l = c.layers[(size_t) k];

        renderWaveform (l.wave, w.layerPhase[k], w.layerInc[k], l.pulseWidth, w.layerOut, n);

        for (int i = 0; i < n; ++i)
            w.layerOut[i] *= l.ringOffset + l.ringScale * w.a[i];

        if (l.gritty)
        {
            const auto steps = l.gritSteps;

            for (int i = 0; i < n; ++i)
            {
                // Rounds half away from zero, like std::round, without a call
                // or a branch: truncating twice the rest gives -1, 0 or 1.
                const auto x = w.layerOut[i];
                const auto scaled = steps * x;
                const auto truncated = (float) (int) scaled;
                const auto rounded = truncated + (float) (int) (2.0f * (scaled - truncated));
                const auto crushed = fast::tanh (rounded / steps * l.gritDrive);
                w.layerOut[i] = x + l.grit * (crushed - x);
            }
        }

        for (int i = 0; i < n; ++i)
            w.layerSum[i] += w.layerOut[i] * l.level * w.layerAmp[k][i];
    }
}

GLOOMWICK_KERNEL_BODY void GrooveVoice::renderSourcesBody (const ControlBuffers& control, WorkBuffers& w, int n) noexcept
{
    const auto& c = constants;
    const auto& p = settings.patch;

    renderWaveform (p.oscAWave, w.phaseA, w.incA, c.pulseWidthA, w.a, n);
    renderWaveform (p.oscBWave, w.phaseB, w.incB, c.pulseWidthB, w.b, n);
    renderWaveform (p.subWave, w.phaseSub, w.incSub, 0.5f, w.sub, n);
    renderWaveform ((std::int32_t) Waveform::triangle, w.phaseInterval, w.incInterval, 0.5f, w.interval, n);

    // The mix is summed in the same order as one sample at a time would.
    for (int i = 0; i < n; ++i)
        w.filterIn[i] = w.b[i] * c.levelB + w.a[i] * c.levelA + w.sub[i] * c.levelSub + w.interval[i] * c.levelInterval;

    if (c.numLayers > 0)
    {
        renderLayers (w, n);

        for (int i = 0; i < n; ++i)
            w.filterIn[i] += w.layerSum[i];
    }

    // Input saturation, already scaled by the ladder's input drive.
    for (int i = 0; i < n; ++i)
    {
        const auto mix = w.filterIn[i] + control.noise[i] + control.click[i];
        w.filterIn[i] = fast::scaledTanh (c.saturatorK * mix, c.saturatorGain);
    }
}

//==============================================================================
GLOOMWICK_MEMBER_KERNEL_FORMS (GrooveVoice, renderBlock, (juce::AudioBuffer<float> & outputBuffer, int startSample, int numSamples, BeatOrigin beatOrigin), (outputBuffer, startSample, numSamples, beatOrigin))

GLOOMWICK_MEMBER_KERNEL_FORMS (GrooveVoice, renderBankSources, (int numSamples, const BankColumns& columns), (numSamples, columns))

GLOOMWICK_MEMBER_KERNEL_FORMS (GrooveVoice, renderPitch, (const ControlBuffers& control, WorkBuffers& w, int n), (control, w, n))

GLOOMWICK_MEMBER_KERNEL_FORMS (GrooveVoice, renderSources, (const ControlBuffers& control, WorkBuffers& w, int n), (control, w, n))

} // namespace gloomwick::dsp
