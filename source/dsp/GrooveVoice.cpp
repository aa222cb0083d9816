#include "GrooveVoice.h"

#include "FastMath.h"
#include "GloomwickSound.h"
#include "OscillatorKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gloomwick::dsp
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float log2e = 1.4426950408889634f;
    constexpr float maxIncrement = 0.49f;

    inline float clampIncrement (float increment) noexcept
    {
        increment = increment < 0.0f ? 0.0f : increment;
        return increment > maxIncrement ? maxIncrement : increment;
    }

    /** Per-sample decay factor of an exponential with a time constant in ms,
        never faster than one sample.
    */
    float decayPerSample (float timeConstantMs, double sampleRate)
    {
        return std::exp (-1.0f / (float) std::max (timeConstantMs * 0.001 * sampleRate, 1.0));
    }

    /** The same stream as juce::Random::nextFloat, stepped inline on a local
        copy of the seed.
    */
    struct InlineRandom
    {
        std::uint64_t seed;

        float nextFloat() noexcept
        {
            seed = (seed * 0x5deece66dull + 11) & 0xffffffffffffull;
            const auto r = (float) (std::uint32_t) (seed >> 16) * (1.0f / 4294967296.0f);
            return std::min (r, 1.0f - std::numeric_limits<float>::epsilon());
        }
    };
}

//==============================================================================
struct GrooveVoice::ChunkBuffers
{
    alignas (16) float gain[chunkSize];
    alignas (16) float filterEnv[chunkSize];
    alignas (16) float wobbleArgument[chunkSize];
    alignas (16) float vibrato[chunkSize];
    alignas (16) float pitchEnv[chunkSize];
    alignas (16) float noise[chunkSize];
    alignas (16) float click[chunkSize];

    alignas (16) float incA[chunkSize];
    alignas (16) float incB[chunkSize];
    alignas (16) float incSub[chunkSize];
    alignas (16) float incInterval[chunkSize];
    alignas (16) float layerPitch[chunkSize];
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
    alignas (16) float layerInc[chunkSize];
    alignas (16) float layerPhase[chunkSize];
    alignas (16) float layerAmp[chunkSize];
    alignas (16) float layerOut[chunkSize];

    alignas (16) float filterIn[chunkSize];
    alignas (16) float out[chunkSize];
};

//==============================================================================
GrooveVoice::GrooveVoice()
{
    random.setSeedRandomly();
}

void GrooveVoice::prepare (double sampleRate)
{
    voiceSampleRate = std::max (sampleRate, 1.0);
    ampEnvelope.setSampleRate (voiceSampleRate);
    filterEnvelope.setSampleRate (voiceSampleRate);
    ladder.reset();
    updateEnvelopes();
    constantsNeedUpdate = true;
}

void GrooveVoice::setRenderSettings (const RenderSettings& newSettings)
{
    settings = newSettings;
    updateEnvelopes();
    constantsNeedUpdate = true;
}

void GrooveVoice::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
}

void GrooveVoice::updateEnvelopes()
{
    const auto& p = settings.patch;
    const auto punch = settings.punch;

    juce::ADSR::Parameters amp;
    amp.attack = std::max (p.ampAttackMs * (1.0f - 0.62f * punch), 0.2f) * 0.001f;
    amp.decay = std::max (p.ampDecayMs * (1.0f - 0.18f * punch), 8.0f) * 0.001f;
    amp.sustain = std::clamp (p.ampSustain, 0.0f, 1.0f);
    amp.release = std::max (p.ampReleaseMs * (1.0f + 0.28f * settings.space), 12.0f) * 0.001f;
    ampEnvelope.setParameters (amp);

    juce::ADSR::Parameters filter;
    filter.attack = std::max (p.filterAttackMs * (1.0f - 0.55f * punch), 0.1f) * 0.001f;
    filter.decay = std::max (p.filterDecayMs * (1.0f - 0.12f * punch), 8.0f) * 0.001f;
    filter.sustain = std::clamp (p.filterSustain, 0.0f, 1.0f);
    filter.release = p.filterReleaseMs * 0.001f;    // no lower bound: 0 drops the filter at note-off
    filterEnvelope.setParameters (filter);
}

