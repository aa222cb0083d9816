/*
 * Tests how a user preset is loaded into the processor, judged as edited, captured as text and
 * parsed back, and kept in the plugin's saved state. Loading selects the preset's factory index
 * first and then sets the saved knob, volume and sync values. The processor remembers the loaded
 * preset and its file name until a factory preset is chosen. Saved state carries that memory as a
 * USER_PRESET element after PARAMETERS and MidiLearn. The state tests restore copies with that
 * element removed or damaged, and check that the factory index and parameter values come back
 * unchanged while the user preset is dropped or its file name cleared.
 */
#include "helpers/ProcessorTestHelpers.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/UserPresetLoader.h"

#include <gtest/gtest.h>

using gloomwick::UserPreset;
using gloomwick::UserPresetStore;
namespace UserPresets = gloomwick::UserPresets;
namespace UserPresetFile = gloomwick::UserPresetFile;
using gloomwick::test::makePreset;
using gloomwick::test::setPlain;
using gloomwick::test::TemporaryFolder;

namespace
{
// Knobs and volume well away from the factory preset's, to the edges of their ranges.
constexpr std::array<float, ParameterIds::numMacros> sweepKnobs { 27.5f, 81.0f, 3.3f, 60.0f, 0.0f, 100.0f };
// Volume saved into every test preset; the first test expects outputGain to read back exactly this
// number after a load.
constexpr float sweepVolume = -6.3f;

// Serialises the whole processor state the way a host stores it, so tests can inspect the XML or
// restore it elsewhere.
juce::MemoryBlock save (GloomwickAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Feeds a saved block back as a host does on reload; the size is narrowed to int because
// setStateInformation takes an int.
void restore (GloomwickAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Unpacks the XML document from a state block; JUCE returns null when the block holds none, which
// callers assert against before use.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

// Inverse of documentOf, so a test can edit the state's XML and hand the result to restore.
juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Normalised values of every parameter in the processor's order, so one EXPECT_EQ compares two
// processors and also catches any parameter a load or restore left behind.
std::vector<float> allValues (GloomwickAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Counts voices still sounding, used to show a preset change cuts a held note.
int activeVoices (GloomwickAudioProcessor& p)
{
    int count = 0;
    for (int i = 0; i < p.synth.getNumVoices(); ++i)
        count += p.synth.getVoice (i)->isVoiceActive() ? 1 : 0;
    return count;
}

} // namespace

//==============================================================================
TEST (UserPresetLoad, SelectsTheFactoryPresetThenSetsTheSavedValues)
{
    // Theme and UI size are moved off their defaults so the later checks can show that loading a
    // preset leaves them alone.
    GloomwickAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    setPlain (p, ParameterIds::theme, 1.0f);
    setPlain (p, ParameterIds::uiSize, 125.0f);

    // A note sounds when the preset changes.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The note-on sits at sample 0 of the first block only; MIDI is cleared after each block, so
    // 40 blocks of 256 samples (10240 samples, about 0.21 s at 48 kHz) let the held note reach an
    // audible level.
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
    for (int i = 0; i < 40; ++i)
    {
        p.processBlock (buffer, midi);
        midi.clear();
    }
    ASSERT_EQ (activeVoices (p), 1);
    ASSERT_GT (buffer.getRMSLevel (0, 0, 256), 1.0e-3f);

    const auto preset = makePreset ("Sweep Down", 3, sweepKnobs, sweepVolume);
    // The load runs outside processBlock, so the held note is only cut when the next block is
    // processed.
    UserPresets::load (p, preset, "Sweep Down.gwpreset");

    // The audio thread stops the note at the start of its next block.
    p.processBlock (buffer, midi);
    EXPECT_EQ (activeVoices (p), 0) << "the held note must stop at once";
    EXPECT_EQ (p.presetSelection.getCurrentIndex(), 3);

    for (size_t i = 0; i < preset.macros.size(); ++i)
        EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::macros[i]), preset.macros[i]) << ParameterIds::macros[i];

    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::outputGain), -6.3f);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::tempoSync), 0.0f);
    // Not part of a sound.
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::theme), 1.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::uiSize), 125.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue (ParameterIds::bypass), 0.0f);

    // No note and no tail: the next block is the lo-fi stage's hiss and no
    // more, as loud as that of a processor that never played (and so has its
    // controls at rest where the preset put them).
    midi.clear();
    // A block with no MIDI measures whatever is left once the note has been cut.
    p.processBlock (buffer, midi);

    // Loaded before prepareToPlay and never given a note, this processor gives the noise floor of
    // the same preset; the bound of twice that floor plus 1e-5 allows for noise varying between
    // blocks and for a floor near zero.
    GloomwickAudioProcessor quiet;
    UserPresets::load (quiet, preset, {});
    quiet.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> floor (2, 256);
    quiet.processBlock (floor, midi);
    EXPECT_LT (buffer.getRMSLevel (0, 0, 256), 2.0f * floor.getRMSLevel (0, 0, 256) + 1.0e-5f);

    // getCurrent reports both the preset and the file name it was loaded under.
    const auto current = UserPresets::getCurrent (p);
    ASSERT_TRUE (current.has_value());
    EXPECT_EQ (current->preset, preset);
    EXPECT_EQ (current->fileName, "Sweep Down.gwpreset");
}

