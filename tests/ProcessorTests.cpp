#include "helpers/ProcessorTestHelpers.h"
#include "helpers/SignalAnalysis.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include "helpers/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

using gloomwick::test::peakOf;
using gloomwick::test::setPlain;

namespace
{
void noteOn (juce::MidiBuffer& midi, int note, int sample = 0)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), sample);
}

} // namespace

TEST (Processor, FixedAnswers)
{
    GloomwickAudioProcessor p;
    EXPECT_EQ (p.getName(), "Gloomwick");
    EXPECT_EQ (p.getTailLengthSeconds(), 8.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, BusLayouts)
{
    GloomwickAudioProcessor p;

    const std::pair<juce::AudioChannelSet, bool> cases[] = {
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::disabled(), false },
    };

    for (const auto& [set, accepted] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), accepted) << set.getDescription();
    }
}

TEST (Processor, BypassGivesSilenceAndTheMeterFalls)
{
    GloomwickAudioProcessor p;
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    // Make some noise first so there is a level to fall from.
    noteOn (midi, 60);
    for (int i = 0; i < 20; ++i)
    {
        p.processBlock (buffer, midi);
        midi.clear();
    }
    const auto before = p.levels.getLevel (0);

    setPlain (p, ParameterIds::bypass, 1.0f);
    auto previous = before;

    for (int i = 0; i < 50; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, buffer.getNumSamples());

        noteOn (midi, 64 + (i % 10));
        p.processBlock (buffer, midi);
        midi.clear();

        ASSERT_EQ (peakOf (buffer), 0.0f) << "block " << i;
        EXPECT_LE (p.levels.getLevel (0), previous);
        previous = p.levels.getLevel (0);
    }

    EXPECT_LT (p.levels.getLevel (0), std::min (before, -20.0f));
    EXPECT_GE (p.levels.getLevel (0), -90.0f);
}

TEST (Processor, HostBypassClearsAndMeters)
{
    GloomwickAudioProcessor p;
    p.prepareToPlay (44100.0, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 128);

    juce::MidiBuffer midi;
    noteOn (midi, 60);
    p.processBlockBypassed (buffer, midi);

    EXPECT_EQ (peakOf (buffer), 0.0f);
    EXPECT_EQ (p.levels.getLevel (0), -90.0f);
    EXPECT_EQ (p.levels.getLevel (1), -90.0f);
}

TEST (Processor, DegenerateHostInputDoesNotCrash)
{
    GloomwickAudioProcessor p;

    // A sample rate of 0 is treated as 1 Hz; a negative block size is survived.
    p.prepareToPlay (0.0, -64);
    EXPECT_EQ (p.getSampleRateInUse(), 1.0);

    p.prepareToPlay (44100.0, 256);
    EXPECT_EQ (p.getSampleRateInUse(), 44100.0);

    // A block of zero samples still runs the meter and the (stationary) beat clock.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    noteOn (midi, 60);
    const auto beatBefore = p.getBeatClock();
    p.processBlock (empty, midi);
    EXPECT_EQ (p.getBeatClock(), beatBefore);
    EXPECT_EQ (p.levels.getLevel (0), -90.0f);

    // Zero channels.
    juce::AudioBuffer<float> noChannels (0, 64);
    p.processBlock (noChannels, midi);
}

TEST (Processor, BeatClockAdvancesWithBlocksButNotWhileBypassed)
{
    GloomwickAudioProcessor p;
    p.prepareToPlay (48000.0, 480);

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    p.processBlock (buffer, midi);
    EXPECT_NEAR (p.getBeatClock(), 0.02, 1e-12);

    setPlain (p, ParameterIds::bypass, 1.0f);
    p.processBlock (buffer, midi);
    EXPECT_NEAR (p.getBeatClock(), 0.02, 1e-12);

    // Preparation leaves the clock alone.
    p.prepareToPlay (44100.0, 512);
    EXPECT_NEAR (p.getBeatClock(), 0.02, 1e-12);
}

//==============================================================================
namespace
{
int presetNamed (const juce::String& name)
{
    const auto& presets = getFactoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int) i;

    ADD_FAILURE() << "no preset " << name;
    return 0;
}