//==============================================================================
bool GrooveVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<GloomwickSound*> (sound) != nullptr;
}

void GrooveVoice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    noteNumber = midiNoteNumber;
    velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    pitchWheelMoved (currentPitchWheelPosition);

    // The order of these draws is part of the sound.
    driftCents = 7.0f * random.nextFloat() - 3.5f;
    phaseA = random.nextFloat();
    phaseB = random.nextFloat();
    phaseSub = random.nextFloat();
    phaseInterval = random.nextFloat();

    for (auto& phase : layerPhase)
        phase = random.nextFloat();

    vibratoPhase = twoPi * random.nextFloat();
    layerAmp.fill (1.0f);

    previousPhaseA = phaseA;
    clickNow = (0.35f + 0.65f * velocity) * settings.patch.clickLevel;
    pitchEnvNow = settings.patch.pitchEnvSemitones;
    ladder.reset();

    updateEnvelopes();
    ampEnvelope.noteOn();
    filterEnvelope.noteOn();
    constantsNeedUpdate = true;
}

void GrooveVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        ampEnvelope.noteOff();
        filterEnvelope.noteOff();
        return;
    }

    clearCurrentNote();
    ampEnvelope.reset();
    filterEnvelope.reset();
}

void GrooveVoice::pitchWheelMoved (int newPitchWheelValue)
{
    pitchBendSemitones = 2.0f * std::clamp (((float) newPitchWheelValue - 8192.0f) / 8192.0f, -1.0f, 1.0f);
    constantsNeedUpdate = true;
}

void GrooveVoice::controllerMoved (int, int) {}

//==============================================================================
void GrooveVoice::updateBlockConstants()
{
    const auto& s = settings;
    const auto& p = s.patch;
    const auto sr = voiceSampleRate;
    auto& c = constants;

    c.f0 = noteToHz ((float) noteNumber + pitchBendSemitones);
    c.inverseSampleRate = (float) (1.0 / sr);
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
        const auto driftShare = (0.18f + 0.006f * std::abs (layer.semitones)) * driftCents;
        l.ratio = std::pow (2.0f, driftShare / 1200.0f)
                  * std::pow (2.0f, (layer.semitones + 0.01f * layer.cents) / 12.0f)
                  * c.inverseSampleRate;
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

void GrooveVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (getCurrentlyPlayingNote() < 0)
        return;

    if (constantsNeedUpdate)
        updateBlockConstants();

    auto beatOrigin = (settings.tempoSync && settings.hostPlaying) ? settings.hostBeat : settings.freeBeat;

    // The gate's integer step needs a position that fits an int64.
    if (! (std::abs (beatOrigin) < 1.0e15))
        beatOrigin = 0.0;

    for (int done = 0; done < numSamples; done += chunkSize)
        renderChunk (outputBuffer, startSample + done, std::min (chunkSize, numSamples - done), beatOrigin);

    if (! ampEnvelope.isActive())
        clearCurrentNote();
}

