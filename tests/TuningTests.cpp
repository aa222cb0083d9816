#include "dsp/ScalaFiles.h"
#include "dsp/TuningTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace gloomwick::dsp;

namespace
{
double centsBetween (double hz, double referenceHz)
{
    return 1200.0 * std::log2 (hz / referenceHz);
}

/** Expects a frequency within 0.01 cent. */
void expectHz (const TuningTable& table, int key, double expected)
{
    ASSERT_GT (table.hz[(std::size_t) key], 0.0) << "key " << key;
    EXPECT_NEAR (centsBetween (table.hz[(std::size_t) key], expected), 0.0, 0.01) << "key " << key;
}

Scale scaleFrom (const std::string& text)
{
    auto parsed = parseScale (text);
    EXPECT_TRUE (parsed) << parsed.error.toString();
    return parsed ? *parsed.value : Scale {};
}

KeyboardMapping mappingFrom (const std::string& text)
{
    auto parsed = parseKeyboardMapping (text);
    EXPECT_TRUE (parsed) << parsed.error.toString();
    return parsed ? *parsed.value : KeyboardMapping {};
}

const double middleC = 440.0 * std::exp2 (-9.0 / 12.0);

std::vector<std::uint8_t> bytes (std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (auto v : values)
        out.push_back ((std::uint8_t) v);
    return out;
}

/** A dump's body: 16 bytes of name, 128 words. */
void appendDump (std::vector<std::uint8_t>& message, int firstChangedKey, int lastChangedKey, double semitoneOffset)
{
    for (int i = 0; i < 16; ++i)
        message.push_back ('A');
    for (int key = 0; key < 128; ++key)
    {
        if (key < firstChangedKey || key > lastChangedKey)
        {
            message.insert (message.end(), { 0x7f, 0x7f, 0x7f });
            continue;
        }
        const double semitone = key + semitoneOffset;
        const int whole = (int) std::floor (semitone);
        const int fraction = (int) std::lround ((semitone - whole) * 16384.0);
        message.insert (message.end(), { (std::uint8_t) whole, (std::uint8_t) (fraction >> 7), (std::uint8_t) (fraction & 0x7f) });
    }
    message.push_back (0); // checksum
}
} // namespace

//==============================================================================
TEST (TuningTable, StandardIsTwelveToneEqualFromA440)
{
    const auto table = TuningTable::standard();
    EXPECT_TRUE (table.isStandard);
    expectHz (table, 69, 440.0);
    expectHz (table, 60, middleC);
    expectHz (table, 0, 440.0 * std::exp2 (-69.0 / 12.0));
    expectHz (table, 127, 440.0 * std::exp2 (58.0 / 12.0));

    // A Scala description of the same tuning gives the same table.
    const auto viaFiles = makeTuningTable (Scale::twelveToneEqual(), KeyboardMapping::standard());
    for (int key = 0; key < 128; ++key)
        expectHz (viaFiles, key, table.hz[(std::size_t) key]);
}

TEST (TuningTable, ScaleAloneStartsOnMiddleC)
{
    // 19 equal divisions of the octave, written as cents with labels after them.
    std::string edo19 = "! 19-EDO\n19 equal\n 19\n!\n";
    for (int i = 1; i <= 19; ++i)
        edo19 += " " + std::to_string (1200.0 * i / 19.0) + " step " + std::to_string (i) + "\n";

    const auto table = makeTuningTable (scaleFrom (edo19), KeyboardMapping::linearFromMiddleC());
    for (int key : { 0, 41, 59, 60, 61, 79, 98, 127 })
        expectHz (table, key, middleC * std::exp2 ((key - 60) / 19.0));
}