TEST (UserPresetLoad, EditedWhenAKnobVolumeOrSyncMovesAway)
{
    GloomwickAudioProcessor p;
    const auto preset = makePreset ("Sweep Down", 3, sweepKnobs, sweepVolume);
    // An empty file name is accepted, for a preset that has no file.
    UserPresets::load (p, preset, {});
    ASSERT_FALSE (UserPresets::isEdited (p, preset));

    struct Case
    {
        const char* id;
        float moved;
        float saved;
    };

    // Each moved value is one small step from its saved value (27.6 against 27.5, 99.9 against
    // 100). Setting it back must clear the edited state, so isEdited compares the current values
    // with the preset rather than keeping a sticky flag.
    const Case cases[] = {
        { ParameterIds::groove, 27.6f, 27.5f },
        { ParameterIds::age, 99.9f, 100.0f },
        { ParameterIds::outputGain, -6.2f, -6.3f },
        { ParameterIds::tempoSync, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        setPlain (p, c.id, c.moved);
        EXPECT_TRUE (UserPresets::isEdited (p, preset)) << c.id;
        setPlain (p, c.id, c.saved);
        EXPECT_FALSE (UserPresets::isEdited (p, preset)) << c.id;
    }

    // Neither bypass nor the editor's settings make a sound edited.
    setPlain (p, ParameterIds::bypass, 1.0f);
    setPlain (p, ParameterIds::theme, 1.0f);
    EXPECT_FALSE (UserPresets::isEdited (p, preset));

    // Choosing any factory preset, the same one included, ends the user preset.
    p.setCurrentProgram (3);
    EXPECT_FALSE (UserPresets::getCurrent (p).has_value());
}

TEST (UserPresetLoad, CapturedSoundLoadsBackExactlyAndRangesMatchTheParameters)
{
    GloomwickAudioProcessor a;
    // Starts from factory preset 17 with three values moved, so the captured sound differs from
    // the factory one.
    a.selectPreset (17);
    setPlain (a, ParameterIds::neon, 12.3f);
    setPlain (a, ParameterIds::outputGain, 4.4f);
    setPlain (a, ParameterIds::tempoSync, 0.0f);

    // Capturing, writing as text and parsing stands in for a save to disk followed by a read.
    const auto captured = UserPresets::capture (a, "Mine", "a note");
    const auto text = UserPresetFile::toText (captured);
    UserPreset read;
    ASSERT_TRUE (UserPresetFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), read).wasOk());

    GloomwickAudioProcessor b;
    // Processor b starts with a different punch value, so the equal value lists show that the load
    // overwrote it.
    setPlain (b, ParameterIds::punch, 1.0f);
    UserPresets::load (b, read, {});
    EXPECT_EQ (b.presetSelection.getCurrentIndex(), 17);
    EXPECT_EQ (allValues (a), allValues (b));

    // The file's ranges are the parameters' ranges.
    for (const auto* id : ParameterIds::macros)
    {
        const auto& range = a.parameters.getParameter (id)->getNormalisableRange();
        EXPECT_EQ (range.start, UserPresetFile::macroMin) << id;
        EXPECT_EQ (range.end, UserPresetFile::macroMax) << id;
    }

    const auto& volume = a.parameters.getParameter (ParameterIds::outputGain)->getNormalisableRange();
    EXPECT_EQ (volume.start, UserPresetFile::volumeMin);
    EXPECT_EQ (volume.end, UserPresetFile::volumeMax);
}

