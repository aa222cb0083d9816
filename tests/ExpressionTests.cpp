/*
 * Tests how the synthesiser and the whole processor respond to MIDI expression: per-note MPE pitch
 * bend in equal and tuned scales, routing of pressure, aftertouch, slide and mod wheel to macros,
 * matching output at any block size, program changes, saving of the expression choices, and CC 74
 * against a MIDI-learn binding. SynthRig drives the synthesiser as the processor does: it pushes
 * the render settings to every voice, then renders one block with its MIDI. It finds a held note's
 * voice by note, channel and key-down state. renderProcessor runs a fresh processor over a timed
 * message list, cutting it into blocks of a chosen size.
 */
#include "dsp/GloomwickSound.h"
#include "dsp/GloomwickSynthesiser.h"
#include "dsp/GrooveVoice.h"
#include "dsp/ScalaFiles.h"
#include "dsp/SynthesiserSetup.h"
#include "dsp/VoiceDsp.h"
#include "helpers/ControllerRig.h"
#include "helpers/SignalAnalysis.h"
#include "processor/PluginProcessor.h"
#include "processor/StatePersistence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace gloomwick;
using dsp::MpeMode;

namespace
{

// Sample rate shared by every rig and processor here; 48000 samples are one second.
constexpr double rate = 48000.0;

/** The product's synthesiser with its voices, driven as the processor drives
    it: the block's settings first, then the block's MIDI at its samples.
*/
struct SynthRig
{
    // Builds the synthesiser through the product's own setup function. Its per-voice callback lets
    // the rig keep a pointer to each voice and give each voice its own fixed random seed (index +
    // 1), so repeated renders of the same MIDI match.
    explicit SynthRig (MpeMode mode, int numVoices = 16)
    {
        settings.sampleRate = rate;
        dsp::setUpSynthesiser<dsp::GrooveVoice> (synth, rate, numVoices, [this] (dsp::GrooveVoice& v, int index)
                                                 {
                                                     voices.push_back (&v);
                                                     v.setRandomSeed (index + 1); });
        synth.setMpeMode (mode);
    }

    /** Renders numSamples with the messages at sample 0; returns channel 0. */
    std::vector<float> play (std::initializer_list<juce::MidiMessage> messages, int numSamples = 64)
    {
        juce::MidiBuffer midi;

        for (const auto& m : messages)
            midi.addEvent (m, 0);

        // The buffer gets at least one sample, so play can be called with numSamples 0 just to
        // deliver note-ons without rendering anything; the returned vector is then empty.
        juce::AudioBuffer<float> buffer (2, std::max (numSamples, 1));
        buffer.clear();

        // The settings go to every voice before each block, the same order the processor uses.
        for (auto* v : voices)
            v->setRenderSettings (settings);

        synth.renderNextBlock (buffer, midi, 0, numSamples);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
    }

    // Returns the first voice holding this note on this channel with its key still down, so a
    // released voice in its tail is not found; nullptr if none.
    dsp::GrooveVoice* voiceOf (int note, int channel) const
    {
        for (auto* v : voices)
            if (v->getCurrentlyPlayingNote() == note && v->isPlayingChannel (channel) && v->isKeyDown())
                return v;

        return nullptr;
    }

    /** The note's pitch in cents from its key's frequency in the tuning, bend and all. */
    double centsOff (int note, int channel, double keyHz) const
    {
        auto* v = voiceOf (note, channel);
        // NaN when no voice holds the note, so an EXPECT_NEAR on the result fails instead of
        // dereferencing null.
        return v != nullptr ? test::centsBetween (v->getNoteFrequency(), keyHz) : std::nan ("");
    }

    const dsp::VoiceLanes::Record& recordOf (int note, int channel) const
    {
        auto* v = voiceOf (note, channel);
        // A shared default record is returned when no voice matches, so the caller always gets a
        // reference that stays valid.
        static const dsp::VoiceLanes::Record none;
        return v != nullptr ? v->laneRecord() : none;
    }