void GrooveVoice::renderChunk (juce::AudioBuffer<float>& output, int firstSample, int n, double beatOrigin) noexcept
{
    const auto& c = constants;
    ChunkBuffers buf;

    //==============================================================================
    // Control values that step sample by sample: beat, gate, envelopes, the LFO
    // and pitch-envelope states, noise and click.
    {
        InlineRandom rng { (std::uint64_t) random.getSeed() };
        auto vib = vibratoPhase, pitchEnv = pitchEnvNow, click = clickNow;

        for (int i = 0; i < n; ++i)
        {
            const auto beat = beatOrigin + (firstSample + i) * c.beatsPerSample;

            const auto sixteenths = 4.0 * beat;
            auto step = (std::int64_t) sixteenths;
            step -= (double) step > sixteenths ? 1 : 0;
            const auto fraction = (float) (sixteenths - (double) step);
            const auto weight = fraction < c.grooveThreshold ? 1.0f : 0.34f;
            const auto gate = 1.0f - c.grooveDepth * (1.0f - weight * grooveAccent[(size_t) (step & 15)]);

            const auto ea = ampEnvelope.getNextSample();
            buf.filterEnv[i] = filterEnvelope.getNextSample();
            buf.gain[i] = ea * c.velocityGain * gate;

            buf.wobbleArgument[i] = twoPi * (float) beat * c.wobbleRate;

            buf.vibrato[i] = vib;
            vib += c.vibratoIncrement;
            vib = vib > twoPi ? vib - twoPi : vib;

            buf.pitchEnv[i] = pitchEnv;
            pitchEnv = std::abs (pitchEnv) > 0.001f ? pitchEnv * c.pitchEnvDecay : pitchEnv;

            const auto r1 = rng.nextFloat();
            const auto r2 = rng.nextFloat();
            buf.noise[i] = (2.0f * r1 - 1.0f) * c.noiseAmount;
            buf.click[i] = (2.0f * r2 - 1.0f) * click * c.clickGain;
            click *= c.clickDecay;
        }

        random.setSeed ((juce::int64) rng.seed);
        vibratoPhase = vib;
        pitchEnvNow = pitchEnv;
        clickNow = click;
    }

    //==============================================================================
    // Pitch and cutoff, vectorised.
    for (int i = 0; i < n; ++i)
    {
        const auto wobble = fast::sin (buf.wobbleArgument[i]) * c.wobbleDepth;
        const auto vibrato = fast::sin (buf.vibrato[i]) * c.vibratoDepth * 100.0f;
        const auto octaves = buf.pitchEnv[i] / 12.0f + (wobble + driftCents + vibrato) / 1200.0f;
        const auto f = c.f0 * fast::exp2 (octaves);

        buf.incA[i] = clampIncrement (f * c.inverseSampleRate);
        buf.incB[i] = clampIncrement (f * c.ratioB * c.inverseSampleRate);
        buf.incSub[i] = buf.incA[i] * 0.5f;
        buf.incInterval[i] = clampIncrement (f * c.ratioInterval * c.inverseSampleRate);
        buf.layerPitch[i] = f * fast::exp2 (0.22f * wobble / 1200.0f);

        auto cutoff = c.cutoffBase * fast::exp2 (buf.filterEnv[i] * c.cutoffEnvOctaves);
        cutoff = cutoff < 35.0f ? 35.0f : cutoff;
        cutoff = cutoff > c.cutoffLimit ? c.cutoffLimit : cutoff;
        buf.coefficient[i] = 1.0f - fast::exp2 (cutoff * c.cutoffToExponent);
    }

    //==============================================================================
    // Oscillators: the phases step serially, the waveforms are computed per run.
    {
        MainOscillatorPhases phases { phaseA, phaseB, phaseSub, phaseInterval, previousPhaseA };
        advanceMainPhases (phases, settings.patch.hardSync, buf.incA, buf.incB, buf.incSub, buf.incInterval,
                           buf.phaseA, buf.phaseB, buf.phaseSub, buf.phaseInterval, n);
        phaseA = phases.a;
        phaseB = phases.b;
        phaseSub = phases.sub;
        phaseInterval = phases.interval;
        previousPhaseA = phases.previousA;

        const auto& p = settings.patch;
        renderWaveform (p.oscAWave, buf.phaseA, buf.incA, c.pulseWidthA, buf.a, n);
        renderWaveform (p.oscBWave, buf.phaseB, buf.incB, c.pulseWidthB, buf.b, n);
        renderWaveform (p.subWave, buf.phaseSub, buf.incSub, 0.5f, buf.sub, n);
        renderWaveform (3, buf.phaseInterval, buf.incInterval, 0.5f, buf.interval, n);
    }

    std::fill (buf.layerSum, buf.layerSum + n, 0.0f);

    for (int k = 0; k < c.numLayers; ++k)
    {
        const auto& l = c.layers[(size_t) k];
        auto phase = layerPhase[l.index];
        auto amp = layerAmp[l.index];

        for (int i = 0; i < n; ++i)
        {
            const auto inc = clampIncrement (buf.layerPitch[i] * l.ratio);
            buf.layerInc[i] = inc;
            buf.layerPhase[i] = phase;
            phase += inc;
            phase = phase >= 1.0f ? phase - 1.0f : phase;
            amp *= l.decay;
            buf.layerAmp[i] = amp;
        }

        layerPhase[l.index] = phase;
        layerAmp[l.index] = amp;

        renderWaveform (l.wave, buf.layerPhase, buf.layerInc, l.pulseWidth, buf.layerOut, n);

        for (int i = 0; i < n; ++i)
            buf.layerOut[i] *= l.ringOffset + l.ringScale * buf.a[i];

        if (l.gritty)
        {
            const auto steps = l.gritSteps;

            for (int i = 0; i < n; ++i)
            {
                const auto x = buf.layerOut[i];
                const auto scaled = steps * x;
                const auto truncated = (float) (int) scaled;
                const auto rest = scaled - truncated;
                const auto up = rest >= 0.5f ? 1.0f : 0.0f;
                const auto down = rest <= -0.5f ? 1.0f : 0.0f;
                const auto rounded = truncated + up - down;
                const auto crushed = fast::tanh (rounded / steps * l.gritDrive);
                buf.layerOut[i] = x + l.grit * (crushed - x);
            }
        }

        for (int i = 0; i < n; ++i)
            buf.layerSum[i] += buf.layerOut[i] * l.level * buf.layerAmp[i];
    }

    //==============================================================================
    // Mix and input saturation, already scaled by the ladder's input drive.
    for (int i = 0; i < n; ++i)
    {
        const auto mix = buf.b[i] * c.levelB + buf.a[i] * c.levelA + buf.sub[i] * c.levelSub
                         + buf.interval[i] * c.levelInterval + buf.layerSum[i] + buf.noise[i] + buf.click[i];
        buf.filterIn[i] = fast::scaledTanh (c.saturatorK * mix, c.saturatorGain);
    }

    //==============================================================================
    // The ladder. Each stage's new value is written as a sum of old states plus
    // a power of g times the input stage's tanh, so that only the two tanh
    // evaluations sit on the chain from one sample to the next.
    {
        auto s0 = ladder.s0, s1 = ladder.s1, s2 = ladder.s2, s3 = ladder.s3;
        const auto dirt = c.dirt;

        for (int i = 0; i < n; ++i)
        {
            const auto g = buf.coefficient[i];
            const auto a = 1.0f - g;
            const auto g2 = g * g;
            const auto g3 = g2 * g;
            const auto g4 = g2 * g2;

            const auto dirtTerm = fast::scaledTanh (dirt * s0, 0.08f);
            const auto c0 = a * s0 - g * dirtTerm;
            const auto c1 = a * s1 + g * c0;
            const auto c2 = a * s2 + g * c1;
            const auto c3 = a * s3 + g * c2;

            const auto e = buf.filterIn[i] + fast::scaledTanh (c.feedbackInput * s3, c.feedbackScale);

            const auto x = fast::detail::clampSymmetric (e, fast::TanhRational::limit);
            const auto y = x * x;
            const auto y2 = y * y;
            const auto numerator = fast::TanhRational::numerator (y, y2);
            const auto inverseDenominator = 1.0f / fast::TanhRational::denominator (y, y2);

            s0 = c0 + (x * g) * numerator * inverseDenominator;
            s1 = c1 + (x * g2) * numerator * inverseDenominator;
            s2 = c2 + (x * g3) * numerator * inverseDenominator;
            s3 = c3 + (x * g4) * numerator * inverseDenominator;

            auto o = buf.gain[i] * s3;
            o = o < -1.5f ? -1.5f : o;
            buf.out[i] = o > 1.5f ? 1.5f : o;
        }

        ladder = { s0, s1, s2, s3 };
    }

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
    {
        auto* dest = output.getWritePointer (ch, firstSample);

        for (int i = 0; i < n; ++i)
            dest[i] += buf.out[i];
    }
}

} // namespace gloomwick::dsp
