/*
 * Tests that the processor's state blob round-trips the preset and parameters, keeps a fixed byte
 * layout and XML shape, and leaves the processor untouched or sanitised when the input is bad. The
 * anonymous-namespace helpers save a processor into a MemoryBlock, pack XML text into the
 * framework's binary envelope, frame arbitrary raw bytes in that same envelope, restore a block,
 * and snapshot every parameter's normalised value. Each test builds fresh processors, sets a
 * preset and some knobs, passes a block through setStateInformation, then compares the preset
 * index and the value snapshots.
 */
#include "helpers/ProcessorTestHelpers.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

using gloomwick::test::setPlain;

namespace
{
// Returns exactly the bytes getStateInformation writes, as a host would store them.
juce::MemoryBlock save (GloomwickAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Parses the text and packs it with copyXmlToBinary; if parsing fails the EXPECT_NE records a
// failure and an empty block is returned.
juce::MemoryBlock wrap (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    auto xml = juce::parseXML (xmlText);
    EXPECT_NE (xml, nullptr);
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

/** The binary envelope around raw bytes, however broken they are. */
juce::MemoryBlock envelope (const char* text, size_t length)
{
    // Writes the magic header, the length as a 32-bit int, the raw bytes and a trailing zero, so
    // malformed text sits inside an otherwise well-formed frame.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (length));
    out.write (text, length);
    out.writeByte (0);
    // Flushing trims the block to the written size before it is returned, since the stream is
    // destroyed only afterwards.
    out.flush();
    return block;
}

void restore (GloomwickAudioProcessor& p, const juce::MemoryBlock& block)
{
    // setStateInformation takes an int size, hence the cast.
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Normalised 0..1 values in getParameters order; tests compare whole vectors with exact float
// equality.
std::vector<float> allValues (GloomwickAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

// Covers the preset index, a continuous knob, switches, the UI size and a custom property on the
// state tree, which must also survive save and restore.
TEST (State, RoundTripKeepsPresetAndTurnedKnobs)
{
    GloomwickAudioProcessor a;
    a.selectPreset (3);
    setPlain (a, ParameterIds::groove, 27.5f);
    setPlain (a, ParameterIds::outputGain, -6.3f);
    setPlain (a, ParameterIds::tempoSync, 0.0f);
    setPlain (a, ParameterIds::theme, 1.0f);
    setPlain (a, ParameterIds::uiSize, 125.0f);
    a.parameters.state.setProperty ("gwLaunchCount", 3, nullptr);

    GloomwickAudioProcessor b;
    restore (b, save (a));

    EXPECT_EQ (b.presetSelection.getCurrentIndex(), 3);
    EXPECT_FLOAT_EQ (b.getParameterValue (ParameterIds::groove), 27.5f);
    // Exact equality: every restored value must match bit for bit, not merely closely.
    EXPECT_EQ (allValues (a), allValues (b));
    EXPECT_EQ (static_cast<int> (b.parameters.state.getProperty ("gwLaunchCount")), 3);
}

TEST (State, ByteLayoutAndDocumentShape)
{
    GloomwickAudioProcessor p;
    p.selectPreset (7);
    const auto block = save (p);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Four magic bytes, four length bytes and the trailing zero make 9, so a larger block holds at
    // least one byte of text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length field counts only the XML text, excluding the 9 framing bytes.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), static_cast<juce::uint32> (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "GloomwickState");
    // Exactly two attributes, in this order: version first, then factoryPresetIndex.
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "version");
    EXPECT_EQ (xml->getAttributeValue (0), "1.0.0");
    EXPECT_EQ (xml->getAttributeName (1), "factoryPresetIndex");
    EXPECT_EQ (xml->getAttributeValue (1), "7");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 11);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (block.getSize() - 9));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The document must be written on a single line.
    EXPECT_FALSE (text.containsChar ('\n'));
}

TEST (State, PresetIndexAndVersionHandling)
{
    struct Case
    {
        const char* index;
        int expected;
    };

    // 99 is clamped to 33, a negative or non-numeric index gives 0, and the leading digits of
    // "5xyz" are read as 5.
    const Case cases[] = { { "99", 33 }, { "-4", 0 }, { "abc", 0 }, { "12", 12 }, { "5xyz", 5 } };

    for (const auto& c : cases)
    {
        // Each index is tried under a newer version too, so the version attribute does not stop
        // the index being read.
        for (const char* version : { "1.0.0", "2.0.0" })
        {
            GloomwickAudioProcessor p;
            p.selectPreset (20);
            setPlain (p, ParameterIds::groove, 61.0f);
            restore (p, wrap (juce::String ("<GloomwickState version=\"") + version + "\" factoryPresetIndex=\"" + c.index + "\"/>"));

            EXPECT_EQ (p.presetSelection.getCurrentIndex(), c.expected) << c.index << " " << version;
            // Without a PARAMETERS child the knobs stay where they are.
            EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::groove), 61.0f);
        }
    }