/** Plays one note through a fresh processor in blocks of the given size: on at
    the start, off after the first stretch, with SPACE and PUNCH (both change
    envelope times) moved at the start of every stretch, as a host's automation
    would. Blocks are cut at those points. Returns the left channel.
*/
std::vector<float> playNoteInBlocks (int presetIndex, int blockSize, int numStretches)
{
    constexpr int stretch = 4096;
    constexpr float space[] = { 10.0f, 80.0f, 20.0f, 100.0f, 0.0f, 60.0f, 30.0f, 90.0f };
    constexpr float punch[] = { 90.0f, 0.0f, 50.0f, 100.0f, 25.0f, 75.0f, 10.0f, 40.0f };

    GloomwickAudioProcessor p;
    p.selectPreset (presetIndex);
    p.prepareToPlay (48000.0, blockSize);
    p.setRandomSeed (7);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int s = 0; s < numStretches; ++s)
    {
        setPlain (p, ParameterIds::space, space[s % 8]);
        setPlain (p, ParameterIds::punch, punch[s % 8]);

        for (int done = 0; done < stretch; done += blockSize)
        {
            const auto n = std::min (blockSize, stretch - done);
            buffer.setSize (2, n, false, false, true);
            midi.clear();

            if (done == 0 && s == 0)
                noteOn (midi, 60);
            if (done == 0 && s == 1)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }
    }

    return out;
}
} // namespace

TEST (Processor, ReleasesSoundTheSameAtEveryBlockSize)
{
    // The four presets whose notes sustain at zero, where a release must still
    // fade from wherever the decay had got to. The groove gate runs, so its
    // steps must land on the same samples too.
    for (const auto* name : { "Falling Star Sweep", "Funk Brass Stack", "Phased Metal Bell", "Luminous Water Arp" })
    {
        const auto index = presetNamed (name);
        const auto expected = playNoteInBlocks (index, 64, 12);

        // The release is audible well after the key is lifted.
        const auto afterKeyUp = std::vector<float> (expected.begin() + 4096 + 480, expected.begin() + 4096 + 1920);
        EXPECT_GT (*std::max_element (afterKeyUp.begin(), afterKeyUp.end()), 0.01f) << name;

        for (const auto blockSize : { 1, 37, 4096, 8192 })
        {
            const auto actual = playNoteInBlocks (index, blockSize, 12);
            ASSERT_EQ (actual.size(), expected.size());

            const auto firstDifference = std::mismatch (expected.begin(), expected.end(), actual.begin()).first - expected.begin();
            EXPECT_EQ (firstDifference, (std::ptrdiff_t) expected.size()) << name << ", block size " << blockSize << ": first different sample";
        }
    }
}

TEST (Processor, BellRingsOnASecondAfterItsKeyIsLifted)
{
    const auto out = playNoteInBlocks (presetNamed ("Phased Metal Bell"), 256, 24);

    // One second after the key went up (sample 4096), over 50 ms.
    const auto from = 4096 + 48000;
    auto sumOfSquares = 0.0;

    for (int i = from; i < from + 2400; ++i)
        sumOfSquares += (double) out[(size_t) i] * out[(size_t) i];

    EXPECT_GT (std::sqrt (sumOfSquares / 2400.0), 0.003);
}

//==============================================================================
namespace
{
/** Plays one held A4 through a fresh processor on a factory preset, as the
    offline renderer does with seed 1 at 48 kHz in 512-sample blocks; returns
    both channels.
*/
std::array<std::vector<float>, 2> playHeldA4 (int presetIndex, double seconds)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    GloomwickAudioProcessor p;
    p.selectPreset (presetIndex);
    p.prepareToPlay (sampleRate, blockSize);
    p.setRandomSeed (1);

    std::array<std::vector<float>, 2> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    noteOn (midi, 69);

