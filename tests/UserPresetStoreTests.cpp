/*
 * Tests the reading and writing of single user preset files and the store that keeps them in one
 * folder. The first group feeds text or bytes to the parser and checks the exact written text, the
 * rounding of values, the one-line refusal reasons and the size limit on disk. The second group
 * drives a store over a temporary folder through save, scan, rename, overwrite, remove, import and
 * export. It checks how names become file names, how clashing and factory names are numbered or
 * refused, and that failed writes leave the old file and no stray files behind.
 */
#include "helpers/ProcessorTestHelpers.h"
#include "processor/UserPresetStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using gloomwick::UserPreset;
using gloomwick::UserPresetStore;
using gloomwick::test::makePreset;
using gloomwick::test::TemporaryFolder;
namespace UserPresetFile = gloomwick::UserPresetFile;

namespace
{
// Literals with non-ASCII letters go through here so that their bytes are taken as UTF-8 whatever
// the source's narrow character set is.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// The parser works on a byte pointer and a byte count, so the count is taken in UTF-8 bytes, not
// in characters.
juce::Result parseText (const juce::String& text, UserPreset& result)
{
    return UserPresetFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), result);
}

// A valid file whose exact text the round-trip test pins down, used as the base that most bad and
// lenient cases edit.
juce::String goodText()
{
    return UserPresetFile::toText (makePreset ("Night Crawl"));
}

/** Files in a folder, hidden ones included: what a failed save might leave. */
juce::StringArray listFolder (const juce::File& folder)
{
    // Lists non-recursively with the pattern "*", so names that start with a dot are listed too,
    // and so are folders.
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    // A case-sensitive sort gives a fixed order, so whole lists can be compared with an expected
    // array.
    names.sort (false);
    return names;
}

} // namespace

//==============================================================================
TEST (UserPresetFile, RoundTripKeepsEverythingAndReadsLikeTheExample)
{
    // The name mixes quotes, a slash, angle brackets, an ampersand, accented, CJK and emoji
    // characters, so every escape and the UTF-8 output are exercised at once.
    auto preset = makePreset (utf8 ("Glöckchen \"AC/DC\" <&> 鐘 🔔"));
    preset.note = "Line one\nline two & <three>\t\"quoted\"";
    preset.macros = { 0.0f, 100.0f, 33.3f, 0.1f, 99.9f, 50.0f };
    preset.volume = 12.0f;
    preset.tempoSync = true;

    const auto text = UserPresetFile::toText (preset);
    UserPreset back;
    ASSERT_TRUE (parseText (text, back).wasOk()) << text;
    EXPECT_EQ (back, preset);
    // People read the file: letters beyond ASCII stay letters, not references.
    EXPECT_TRUE (text.contains (utf8 ("name=\"Glöckchen &quot;AC/DC&quot; &lt;&amp;&gt; 鐘 🔔\""))) << text;
    // The note's newline stays literal while the tab becomes a character reference, so the
    // expected text has both forms side by side.
    EXPECT_TRUE (text.contains ("<Note>Line one\nline two &amp; &lt;three&gt;&#9;&quot;quoted&quot;</Note>")) << text;

    // Human-readable: plain line ends, the factory preset by index and name.
    const auto example = UserPresetFile::toText (makePreset ("Night Crawl"));
    // Pins the whole text: macros and volume written with one decimal, tempo sync as "off", and a
    // single trailing newline.
    EXPECT_EQ (example,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
               "<GloomwickPreset formatVersion=\"1\" name=\"Night Crawl\">\n"
               "  <Factory index=\"10\" name=\"Midnight Bassline\"/>\n"
               "  <Macros groove=\"52.5\" fright=\"18.0\" neon=\"35.0\" punch=\"68.0\" space=\"12.0\" age=\"22.0\"/>\n"
               "  <Master volume=\"-3.5\" tempoSync=\"off\"/>\n"
               "</GloomwickPreset>\n");

    // Values between the parameters' steps are kept to the step.
    auto between = makePreset ("Between");
    // Traced: 33.33 comes back as 33.3, and -6.26 as -6.3, the nearest tenth, so a saved value
    // always lands on the parameter's step.
    between.macros[0] = 33.33f;
    between.volume = -6.26f;
    ASSERT_TRUE (parseText (UserPresetFile::toText (between), back).wasOk());
    EXPECT_FLOAT_EQ (back.macros[0], 33.3f);
    EXPECT_FLOAT_EQ (back.volume, -6.3f);
}