    GloomwickAudioProcessor p;
    p.selectPreset (20);
    // A missing factoryPresetIndex resets the selection to 0 rather than keeping 20.
    restore (p, wrap ("<GloomwickState version=\"1.0.0\"/>"));
    EXPECT_EQ (p.presetSelection.getCurrentIndex(), 0);
}

TEST (State, BareParametersDocumentLeavesThePreset)
{
    GloomwickAudioProcessor p;
    p.selectPreset (5);
    // A PARAMETERS root without the GloomwickState wrapper still loads knobs but carries no preset
    // index, so selection 5 survives.
    restore (p, wrap ("<PARAMETERS><PARAM id=\"groove\" value=\"12.3\"/><PARAM id=\"bypass\" value=\"1\"/></PARAMETERS>"));

    EXPECT_EQ (p.presetSelection.getCurrentIndex(), 5);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::groove), 12.3f);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::bypass), 1.0f);
}

TEST (State, InvalidInputChangesNothing)
{
    GloomwickAudioProcessor reference;
    reference.selectPreset (9);
    setPlain (reference, ParameterIds::space, 66.6f);
    const auto good = save (reference);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    // Copies the good block and overwrites bytes 4 to 7 with the given length, lowest byte first,
    // leaving magic and text as they were.
    auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock b (good);
        juce::ByteOrder::littleEndianInt (static_cast<char*> (b.getData()) + 4);
        auto* bytes = static_cast<juce::uint8*> (b.getData());
        // For 0x80000010 the four bytes become 0x10, 0x00, 0x00, 0x80.
        bytes[4] = (juce::uint8) (length & 0xff);
        bytes[5] = (juce::uint8) ((length >> 8) & 0xff);
        bytes[6] = (juce::uint8) ((length >> 16) & 0xff);
        bytes[7] = (juce::uint8) ((length >> 24) & 0xff);
        return b;
    };

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    cases.emplace_back ("empty", juce::MemoryBlock());
    cases.emplace_back ("header only", juce::MemoryBlock (goodBytes, 8));
    cases.emplace_back ("truncated header", juce::MemoryBlock (goodBytes, 5));
    cases.emplace_back ("length 0", withLength (0));
    // 0x80000010 is negative when read as a signed 32-bit value.
    cases.emplace_back ("top bit set", withLength (0x80000010u));
    cases.emplace_back ("cut inside the XML", juce::MemoryBlock (goodBytes, good.getSize() / 2));
    cases.emplace_back ("other root", wrap ("<SomethingElse factoryPresetIndex=\"2\"/>"));
    // Correct magic and a length of 5 covering "hello", which is not XML; the embedded zero bytes
    // require the explicit size 13.
    cases.emplace_back ("not XML", juce::MemoryBlock ("VC2!\x05\0\0\0hello", 13));

    {
        juce::MemoryBlock wrongMagic (good);
        static_cast<char*> (wrongMagic.getData())[0] = 'X';
        cases.emplace_back ("wrong magic", wrongMagic);
    }
    {
        juce::MemoryBlock badUtf8 (good);
        // Offset 20 lies inside the XML declaration after the 8-byte header; 0xff never occurs in
        // valid UTF-8.
        static_cast<juce::uint8*> (badUtf8.getData())[20] = 0xff;
        cases.emplace_back ("invalid UTF-8", badUtf8);
    }
    {
        // Deep enough to exhaust the stack of a recursive parser.
        std::string nested;
        // 200000 opening tags, 600000 bytes, with no closing tag.
        for (int i = 0; i < 200000; ++i)
            nested += "<a>";
        cases.emplace_back ("deeply nested", envelope (nested.data(), nested.size()));
    }

    // Text that ends inside a multi-byte character.
    cases.emplace_back ("cut UTF-8 sequence", envelope ("<?xml version=\"1.0\"?> \xf0", 23));
    // Length 24 covers the text exactly, so the document stops right after "<!".
    cases.emplace_back ("ends right after a '<'", envelope ("<?xml version=\"1.0\"?> <!", 24));
    {
        // The framework expands such an entity until the stack is gone.
        const char* selfReference = "<!DOCTYPE s [<!ENTITY a \"x&a;\">]><GloomwickState factoryPresetIndex=\"&a;\"/>";
        // strlen excludes the terminator; envelope appends its own zero byte.
        cases.emplace_back ("entity that names itself", envelope (selfReference, std::strlen (selfReference)));

        // The framework reads such text again and again, for ever.
        const char* instruction = "<GloomwickState factoryPresetIndex=\"2\"><PARAMETERS><?x?>text</PARAMETERS></GloomwickState>";
        cases.emplace_back ("instruction followed by text", envelope (instruction, std::strlen (instruction)));
    }
    // 41 is the literal's length: two 0xc8 lead bytes, the first followed by another lead byte and
    // the second by a quote instead of a continuation byte.
    cases.emplace_back ("lead byte without continuation", envelope ("<GloomwickState factoryPresetIndex=\"\xc8\xc8\"/>", 41));

    // Each case starts from preset 9 with space at 66.6, applies the bad block, then a null
    // pointer with a nonzero size; neither may change anything.
    for (const auto& [what, block] : cases)
    {
        GloomwickAudioProcessor p;
        p.selectPreset (9);
        setPlain (p, ParameterIds::space, 66.6f);
        const auto before = allValues (p);

        restore (p, block);
        p.setStateInformation (nullptr, 100);

        EXPECT_EQ (p.presetSelection.getCurrentIndex(), 9) << what;
        EXPECT_EQ (allValues (p), before) << what;
    }
}