    for (int done = 0; done < (int) (seconds * sampleRate); done += blockSize)
    {
        p.processBlock (buffer, midi);
        midi.clear();

        for (int ch = 0; ch < 2; ++ch)
            out[(size_t) ch].insert (out[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }

    return out;
}

/** Mean-square level in dB of a stretch's content above 200 Hz: the whole
    signal through a fourth-order high-pass from its start, so that the filter
    has settled by the stretch.
*/
double levelAbove200HzDb (const std::vector<float>& x, size_t begin, size_t end, double sampleRate)
{
    juce::IIRFilter first, second;
    first.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, 200.0));
    second.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, 200.0));

    auto filtered = x;
    first.processSamples (filtered.data(), (int) filtered.size());
    second.processSamples (filtered.data(), (int) filtered.size());

    return 10.0 * std::log10 (gloomwick::test::meanSquare (filtered, begin, end) + 1.0e-30);
}
} // namespace

// The voices' coupling high-pass takes out their offset (see the voice tests).
// The voices' offset had used up headroom in the compressor, limiter and
// output clipper, so the sound itself may come out a little louder now, but no
// preset may change its character: the level above 200 Hz of a held A4 from
// 0.3 s to 1.9 s stays within 1 dB of what the presets played before the voices
// had their coupling high-pass (mean of both channels' powers). The chain's own
// curves turn a lopsided waveform back into an offset; what leaves the
// processor carries none, in either channel, and next to no energy below 10 Hz.
TEST (Processor, FactoryPresetsLeaveWithoutOffsetAndKeepTheirLevelAbove200Hz)
{
    struct Level
    {
        const char* preset;
        double db;
    };

    const Level before[] = {
        { "Midnight Growl Bass", -27.21 },
        { "Ghost Whistle Glide", -10.58 },
        { "Wide Verse Brass Pad", -9.86 },
        { "Falling Star Sweep", -11.98 },
        { "Funk Brass Stack", -43.25 },
        { "Night Drive Bass", -17.81 },
        { "Breathy Vox Stab", -8.88 },
        { "Phased Metal Bell", -8.22 },
        { "Luminous Water Arp", -32.56 },
        { "Rubber Chorus Lead", -19.34 },
        { "Midnight Bassline", -13.14 },
        { "Zombie Funk Bass", -14.04 },
        { "Private Detective Bass", -9.95 },
        { "Velvet Dance Bass", -11.59 },
        { "Street Fight Intro", -15.45 },
        { "Moonlit Stab", -17.85 },
        { "Alleyway Strings", -10.75 },
        { "Crypt Brass Hit", -16.26 },
        { "Neon Rock Edge", -9.90 },
        { "Haunted Lead", -9.10 },
        { "Night Chase", -10.64 },
        { "Neon Smile Pluck", -12.40 },
        { "Night Creature Pad", -8.61 },
        { "City Lights Pad", -9.39 },
        { "Crypt Pad", -9.79 },
        { "Fog Machine", -10.13 },
        { "Gloomwick Bell", -11.66 },
        { "Studio Smile Keys", -11.60 },
        { "Neon Strings", -10.01 },
        { "VHS Celeste", -13.69 },
        { "Grave Door Opens", -9.26 },
        { "Thunder Alley", -12.41 },
        { "Howling Tape", -9.10 },
        { "Dance of Shadows", -14.18 },
    };

    constexpr double sampleRate = 48000.0;
    const auto begin = (size_t) (0.3 * sampleRate), end = (size_t) (1.9 * sampleRate);

    ASSERT_EQ (std::size (before), getFactoryPresets().size());

    for (const auto& expected : before)
    {
        const auto channels = playHeldA4 (presetNamed (expected.preset), 2.0);
        auto power = 0.0;

        for (const auto& x : channels)
            power += std::pow (10.0, levelAbove200HzDb (x, begin, end, sampleRate) / 10.0) / 2.0;

        const auto db = 10.0 * std::log10 (power);
        EXPECT_NEAR (db, expected.db, 1.0) << expected.preset;

        for (size_t ch = 0; ch < channels.size(); ++ch)
        {
            const auto& x = channels[ch];
            auto sum = 0.0;

            for (auto n = begin; n < end; ++n)
                sum += x[n];

            const auto mean = sum / (double) (end - begin);
            const auto lowShare = gloomwick::test::energyShareBelow (x, begin, end, sampleRate, 10.0);

            EXPECT_LT (std::abs (mean), 0.001) << expected.preset << ", channel " << ch;
            EXPECT_LT (lowShare, 0.01) << expected.preset << ", channel " << ch;
        }
    }
}