TEST (UserPresetFile, BadFilesAreRefusedWithAOneLineReason)
{
    const auto good = goodText();
    const auto with = [&] (const char* from, const char* to)
    { return good.replace (from, to); };

    // 20000 nested elements with only one closing tag must be refused as damaged instead of being
    // followed level by level.
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";

    struct Case
    {
        const char* what;
        juce::String text;
        const char* reason;
    };

    // Each case gives the input, and a fragment that the reason must contain, so the wording may
    // change around it. The line-break cases expect the break shown as a space, as in "3 5".
    const Case cases[] = {
        { "empty", "", "is empty" },
        { "blank", " \n\t\n", "is empty" },
        { "truncated", good.substring (0, good.length() / 2), "damaged or cut short" },
        { "cut after '<'", good.upToLastOccurrenceOf ("<", true, false), "damaged or cut short" },
        { "not XML", "this is not a preset", "damaged or cut short" },
        { "deeply nested", juce::String (deep) + "</a>", "damaged or cut short" },
        { "entity that names itself", "<!DOCTYPE r [<!ENTITY a \"x&a;\">]>" + good.fromFirstOccurrenceOf ("?>", false, false).replace ("Night Crawl", "&a;"), "damaged or cut short" },
        { "instruction followed by text", good.replace ("<Factory", "<?x?>text<Factory"), "damaged or cut short" },
        { "second XML declaration", good + "<?xml version=\"1.0\"?><a/>", "damaged or cut short" },
        { "another document", "<GloomwickState version=\"1.0.0\"/>", "is not a Gloomwick preset" },
        { "future version", with ("formatVersion=\"1\"", "formatVersion=\"2\""), "newer Gloomwick (preset format 2" },
        { "version not a number", with ("formatVersion=\"1\"", "formatVersion=\"one\""), "format version" },
        { "version missing", with ("formatVersion=\"1\"", ""), "format version" },
        { "version 0", with ("formatVersion=\"1\"", "formatVersion=\"0\""), "does not exist" },
        { "no name", with ("name=\"Night Crawl\"", ""), "no usable name" },
        { "name with a line break", with ("name=\"Night Crawl\"", "name=\"Night&#10;Crawl\""), "control characters" },
        { "macro missing", with ("neon=\"35.0\"", ""), "<Macros> neon is missing" },
        { "no macros at all", with ("<Macros", "<Knobs"), "<Macros> groove is missing" },
        { "macro nan", with ("neon=\"35.0\"", "neon=\"nan\""), "not a number" },
        { "macro inf", with ("neon=\"35.0\"", "neon=\"inf\""), "not a number" },
        { "macro overflows", with ("neon=\"35.0\"", "neon=\"1e999\""), "not a number" },
        { "macro with trailing text", with ("neon=\"35.0\"", "neon=\"35xyz\""), "not a number" },
        { "macro with a line break", with ("neon=\"35.0\"", "neon=\"3&#10;5\""), "<Macros> neon is \"3 5\", not a number" },
        { "volume empty", with ("volume=\"-3.5\"", "volume=\"\""), "not a number" },
        { "sync neither on nor off", with ("tempoSync=\"off\"", "tempoSync=\"maybe\""), "neither on nor off" },
        { "no factory preset", with ("<Factory", "<Origin"), "names no factory preset" },
        { "unknown factory preset", with ("index=\"10\" name=\"Midnight Bassline\"", "index=\"99\" name=\"Nope\""), "factory preset this version does not have" },
        { "unknown factory preset, name on two lines", with ("index=\"10\" name=\"Midnight Bassline\"", "index=\"-1\" name=\"No&#10;pe\""), "(\"No pe\")" },
    };

    for (const auto& c : cases)
    {
        // On failure the target must be left as it was, so it is checked against a freshly made
        // identical preset.
        auto untouched = makePreset ("Untouched", 2);
        const auto result = parseText (c.text, untouched);

        ASSERT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.what << ": " << result.getErrorMessage();
        // Reasons end up in warnings and dialogs, so none may span more than one line.
        EXPECT_FALSE (result.getErrorMessage().containsAnyOf ("\r\n")) << c.what;
        EXPECT_EQ (untouched, makePreset ("Untouched", 2)) << c.what;
    }

    // Bytes that are not UTF-8, and a NUL inside the text.
    juce::MemoryBlock invalid (good.toRawUTF8(), good.getNumBytesAsUTF8());
    // Two bytes in the middle of the valid text are overwritten so the buffer stops being valid
    // UTF-8 while its length stays the same.
    static_cast<juce::uint8*> (invalid.getData())[60] = 0xc8;
    static_cast<juce::uint8*> (invalid.getData())[61] = 0xc8;
    UserPreset ignored;
    EXPECT_TRUE (UserPresetFile::parse (invalid.getData(), invalid.getSize(), ignored).failed());
    // The NUL sits inside the counted length, so the parser must not stop there and accept only
    // the part before it.
    static_cast<juce::uint8*> (invalid.getData())[60] = 0;
    EXPECT_TRUE (UserPresetFile::parse (invalid.getData(), invalid.getSize(), ignored).failed());
}