TEST (TuningTable, JustRatiosAndWholeNumbers)
{
    // Ratios, a whole number for the octave, CRLF line ends and comments between pitches.
    const std::string just = "!just.scl\r\nFive-limit just major\r\n 7\r\n9/8\r\n5/4\r\n! a comment\r\n4/3\r\n3/2\r\n5/3\r\n15/8\r\n2\r\n";
    const auto scale = scaleFrom (just);
    EXPECT_EQ (scale.description, "Five-limit just major");

    // White keys from C, black keys unmapped, A above middle C at 440 Hz.
    const std::string whiteKeys = "12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";
    const auto table = makeTuningTable (scale, mappingFrom (whiteKeys));

    const double c = 440.0 * 3.0 / 5.0;
    const std::vector<std::pair<int, double>> expected { { 60, c }, { 62, c * 9 / 8 }, { 64, c * 5 / 4 }, { 65, c * 4 / 3 }, { 67, c * 3 / 2 }, { 69, 440.0 }, { 71, c * 15 / 8 }, { 72, c * 2 }, { 48, c / 2 }, { 59, c * 15 / 16 } };
    for (auto [key, hz] : expected)
        expectHz (table, key, hz);

    for (int key : { 61, 63, 66, 68, 70, 73 })
        EXPECT_FALSE (table.plays (key)) << key;
}

TEST (TuningTable, MappingAloneRetunesEqualTemperament)
{
    // Linear mapping, A at 432 Hz, only keys 21..108 retuned.
    const auto table = makeTuningTable (Scale::twelveToneEqual(), mappingFrom ("0\n21\n108\n60\n69\n432\n0\n"));
    expectHz (table, 69, 432.0);
    expectHz (table, 81, 864.0);
    expectHz (table, 60, 432.0 * std::exp2 (-9.0 / 12.0));
    EXPECT_FALSE (table.plays (20));
    EXPECT_FALSE (table.plays (109));
    EXPECT_TRUE (table.plays (21));
    EXPECT_TRUE (table.plays (108));
}

TEST (TuningTable, FormalOctaveOtherThanTheScaleSize)
{
    // A 5-key pattern that spans 3 degrees of a 6-note scale, middle key 50.
    const auto scale = scaleFrom ("\n6\n100.\n200.\n300.\n400.\n500.\n600.\n");
    const auto table = makeTuningTable (scale, mappingFrom ("5\n0\n127\n50\n50\n100\n3\n0\n1\n2\nx\n2\n"));
    expectHz (table, 50, 100.0);
    expectHz (table, 51, 100.0 * std::exp2 (1.0 / 12.0));
    expectHz (table, 54, 100.0 * std::exp2 (2.0 / 12.0));
    expectHz (table, 55, 100.0 * std::exp2 (3.0 / 12.0)); // degree 0 + 3
    expectHz (table, 45, 100.0 * std::exp2 (-3.0 / 12.0)); // degree 0 - 3
    EXPECT_FALSE (table.plays (53));
}

//==============================================================================
TEST (ScalaFiles, RefusalsNameTheLineAndTheReason)
{
    struct Case
    {
        const char* name;
        bool isScale;
        const char* text;
        int line;
        const char* reasonPart;
    };

    const Case cases[] = {
        { "empty scale", true, "", 1, "description" },
        { "only comments", true, "! a\n! b\n", 3, "description" },
        { "no count", true, "desc\n", 2, "number of notes" },
        { "count not a number", true, "desc\nabc\n", 2, "number of notes" },
        { "count zero", true, "desc\n0\n", 2, "number of notes" },
        { "count negative", true, "desc\n-3\n", 2, "number of notes" },
        { "too few pitches", true, "desc\n3\n100.0\n200.0\n", 5, "2 of 3" },
        { "zero denominator", true, "desc\n2\n3/0\n2/1\n", 3, "not positive" },
        { "negative ratio", true, "desc\n2\n-3/2\n2/1\n", 3, "neither cents" },
        { "zero ratio", true, "desc\n2\n0\n2/1\n", 3, "not positive" },
        { "word for a pitch", true, "desc\n2\nfifth\n2/1\n", 3, "neither cents" },
        { "two decimal points", true, "desc\n2\n1.2.3\n2/1\n", 3, "not a number of cents" },
        { "exponent", true, "desc\n1\n1e3.0\n", 3, "not a number of cents" },
        { "huge pitch", true, "desc\n1\n9999999.0\n", 3, "out of range" },
        { "period at unison", true, "desc\n2\n100.0\n0.0\n", 4, "period" },
        { "period below", true, "desc\n1\n1/2\n", 3, "period" },
        { "empty mapping", false, "", 1, "map size" },
        { "map size negative", false, "-1\n", 1, "map size" },
        { "first key out of range", false, "0\n128\n", 2, "first key" },
        { "last below first", false, "0\n60\n59\n", 3, "below the first" },
        { "middle key missing", false, "0\n0\n127\n", 4, "middle key" },
        { "reference key out of range", false, "0\n0\n127\n60\n200\n", 5, "reference key" },
        { "frequency missing", false, "0\n0\n127\n60\n69\n", 6, "reference frequency" },
        { "frequency not a number", false, "0\n0\n127\n60\n69\nA440\n", 6, "not a number" },
        { "frequency zero", false, "0\n0\n127\n60\n69\n0.0\n", 6, "above 0" },
        { "octave degree missing", false, "0\n0\n127\n60\n69\n440\n", 7, "formal-octave" },
        { "bad map entry", false, "2\n0\n127\n60\n60\n440\n2\n0\ny\n", 9, "map entry" },
        { "negative map entry", false, "2\n0\n127\n60\n60\n440\n2\n0\n-1\n", 9, "map entry" },
        { "reference on x", false, "2\n0\n127\n60\n61\n440\n2\n0\nx\n", 5, "unmapped" },
        { "reference past the entries", false, "3\n0\n127\n60\n62\n440\n3\n0\n1\n", 5, "unmapped" },
    };

    for (const auto& c : cases)
    {
        const auto error = c.isScale ? parseScale (c.text).error : parseKeyboardMapping (c.text).error;
        const bool refused = c.isScale ? ! parseScale (c.text) : ! parseKeyboardMapping (c.text);
        EXPECT_TRUE (refused) << c.name;
        EXPECT_EQ (error.line, c.line) << c.name << ": " << error.toString();
        EXPECT_NE (error.reason.find (c.reasonPart), std::string::npos) << c.name << ": " << error.toString();
        EXPECT_EQ (error.toString().rfind ("line " + std::to_string (c.line) + ": ", 0), 0u) << c.name;
    }
}

