#include "dsp/GloomwickSound.h"
#include "dsp/GloomwickSynthesiser.h"
#include "dsp/GrooveVoice.h"
#include "dsp/SynthesiserSetup.h"
#include "dsp/VectorTargets.h"
#include "dsp/VoiceBank.h"
#include "dsp/VoiceDsp.h"
#include "helpers/ReferenceVoice.h"
#include "helpers/SignalAnalysis.h"
#include "helpers/TestPatches.h"
#include "helpers/VoiceRig.h"
#include "processor/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

using namespace gloomwick;
using gloomwick::dsp::GrooveVoice;
using gloomwick::dsp::Patch;
using gloomwick::dsp::RenderSettings;
using gloomwick::dsp::Waveform;
using gloomwick::dsp::waveformFromCode;
using gloomwick::test::allFinite;
using gloomwick::test::peakOf;
using gloomwick::test::VoiceRig;

namespace
{
// GLOOMWICK_KERNELS=sse2 in the environment runs the whole file on the SSE2
// forms of every kernel, the voice bank's 4 lanes included, as on a processor
// without AVX2.
const bool baselineLanesOnly = dsp::kernels::restrictedToSse2();

/** The lane widths the bank can run with here: 8 where the processor has AVX2
    (unless the file runs on the baseline only), and always the 4-lane baseline.
*/
std::vector<bool> laneWidthsToTest()
{
    if (baselineLanesOnly || ! dsp::VoiceBank::hasWideLanes())
        return { false };

    return { true, false };
}

/** Switches the bank to the given lane width while it lives. */
struct ScopedLaneWidth
{
    explicit ScopedLaneWidth (bool wide) { dsp::VoiceBank::setWideLanesAllowedForTesting (wide); }
    ~ScopedLaneWidth() { dsp::VoiceBank::setWideLanesAllowedForTesting (! baselineLanesOnly); }
};

RenderSettings withoutMacros (double sampleRate = 48000.0)
{
    RenderSettings s;
    s.groove = s.fright = s.neon = s.punch = s.space = s.age = 0.0f;
    s.sampleRate = sampleRate;
    return s;
}

/** The per-note detune the voice draws first from a seeded random source. */
double driftFor (juce::int64 seed)
{
    juce::Random random (seed);
    return 7.0 * random.nextFloat() - 3.5;
}

/** A patch in which only the given sources sound: everything else muted. */
Patch silentPatch()
{
    Patch p;
    p.oscALevel = p.oscBLevel = p.subLevel = 0.0f;
    p.noiseLevel = 0.0f;
    p.clickLevel = 0.0f;
    p.vibratoDepth = 0.0f;
    return p;
}

size_t samplesIn (double seconds, double sampleRate) { return (size_t) std::lround (seconds * sampleRate); }

/** The largest difference between two renders of the same length, and where it is. */
std::pair<float, size_t> largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    auto worst = 0.0f;
    auto worstAt = (size_t) 0;

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::abs (a[i] - b[i]) > worst)
        {
            worst = std::abs (a[i] - b[i]);
            worstAt = i;
        }

    return { worst, worstAt };
}

/** The first channel of the given MIDI blocks played by a synthesiser of
    numVoices of the given type (seeded firstSeed, firstSeed + 1, ...), each
    voice given settingsFor (voice, block) before every block.
*/
template <typename Voice, typename SettingsFor>
std::vector<float> renderVoices (int numVoices, double sampleRate, int blockSize, juce::int64 firstSeed, const std::vector<juce::MidiBuffer>& blocks, SettingsFor&& settingsFor)
{
    dsp::GloomwickSynthesiser synth;
    std::vector<Voice*> voices;
    dsp::setUpSynthesiser<Voice> (synth, sampleRate, numVoices, [&voices, firstSeed] (Voice& voice, int v)
                                  {
                                      voice.setRandomSeed (firstSeed + v);
                                      voices.push_back (&voice); });

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (1, blockSize);

    for (size_t block = 0; block < blocks.size(); ++block)
    {
        for (int v = 0; v < numVoices; ++v)
            voices[(size_t) v]->setRenderSettings (settingsFor (v, block));

        buffer.clear();
        synth.renderNextBlock (buffer, blocks[block], 0, blockSize);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    return out;
}

} // namespace

//==============================================================================
TEST (GrooveVoice, HeldA4SettlesOn440HzWithinTheNoteDrift)
{
    struct Case
    {
        double sampleRate;
        juce::int64 seed;
    };

    for (const auto& c : { Case { 44100.0, 3 }, Case { 48000.0, 11 }, Case { 96000.0, 29 }, Case { 48000.0, 1234 } })
    {
        VoiceRig<GrooveVoice> rig (withoutMacros (c.sampleRate), c.seed);
        rig.noteOn (69);
        const auto out = rig.render ((int) samplesIn (2.5, c.sampleRate));

        // The square sub-oscillator an octave down makes the waveform repeat at
        // half of oscillator A's frequency. Two whole vibrato cycles are measured.
        const auto repeatHz = test::estimateFrequency (out, samplesIn (0.5, c.sampleRate), out.size(), c.sampleRate, 200.0, 240.0);
        const auto cents = test::centsBetween (2.0 * repeatHz, 440.0);

        EXPECT_LE (std::abs (cents), 3.6) << c.sampleRate;
        EXPECT_NEAR (cents, driftFor (c.seed), 0.3) << c.sampleRate << " Hz, seed " << c.seed;
        EXPECT_FALSE (rig.channelsDiffer) << "the voice is mono";
    }
}