TEST (UserPresetFile, LenientWhereTheSoundIsStillClear)
{
    const auto good = goodText();
    UserPreset p;

    // Out of range but finite: held to the knob's ends.
    ASSERT_TRUE (parseText (good.replace ("groove=\"52.5\"", "groove=\"250\"").replace ("volume=\"-3.5\"", "volume=\"-90\""), p).wasOk());
    EXPECT_FLOAT_EQ (p.macros[0], 100.0f);
    EXPECT_FLOAT_EQ (p.volume, -24.0f);

    // The name of the factory preset wins over a stale index; an unknown name
    // falls back to the index.
    ASSERT_TRUE (parseText (good.replace ("name=\"Midnight Bassline\"", "name=\"Gloomwick Bell\""), p).wasOk());
    EXPECT_EQ (p.factoryIndex, 26);
    // A factory name the parser does not know leaves the written index 10 in force.
    ASSERT_TRUE (parseText (good.replace ("name=\"Midnight Bassline\"", "name=\"Renamed Since\""), p).wasOk());
    EXPECT_EQ (p.factoryIndex, 10);

    // Text editors may start the file with a byte order mark.
    const auto withMark = "\xef\xbb\xbf" + good.toStdString();
    ASSERT_TRUE (UserPresetFile::parse (withMark.data(), withMark.size(), p).wasOk());
    EXPECT_EQ (p, makePreset ("Night Crawl"));

    // What a later version 1 might add is passed over.
    ASSERT_TRUE (parseText (good.replace ("</GloomwickPreset>", "<Tuning a4=\"432\"/></GloomwickPreset>").replace ("<Macros ", "<Macros curve=\"soft\" "), p).wasOk());
    EXPECT_EQ (p, makePreset ("Night Crawl"));
}

TEST (UserPresetFile, SizeIsCheckedBeforeTheFileIsRead)
{
    const TemporaryFolder temp;
    ASSERT_TRUE (temp.folder.createDirectory().wasOk());
    UserPreset p;

    // Exactly at the limit still reads; one byte more does not.
    auto padded = goodText();
    // Pads with spaces until the UTF-8 size is exactly maxFileBytes, so the limit itself is
    // inclusive.
    padded += juce::String::repeatedString (" ", (int) UserPresetFile::maxFileBytes - padded.getNumBytesAsUTF8());
    const auto atLimit = temp.folder.getChildFile ("at-limit.gwpreset");
    ASSERT_TRUE (atLimit.replaceWithData (padded.toRawUTF8(), padded.getNumBytesAsUTF8()));
    EXPECT_TRUE (UserPresetFile::read (atLimit, p).wasOk());

    const auto over = temp.folder.getChildFile ("over.gwpreset");
    ASSERT_TRUE (over.replaceWithData ((padded + " ").toRawUTF8(), padded.getNumBytesAsUTF8() + 1));
    EXPECT_TRUE (UserPresetFile::read (over, p).getErrorMessage().contains ("too large"));

    // A sparse file of 8 GB: refused at once, without reading it.
    const auto huge = temp.folder.getChildFile ("huge.gwpreset");
    ASSERT_TRUE (huge.create().wasOk());
    // A length of 8 << 30 bytes, 8 GiB, is set without writing data, so only a check of the file's
    // size can refuse it quickly.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) 8 << 30), 0);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (UserPresetFile::read (huge, p).getErrorMessage().contains ("too large"));
    // 100 ms is far less than reading 8 GiB would take, so the refusal must come from the size
    // alone.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 100.0);
}