TEST (State, LengthFieldLargerThanTheDataUsesTheBytesPresent)
{
    GloomwickAudioProcessor a;
    a.selectPreset (12);
    juce::MemoryBlock block;
    a.getStateInformation (block);

    auto* bytes = static_cast<juce::uint8*> (block.getData());
    // Bytes 4 to 6 become ff ff 00 while byte 7 keeps its old value, so the field claims at least
    // 65535 bytes though the block is unchanged in size.
    bytes[4] = 0xff;
    bytes[5] = 0xff;
    bytes[6] = 0x00;

    GloomwickAudioProcessor b;
    restore (b, block);
    EXPECT_EQ (b.presetSelection.getCurrentIndex(), 12);
}

TEST (State, ValuesInsideAValidDocumentAreCleaned)
{
    GloomwickAudioProcessor p;
    // groove 250 must clamp to 100, fright -40 to 0, nan and inf must become finite, and the
    // unknown id, stray child and extra attribute must be ignored.
    restore (p, wrap ("<GloomwickState version=\"1.0.0\" factoryPresetIndex=\"1\" unknown=\"x\">"
                      "<Stray/>"
                      "<PARAMETERS gwLaunchCount=\"2\">"
                      "<PARAM id=\"groove\" value=\"250\"/>"
                      "<PARAM id=\"fright\" value=\"-40\"/>"
                      "<PARAM id=\"neon\" value=\"nan\"/>"
                      "<PARAM id=\"punch\" value=\"inf\"/>"
                      "<PARAM id=\"no_such\" value=\"3\"/>"
                      "</PARAMETERS></GloomwickState>"));

    EXPECT_EQ (p.presetSelection.getCurrentIndex(), 1);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::groove), 100.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::fright), 0.0f);

    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));

    // The audio path stays finite.
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // One note-on at sample 0; the buffer is cleared after the first block so the note is held
    // across all 20 blocks.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    for (int i = 0; i < 20; ++i)
    {
        p.processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, s)));
    }
}

// Restoring while a voice sounds must keep that voice active and audible instead of resetting the
// synth.
TEST (State, HeldNoteKeepsSoundingThroughARestore)
{
    GloomwickAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 110), 0);

    for (int i = 0; i < 10; ++i)
    {
        p.processBlock (buffer, midi);
        midi.clear();
    }

    GloomwickAudioProcessor other;
    other.selectPreset (4);
    // Loads preset 4 from another processor's saved state while the note from the ten blocks above
    // is still held.
    restore (p, save (other));
    EXPECT_EQ (p.presetSelection.getCurrentIndex(), 4);

    auto active = 0;
    for (int i = 0; i < p.synth.getNumVoices(); ++i)
        active += p.synth.getVoice (i)->isVoiceActive() ? 1 : 0;
    // Exactly one voice, the held note, must still be active after the restore.
    EXPECT_EQ (active, 1);

    p.processBlock (buffer, midi);
    // A magnitude above 1e-4 shows the held note is still producing sound after the restore.
    EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 1.0e-4f);
}

TEST (State, RestoreGivesEveryParameterExactlyItsSavedValue)
{
    // A host reads the state, moves every parameter to a random value, restores
    // and reads the values back: the switches must not keep the host's raw values.
    for (const juce::int64 seed : { 1, 2, 3, 42, 2026 })
    {
        GloomwickAudioProcessor p;
        // Fixed seeds keep the random values reproducible across runs.
        juce::Random random (seed);

        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        // The state and the expected snapshot are taken after the first randomisation; the second
        // one only disturbs values before the restore.
        const auto saved = save (p);
        const auto expected = allValues (p);

        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        restore (p, saved);
        const auto actual = allValues (p);

        for (size_t i = 0; i < expected.size(); ++i)
        {
            // What was saved is the plain value; its normalised form is what a
            // host sees after the restore.
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[(int) i]);
            ASSERT_NE (parameter, nullptr);
            // Converting to plain and back snaps the raw host value onto the parameter's range and
            // steps, which is the form the saved plain value restores to.
            const auto savedNormalised = parameter->convertTo0to1 (parameter->convertFrom0to1 (expected[i]));
            // A tolerance of 1e-6 absorbs float rounding in the conversions; the stream names the
            // parameter and seed on failure.
            EXPECT_NEAR (actual[i], savedNormalised, 1.0e-6f) << parameter->getParameterID() << ", seed " << seed;
        }
    }
}