TEST (GrooveVoice, PitchWheelBendsTwoSemitonesEachWay)
{
    // Measured over exactly two vibrato cycles, so the vibrato averages out.
    const auto measureCents = [] (int wheel)
    {
        VoiceRig<GrooveVoice> rig (withoutMacros(), 7);
        rig.pitchWheel (wheel);
        rig.noteOn (69);
        const auto out = rig.render (120000);
        const auto expectedSub = 220.0 * std::pow (2.0, (wheel - 8192) / 8192.0 * 2.0 / 12.0);
        const auto hz = test::estimateFrequency (out, 24000, out.size(), 48000.0, 0.9 * expectedSub, 1.1 * expectedSub);
        return test::centsBetween (2.0 * hz, 440.0) - driftFor (7);
    };

    EXPECT_NEAR (measureCents (8192), 0.0, 0.3);
    EXPECT_NEAR (measureCents (0), -200.0, 0.3);
    EXPECT_NEAR (measureCents (4096), -100.0, 0.3);
    EXPECT_NEAR (measureCents (12288), 100.0, 0.3);
    EXPECT_NEAR (measureCents (16383), 200.0 * 8191.0 / 8192.0, 0.3);

    // A move during the note takes effect from the next block on.
    VoiceRig<GrooveVoice> rig (withoutMacros(), 7);
    rig.noteOn (69);
    rig.render (12032);
    rig.pitchWheel (0);
    const auto out = rig.render (96000 + 12000);
    const auto hz = test::estimateFrequency (out, 12000, out.size(), 48000.0, 180.0, 220.0);
    EXPECT_NEAR (test::centsBetween (2.0 * hz, 440.0) - driftFor (7), -200.0, 0.3);
}

TEST (GrooveVoice, OutOfRangeVelocityAndWheelAreLimited)
{
    const auto render = [] (float velocity, int wheel)
    {
        VoiceRig<GrooveVoice> rig (RenderSettings(), 5);
        rig.noteOn (60, velocity);
        rig.voice->pitchWheelMoved (wheel);
        return rig.render (9000);
    };

    EXPECT_EQ (render (5.0f, 8192), render (1.0f, 8192));
    EXPECT_EQ (render (-1.0f, 8192), render (0.0f, 8192));
    EXPECT_NE (render (0.5f, 8192), render (1.0f, 8192));
    EXPECT_EQ (render (0.8f, 20000), render (0.8f, 16384));
    EXPECT_EQ (render (0.8f, -500), render (0.8f, 0));
    EXPECT_NE (render (0.8f, 16383), render (0.8f, 16384));
}

//==============================================================================
TEST (GrooveVoice, NoGrooveLeavesTheOutputIndependentOfTheBeat)
{
    // Without FRIGHT and AGE the wobble has no depth, so only the gate could
    // depend on the beat position.
    const auto render = [] (double beat)
    {
        auto settings = withoutMacros();
        settings.freeBeat = beat;
        VoiceRig<GrooveVoice> rig (settings, 9);
        rig.noteOn (57);
        return rig.render (24000);
    };

    const auto reference = render (0.0);
    EXPECT_EQ (render (0.37), reference);
    EXPECT_EQ (render (2.9), reference);
    EXPECT_GT (peakOf (reference), 0.05f);
}

TEST (GrooveVoice, FullGrooveFollowsThePatternFromTheRightBeatOrigin)
{
    struct Case
    {
        bool tempoSync, hostPlaying, followsHost;
    };

    for (const auto& c : { Case { true, true, true }, Case { true, false, false }, Case { false, true, false } })
    {
        auto settings = withoutMacros();
        settings.bpm = 133.0;
        settings.tempoSync = c.tempoSync;
        settings.hostPlaying = c.hostPlaying;

        auto grooved = settings;
        grooved.groove = 1.0f;

        VoiceRig<GrooveVoice> plain (settings, 4), gated (grooved, 4);
        plain.noteOn (60);
        gated.noteOn (60);

        const auto beatsPerSample = settings.bpm / (settings.sampleRate * 60.0);
        auto hostBeat = 6.3, freeBeat = 1.9;
        int checked = 0;

        for (int block = 0; block < 60; ++block)
        {
            for (auto* rig : { &plain, &gated })
            {
                rig->settings.hostBeat = hostBeat;
                rig->settings.freeBeat = freeBeat;
            }

            const auto y0 = plain.render (256);
            const auto y1 = gated.render (256);
            const auto origin = c.followsHost ? hostBeat : freeBeat;

            for (size_t i = 0; i < y0.size(); ++i)
            {
                if (std::abs (y0[i]) < 1.0e-3f)
                    continue;

                const auto expected = dsp::grooveGate (origin + (double) i * beatsPerSample, 1.0f);
                ASSERT_NEAR (y1[i] / y0[i], expected, 1.0e-4) << "block " << block << " sample " << i;
                ++checked;
            }

            hostBeat += 256 * beatsPerSample;
            freeBeat += 256 * beatsPerSample;
        }

        EXPECT_GT (checked, 10000);
    }
}

//==============================================================================
TEST (GrooveVoice, AutomaticIntervalIsAFifthUntilFrightPassesHalf)
{
    struct Case
    {
        float intervalSemitones, fright;
        double expectedSemitones;
    };

    const Case cases[] = { { 0.0f, 0.0f, 7.0 }, { 0.0f, 0.5f, 7.0 }, { 0.0f, 0.51f, 6.0 }, { 0.0f, 1.0f, 6.0 }, { 3.0f, 1.0f, 3.0 }, { 12.0f, 0.0f, 12.0 }, { -5.0f, 0.8f, -5.0 } };

    for (const auto& c : cases)
    {
        auto settings = withoutMacros();
        settings.fright = c.fright;
        settings.patch = silentPatch();
        settings.patch.intervalLevel = 0.24f;
        settings.patch.intervalSemitones = c.intervalSemitones;
        settings.patch.noiseLevel = -0.04f * c.fright; // cancels FRIGHT's noise

        VoiceRig<GrooveVoice> rig (settings, 21);
        rig.noteOn (69);
        const auto out = rig.render (48000 * 2);

        const auto expectedHz = 440.0 * std::pow (2.0, c.expectedSemitones / 12.0);
        const auto hz = test::estimateFrequency (out, 12000, out.size(), 48000.0, 0.85 * expectedHz, 1.15 * expectedHz);

        // FRIGHT also adds a slow wobble of up to 4 * FRIGHT cents.
        EXPECT_NEAR (test::centsBetween (hz, expectedHz), driftFor (21), 4.0 * c.fright + 0.5)
            << "interval " << c.intervalSemitones << ", fright " << c.fright;
    }
}