TEST (ScalaFiles, ToleratesWhitespaceLabelsAndMissingTrailingEntries)
{
    const auto scale = scaleFrom ("!x\n  spaced description  \n\t 2 notes\n  +150.0\tlabel\n\n 2/1 octave\n extra line ignored\n");
    EXPECT_EQ (scale.description, "spaced description  ");
    ASSERT_EQ (scale.cents.size(), 2u);
    EXPECT_DOUBLE_EQ (scale.cents[0], 150.0);
    EXPECT_NEAR (scale.cents[1], 1200.0, 1e-9);

    // The map lists 2 of its 4 entries: the rest are unmapped.
    const auto mapping = mappingFrom ("4 ! size\n0\n127\n60\n60\n261.5\n4\n0\n1\n");
    EXPECT_EQ (mapping.degrees, (std::vector<int> { 0, 1 }));
    const auto table = makeTuningTable (scale, mapping);
    EXPECT_TRUE (table.plays (61));
    EXPECT_FALSE (table.plays (62));
    EXPECT_FALSE (table.plays (63));
    EXPECT_TRUE (table.plays (64));
}

//==============================================================================
TEST (MidiTuningMessages, EachFormRetunesTheKeysItNames)
{
    const double quarterTone = 0.5;

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> message;
        std::vector<std::pair<int, double>> expectedSemitones; // key, pitch as an equal-tempered semitone
        std::vector<int> untouched;
    };

    auto bulk = bytes ({ 0x7e, 0x00, 0x08, 0x01, 0x05 });
    appendDump (bulk, 60, 72, quarterTone);
    auto keyBased = bytes ({ 0x7e, 0x10, 0x08, 0x04, 0x01, 0x05 });
    appendDump (keyBased, 0, 126, 1.0);

    // 2-byte scale/octave: C +100 cents (3FFF is just under), E -50 cents, others 0.
    auto twoByte = bytes ({ 0x7f, 0x7f, 0x08, 0x09, 0x00, 0x00, 0x01 });
    for (int pc = 0; pc < 12; ++pc)
    {
        const int value = pc == 0 ? 16383 : pc == 4 ? 4096
                                                    : 8192;
        twoByte.push_back ((std::uint8_t) (value >> 7));
        twoByte.push_back ((std::uint8_t) (value & 0x7f));
    }
    // 1-byte scale/octave: D +20 cents, A -64 cents, on channel 16 only.
    auto oneByte = bytes ({ 0x7e, 0x7f, 0x08, 0x08, 0x02, 0x00, 0x00 });
    for (int pc = 0; pc < 12; ++pc)
        oneByte.push_back ((std::uint8_t) (pc == 2 ? 84 : pc == 9 ? 0
                                                                  : 64));

    const std::vector<Case> cases {
        { "real-time single note", bytes ({ 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x02, 60, 61, 0x40, 0x00, 69, 69, 0x00, 0x00 }), { { 60, 61.5 }, { 69, 69.0 } }, { 61, 70 } },
        { "non-real-time single note, device 3", bytes ({ 0x7e, 0x03, 0x08, 0x02, 0x00, 0x01, 64, 64, 0x7f, 0x7f }), { { 64, 64.0 + 16383.0 / 16384.0 } }, { 65 } },
        { "single note with a bank", bytes ({ 0x7f, 0x00, 0x08, 0x07, 0x02, 0x01, 0x01, 127, 100, 0x00, 0x00 }), { { 127, 100.0 } }, { 126 } },
        { "non-real-time with a bank", bytes ({ 0x7e, 0x00, 0x08, 0x07, 0x02, 0x01, 0x01, 0, 12, 0x00, 0x00 }), { { 0, 12.0 } }, { 1 } },
        { "no-change word", bytes ({ 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 60, 0x7f, 0x7f, 0x7f }), {}, { 60 } },
        { "bulk dump", bulk, { { 60, 60.5 }, { 72, 72.5 } }, { 59, 73 } },
        { "key-based dump", keyBased, { { 0, 1.0 }, { 69, 70.0 }, { 126, 127.0 } }, { 127 } },
        { "scale/octave 2-byte", twoByte, { { 60, 60.0 + 16383.0 / 8192.0 - 1.0 }, { 64, 63.5 }, { 65, 65.0 }, { 76, 75.5 } }, {} },
        { "scale/octave 1-byte", oneByte, { { 62, 62.2 }, { 69, 68.36 }, { 70, 70.0 } }, {} },
    };

    for (const auto& c : cases)
    {
        auto table = TuningTable::standard();
        const auto before = table;
        EXPECT_TRUE (applyMidiTuningMessage (table, c.message.data(), (int) c.message.size())) << c.name;
        EXPECT_EQ (table.isStandard, c.expectedSemitones.empty()) << c.name;
        for (auto [key, semitone] : c.expectedSemitones)
            expectHz (table, key, 440.0 * std::exp2 ((semitone - 69.0) / 12.0));
        for (int key : c.untouched)
            EXPECT_EQ (table.hz[(std::size_t) key], before.hz[(std::size_t) key]) << c.name << " key " << key;
    }
}