    dsp::GloomwickSynthesiser synth;
    std::vector<dsp::GrooveVoice*> voices;
    dsp::RenderSettings settings;
};

juce::MidiMessage bend (int channel, int value) { return juce::MidiMessage::pitchWheel (channel, value); }
// Note-ons use velocity 0.8; JUCE channels are numbered 1 to 16.
juce::MidiMessage on (int channel, int note) { return juce::MidiMessage::noteOn (channel, note, 0.8f); }
juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note); }
juce::MidiMessage cc (int channel, int number, int value) { return juce::MidiMessage::controllerEvent (channel, number, value); }

/** RPN parameter `number` on a channel set to `value` (MSB only, as controllers send it). */
std::vector<juce::MidiMessage> rpn (int channel, int number, int value)
{
    // Standard RPN sequence: CC 101 and CC 100 select the parameter, CC 6 sends its value. RPN 0
    // is pitch-bend range in semitones, and RPN 6 on a manager channel is the MPE configuration
    // message, whose value is the number of member channels.
    return { cc (channel, 101, 0), cc (channel, 100, number), cc (channel, 6, value) };
}

// Twelve-tone equal temperament with A4 at 440 Hz; for example, note 60 gives 440 × 2^(-9/12) ≈
// 261.63 Hz.
double equalHz (double note) { return 440.0 * std::exp2 ((note - 69.0) / 12.0); }

// The top wheel value 16383 lies 8191 steps above the centre 8192, so a full upward bend reaches
// 8191/8192 of the range; value 0 reaches exactly the negative range. For example, 48 × fullBend ≈
// 47.994 semitones.
constexpr double fullBend = 8191.0 / 8192.0;

} // namespace