TEST (GrooveVoice, IncrementsStopAt49PercentOfACycle)
{
    // Two octaves above MIDI 127 asks for about 50 kHz; the layer must run at
    // exactly 0.49 cycles per sample whatever its drift and wobble.
    auto settings = RenderSettings();
    settings.sampleRate = 48000.0;
    settings.patch = silentPatch();
    settings.patch.cutoffHz = 18000.0f;
    settings.patch.keyTracking = 0.0f;
    settings.patch.layers[0].level = 0.5f;
    settings.patch.layers[0].semitones = 24.0f;

    VoiceRig<GrooveVoice> rig (settings, 2);
    rig.noteOn (127, 1.0f);
    const auto out = rig.render (48000);

    const auto atLimit = test::tonePower (out, 4800, out.size(), 48000.0, 0.49 * 48000.0);
    const auto total = test::meanSquare (out, 4800, out.size());

    EXPECT_GT (total, 1.0e-6);
    EXPECT_GT (atLimit / total, 0.45) << "a pure tone puts half of its mean square into one bin";
}

//==============================================================================
TEST (GrooveVoice, ReleaseKeepsTheVoiceUntilTheEnvelopeEnds)
{
    struct Case
    {
        float space;
        double releaseMs;
    };

    for (const auto& c : { Case { 0.0f, 120.0 }, Case { 1.0f, 120.0 * 1.28 } })
    {
        auto settings = withoutMacros();
        settings.space = c.space;
        VoiceRig<GrooveVoice> rig (settings, 8);
        rig.noteOn (60);
        rig.render (24000);

        rig.noteOff (60);
        int heldSamples = 0;
        std::vector<float> lastBlock;

        while (rig.isPlaying() && heldSamples < 48000)
        {
            lastBlock = rig.render (256);
            heldSamples += 256;
        }

        const auto releaseSamples = c.releaseMs * 48.0;
        EXPECT_GE (heldSamples, releaseSamples) << "space " << c.space;
        EXPECT_LT (heldSamples, releaseSamples + 256) << "freed at the end of the block in which the release ends";
        EXPECT_GT (peakOf (lastBlock), 0.0f);
        EXPECT_EQ (peakOf (rig.render (256)), 0.0f);
    }
}

TEST (GrooveVoice, HardStopFreesTheVoiceAtOnce)
{
    VoiceRig<GrooveVoice> rig (RenderSettings(), 8);
    rig.noteOn (60);
    EXPECT_GT (peakOf (rig.render (4800)), 0.01f);

    rig.noteOff (60, false);
    EXPECT_FALSE (rig.isPlaying());
    EXPECT_EQ (peakOf (rig.render (256)), 0.0f);

    // A new note starts its envelopes from zero again.
    rig.noteOn (60);
    const auto restart = rig.render (64);
    EXPECT_LT (std::abs (restart[0]), 0.01f);
}

//==============================================================================
TEST (GrooveVoice, LayerDecayFallsToOneOverEAfterItsTimeConstant)
{
    struct Case
    {
        float decayMs;
        double expectedRatio;
    };

    for (const auto& c : { Case { 50.0f, std::exp (-1.0) }, Case { 0.0f, 1.0 }, Case { -3.0f, 1.0 } })
    {
        auto settings = withoutMacros();
        settings.patch = silentPatch();
        auto& p = settings.patch;
        p.ampSustain = 1.0f;
        p.cutoffHz = 10000.0f;
        p.keyTracking = 0.0f;
        p.filterEnvAmount = 0.0f;
        p.resonance = 0.0f;
        p.drive = 0.0f;
        p.filterDirt = 0.0f;
        p.layers[2].level = 0.1f;
        p.layers[2].semitones = 12.0f;
        p.layers[2].decayMs = c.decayMs;

        VoiceRig<GrooveVoice> rig (settings, 6);
        rig.noteOn (69);
        const auto out = rig.render (4800);

        // Equal windows of an exponentially decaying tone differ by the decay
        // between their centres.
        const auto early = test::meanSquare (out, 480 - 240, 480 + 240);
        const auto late = test::meanSquare (out, 2880 - 240, 2880 + 240);
        EXPECT_NEAR (std::sqrt (late / early), c.expectedRatio, 0.02) << "decay " << c.decayMs << " ms";
    }
}

TEST (GrooveVoice, SilentSourcesGiveExactSilence)
{
    // Silent oscillators, whatever code they were read from, and layers at
    // level 0.0001 contribute nothing.
    auto settings = withoutMacros();
    auto& p = settings.patch;
    p.oscAWave = waveformFromCode (5);
    p.oscBWave = Waveform::silent;
    p.subWave = waveformFromCode (99);
    p.noiseLevel = 0.0f;
    p.clickLevel = 0.0f;
    p.hardSync = true;
    p.layers[0].wave = waveformFromCode (7);
    p.layers[0].level = 0.5f;
    p.layers[1].level = 0.0001f;
    p.layers[1].wave = Waveform::saw;

    VoiceRig<GrooveVoice> rig (settings, 3);
    rig.noteOn (60);
    const auto out = rig.render (9600);
    EXPECT_EQ (peakOf (out), 0.0f);
}