//==============================================================================
TEST (UserPresetStore, DefaultFolderFollowsTheDataHome)
{
    const juce::File home ("/home/someone");
    // An absolute data home gets "Gloomwick/Presets" appended. An empty one falls back to
    // ".local/share" under the home folder.
    EXPECT_EQ (UserPresetStore::getDefaultFolder ("/data/elsewhere", home).getFullPathName(), "/data/elsewhere/Gloomwick/Presets");
    EXPECT_EQ (UserPresetStore::getDefaultFolder ({}, home).getFullPathName(), "/home/someone/.local/share/Gloomwick/Presets");
    // A relative value is to be ignored.
    EXPECT_EQ (UserPresetStore::getDefaultFolder ("relative/data", home).getFullPathName(), "/home/someone/.local/share/Gloomwick/Presets");
}

TEST (UserPresetStore, ScanSkipsBadFilesWithAWarningEachAndLoadsTheRest)
{
    const TemporaryFolder temp;
    // The folder is not created here. The first save creates it, so the scan below sees a folder
    // that does not exist.
    UserPresetStore store (temp.folder);

    // No folder yet: nothing, and nothing to warn about.
    auto scan = store.scan();
    EXPECT_TRUE (scan.presets.empty());
    EXPECT_TRUE (scan.warnings.isEmpty());

    for (const auto* name : { "Bass 10", "bass 2", "Pad" })
    {
        auto p = makePreset (name);
        juce::File saved;
        // Saving through the store writes real presets next to the bad files added below.
        ASSERT_TRUE (store.saveAsNew (p, saved).wasOk()) << name;
    }

    const auto& f = temp.folder;
    ASSERT_TRUE (f.getChildFile ("empty.gwpreset").create().wasOk());
    ASSERT_TRUE (f.getChildFile ("cut.gwpreset").replaceWithText (goodText().substring (0, 90)));
    // 70000 bytes are over the size limit, so this file is refused as too large, not as damaged.
    ASSERT_TRUE (f.getChildFile ("big.gwpreset").replaceWithText (juce::String::repeatedString ("x", 70000)));
    // A line break in a file name must come out as a space in the warning, as the expected texts
    // below show.
    ASSERT_TRUE (f.getChildFile ("two\nlines.gwpreset").create().wasOk());
    ASSERT_TRUE (f.getChildFile ("future.gwpreset").replaceWithText (goodText().replace ("formatVersion=\"1\"", "formatVersion=\"7\"")));
    // Not presets, or not ours to read: passed over in silence.
    ASSERT_TRUE (f.getChildFile ("folder.gwpreset").createDirectory().wasOk());
    ASSERT_TRUE (f.getChildFile (".Pad.gwpreset.1234.tmp").replaceWithText ("half"));
    ASSERT_TRUE (f.getChildFile ("readme.txt").replaceWithText ("hello"));

    scan = store.scan();
    ASSERT_EQ (scan.presets.size(), 3u);
    EXPECT_EQ (scan.presets[0].preset.name, "bass 2");
    // "bass 2" comes before "Bass 10", so the order ignores case and compares runs of digits by
    // value.
    EXPECT_EQ (scan.presets[1].preset.name, "Bass 10");
    EXPECT_EQ (scan.presets[2].preset.name, "Pad");
    EXPECT_EQ (scan.presets[2].preset, makePreset ("Pad"));

    // Five warnings: big, cut, empty, the two-line name and the future version. The folder, the
    // hidden temporary file and the text file add none.
    ASSERT_EQ (scan.warnings.size(), 5) << scan.warnings.joinIntoString ("\n").toStdString();
    for (const auto& warning : scan.warnings)
        EXPECT_FALSE (warning.containsAnyOf ("\r\n")) << warning;
    for (const auto* expected : { "\"big.gwpreset\": it is too large", "\"cut.gwpreset\": it is damaged or cut short", "\"empty.gwpreset\": it is empty", "\"two lines.gwpreset\": it is empty", "\"future.gwpreset\": it was saved by a newer Gloomwick" })
        EXPECT_TRUE (scan.warnings.joinIntoString ("\n").contains (expected)) << expected;
}