//==============================================================================
TEST (Mpe, EachNoteBendsAloneByItsMemberChannelsRange)
{
    // A Scala scale of 19 equal steps per octave, given in cents and closed by the 2/1 octave.
    const char* const nineteen = "19 equal\n19\n63.157895\n126.315789\n189.473684\n252.631579\n315.789474\n378.947368\n442.105263\n"
                                 "505.263158\n568.421053\n631.578947\n694.736842\n757.894737\n821.052632\n884.210526\n947.368421\n"
                                 "1010.526316\n1073.684211\n1136.842105\n2/1\n";
    // Dereferences the parse result directly, so this text must parse; keys are laid out linearly
    // from middle C.
    const auto edo19 = dsp::makeTuningTable (*dsp::parseScale (nineteen).value, dsp::KeyboardMapping::linearFromMiddleC());

    struct Case
    {
        const char* name;
        bool tuned;
        int bendValue;
        double semitones;
    };

    // With the member channels' range of 48 semitones that these cases expect, 8192 - 2048 = 6144
    // is a quarter of the downward travel, giving -12 semitones.
    const Case cases[] = {
        { "up 48, equal temperament", false, 16383, 48.0 * fullBend },
        { "down 48, equal temperament", false, 0, -48.0 },
        { "up 48, 19-EDO", true, 16383, 48.0 * fullBend },
        { "down 12, 19-EDO", true, 8192 - 2048, -12.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SynthRig rig (MpeMode::on);

        if (c.tuned)
            rig.synth.setTuning (edo19);

        // Measuring against the active table's key frequency shows that the bend adds plain
        // 100-cent semitones even in 19-EDO.
        const auto& table = rig.synth.getTuning();
        rig.play ({ on (2, 60), on (3, 64) });
        // The second note's pitch is recorded before the bend so the test can show that the bend
        // on channel 2 leaves channel 3 untouched.
        const auto otherBefore = rig.voiceOf (64, 3)->getNoteFrequency();

        rig.play ({ bend (2, c.bendValue) }, 1024); // past the glide

        EXPECT_NEAR (rig.centsOff (60, 2, table.hz[60]), 100.0 * c.semitones, 1.0);
        EXPECT_NEAR (test::centsBetween (rig.voiceOf (64, 3)->getNoteFrequency(), otherBefore), 0.0, 0.1);
    }
}

TEST (Mpe, NoBendIsLeftStuckOrTakenFromAnotherNote)
{
    struct Case
    {
        const char* name;
        MpeMode mode;
        // Each inner list is rendered as its own 64-sample block, its messages on successive
        // samples.
        std::vector<std::vector<juce::MidiMessage>> blocks; // one block each
        int note, channel;
        double semitones;
        // Defaults to 16 voices; the stealing case uses 1 so the second note has to take the first
        // note's voice.
        int numVoices = 16;
    };

    // Returns a copy of a with b appended; used to add a CC 38 data-entry LSB after an RPN.
    auto concat = [] (std::vector<juce::MidiMessage> a, const std::vector<juce::MidiMessage>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };

    // Worked cases: 8192 + 4096 is half the upward travel, so 48 × 0.5 = 24 semitones; the manager
    // channel bends every note by 2; RPN 0 with value 12 sets the member range to 12, and the
    // trailing LSB leaves 24; in the upper zone, value 3 on channel 16 gives members including 14,
    // and 0 bends by -48. In automatic mode, members follow the 48 range only after a
    // configuration message; without one, or with MPE off, the range is 2.
    const Case cases[] = {
        { "a stolen voice takes the new note's channel", MpeMode::on, { { on (2, 60) }, { bend (2, 16383) }, { on (3, 62) } }, 62, 3, 0.0, 1 },
        { "a bend before its note-on applies to it", MpeMode::on, { { bend (4, 8192 + 4096) }, { on (4, 60) } }, 60, 4, 24.0 },
        { "all notes ended: the channel is at rest again", MpeMode::on, { { on (2, 60) }, { bend (2, 16383) }, { off (2, 60) }, { on (2, 60) } }, 60, 2, 0.0 },
        { "MPE switched off and on", MpeMode::on, { { bend (2, 16383) }, { on (2, 60) } }, 60, 2, 0.0 },
        { "the manager channel bends the zone by 2", MpeMode::on, { { on (5, 60) }, { bend (1, 16383) } }, 60, 5, 2.0 * fullBend },
        { "RPN 0 sets the member channels' range", MpeMode::on, { rpn (2, 0, 12), { on (2, 60) }, { bend (2, 16383) } }, 60, 2, 12.0 * fullBend },
        { "RPN 0 with an LSB", MpeMode::on, { concat (rpn (3, 0, 24), { cc (3, 38, 0) }), { on (3, 60), bend (3, 0) } }, 60, 3, -24.0 },
        { "automatic: a plain keyboard bends by 2", MpeMode::automatic, { { on (2, 60) }, { bend (2, 16383) } }, 60, 2, 2.0 * fullBend },
        { "automatic: the configuration message turns MPE on", MpeMode::automatic, { rpn (1, 6, 15), { on (2, 60) }, { bend (2, 16383) } }, 60, 2, 48.0 * fullBend },
        { "off: the configuration message is ignored", MpeMode::off, { rpn (1, 6, 15), { on (2, 60) }, { bend (2, 16383) } }, 60, 2, 2.0 * fullBend },
        { "upper zone", MpeMode::automatic, { rpn (16, 6, 3), { on (14, 60) }, { bend (14, 0) } }, 60, 14, -48.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SynthRig rig (c.mode, c.numVoices);

        for (size_t i = 0; i < c.blocks.size(); ++i)
        {
            juce::MidiBuffer midi;
            int position = 0;

            for (const auto& m : c.blocks[i])
                midi.addEvent (m, position++);

            juce::AudioBuffer<float> buffer (2, 64);

            for (auto* v : rig.voices)
                v->setRenderSettings (rig.settings);

            rig.synth.renderNextBlock (buffer, midi, 0, 64);

            // In the "switched" case the mode is turned off and on after the first block, which
            // holds only a bend on a free channel; the note-on in the next block is expected to
            // sound unbent.
            if (juce::String (c.name).contains ("switched") && i == 0)
            {
                rig.synth.setMpeMode (MpeMode::off);
                rig.synth.setMpeMode (MpeMode::on);
            }
        }

        // An empty 1024-sample block lets any glide settle. No tuning is set, so the target is
        // equal temperament.
        rig.play ({}, 1024);
        EXPECT_NEAR (rig.centsOff (c.note, c.channel, equalHz (c.note)), 100.0 * c.semitones, 0.1);
    }
}

//==============================================================================
TEST (Expression, EachGestureRaisesItsTargetMacroOnItsNotesOnly)
{
    struct Gesture
    {
        const char* name;
        MpeMode mode;
        int channel;
        bool isSlide;
        std::function<juce::MidiMessage (int note, int value)> message;
        bool reachesOtherChannel;
    };

    const Gesture gestures[] = {
        { "polyphonic aftertouch", MpeMode::off, 1, false, [] (int note, int v)
          { return juce::MidiMessage::aftertouchChange (1, note, v); },
          false },
        { "channel pressure", MpeMode::off, 1, false, [] (int, int v)
          { return juce::MidiMessage::channelPressureChange (1, v); },
          false },
        { "mod wheel", MpeMode::off, 1, true, [] (int, int v)
          { return cc (1, 1, v); },
          true },
        { "MPE pressure", MpeMode::on, 2, false, [] (int, int v)
          { return juce::MidiMessage::channelPressureChange (2, v); },
          false },
        { "MPE slide", MpeMode::on, 2, true, [] (int, int v)
          { return cc (2, 74, v); },
          false },
    };

    const dsp::ExpressionTargets targets[] = { {}, { dsp::ExpressionTargets::none, dsp::ExpressionTargets::none }, { 5, 4 } };

    for (const auto& g : gestures)
    {
        for (const auto& t : targets)
        {
            SCOPED_TRACE (juce::String (g.name) + ", targets " + juce::String (t.pressure) + "/" + juce::String (t.slide));
            SynthRig rig (g.mode);
            rig.synth.setExpressionTargets (t);
            // Used only with MPE on, where the second note needs its own member channel.
            const auto otherChannel = g.channel + 1;

            // The one note gets the gesture; the other is on another channel
            // (the same one, without MPE, for aftertouch, which is per key).
            const auto secondChannel = g.mode == MpeMode::on ? otherChannel : g.channel;
            rig.play ({ on (g.channel, 60), on (secondChannel, 67) });
            // Value 127 is the full gesture, so the target macro is expected at exactly 1.0.
            rig.play ({ g.message (60, 127) }, 1024); // past the glide

            const auto target = g.isSlide ? t.slide : t.pressure;
            // Without MPE, channel pressure applies to every note on its channel, so the second
            // note (same channel) gets it too; the mod wheel has the same effect.
            const auto reachesSecond = g.reachesOtherChannel || (g.mode == MpeMode::off && std::string (g.name) == "channel pressure");

            // Checks all six macros, 0 to 5. Only the target macro moves to 1.0; every other macro
            // keeps its knob value from the render settings. With target none, no index matches
            // and every macro stays at its knob value.
            for (int macro = 0; macro < 6; ++macro)
            {
                const auto knob = dsp::macroOf (rig.settings, macro);
                const auto expected = macro == target ? 1.0f : knob;
                EXPECT_FLOAT_EQ (dsp::macroOf (rig.recordOf (60, g.channel).settings, macro), expected) << "macro " << macro;
                EXPECT_FLOAT_EQ (dsp::macroOf (rig.recordOf (67, secondChannel).settings, macro), reachesSecond ? expected : knob) << "macro " << macro;
            }
        }
    }
}

TEST (Expression, PressureOnOneNoteChangesThatNoteAlone)
{
    // The bank sums its lanes, so the difference pressure makes to a chord is
    // the difference it makes to its note played alone, if the other note is
    // untouched.
    struct Case
    {
        const char* name;
        MpeMode mode;
        int pressedChannel, otherChannel;
        // Returns the full-value pressure message: channel pressure on a member channel, or
        // aftertouch on key 57 only.
        std::function<juce::MidiMessage()> press;
    };

    const Case cases[] = {
        { "MPE channel pressure", MpeMode::on, 2, 3, []
          { return juce::MidiMessage::channelPressureChange (2, 127); } },
        { "polyphonic aftertouch", MpeMode::off, 1, 1, []
          { return juce::MidiMessage::aftertouchChange (1, 57, 127); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Each render starts a fresh rig with the same voice seeds, so the four renders differ
        // only in whether the second note is present and whether pressure is applied. Note-ons go
        // in with zero-sample blocks; then 40 blocks of 256 samples follow (10240 samples), with
        // the press at the start of block 4 (sample 1024).
        const auto render = [&] (bool withOther, bool pressed)
        {
            SynthRig rig (c.mode);
            rig.play ({ on (c.pressedChannel, 57) }, 0);

            if (withOther)
                rig.play ({ on (c.otherChannel, 64) }, 0);

            std::vector<float> out;

            for (int block = 0; block < 40; ++block)
            {
                auto part = block == 4 && pressed ? rig.play ({ c.press() }, 256) : rig.play ({}, 256);
                out.insert (out.end(), part.begin(), part.end());
            }

            return out;
        };

        const auto chordPressed = render (true, true), chord = render (true, false);
        const auto alonePressed = render (false, true), alone = render (false, false);

        double change = 0.0, elsewhere = 0.0;

        // change is the energy pressure adds to the chord. elsewhere is the energy left after
        // subtracting what pressure adds to note 57 alone, which is nonzero only if the other note
        // was affected.
        for (size_t i = 0; i < chord.size(); ++i)
        {
            const auto chordChange = (double) chordPressed[i] - chord[i];
            change += chordChange * chordChange;
            const auto left = chordChange - ((double) alonePressed[i] - alone[i]);
            elsewhere += left * left;
        }

        // Makes sure pressure had a measurable effect; otherwise the ratio below would prove
        // nothing.
        EXPECT_GT (std::sqrt (change / (double) chord.size()), 1.0e-3) << "pressure changed nothing";
        // Requires the leak to be more than 80 dB below the change, that is, elsewhere / change <
        // 1e-8.
        EXPECT_LT (10.0 * std::log10 (elsewhere / change), -80.0) << "pressure reached the other note";
    }
}

//==============================================================================
namespace
{
struct TimedMessage
{
    int sample;
    juce::MidiMessage message;
};

/** The whole processor, left channel, at a block size. */
std::vector<float> renderProcessor (int blockSize, const std::vector<TimedMessage>& messages, int numSamples, std::function<void (GloomwickAudioProcessor&)> setUp = {})
{
    GloomwickAudioProcessor processor;

    if (setUp)
        setUp (processor);

    processor.prepareToPlay (rate, blockSize);
    processor.setRandomSeed (1);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = std::min (blockSize, numSamples - start);
        juce::MidiBuffer midi;

        for (const auto& m : messages)
            if (m.sample >= start && m.sample < start + n)
                midi.addEvent (m.message, m.sample - start);

        // Resizes to the block length without reallocating, so a short final block reuses the same
        // storage.
        buffer.setSize (2, n, false, false, true);
        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
    }

    return out;
}
} // namespace

TEST (Expression, SoundsTheSameAtAnyBlockSize)
{
    // An MPE chord whose pressure, slide and bend move on their own, the mod
    // wheel sweeping, and pressure driving SPACE so that the shared chain
    // follows the chord's largest; two notes end with their expression still
    // held, and the chain lets go of it when their release has run out.
    std::vector<TimedMessage> messages;

    // A configuration message with 15 members on channel 1 sets up the lower zone. The processor's
    // default mode is automatic (see the state test), so this message is what turns MPE on.
    for (const auto& m : rpn (1, 6, 15))
        messages.push_back ({ 0, m });

    // Notes start where every block size starts a block; expression moves
    // wherever it likes.
    messages.push_back ({ 0, on (2, 48) });
    messages.push_back ({ 0, on (3, 55) });
    messages.push_back ({ 4096, on (4, 63) });

    // The four streams step by 97, 89, 61 and 71 samples, so their messages land at unrelated
    // offsets inside blocks of every size.
    for (int i = 0; i < 128; ++i)
    {
        messages.push_back ({ 1000 + i * 97, juce::MidiMessage::channelPressureChange (2, i) });
        messages.push_back ({ 1013 + i * 89, cc (3, 74, 127 - i) });
        messages.push_back ({ 4100 + i * 61, bend (4, i * 128) });
        messages.push_back ({ 3001 + i * 71, cc (1, 1, i) });
    }

    messages.push_back ({ 16384, off (2, 48) });
    messages.push_back ({ 16384, off (3, 55) });

    // The sort is stable so messages on the same sample keep their order; the three RPN
    // controllers at sample 0 must reach the synth in sequence and before the note-ons.
    std::stable_sort (messages.begin(), messages.end(), [] (auto& a, auto& b)
                      { return a.sample < b.sample; });

    const auto setUp = [] (GloomwickAudioProcessor& p)
    { p.expression.setPressureTarget (4); };

    // Renders 24000 samples (half a second) with 32-sample blocks as the reference; blocks of 1,
    // 256 and 2048 samples must match it to within -80 dB of residual.
    const auto reference = renderProcessor (32, messages, 24000, setUp);

    for (int blockSize : { 1, 256, 2048 })
    {
        SCOPED_TRACE (blockSize);
        const auto other = renderProcessor (blockSize, messages, 24000, setUp);
        ASSERT_EQ (other.size(), reference.size());
        EXPECT_LT (test::residualDb (reference, other), -80.0);
    }
}

TEST (Expression, NotesStartedAfterOthersEndedSoundTheSameAtAnyBlockSize)
{
    // Five MPE notes whose bend, pressure and slide keep moving, the manager's
    // bend and the mod wheel now and then; three notes end, and later two new
    // ones take their voices. Every note starts and ends where each block
    // size starts a block.
    std::vector<TimedMessage> messages;

    for (const auto& m : rpn (1, 6, 15))
        messages.push_back ({ 0, m });

    // Five notes on member channels 2 to 6 of the lower zone set up above.
    const int channels[] = { 2, 3, 4, 5, 6 }, notes[] = { 48, 55, 60, 64, 67 };

    for (int i = 0; i < 5; ++i)
        messages.push_back ({ 0, on (channels[i], notes[i]) });

    // Seeded so the message list is the same on every run; it is built once and fed to both
    // renders.
    juce::Random random (3);

    for (int k = 0; k < 280; ++k)
    {
        // Events every 350 samples, with channels cycling through the five members. Times past
        // 90112 (the last is 350 + 279 × 350 + 200) fall in no rendered block and are never sent.
        const auto at = 350 + k * 350;
        const auto channel = channels[k % 5];
        messages.push_back ({ at, bend (channel, random.nextInt (16384)) });
        messages.push_back ({ at + 50, juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)) });
        messages.push_back ({ at + 100, cc (channel, 74, random.nextInt (128)) });

        if (k % 10 == 0)
            messages.push_back ({ at + 150, bend (1, random.nextInt (16384)) });

        if (k % 17 == 0)
            messages.push_back ({ at + 200, cc (1, 1, random.nextInt (128)) });
    }

    // Sample 51200 = 25 × 2048, and the later note-ons at 79872 = 39 × 2048, so every note
    // boundary falls on a block start for both block sizes.
    for (int i = 0; i < 3; ++i)
        messages.push_back ({ 51200, off (channels[i], notes[i]) });

    messages.push_back ({ 79872, on (7, 50) });
    messages.push_back ({ 79872, on (8, 57) });

    std::stable_sort (messages.begin(), messages.end(), [] (auto& a, auto& b)
                      { return a.sample < b.sample; });

    // 90112 = 44 × 2048, so both renders end on a whole block.
    const auto small = renderProcessor (32, messages, 90112);
    const auto large = renderProcessor (2048, messages, 90112);
    ASSERT_EQ (small.size(), large.size());
    EXPECT_LT (test::residualDb (small, large), -80.0);
}

TEST (Expression, ProgramChangesSelectFactoryPresets)
{
    struct Case
    {
        const char* name;
        std::vector<juce::MidiMessage> messages;
        int expectedPreset;
    };

    // Program numbers are zero-based. The test expects 33 to be selected and 34 to leave program 0
    // unchanged; bank-select controllers have no effect on which preset loads.
    const Case cases[] = {
        { "program 5 on channel 1", { juce::MidiMessage::programChange (1, 5) }, 5 },
        { "program 33 on channel 10", { juce::MidiMessage::programChange (10, 33) }, 33 },
        { "the last of a block wins", { juce::MidiMessage::programChange (1, 7), juce::MidiMessage::programChange (1, 9) }, 9 },
        { "bank select is ignored", { cc (1, 0, 3), cc (1, 32, 1), juce::MidiMessage::programChange (1, 2) }, 2 },
        { "past the last preset: nothing", { juce::MidiMessage::programChange (1, 34) }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GloomwickAudioProcessor processor;
        processor.prepareToPlay (rate, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        // All messages share sample 10, so "last wins" depends on their order within the buffer.
        for (const auto& m : c.messages)
            midi.addEvent (m, 10);

        processor.processBlock (buffer, midi);

        EXPECT_EQ (processor.getCurrentProgram(), c.expectedPreset);
        // Parameters read on a 0–100 scale and patch macros on 0–1, hence the factor 100 and a
        // tolerance just over half a unit.
        const auto& patch = getFactoryPresets()[(size_t) c.expectedPreset].patch;
        EXPECT_NEAR (processor.getParameterValue (ParameterIds::space), patch.macroSpace * 100.0f, 0.51f);
        EXPECT_NEAR (processor.getParameterValue (ParameterIds::neon), patch.macroNeon * 100.0f, 0.51f);
    }
}

TEST (Expression, TheChoicesAreSavedAndAStateWithoutThemKeepsTheDefaults)
{
    GloomwickAudioProcessor defaults;
    juce::MemoryBlock plain;
    defaults.getStateInformation (plain);
    // A state with only default expression choices carries no Expression element at all.
    EXPECT_EQ (readEnvelope (plain.getData(), (int) plain.getSize())->getChildByName ("Expression"), nullptr)
        << "a state with the defaults is as it always was";

    GloomwickAudioProcessor source;
    // Every choice is set away from its default so a round trip that lost any of them would show.
    source.expression.setMpeMode (MpeMode::off);
    source.expression.setPressureTarget (dsp::ExpressionTargets::none);
    source.expression.setSlideTarget (5);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    GloomwickAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.expression.getMpeMode(), MpeMode::off);
    EXPECT_EQ (restored.expression.getTargets(), (dsp::ExpressionTargets { dsp::ExpressionTargets::none, 5 }));

    // A state from before (or with values from a later build) gives the defaults.
    restored.setStateInformation (plain.getData(), (int) plain.getSize());
    EXPECT_EQ (restored.expression.getMpeMode(), MpeMode::automatic);
    EXPECT_EQ (restored.expression.getTargets(), dsp::ExpressionTargets {});

    // An unknown mode falls back to automatic, and an unknown pressure target falls back to macro
    // 1, while a known value ("none" for slide) is still read.
    juce::ValueTree later ("Expression");
    later.setProperty ("mpe", "both", nullptr).setProperty ("pressure", "wobble", nullptr).setProperty ("slide", "none", nullptr);
    restored.expression.restoreState (later);
    EXPECT_EQ (restored.expression.getMpeMode(), MpeMode::automatic);
    EXPECT_EQ (restored.expression.getTargets(), (dsp::ExpressionTargets { 1, dsp::ExpressionTargets::none }));
}

TEST (Expression, ABindingOfCc74LeavesAnMpeNotesSlideAlone)
{
    struct Case
    {
        const char* name;
        MpeMode mode;
        int channel;
        bool moves;
    };

    const Case cases[] = {
        { "member channel, MPE on", MpeMode::on, 2, false },
        { "manager channel, MPE on", MpeMode::on, 1, true },
        { "channel 2, MPE off", MpeMode::off, 2, true },
        { "channel 2, automatic without a configuration", MpeMode::automatic, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GloomwickAudioProcessor processor;
        processor.expression.setMpeMode (c.mode);
        // Binds CC 74 to the NEON parameter, as the existing comment names it, before the block
        // that applies the mode.
        processor.midiLearn.bind (2, 74); // NEON
        processor.prepareToPlay (rate, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi); // the mode reaches the synthesiser

        const auto before = processor.getParameterValue (ParameterIds::neon);
        // Full-value CC 74 on the case's channel; the parameter should move unless the channel is
        // an MPE member channel, where CC 74 is slide.
        midi.addEvent (cc (c.channel, 74, 127), 10);
        processor.processBlock (buffer, midi);

        EXPECT_EQ (processor.getParameterValue (ParameterIds::neon) > before, c.moves);
    }
}