TEST (GrooveVoice, ControllersDoNotChangeTheSound)
{
    const auto render = [] (bool sendControllers)
    {
        VoiceRig<GrooveVoice> rig (RenderSettings(), 12);
        rig.noteOn (48);
        auto out = rig.render (4096);

        // The mod wheel slides the notes (the expression suite has it); CC 74
        // is a slide only on an MPE member channel.
        if (sendControllers)
            for (int cc : { 7, 11, 64, 74 })
                rig.controller (cc, 127);

        const auto more = rig.render (4096);
        out.insert (out.end(), more.begin(), more.end());
        return out;
    };

    EXPECT_EQ (render (true), render (false));
}

TEST (GrooveVoice, PlaysOnlyItsOwnSound)
{
    struct OtherSound final : juce::SynthesiserSound
    {
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    GrooveVoice voice;
    juce::SynthesiserSound::Ptr own = new dsp::GloomwickSound(), other = new OtherSound();
    EXPECT_TRUE (voice.canPlaySound (own.get()));
    EXPECT_FALSE (voice.canPlaySound (other.get()));
    EXPECT_FALSE (voice.canPlaySound (nullptr));
    EXPECT_TRUE (own->appliesToNote (0) && own->appliesToNote (127) && own->appliesToChannel (16));
}

// A voice keeps its state in its lane of a bank. Rendered on its own (as a
// synthesiser that renders voice by voice would), it sounds exactly as the
// bank renders it among the others, and it ends its note the same way; a
// voice without a lane holds nothing and renders nothing.
TEST (GrooveVoice, RenderedOnItsOwnSoundsAsInTheBank)
{
    auto settings = withoutMacros (48000.0);
    settings.patch.ampReleaseMs = 30.0f;
    settings.patch.layers[0].level = 0.3f;

    const auto render = [&] (bool voiceByVoice)
    {
        dsp::GloomwickSynthesiser synth;
        std::vector<GrooveVoice*> voices;
        dsp::setUpSynthesiser<GrooveVoice> (synth, settings.sampleRate, 3, [&voices] (GrooveVoice& voice, int v)
                                            {
                                            voice.setRandomSeed (40 + v);
                                            voices.push_back (&voice); });

        juce::AudioBuffer<float> buffer (1, 300);
        std::vector<float> out;

        for (int block = 0; block < 40; ++block)
        {
            for (auto* voice : voices)
                voice->setRenderSettings (settings);

            if (block == 0)
                synth.noteOn (1, 60, 0.8f);

            if (block == 10)
                synth.noteOff (1, 60, 0.0f, true);

            buffer.clear();

            if (voiceByVoice)
                for (auto* voice : voices)
                    voice->renderNextBlock (buffer, 0, buffer.getNumSamples());
            else
                synth.renderNextBlock (buffer, juce::MidiBuffer(), 0, buffer.getNumSamples());

            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        }

        EXPECT_FALSE (voices[0]->isVoiceActive()) << "the note ends after its release";
        return out;
    };

    const auto inTheBank = render (false);
    EXPECT_GT (peakOf (inTheBank), 0.1f);
    EXPECT_EQ (render (true), inTheBank);

    GrooveVoice loose;
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    loose.setRenderSettings (settings);
    loose.startNote (60, 1.0f, nullptr, 8192);
    loose.renderNextBlock (buffer, 0, 64);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (loose.getNoteFrequency(), 0.0f);
}

//==============================================================================
TEST (GrooveVoice, ExtremeNotesAndPatchesRenderFiniteBoundedAudio)
{
    Patch hot;
    hot.resonance = 5.0f;
    hot.drive = 3.0f;
    hot.filterDirt = 2.0f;
    hot.oscALevel = hot.oscBLevel = hot.subLevel = 2.0f;
    hot.intervalLevel = 1.0f;
    hot.cutoffHz = 30000.0f;
    hot.filterEnvAmount = 6.0f;
    hot.pitchEnvSemitones = 48.0f;
    hot.pitchEnvTimeMs = 0.0f;
    hot.vibratoRateHz = 0.0f;
    hot.hardSync = true;

    for (auto& layer : hot.layers)
    {
        layer.level = 1.0f;
        layer.semitones = 36.0f;
        layer.grit = 5.0f;
        layer.ringMod = true;
        layer.decayMs = 0.01f;
    }

    struct Case
    {
        int note;
        float velocity;
        int wheel;
        double sampleRate;
    };

    const Case cases[] = { { 0, 1.0f, 8192, 48000.0 }, { 127, 1.0f, 16383, 48000.0 }, { 127, 0.0f, 0, 8000.0 }, { 0, 0.0f, 0, 96000.0 }, { 64, 0.5f, 16383, 192000.0 }, { 127, 1.0f, 16383, 22050.0 } };

    for (const auto& patch : { Patch(), hot })
    {
        for (const auto& c : cases)
        {
            auto settings = RenderSettings();
            settings.patch = patch;
            settings.sampleRate = c.sampleRate;
            settings.groove = settings.fright = settings.neon = settings.punch = settings.space = settings.age = 1.0f;

            VoiceRig<GrooveVoice> rig (settings, c.note + 1);
            rig.pitchWheel (c.wheel);
            rig.noteOn (c.note, c.velocity);
            const auto out = rig.render ((int) samplesIn (0.5, c.sampleRate));

            EXPECT_TRUE (allFinite (out)) << "note " << c.note << " at " << c.sampleRate;
            EXPECT_LE (peakOf (out), 1.5f);
        }
    }
}

TEST (GrooveVoice, SurvivesANoteFloodInAFullSynthesiser)
{
    dsp::GloomwickSynthesiser synth;
    dsp::setUpSynthesiser<GrooveVoice> (synth, 48000.0, 16, [] (GrooveVoice& voice, int i)
                                        { voice.setRandomSeed (100 + i); });

    RenderSettings settings;
    settings.sampleRate = 48000.0;
    juce::Random random (77);
    juce::AudioBuffer<float> buffer (2, 256);
    auto peak = 0.0f;

    const auto renderBlock = [&] (const juce::MidiBuffer& midi)
    {
        for (int v = 0; v < synth.getNumVoices(); ++v)
            if (auto* voice = dynamic_cast<GrooveVoice*> (synth.getVoice (v)))
                voice->setRenderSettings (settings);

        buffer.clear();
        synth.renderNextBlock (buffer, midi, 0, 256);
        settings.freeBeat += 256 * settings.bpm / (48000.0 * 60.0);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
            {
                const auto v = buffer.getSample (ch, i);
                EXPECT_TRUE (std::isfinite (v));
                peak = std::max (peak, std::abs (v));
            }
    };

    for (int block = 0; block < 40; ++block)
    {
        juce::MidiBuffer midi;

        for (int e = 0; e < 120; ++e)
        {
            const auto position = random.nextInt (256);
            const auto note = e % 10 == 0 ? 127 * random.nextInt (2) : random.nextInt (128);

            if (random.nextBool())
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) random.nextInt (128)), position);
            else
                midi.addEvent (juce::MidiMessage::noteOff (1, note), position);
        }

        midi.addEvent (juce::MidiMessage::pitchWheel (1, block % 2 == 0 ? 0 : 16383), random.nextInt (256));
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), random.nextInt (256));
        renderBlock (midi);
    }

    EXPECT_LE (peak, 16.0f * 1.5f);
    EXPECT_GT (peak, 0.01f);

    // Everything released: after the longest release the synthesiser is silent.
    synth.allNotesOff (0, true);

    for (int block = 0; block < 60; ++block)
        renderBlock ({});

    for (int v = 0; v < synth.getNumVoices(); ++v)
        EXPECT_FALSE (synth.getVoice (v)->isVoiceActive()) << "voice " << v;

    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