TEST (UserPresetStore, NamesNeverLeaveTheFolderAndShowAsTyped)
{
    const TemporaryFolder temp;
    UserPresetStore store (temp.folder);

    // None of these may escape the folder or be renamed. A "%" must be escaped as well, or "a/b"
    // and "a%2Fb" would map to the same file.
    const juce::String accepted[] = {
        "../../etc/passwd",
        "..",
        ".hidden",
        "a/b",
        "a\\b",
        "C:evil",
        "what?*|<>\"",
        "100%",
        "a%2Fb",
        "ends with a dot.",
        utf8 ("Глёкхен 🔔 鐘"),
        juce::String::repeatedString (utf8 ("鐘"), 100),
        juce::String::repeatedString (utf8 ("鐘"), 99) + "x",
    };

    for (const auto& name : accepted)
    {
        auto p = makePreset (name);
        juce::File saved;
        ASSERT_TRUE (store.saveAsNew (p, saved).wasOk()) << name;
        EXPECT_EQ (p.name, name) << "renamed although unique";
        EXPECT_EQ (saved.getParentDirectory(), temp.folder) << name;
        EXPECT_FALSE (saved.getFileName().startsWithChar ('.')) << name;
        EXPECT_FALSE (saved.getFileName().containsAnyOf ("/\\:*?\"<>|")) << saved.getFileName();
        // 255 bytes is the usual file name limit on Linux file systems.
        EXPECT_LE (saved.getFileName().getNumBytesAsUTF8(), 255u) << name;
    }

    // Every one of them back under the name it was given.
    const auto scan = store.scan();
    EXPECT_TRUE (scan.warnings.isEmpty());
    ASSERT_EQ (scan.presets.size(), std::size (accepted));
    for (const auto& name : accepted)
        EXPECT_TRUE (std::any_of (scan.presets.begin(), scan.presets.end(), [&] (const auto& e)
                                  { return e.preset.name == name; }))
            << name;

    // A slash becomes "%2F", so the name maps to one file in the folder and not to a subfolder.
    EXPECT_EQ (UserPresetStore::fileNameForName ("AC/DC"), "AC%2FDC.gwpreset");
    // Both dots are escaped, so ".." cannot refer to the parent and the file name does not start
    // with a dot.
    EXPECT_EQ (UserPresetStore::fileNameForName (".."), "%2E%2E.gwpreset");

    // Refused: empty or blank names, spaces at either end, control characters, the line separator
    // U+2028, and 101 characters. 100 CJK characters pass above, so the limit counts characters,
    // not bytes.
    const juce::String refused[] = { "", "   ", " leading space", "trailing space ", "line\nbreak", "tab\there", juce::String::charToString (0x2028), juce::String::repeatedString ("x", 101) };

    for (const auto& name : refused)
    {
        auto p = makePreset (name);
        juce::File saved;
        const auto result = store.saveAsNew (p, saved);
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }

    // Refused saves wrote nothing: the count is still that of the accepted names.
    EXPECT_EQ (store.scan().presets.size(), std::size (accepted));
}

