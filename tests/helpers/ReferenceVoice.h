#pragma once

#include "dsp/Envelope.h"
#include "dsp/GloomwickSound.h"
#include "dsp/Patch.h"
#include "dsp/VoiceDsp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace gloomwick::test
{

//==============================================================================
/** The voice algorithm written out sample by sample, with every library call
    where the algorithm names it and nothing hoisted out of the loop.

    It is slow on purpose: the production voice is checked against it.
*/
class ReferenceVoice final : public juce::SynthesiserVoice
{
public:
    ReferenceVoice() = default;

    void prepare (double sampleRate)
    {
        voiceSampleRate = std::max (sampleRate, 1.0);
        ampEnvelope.setSampleRate (voiceSampleRate);
        filterEnvelope.setSampleRate (voiceSampleRate);
        ladder.reset();
        dcBlocker.reset();
    }

    void setRenderSettings (const dsp::RenderSettings& newSettings)
    {
        settings = newSettings;
        updateEnvelopes();
    }

    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

    void updateEnvelopes()
    {
        const auto& p = settings.patch;
        const auto punch = settings.punch;

        dsp::Envelope::Parameters amp;
        amp.attack = std::max (p.ampAttackMs * (1.0f - 0.62f * punch), 0.2f) * 0.001f;
        amp.decay = std::max (p.ampDecayMs * (1.0f - 0.18f * punch), 8.0f) * 0.001f;
        amp.sustain = std::clamp (p.ampSustain, 0.0f, 1.0f);
        amp.release = std::max (p.ampReleaseMs * (1.0f + 0.28f * settings.space), 12.0f) * 0.001f;
        ampEnvelope.setParameters (amp);

        dsp::Envelope::Parameters filter;
        filter.attack = std::max (p.filterAttackMs * (1.0f - 0.55f * punch), 0.1f) * 0.001f;
        filter.decay = std::max (p.filterDecayMs * (1.0f - 0.12f * punch), 8.0f) * 0.001f;
        filter.sustain = std::clamp (p.filterSustain, 0.0f, 1.0f);
        filter.release = p.filterReleaseMs * 0.001f;
        filterEnvelope.setParameters (filter);
    }

    bool canPlaySound (juce::SynthesiserSound* sound) override
    {
        return dynamic_cast<dsp::GloomwickSound*> (sound) != nullptr;
    }

    void startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound*, int pitchWheel) override
    {
        noteNumber = midiNoteNumber;
        velocity = std::clamp (newVelocity, 0.0f, 1.0f);
        pitchWheelMoved (pitchWheel);

        driftCents = 7.0f * random.nextFloat() - 3.5f;
        phaseA = random.nextFloat();
        phaseB = random.nextFloat();
        phaseSub = random.nextFloat();
        phaseInterval = random.nextFloat();

        for (auto& phase : layerPhase)
            phase = random.nextFloat();

        vibratoPhase = juce::MathConstants<float>::twoPi * random.nextFloat();
        layerAmp.fill (1.0f);

        previousPhaseA = phaseA;
        clickNow = (0.35f + 0.65f * velocity) * settings.patch.clickLevel;
        pitchEnvNow = settings.patch.pitchEnvSemitones;
        ladder.reset();
        dcBlocker.reset();

        updateEnvelopes();
        ampEnvelope.noteOn();
        filterEnvelope.noteOn();
    }

    void stopNote (float, bool allowTailOff) override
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

    void pitchWheelMoved (int value) override
    {
        pitchBendSemitones = 2.0f * std::clamp (((float) value - 8192.0f) / 8192.0f, -1.0f, 1.0f);
    }

    void controllerMoved (int, int) override {}

    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override
    {
        if (getCurrentlyPlayingNote() < 0)
            return;

        using namespace dsp;
        const auto& s = settings;
        const auto& p = s.patch;
        const auto sr = voiceSampleRate;
        const auto twoPi = juce::MathConstants<float>::twoPi;

        const auto f0 = noteToHz ((float) noteNumber + pitchBendSemitones);
        const auto gv = velocity * p.velocitySensitivity + (1.0f - p.velocitySensitivity);
        const auto b0 = (s.tempoSync && s.hostPlaying) ? s.hostBeat : s.freeBeat;
        const auto beatsPerSample = s.bpm / (sr * 60.0);

        const auto clampInc = [] (double inc)
        { return (float) std::clamp (inc, 0.0, 0.49); };

        for (int n = startSample; n < startSample + numSamples; ++n)
        {
            const auto b = b0 + n * beatsPerSample;
            const auto gate = grooveGate (b, s.groove);

            const auto ea = ampEnvelope.getNextSample();
            const auto ef = filterEnvelope.getNextSample();

            const auto w = std::sin (twoPi * (float) b * (0.22f + 0.22f * s.age)) * (4.0f * s.fright + 9.0f * s.age);

            const auto v = std::sin (vibratoPhase) * p.vibratoDepth * 100.0f;
            vibratoPhase += twoPi * std::max (p.vibratoRateHz, 0.01f) / (float) sr;

            if (vibratoPhase > twoPi)
                vibratoPhase -= twoPi;

            const auto f = f0 * std::pow (2.0f, pitchEnvNow / 12.0f) * std::pow (2.0f, (w + driftCents + v) / 1200.0f);

            if (std::abs (pitchEnvNow) > 0.001f)
                pitchEnvNow *= std::exp (-1.0f / (float) std::max (p.pitchEnvTimeMs * 0.001 * sr, 1.0));

            const auto incA = clampInc (f / sr);
            const auto incB = clampInc (f * std::pow (2.0f, p.oscBDetuneCents / 1200.0f) / sr);
            const auto incSub = incA / 2.0f;
            const auto k = ! juce::exactlyEqual (p.intervalSemitones, 0.0f) ? p.intervalSemitones
                                                                            : (s.fright > 0.5f ? 6.0f : 7.0f);
            const auto incInterval = clampInc (f * std::pow (2.0f, k / 12.0f) / sr);

            previousPhaseA = phaseA;
            const auto a = nextOscillatorSample (p.oscAWave, phaseA, incA, p.pulseWidth);

            if (p.hardSync && previousPhaseA > phaseA)
                phaseB = 0.0f;

            const auto bo = nextOscillatorSample (p.oscBWave, phaseB, incB, std::clamp (p.pulseWidth + 0.12f * (s.fright - 0.5f), 0.16f, 0.84f));
            const auto sub = nextOscillatorSample (p.subWave, phaseSub, incSub, 0.5f);
            const auto t = nextOscillatorSample (Waveform::triangle, phaseInterval, incInterval, 0.5f);
            const auto li = std::clamp (p.intervalLevel + 0.16f * s.fright, 0.0f, 0.24f);

            auto layerSum = 0.0f;

            for (size_t j = 0; j < 4; ++j)
            {
                const auto& layer = p.layers[j];

                if (layer.level <= 0.0001f)
                    continue;

                const auto cj = (0.18f + 0.006f * std::abs (layer.semitones)) * driftCents + 0.22f * w;
                const auto inc = clampInc (f * std::pow (2.0f, cj / 1200.0f)
                                           * std::pow (2.0f, (layer.semitones + 0.01f * layer.cents) / 12.0f) / sr);
                auto x = nextOscillatorSample (layer.wave, layerPhase[j], inc, layer.pulseWidth);

                if (layer.ringMod)
                    x *= 0.58f + 0.42f * a;

                x = applyGrit (x, layer.grit);

                if (layer.decayMs > 0.0f)
                    layerAmp[j] *= std::exp (-1.0f / (float) std::max (layer.decayMs * 0.001 * sr, 1.0));

                layerSum += x * layer.level * layerAmp[j];
            }

            const auto r1 = random.nextFloat();
            const auto r2 = random.nextFloat();
            const auto noise = (2.0f * r1 - 1.0f) * (p.noiseLevel + 0.04f * s.fright + 0.018f * s.age);
            const auto click = (2.0f * r2 - 1.0f) * clickNow * (0.18f + 0.42f * s.punch);
            clickNow *= 0.955f - 0.035f * s.punch;

            const auto mix = bo * p.oscBLevel + a * p.oscALevel + sub * p.subLevel + t * li + layerSum + noise + click;

            const auto cutoff = std::clamp (p.cutoffHz * std::pow (2.0f, (float) (noteNumber - 60) * p.keyTracking / 12.0f)
                                                * (0.55f + 2.1f * s.neon)
                                                * std::pow (2.0f, ef * p.filterEnvAmount * (2.4f + 0.8f * s.punch))
                                                * (1.0f - 0.18f * s.fright),
                                            35.0f,
                                            18000.0f);
            const auto resonance = std::clamp (p.resonance + 0.16f * s.fright - 0.05f * s.punch, 0.02f, 0.92f);
            const auto drive = p.drive + 0.22f * s.punch + 0.08f * s.age;
            const auto dirt = std::clamp (p.filterDirt + 0.24f * s.age, 0.0f, 1.0f);

            const auto y = blockDc (dcBlocker, processLadder (ladder, saturateInput (mix, drive), cutoff, resonance, drive, dirt, sr), sr);
            const auto out = std::clamp (ea * gv * gate * y, -1.5f, 1.5f);

            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                output.addSample (ch, n, out);
        }

        if (! ampEnvelope.isActive())
            clearCurrentNote();
    }

    using juce::SynthesiserVoice::renderNextBlock;

private:
    dsp::RenderSettings settings;
    dsp::Envelope ampEnvelope, filterEnvelope;
    dsp::LadderFilter ladder;
    dsp::DcBlocker dcBlocker;
    juce::Random random;
    double voiceSampleRate = 44100.0;
    int noteNumber = 60;
    float velocity = 0.0f, pitchBendSemitones = 0.0f, driftCents = 0.0f;
    float phaseA = 0.0f, phaseB = 0.0f, phaseSub = 0.0f, phaseInterval = 0.0f;
    std::array<float, 4> layerPhase {}, layerAmp {};
    float vibratoPhase = 0.0f, pitchEnvNow = 0.0f, clickNow = 0.0f, previousPhaseA = 0.0f;
};

} // namespace gloomwick::test