//==============================================================================
// The renderer computes per block what does not change per sample, evaluates
// its functions with fast approximations and runs stages over whole chunks; the
// straightforward per-sample voice is the reference it must stay close to.
TEST (GrooveVoice, StaysWithinAThousandthOfTheStraightforwardVoice)
{
    struct Case
    {
        const char* name;
        Patch patch;
        double sampleRate;
        int blockSize;
        double noteOffSeconds;
    };

    std::vector<Case> cases;

    for (auto wave : { Waveform::saw, Waveform::square, Waveform::pulse, Waveform::triangle, Waveform::sine })
    {
        Patch p;
        p.oscAWave = p.oscBWave = p.subWave = wave;
        p.oscBDetuneCents = 7.0f;
        p.pulseWidth = 0.3f;
        cases.push_back ({ "one waveform everywhere", p, 48000.0, 256, 2.0 });
    }

    // Pushed further here: a resonant, driven filter, a narrow pulse and one
    // layer that holds.
    auto layered = gloomwick::test::layeredPatch();
    layered.resonance = 0.6f;
    layered.drive = 0.9f;
    layered.layers[0].decayMs = 0.0f;

    for (auto& l : layered.layers)
        l.pulseWidth = 0.25f;

    cases.push_back ({ "four layers, hard sync, pitch envelope", layered, 48000.0, 256, 2.0 });
    cases.push_back ({ "the same at 44.1 kHz in odd blocks with a release", layered, 44100.0, 100, 0.6 });

    for (const auto wide : laneWidthsToTest())
        for (const auto& c : cases)
        {
            const ScopedLaneWidth laneWidth (wide);
            auto settings = RenderSettings(); // every macro in play
            settings.patch = c.patch;
            settings.sampleRate = c.sampleRate;

            VoiceRig<GrooveVoice> voice (settings, 31, c.blockSize);
            VoiceRig<test::ReferenceVoice> reference (settings, 31, c.blockSize);
            voice.noteOn (52);
            reference.noteOn (52);

            const auto length = (int) samplesIn (1.0, c.sampleRate);
            const auto noteOff = std::min (length, (int) samplesIn (c.noteOffSeconds, c.sampleRate));

            auto a = voice.render (noteOff);
            auto b = reference.render (noteOff);
            voice.noteOff (52);
            reference.noteOff (52);

            const auto restA = voice.render (length - noteOff);
            const auto restB = reference.render (length - noteOff);
            a.insert (a.end(), restA.begin(), restA.end());
            b.insert (b.end(), restB.begin(), restB.end());

            ASSERT_EQ (a.size(), b.size());
            auto worst = 0.0f;

            for (size_t i = 0; i < a.size(); ++i)
                worst = std::max (worst, std::abs (a[i] - b[i]));

            EXPECT_LT (worst, 1.0e-3f) << c.name << ", wave " << codeOf (c.patch.oscAWave) << " at " << c.sampleRate << (wide ? ", 8 lanes" : ", 4 lanes");
            EXPECT_GT (peakOf (b), 0.05f) << c.name;
        }
}