//==============================================================================
TEST (UserPresetState, RoundTripKeepsTheNameAndTellsWhatBecameOfTheFile)
{
    // The store writes into a throwaway folder; saveAsNew reports the file it created through the
    // file argument.
    const TemporaryFolder temp;
    UserPresetStore store (temp.folder);
    auto preset = makePreset ("Sweep Down", 3, sweepKnobs, sweepVolume);
    juce::File file;
    ASSERT_TRUE (store.saveAsNew (preset, file).wasOk());

    GloomwickAudioProcessor a;
    UserPresets::load (a, preset, file.getFileName());
    // A knob moved after the load makes the saved state carry an edited sound.
    setPlain (a, ParameterIds::space, 44.4f);
    const auto state = save (a);

    // Restores the state into a fresh processor and returns what it remembers. If nothing is
    // remembered it returns an empty Loaded, so checkFile still runs and the failure shows through
    // the EXPECT rather than through dereferencing an empty optional.
    const auto restoreInto = [&] (GloomwickAudioProcessor& b)
    {
        restore (b, state);
        EXPECT_EQ (b.presetSelection.getCurrentIndex(), 3);
        EXPECT_EQ (allValues (a), allValues (b));
        const auto current = UserPresets::getCurrent (b);
        EXPECT_TRUE (current.has_value());
        if (! current.has_value())
            return gloomwick::UserPresetSlot::Loaded {};
        EXPECT_EQ (current->preset, preset);
        // The knob moved before saving is still a change from the preset.
        EXPECT_TRUE (UserPresets::isEdited (b, current->preset));
        return *current;
    };

    {
        GloomwickAudioProcessor b;
        EXPECT_EQ (UserPresets::checkFile (store, restoreInto (b)), UserPresets::FileState::intact);
    }

    auto changed = preset;
    changed.macros[2] = 90.0f;
    // Overwriting the file with a different third knob must make checkFile report changed.
    ASSERT_TRUE (store.overwrite (file, changed).wasOk());
    {
        GloomwickAudioProcessor b;
        EXPECT_EQ (UserPresets::checkFile (store, restoreInto (b)), UserPresets::FileState::changed);
    }

    // A file whose text no longer parses also counts as changed, not missing.
    ASSERT_TRUE (file.replaceWithText ("damaged"));
    {
        GloomwickAudioProcessor b;
        EXPECT_EQ (UserPresets::checkFile (store, restoreInto (b)), UserPresets::FileState::changed);
    }

    // Once the file is deleted the state still restores the preset and its name, and checkFile
    // reports missing.
    ASSERT_TRUE (store.remove (file).wasOk());
    {
        GloomwickAudioProcessor b;
        const auto loaded = restoreInto (b);
        EXPECT_EQ (loaded.preset.name, "Sweep Down");
        EXPECT_EQ (UserPresets::checkFile (store, loaded), UserPresets::FileState::missing);
    }
}