TEST (UserPresetStore, ClashingNamesAreNumberedOnSaveAndRefusedOnRename)
{
    const TemporaryFolder temp;
    UserPresetStore store (temp.folder);

    // An unreadable file already holds the name "Pad": it is neither read nor replaced.
    ASSERT_TRUE (temp.folder.createDirectory().wasOk());
    // The file holds the name "Pad" although it cannot be parsed, so "Pad" must count as taken.
    ASSERT_TRUE (temp.folder.getChildFile ("Pad.gwpreset").replaceWithText ("not a preset"));

    // Numbering ignores case and restarts from the bare name. "Bass (2)" is taken and "Bass (3)"
    // clashes with "BASS (3)", so the next free name is "Bass (4)".
    const std::pair<const char*, const char*> saves[] = {
        { "Bass", "Bass" },
        { "Bass", "Bass (2)" },
        { "BASS", "BASS (3)" },
        { "Bass (2)", "Bass (4)" },
        { "Pad", "Pad (2)" },
        // A factory preset's name is taken too: a user preset under it could
        // never be played by name.
        { "Fog Machine", "Fog Machine (2)" },
        { "crypt PAD", "crypt PAD (2)" },
    };

    std::map<juce::String, juce::File> files;

    for (const auto& [asked, expected] : saves)
    {
        auto p = makePreset (asked);
        juce::File saved;
        ASSERT_TRUE (store.saveAsNew (p, saved).wasOk()) << asked;
        EXPECT_EQ (p.name, expected);
        files[p.name] = saved;
    }

    // The unreadable file still holds exactly what was written, so numbering the "Pad" save did
    // not overwrite it.
    EXPECT_EQ (temp.folder.getChildFile ("Pad.gwpreset").loadFileAsString(), "not a preset");

    juce::File renamed;
    // Rename does not number: "bass (2)" clashes with "Bass (2)" regardless of case, so the call
    // fails.
    const auto clash = store.rename (files["BASS (3)"], "bass (2)", renamed);
    EXPECT_TRUE (clash.failed());
    EXPECT_TRUE (clash.getErrorMessage().contains ("already exists"));
    EXPECT_TRUE (store.rename (files["BASS (3)"], "Pad", renamed).failed()) << "the unreadable file holds that name";

    const auto factoryName = store.rename (files["BASS (3)"], "Crypt Pad", renamed);
    EXPECT_TRUE (factoryName.failed());
    EXPECT_TRUE (factoryName.getErrorMessage().contains ("factory preset")) << factoryName.getErrorMessage();

    // What a name dialog offers is what saving would make of the name.
    EXPECT_EQ (store.findFreeName ("Fog Machine"), "Fog Machine (3)");
    EXPECT_EQ (store.findFreeName ("Night Crawl"), "Night Crawl");

    // A preset may take another spelling of its own name.
    ASSERT_TRUE (store.rename (files["BASS (3)"], "Bass (3)", renamed).wasOk());
    UserPreset p;
    ASSERT_TRUE (UserPresetFile::read (renamed, p).wasOk());
    EXPECT_EQ (p.name, "Bass (3)");
    EXPECT_FALSE (files["BASS (3)"].exists());
}

TEST (UserPresetStore, FactoryNamesAreNumberedOnSaveAndImportAndRefusedOnRename)
{
    // A user preset under a factory preset's name could never be picked by
    // that name, so the factory names count as taken, case aside.
    const TemporaryFolder temp;
    UserPresetStore store (temp.folder);

    EXPECT_TRUE (UserPresetStore::isFactoryName ("Crypt Pad"));
    EXPECT_TRUE (UserPresetStore::isFactoryName ("FOG MACHINE"));
    EXPECT_FALSE (UserPresetStore::isFactoryName ("Crypt Pad (2)"));
    EXPECT_FALSE (UserPresetStore::isFactoryName ("Crypt Pa"));

    // What the editor offers and what a save makes agree at every step.
    const std::pair<const char*, const char*> saves[] = {
        { "Crypt Pad", "Crypt Pad (2)" },
        { "crypt pad", "crypt pad (3)" },
        { "Crypt Pad (2)", "Crypt Pad (4)" },
        { "Fog Machine (7)", "Fog Machine (7)" },
        { "Night Crawl", "Night Crawl" },
    };

    for (const auto& [asked, expected] : saves)
    {
        SCOPED_TRACE (asked);
        EXPECT_EQ (store.findFreeName (asked), expected);

        auto p = makePreset (asked);
        juce::File saved;
        ASSERT_TRUE (store.saveAsNew (p, saved).wasOk());
        EXPECT_EQ (p.name, expected);
    }

    // An imported file that carries a factory name is numbered too.
    const auto outside = temp.folder.getSiblingFile (temp.folder.getFileName() + "-import.gwpreset");
    ASSERT_TRUE (UserPresetStore::exportTo (makePreset ("Fog Machine"), outside).wasOk());
    UserPreset imported;
    juce::File importedFile;
    const auto import = store.importFile (outside, imported, importedFile);
    // Deleted before the checks, so a failing assertion does not leave the file next to the
    // temporary folder.
    outside.deleteFile();
    ASSERT_TRUE (import.wasOk());
    EXPECT_EQ (imported.name, "Fog Machine (2)");

    juce::File renamed;
    const auto night = temp.folder.getChildFile ("Night Crawl.gwpreset");
    const auto refused = store.rename (night, "crypt PAD", renamed);
    EXPECT_TRUE (refused.failed());
    // The whole message is pinned, with the name in quotes exactly as the user typed it.
    EXPECT_EQ (refused.getErrorMessage(), "\"crypt PAD\" is the name of a factory preset.");
    EXPECT_TRUE (night.existsAsFile());
    // Five saves and one import make six presets, so the refused rename neither removed nor added
    // a file.
    EXPECT_EQ (store.scan().presets.size(), 6u);
}