//==============================================================================
// In the product all voices render together in the bank's lanes, each voice
// in its own: notes that start, end and get stolen in the middle of blocks
// leave lanes without a note between sounding ones, which must stay silent and
// keep what the voice's next note starts from.
TEST (GrooveVoice, AFullBankStaysWithinAThousandthOfStraightforwardVoices)
{
    constexpr int blockSize = 256;

    auto settings = RenderSettings();
    settings.sampleRate = 48000.0;
    settings.patch.hardSync = true;
    settings.patch.oscBDetuneCents = 700.0f;
    settings.patch.pitchEnvSemitones = 7.0f;
    settings.patch.pitchEnvTimeMs = 30.0f;
    settings.patch.ampReleaseMs = 40.0f;
    settings.patch.layers[0].level = 0.2f;
    settings.patch.layers[0].wave = Waveform::pulse;
    settings.patch.layers[0].grit = 0.4f;
    settings.patch.layers[1].level = 0.15f;
    settings.patch.layers[1].wave = Waveform::sine;
    settings.patch.layers[1].semitones = 12.0f;
    settings.patch.layers[1].ringMod = true;
    settings.patch.layers[1].decayMs = 200.0f;

    // The same MIDI for both synthesisers: a growing chord (the bank fills from
    // one lane to all sixteen), then more notes than voices (steals), releases
    // and pitch-wheel moves, all at odd positions inside the blocks.
    std::vector<juce::MidiBuffer> blocks (120);
    juce::Random random (5);

    for (int i = 0; i < 20; ++i)
        blocks[(size_t) (2 * i)].addEvent (juce::MidiMessage::noteOn (1, 30 + 4 * i, (juce::uint8) (60 + 3 * i)), 37 * i % blockSize);

    for (int block = 45; block < 100; ++block)
    {
        auto& midi = blocks[(size_t) block];

        for (int e = 0; e < 3; ++e)
        {
            const auto note = 36 + random.nextInt (60);
            const auto position = random.nextInt (blockSize);

            if (random.nextBool())
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), position);
            else
                midi.addEvent (juce::MidiMessage::noteOff (1, note), position);
        }

        if (block % 10 == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), random.nextInt (blockSize));
    }

    blocks[100].addEvent (juce::MidiMessage::allNotesOff (1), 100);

    // Sixteen voices fill one call of the bank; twenty take a second call for
    // the last four.
    for (const auto numVoices : { 16, 20 })
        for (const auto wide : laneWidthsToTest())
        {
            const ScopedLaneWidth laneWidth (wide);

            const auto render = [&] (auto* voiceType)
            {
                using Voice = std::remove_pointer_t<decltype (voiceType)>;
                dsp::GloomwickSynthesiser synth;
                std::vector<Voice*> voices;
                dsp::setUpSynthesiser<Voice> (synth, settings.sampleRate, numVoices, [&voices] (Voice& voice, int v)
                                              {
                                              voice.setRandomSeed (300 + v);
                                              voices.push_back (&voice); });

                auto blockSettings = settings;
                std::vector<float> out;
                juce::AudioBuffer<float> buffer (2, blockSize);

                for (const auto& midi : blocks)
                {
                    for (auto* voice : voices)
                        voice->setRenderSettings (blockSettings);

                    buffer.clear();
                    synth.renderNextBlock (buffer, midi, 0, blockSize);
                    out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
                    EXPECT_EQ (buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize));
                    blockSettings.freeBeat += blockSize * blockSettings.bpm / (blockSettings.sampleRate * 60.0);
                }

                return out;
            };

            const auto bank = render ((GrooveVoice*) nullptr);
            const auto reference = render ((test::ReferenceVoice*) nullptr);
            ASSERT_EQ (bank.size(), reference.size());

            const auto [worst, worstAt] = largestDifference (bank, reference);

            EXPECT_LT (worst, 1.0e-3f) << numVoices << " voices, " << (wide ? "8 lanes" : "4 lanes") << ", sample " << worstAt;
            EXPECT_GT (peakOf (reference), 0.5f) << "many voices should sound at once";
            EXPECT_EQ (peakOf (std::vector<float> (bank.end() - blockSize, bank.end())), 0.0f) << "all released";
        }
}

//==============================================================================
// The bank steps the envelopes and builds the gain in its lanes, and computes
// the gate once for the voices that share the first voice's beat. Here every
// voice has settings of its own: its own groove and tempo (so it takes its own
// gate and wobble), envelopes in different stages side by side (attack, decay,
// a sustain of zero, a filter release of zero) and different waveforms in the
// lanes of one register, and different numbers of layers, while notes start
// and end at odd positions.
TEST (GrooveVoice, VoicesOnBeatsOfTheirOwnStayWithinAThousandthOfStraightforwardVoices)
{
    constexpr int numVoices = 10; // two AVX2 registers, three SSE2 ones, spare lanes in the last
    constexpr int blockSize = 160;

    const auto settingsFor = [] (int v)
    {
        auto s = RenderSettings();
        s.sampleRate = 44100.0;
        s.groove = 0.1f * (float) v;
        s.bpm = 96.0 + 7.0 * v;
        s.patch.ampAttackMs = 2.0f + 30.0f * (float) (v % 4);
        s.patch.ampDecayMs = 40.0f + 25.0f * (float) v;
        s.patch.ampSustain = v % 3 == 0 ? 0.0f : 0.3f + 0.05f * (float) v;
        s.patch.ampReleaseMs = 30.0f + 10.0f * (float) v;
        s.patch.filterAttackMs = 1.0f + 15.0f * (float) (v % 3);
        s.patch.filterDecayMs = 20.0f + 30.0f * (float) v;
        s.patch.filterSustain = 0.1f * (float) v;
        s.patch.filterReleaseMs = v % 2 == 0 ? 0.0f : 80.0f;
        s.patch.filterEnvAmount = 1.5f;
        s.patch.oscAWave = waveformFromCode (v % 6); // 5: silent
        s.patch.oscBWave = waveformFromCode ((v + 2) % 5);
        s.patch.subWave = waveformFromCode ((v + 4) % 5);
        s.patch.pulseWidth = 0.05f + 0.1f * (float) v;

        // From no layers to four, each voice its own: in one register some
        // lanes' slots are empty, and a silent layer among the sounding ones
        // puts a voice's layers in other slots than the patch's places.
        for (size_t j = 0; j < (size_t) (v % 5); ++j)
        {
            auto& l = s.patch.layers[j];
            l.level = j == 1 && v % 2 == 0 ? 0.0f : 0.12f;
            l.wave = waveformFromCode ((v + (int) j) % 6); // 5: silent
            l.semitones = 12.0f * (float) j - 12.0f + (float) v;
            l.pulseWidth = 0.2f + 0.05f * (float) j;
            l.decayMs = v % 3 == 0 ? 0.0f : 100.0f + 40.0f * (float) j;
            l.grit = (v + (int) j) % 3 == 0 ? 0.3f : 0.0f;
            l.ringMod = (v + (int) j) % 2 == 1;
        }

        return s;
    };

    std::vector<juce::MidiBuffer> blocks (100);

    for (int v = 0; v < numVoices; ++v)
    {
        blocks[(size_t) v].addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * v, (juce::uint8) (40 + 8 * v)), 17 * v % blockSize);
        blocks[(size_t) (20 + 2 * v)].addEvent (juce::MidiMessage::noteOff (1, 40 + 3 * v), 29 * v % blockSize);
    }

    for (const auto wide : laneWidthsToTest())
    {
        const ScopedLaneWidth laneWidth (wide);

        const auto settingsAt = [&] (int v, size_t block)
        {
            auto s = settingsFor (v);
            s.freeBeat = (double) block * blockSize * s.bpm / (44100.0 * 60.0);
            return s;
        };

        const auto bank = renderVoices<GrooveVoice> (numVoices, 44100.0, blockSize, 500, blocks, settingsAt);
        const auto reference = renderVoices<test::ReferenceVoice> (numVoices, 44100.0, blockSize, 500, blocks, settingsAt);
        ASSERT_EQ (bank.size(), reference.size());

        const auto [worst, worstAt] = largestDifference (bank, reference);

        EXPECT_LT (worst, 1.0e-3f) << (wide ? "8 lanes" : "4 lanes") << ", sample " << worstAt;
        EXPECT_GT (peakOf (reference), 0.3f);
        EXPECT_EQ (peakOf (std::vector<float> (bank.end() - blockSize, bank.end())), 0.0f) << "all released";
    }
}