TEST (UserPresetState, NewStatesReadAsBeforeAndOldStatesMeanNoUserPreset)
{
    GloomwickAudioProcessor a;
    // A MIDI learn binding makes the state write its MidiLearn element, giving the three children
    // checked below.
    a.midiLearn.bind (0, 74);
    UserPresets::load (a, makePreset ("Sweep Down", 3, sweepKnobs, sweepVolume), "Sweep Down.gwpreset");
    setPlain (a, ParameterIds::groove, 12.3f);
    const auto state = save (a);

    // The shape older builds read: the root's two attributes, PARAMETERS first;
    // the new element comes after everything they know.
    const auto xml = documentOf (state);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 2);
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "MidiLearn");
    const auto* element = xml->getChildElement (2);
    EXPECT_EQ (element->getTagName(), "USER_PRESET");
    EXPECT_EQ (element->getStringAttribute ("name"), "Sweep Down");
    EXPECT_EQ (element->getStringAttribute ("file"), "Sweep Down.gwpreset");

    // The same state as an older build saves it (no user preset element) gives
    // the same preset and values; the user preset is all that differs.
    auto old = std::make_unique<juce::XmlElement> (*xml);
    // Removing USER_PRESET reproduces the state as a build without user presets saved it.
    old->removeChildElement (old->getChildByName ("USER_PRESET"), true);

    GloomwickAudioProcessor fromNew, fromOld;
    restore (fromNew, state);
    // fromOld first holds a different user preset at index 20, so restoring the old state must
    // replace both the factory index and the remembered user preset.
    UserPresets::load (fromOld, makePreset ("Something Else", 20, sweepKnobs, sweepVolume), {});
    restore (fromOld, wrap (*old));

    EXPECT_EQ (fromOld.presetSelection.getCurrentIndex(), 3);
    EXPECT_EQ (allValues (fromOld), allValues (fromNew));
    EXPECT_EQ (allValues (fromOld), allValues (a));
    EXPECT_TRUE (UserPresets::getCurrent (fromNew).has_value());
    EXPECT_FALSE (UserPresets::getCurrent (fromOld).has_value()) << "an older state plays a factory preset";

    // With no user preset the state is exactly as before.
    GloomwickAudioProcessor plain;
    // A fresh processor with no bindings and no user preset saves only PARAMETERS.
    const auto plainXml = documentOf (save (plain));
    ASSERT_NE (plainXml, nullptr);
    EXPECT_EQ (plainXml->getNumChildElements(), 1);
}

TEST (UserPresetState, DamagedElementsAreReadCarefully)
{
    GloomwickAudioProcessor a;
    UserPresets::load (a, makePreset ("Sweep Down", 3, sweepKnobs, sweepVolume), "Sweep Down.gwpreset");
    const auto xml = documentOf (save (a));
    ASSERT_NE (xml, nullptr);

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> damage;
        bool keepsPreset;
        const char* expectedFile;
    };

    // The first five cases damage only the file attribute (a path, an absolute path, a leading
    // dot, another extension, or none), and the preset is kept with its file name cleared. The
    // last three damage the preset itself (a nan value, a higher formatVersion, no children), and
    // the user preset is dropped.
    const Case cases[] = {
        { "file with a path", [] (juce::XmlElement& e)
          { e.setAttribute ("file", "../../../etc/passwd.gwpreset"); },
          true,
          "" },
        { "absolute file", [] (juce::XmlElement& e)
          { e.setAttribute ("file", "/tmp/x.gwpreset"); },
          true,
          "" },
        { "hidden file", [] (juce::XmlElement& e)
          { e.setAttribute ("file", ".x.gwpreset"); },
          true,
          "" },
        { "not a preset file", [] (juce::XmlElement& e)
          { e.setAttribute ("file", "notes.txt"); },
          true,
          "" },
        { "no file", [] (juce::XmlElement& e)
          { e.removeAttribute ("file"); },
          true,
          "" },
        { "values damaged", [] (juce::XmlElement& e)
          { e.getChildElement (0)->getChildByName ("Macros")->setAttribute ("groove", "nan"); },
          false,
          "" },
        { "future format", [] (juce::XmlElement& e)
          { e.getChildElement (0)->setAttribute ("formatVersion", 9); },
          false,
          "" },
        { "empty", [] (juce::XmlElement& e)
          { e.deleteAllChildElements(); },
          false,
          "" },
    };

    for (const auto& c : cases)
    {
        auto damaged = std::make_unique<juce::XmlElement> (*xml);
        // Only the copy's USER_PRESET element is damaged; its first child holds the preset body
        // with the Macros element.
        c.damage (*damaged->getChildByName ("USER_PRESET"));

        GloomwickAudioProcessor b;
        restore (b, wrap (*damaged));
        // Whatever the damage, the factory index and parameter values still come from PARAMETERS.
        EXPECT_EQ (b.presetSelection.getCurrentIndex(), 3) << c.what;
        EXPECT_EQ (allValues (a), allValues (b)) << c.what;

        const auto current = UserPresets::getCurrent (b);
        EXPECT_EQ (current.has_value(), c.keepsPreset) << c.what;
        if (current.has_value())
        {
            EXPECT_EQ (current->preset.name, "Sweep Down") << c.what;
            EXPECT_EQ (current->fileName, c.expectedFile) << c.what;
        }
    }
}