TEST (UserPresetStore, RenameDeleteImportAndExport)
{
    const TemporaryFolder temp;
    UserPresetStore store (temp.folder.getChildFile ("Presets"));
    const auto outside = temp.folder.getChildFile ("Exported");
    ASSERT_TRUE (outside.createDirectory().wasOk());

    auto original = makePreset ("Night Crawl");
    original.note = "for the verse";
    juce::File file;
    ASSERT_TRUE (store.saveAsNew (original, file).wasOk());

    // Rename moves the file and changes only the name.
    juce::File renamed;
    // The slash in the new name is allowed, and the file name escapes it.
    ASSERT_TRUE (store.rename (file, "Night Crawl/Slow", renamed).wasOk());
    EXPECT_FALSE (file.exists());
    UserPreset read;
    ASSERT_TRUE (UserPresetFile::read (renamed, read).wasOk());
    auto expected = original;
    expected.name = "Night Crawl/Slow";
    EXPECT_EQ (read, expected);

    // Overwrite replaces the values in place.
    auto louder = expected;
    louder.volume = 6.0f;
    ASSERT_TRUE (store.overwrite (renamed, louder).wasOk());
    ASSERT_TRUE (UserPresetFile::read (renamed, read).wasOk());
    EXPECT_EQ (read, louder);

    // Export, delete, import: the same preset comes back.
    const auto exported = outside.getChildFile ("slow.gwpreset");
    ASSERT_TRUE (UserPresetStore::exportTo (louder, exported).wasOk());
    ASSERT_TRUE (store.remove (renamed).wasOk());
    EXPECT_TRUE (store.scan().presets.empty());
    // A second remove of the same file must fail, not quietly succeed.
    EXPECT_TRUE (store.remove (renamed).failed()) << "already gone";

    UserPreset imported;
    juce::File importedFile;
    ASSERT_TRUE (store.importFile (exported, imported, importedFile).wasOk());
    EXPECT_EQ (imported, louder);
    EXPECT_EQ (importedFile.getParentDirectory(), store.getFolder());
    // Importing the same file again clashes with the first import, so the copy is numbered "(2)".
    ASSERT_TRUE (store.importFile (exported, imported, importedFile).wasOk());
    EXPECT_EQ (imported.name, "Night Crawl/Slow (2)");

    // A damaged file is not imported; nothing is written.
    const auto damaged = outside.getChildFile ("damaged.gwpreset");
    // Dropping the last 40 characters cuts the closing tags, so the parse fails as damaged.
    ASSERT_TRUE (damaged.replaceWithText (goodText().dropLastCharacters (40)));
    const auto refused = store.importFile (damaged, imported, importedFile);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().startsWith ("\"damaged.gwpreset\" is damaged"));
    // Only the two earlier imports are present, so the refused import wrote nothing.
    EXPECT_EQ (store.scan().presets.size(), 2u);

    // Operations on files that are not the folder's own are refused.
    for (const auto& stranger : { exported, store.getFolder().getChildFile ("../Exported/slow.gwpreset"), store.getFolder().getChildFile ("x.txt") })
    {
        EXPECT_TRUE (store.remove (stranger).failed()) << stranger.getFullPathName();
        EXPECT_TRUE (store.overwrite (stranger, louder).failed()) << stranger.getFullPathName();
    }
    EXPECT_TRUE (exported.existsAsFile());
}