//==============================================================================
// A chord of a sound that decays to a sustain of zero falls silent while it is
// held. The bank rests such voices, but their random streams run on, so the
// next notes they play (noise and click included) still match straightforward
// voices. A sound change that raises the sustain of held notes brings them
// back from where they rested.
TEST (GrooveVoice, VoicesHeldAtASustainOfZeroRestAndPlayOnLikeStraightforwardVoices)
{
    constexpr int numVoices = 16, blockSize = 200;
    constexpr double sampleRate = 48000.0;

    auto pluck = withoutMacros (sampleRate);
    pluck.patch.ampAttackMs = 1.0f;
    pluck.patch.ampDecayMs = 30.0f;
    pluck.patch.ampSustain = 0.0f;
    pluck.patch.ampReleaseMs = 20.0f;
    pluck.patch.noiseLevel = 0.3f;
    pluck.patch.clickLevel = 0.5f;
    pluck.patch.layers[0].level = 0.2f;
    pluck.patch.layers[0].semitones = 12.0f;

    // A full chord held until block 40, then another on the same voices.
    std::vector<juce::MidiBuffer> blocks (80);

    for (int v = 0; v < numVoices; ++v)
    {
        blocks[0].addEvent (juce::MidiMessage::noteOn (1, 40 + 2 * v, (juce::uint8) 100), 11 * v);
        blocks[40].addEvent (juce::MidiMessage::noteOff (1, 40 + 2 * v), 13 * v);
        blocks[45].addEvent (juce::MidiMessage::noteOn (1, 43 + 2 * v, (juce::uint8) 90), 7 * v);
        blocks[70].addEvent (juce::MidiMessage::noteOff (1, 43 + 2 * v), 5 * v);
    }

    const auto blocksOf = [] (const std::vector<float>& out, size_t from, size_t to)
    {
        return std::vector<float> (out.begin() + (std::ptrdiff_t) (from * blockSize), out.begin() + (std::ptrdiff_t) (to * blockSize));
    };

    for (const auto wide : laneWidthsToTest())
    {
        const ScopedLaneWidth laneWidth (wide);
        const auto settingsAt = [&] (int, size_t)
        { return pluck; };

        const auto bank = renderVoices<GrooveVoice> (numVoices, sampleRate, blockSize, 700, blocks, settingsAt);
        const auto reference = renderVoices<test::ReferenceVoice> (numVoices, sampleRate, blockSize, 700, blocks, settingsAt);
        const auto [worst, worstAt] = largestDifference (bank, reference);

        EXPECT_LT (worst, 1.0e-3f) << (wide ? "8 lanes" : "4 lanes") << ", sample " << worstAt;
        EXPECT_EQ (peakOf (blocksOf (bank, 20, 40)), 0.0f) << "the held chord has died away";
        EXPECT_GT (peakOf (blocksOf (bank, 45, 50)), 0.2f) << "the second chord sounds";

        // The sustain comes up while the first chord is held and silent.
        const auto raised = [&] (int, size_t block)
        {
            auto s = pluck;
            s.patch.ampSustain = block >= 30 ? 0.5f : 0.0f;
            return s;
        };

        const auto revived = renderVoices<GrooveVoice> (numVoices, sampleRate, blockSize, 700, blocks, raised);
        const auto revivedReference = renderVoices<test::ReferenceVoice> (numVoices, sampleRate, blockSize, 700, blocks, raised);

        EXPECT_TRUE (allFinite (revived));
        EXPECT_GT (peakOf (blocksOf (revived, 31, 40)), 0.5f * peakOf (blocksOf (revivedReference, 31, 40)));
        EXPECT_LT (peakOf (blocksOf (revived, 31, 40)), 2.0f * peakOf (blocksOf (revivedReference, 31, 40)));
    }
}