TEST (MidiTuningMessages, OtherOrCutShortMessagesChangeNothing)
{
    auto bulk = bytes ({ 0x7e, 0x00, 0x08, 0x01, 0x05 });
    appendDump (bulk, 0, 127, 0.5);
    bulk.resize (bulk.size() - 10);

    const std::vector<std::vector<std::uint8_t>> messages {
        {},
        bytes ({ 0x7f }),
        bytes ({ 0x43, 0x10, 0x08, 0x02, 0x00, 0x01, 60, 61, 0, 0 }), // a maker's own message
        bytes ({ 0x7f, 0x7f, 0x04, 0x01, 0x00, 0x7f }), // master volume
        bytes ({ 0x7e, 0x7f, 0x08, 0x03, 0x00, 0x00 }), // a dump request
        bytes ({ 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x05, 60, 61, 0x40 }), // count larger than the changes
        bytes ({ 0x7f, 0x7f, 0x08, 0x08, 0x03, 0x7f, 0x7f, 1, 2, 3 }),
        bytes ({ 0x7f, 0x7f, 0x08, 0x08, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }), // no channel
        bulk,
    };

    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        auto table = TuningTable::standard();
        applyMidiTuningMessage (table, messages[i].data(), (int) messages[i].size());
        EXPECT_TRUE (table.isStandard) << "message " << i;
        for (int key = 0; key < 128; ++key)
            ASSERT_EQ (table.hz[(std::size_t) key], TuningTable::standard().hz[(std::size_t) key]) << "message " << i;
    }
}