TEST (UserPresetStore, FailedSavesSayWhyAndKeepTheOldFile)
{
    const TemporaryFolder temp;
    ASSERT_TRUE (temp.folder.createDirectory().wasOk());

    // A folder that cannot be created (a file stands where it should be).
    {
        const auto blocker = temp.folder.getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("x"));
        // A regular file stands where the parent folder should be, so the folder can never be
        // created.
        UserPresetStore store (blocker.getChildFile ("Presets"));
        auto p = makePreset ("Lost?");
        juce::File saved;
        const auto result = store.saveAsNew (p, saved);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("Cannot create the presets folder")) << result.getErrorMessage();
    }

    UserPresetStore store (temp.folder.getChildFile ("Presets"));
    auto p = makePreset ("Keeper");
    juce::File file;
    ASSERT_TRUE (store.saveAsNew (p, file).wasOk());
    const auto before = file.loadFileAsString();

    // The disk fills up in the middle of the write: the process may write no
    // more than 300 bytes per file (as a full disk would stop it).
    {
        // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending
        // the process.
        std::signal (SIGXFSZ, SIG_IGN);
        rlimit old {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // The longer note, "a long note " 100 times, is 1200 characters, so the new text cannot
        // fit within 300 bytes.
        small.rlim_cur = 300;
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);

        auto bigger = p;
        bigger.note = juce::String::repeatedString ("a long note ", 100);
        const auto result = store.overwrite (file, bigger);

        ::setrlimit (RLIMIT_FSIZE, &old);
        std::signal (SIGXFSZ, SIG_DFL);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Could not save")) << result.getErrorMessage();
    }

    // The old content is unchanged, so the new text must have gone to another file and never into
    // the target itself.
    EXPECT_EQ (file.loadFileAsString(), before);
    // The folder lists only the preset, so the partly written file was removed after the failure.
    EXPECT_EQ (listFolder (store.getFolder()), juce::StringArray ("Keeper.gwpreset")) << "a temporary file was left behind";

    // The target is a folder: the rename fails, the folder and its content stay.
    const auto folderTarget = store.getFolder().getChildFile ("Taken.gwpreset");
    // The folder has content, so replacing it would need a recursive delete, which must not
    // happen.
    ASSERT_TRUE (folderTarget.getChildFile ("inside").createDirectory().wasOk());
    const auto result = store.overwrite (folderTarget, p);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("Taken.gwpreset")) << result.getErrorMessage();
    EXPECT_TRUE (folderTarget.getChildFile ("inside").isDirectory());
    EXPECT_EQ (listFolder (store.getFolder()), juce::StringArray ("Keeper.gwpreset", "Taken.gwpreset"));
    // Export refuses a folder target in the same way overwrite does.
    EXPECT_TRUE (UserPresetStore::exportTo (p, folderTarget).failed());
}

TEST (UserPresetStore, ReadOnlyFolderGivesAnError)
{
    const TemporaryFolder temp;
    UserPresetStore store (temp.folder);
    auto p = makePreset ("Keeper");
    juce::File file;
    ASSERT_TRUE (store.saveAsNew (p, file).wasOk());
    const auto before = file.loadFileAsString();

    // Mode 0555 leaves read and search but no write, so files in the folder can be neither created
    // nor removed.
    ASSERT_EQ (::chmod (temp.folder.getFullPathName().toRawUTF8(), 0555), 0);

    // Some users, such as root, can still write here, and then the failures below cannot happen,
    // so the test is skipped.
    if (::access (temp.folder.getFullPathName().toRawUTF8(), W_OK) == 0)
        GTEST_SKIP() << "this user writes into read-only folders (root); the failure paths are covered by FailedSavesSayWhyAndKeepTheOldFile";

    auto other = makePreset ("New one");
    juce::File saved;
    const auto asNew = store.saveAsNew (other, saved);
    EXPECT_TRUE (asNew.failed());
    EXPECT_TRUE (asNew.getErrorMessage().contains ("Cannot write in the folder")) << asNew.getErrorMessage();

    auto changed = p;
    changed.volume = 3.0f;
    EXPECT_TRUE (store.overwrite (file, changed).failed());
    EXPECT_TRUE (store.remove (file).failed());
    // The failed overwrite and remove both left the file with its original content.
    EXPECT_EQ (file.loadFileAsString(), before);
}