//==============================================================================
// A voice derives its envelopes and constants again only when a block's
// settings differ from the last block's. Here they change at a few blocks
// (macros, the cutoff, the tempo, the velocity's share, a release time while
// a note is released) as notes start, bend and end, and the voices hand what
// the settings alone decide along from one to the next. A second render makes
// every block's settings differ in a silent layer's tuning, which changes no
// sound, and retunes the voices at every block, so that they derive
// everything again at every block, the settings' share and the note's. The
// two must be the same to the bit.
TEST (GrooveVoice, ChangedSettingsSoundFromTheNextBlockAsIfDerivedAgainEveryBlock)
{
    constexpr int blockSize = 100;
    constexpr double sampleRate = 48000.0;

    std::vector<juce::MidiBuffer> blocks (90);
    blocks[0].addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 3);
    blocks[2].addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 60), 51);
    blocks[25].addEvent (juce::MidiMessage::pitchWheel (1, 12000), 40);
    blocks[30].addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 77);
    blocks[50].addEvent (juce::MidiMessage::noteOff (1, 45), 10);
    blocks[60].addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 30), 5);
    blocks[75].addEvent (juce::MidiMessage::allNotesOff (1), 20);

    const auto settingsAt = [] (int block)
    {
        auto s = RenderSettings();
        s.sampleRate = sampleRate;
        s.groove = 0.8f;
        s.patch.layers[0].level = 0.2f;
        s.patch.layers[0].semitones = 7.0f;
        s.punch = block >= 10 ? 0.9f : 0.6f;
        s.fright = block >= 20 ? 0.7f : 0.2f;
        s.patch.cutoffHz = block >= 35 ? 3000.0f : 1200.0f;
        s.bpm = block >= 40 ? 140.0 : 120.0;
        s.space = block >= 55 ? 0.9f : 0.2f;
        s.patch.velocitySensitivity = block >= 65 ? 0.2f : 0.72f;
        return s;
    };

    const auto render = [&] (bool changeEveryBlock, bool changeSettings)
    {
        dsp::GloomwickSynthesiser synth;
        std::vector<GrooveVoice*> voices;
        dsp::setUpSynthesiser<GrooveVoice> (synth, sampleRate, 4, [&voices] (GrooveVoice& voice, int v)
                                            {
                                                voice.setRandomSeed (700 + v);
                                                voices.push_back (&voice); });

        std::vector<float> out;
        juce::AudioBuffer<float> buffer (1, blockSize);
        auto beat = 0.0;

        for (int block = 0; block < (int) blocks.size(); ++block)
        {
            auto s = settingsAt (changeSettings ? block : 0);
            s.freeBeat = beat;
            s.patch.layers[3].cents = changeEveryBlock ? (float) block : 0.0f; // the layer is silent

            const GrooveVoice* previous = nullptr;

            for (auto* voice : voices)
            {
                if (changeEveryBlock)
                {
                    voice->setRenderSettings (s);
                    voice->retune();
                }
                else
                {
                    voice->setRenderSettings (s, previous);
                    previous = voice;
                }
            }

            buffer.clear();
            synth.renderNextBlock (buffer, blocks[(size_t) block], 0, blockSize);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            beat += blockSize * s.bpm / (sampleRate * 60.0);
        }

        return out;
    };

    const auto derivedOnChange = render (false, true);
    const auto derivedEveryBlock = render (true, true);
    ASSERT_EQ (derivedOnChange.size(), derivedEveryBlock.size());

    const auto [worst, worstAt] = largestDifference (derivedOnChange, derivedEveryBlock);
    EXPECT_EQ (worst, 0.0f) << "block " << worstAt / blockSize << ", sample " << worstAt % blockSize;
    EXPECT_GT (peakOf (derivedOnChange), 0.1f);

    // The changes are heard: without them the render differs.
    EXPECT_GT (largestDifference (derivedOnChange, render (false, false)).first, 1.0e-3f);
}

//==============================================================================
// Pulse waves at widths other than a half, and other lopsided mixes, put a
// steady offset into the ladder, which passes it; two slightly detuned
// oscillators through the driven ladder make it swell slowly. The coupling
// high-pass behind the ladder must take both out before the gate and the
// envelopes chop them into thumps: checked on a held A4 of every factory
// preset at its own macro positions, from 0.3 s to 1.9 s.
TEST (GrooveVoice, FactoryPresetsHoldNoOffset)
{
    constexpr double sampleRate = 48000.0;
    const auto begin = samplesIn (0.3, sampleRate), end = samplesIn (1.9, sampleRate);

    for (const auto& preset : getFactoryPresets())
    {
        auto settings = withoutMacros (sampleRate);
        settings.patch = preset.patch;
        settings.groove = preset.patch.macroGroove;
        settings.fright = preset.patch.macroFright;
        settings.neon = preset.patch.macroNeon;
        settings.punch = preset.patch.macroPunch;
        settings.space = preset.patch.macroSpace;
        settings.age = preset.patch.macroAge;

        VoiceRig<GrooveVoice> voice (settings, 1, 512);
        voice.noteOn (69, 100.0f / 127.0f);
        const auto out = voice.render ((int) samplesIn (2.0, sampleRate));

        // Two presets sustain at zero: their note has died away by then, and
        // only the effects' echoes of it would still sound.
        if (test::meanSquare (out, begin, end) < 1.0e-12)
            continue;

        auto sum = 0.0;

        for (auto n = begin; n < end; ++n)
            sum += out[n];

        const auto mean = sum / (double) (end - begin);
        const auto lowShare = test::energyShareBelow (out, begin, end, sampleRate, 10.0);

        EXPECT_LT (std::abs (mean), 0.001) << preset.name;
        EXPECT_LT (lowShare, 0.01) << preset.name;
    }
}
