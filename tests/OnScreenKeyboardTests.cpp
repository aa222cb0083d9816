// The stand-alone app's keyboard strip: mouse and computer keys as the window
// delivers them (through the peer, by position), and what reaches the processor
// (its voices after a block, or the MIDI its queue hands the audio thread).

#include "helpers/UiTestHelpers.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/KeyboardStrip.h"
#include "ui/PluginEditor.h"
#include "ui/ZoomPreference.h"

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using gloomwick::OnScreenNotes;
using gloomwick::test::findChild;
using gloomwick::test::grabFocusOnDesktop;
using gloomwick::test::putOnDesktop;
using gloomwick::ui::KeyboardStrip;

namespace
{
constexpr int blockSize = 256;

/** "on 60", "off 60" for each note message in a buffer, "all off" for the rest. */
std::vector<juce::String> describe (const juce::MidiBuffer& midi)
{
    std::vector<juce::String> found;

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        if (message.isNoteOn())
            found.push_back ("on " + juce::String (message.getNoteNumber()));
        else if (message.isNoteOff())
            found.push_back ("off " + juce::String (message.getNoteNumber()));
        else if (message.isAllNotesOff())
            found.push_back ("all off");
    }

    return found;
}

std::vector<juce::String> list (std::initializer_list<const char*> items)
{
    return { items.begin(), items.end() };
}

//==============================================================================
/** The stand-alone app's editor on a prepared processor, in a window of its own. */
class KeyboardStripTest : public ::testing::Test
{
protected:
    KeyboardStripTest()
    {
        // Each test starts as a first start: no zoom kept from a window another test resized.
        gloomwick::ui::ZoomPreference::getFile().deleteFile();
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        openEditor();
    }

    ~KeyboardStripTest() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
    }

    void openEditor (gloomwick::ui::KeyboardStripSetup setup = { true, true })
    {
        // Counted as a later opening: the first one would bring up the quick tour.
        processor.parameters.state.setProperty ("gwTourSeen", true, nullptr);
        processor.parameters.state.setProperty ("gwLaunchCount", 1, nullptr);
        editor = std::make_unique<GloomwickAudioProcessorEditor> (processor, setup);
        putOnDesktop (*editor);

        // The window settles with the focus first (the editor also asks for it once
        // it is up), so that no late focus change lets go of a key held in a test.
        windowHasFocus = grabFocusOnDesktop (*editor);
    }

    KeyboardStrip& strip() { return *editor->getKeyboardStrip(); }
    juce::MidiKeyboardComponent& keys() { return strip().getKeys(); }

    /** Where a key is in the window: low on a white key (below the black keys), or
        in the middle of a black one; `depth` is how far down the key, 0 to 1.
    */
    juce::Point<int> keyAt (int note, float depth = 0.9f)
    {
        const auto key = keys().getRectangleForKey (note);
        const auto point = juce::Point<float> (key.getCentreX(), key.getY() + key.getHeight() * depth).roundToInt();
        return editor->getLocalPoint (&keys(), point);
    }

    void mouseAt (juce::Point<int> position, juce::ModifierKeys buttons = {}) { gloomwick::test::mouseIn (*editor, position, buttons); }

    void pressAt (juce::Point<int> position)
    {
        mouseAt (position);
        mouseAt (position, juce::ModifierKeys::leftButtonModifier);
    }

    /** A key going down, as the window reports it: the state change, then the press. */
    bool pressKey (const juce::KeyPress& key)
    {
        editor->getPeer()->handleKeyUpOrDown (true);
        return editor->getPeer()->handleKeyPress (key);
    }

    /** Every key coming up: the window only says that the keys changed. */
    void releaseKeys() { editor->getPeer()->handleKeyUpOrDown (false); }

    static juce::KeyPress character (char c) { return juce::KeyPress (c, 0, static_cast<juce::juce_wchar> (c)); }

    /** The notes whose keys are held down in the processor after one more block. */
    std::set<int> heldNotes()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        std::set<int> held;

        for (int i = 0; i < processor.synth.getNumVoices(); ++i)
            if (auto* voice = processor.synth.getVoice (i); voice->isVoiceActive() && voice->isKeyDown())
                held.insert (voice->getCurrentlyPlayingNote());

        return held;
    }

    /** What the strip has queued for the audio thread, taken as the next block would. */
    std::vector<juce::String> queuedNotes()
    {
        juce::MidiBuffer midi;
        processor.onScreenNotes.addToBlock (midi);
        return describe (midi);
    }

    bool focusStrip()
    {
        if (! windowHasFocus)
            return false;

        keys().grabKeyboardFocus();
        return keys().hasKeyboardFocus (false);
    }

    GloomwickAudioProcessor processor;
    std::unique_ptr<GloomwickAudioProcessorEditor> editor;
    bool windowHasFocus = false;
};

//==============================================================================
TEST_F (KeyboardStripTest, AClickOnAKeySoundsItsNoteUntilTheMouseComesUp)
{
    // A white key, a black key, and the lowest key in view.
    for (const auto note : { 60, 61, keys().getLowestVisibleKey() })
    {
        pressAt (keyAt (note, note == 61 ? 0.3f : 0.9f));
        EXPECT_EQ (heldNotes(), std::set<int> { note }) << note;

        mouseAt (keyAt (note), {});
        EXPECT_TRUE (heldNotes().empty()) << note;
    }
}

TEST_F (KeyboardStripTest, TheMouseSendsNotesWithTheVelocityOfWhereTheKeyIsStruck)
{
    struct Gesture
    {
        const char* name;
        std::vector<juce::Point<int>> path;
        std::vector<juce::String> expected;
    };

    const Gesture gestures[] = {
        { "click", { keyAt (64) }, list ({ "on 64", "off 64" }) },
        { "glissando up", { keyAt (60), keyAt (62), keyAt (64), keyAt (65) }, list ({ "on 60", "off 60", "on 62", "off 62", "on 64", "off 64", "on 65", "off 65" }) },
        { "drag within one key", { keyAt (67, 0.7f), keyAt (67, 0.9f) }, list ({ "on 67", "off 67" }) },
    };

    for (const auto& gesture : gestures)
    {
        pressAt (gesture.path.front());

        for (const auto& point : gesture.path)
            mouseAt (point, juce::ModifierKeys::leftButtonModifier);

        mouseAt (gesture.path.back());
        EXPECT_EQ (queuedNotes(), gesture.expected) << gesture.name;
    }

    // Struck near its front edge, a key sounds louder than struck near the back.
    const auto velocityAt = [this] (float depth)
    {
        pressAt (keyAt (60, depth));
        mouseAt (keyAt (60, depth));
        juce::MidiBuffer midi;
        processor.onScreenNotes.addToBlock (midi);
        return midi.begin() != midi.end() ? (*midi.begin()).getMessage().getVelocity() : 0;
    };

    const auto soft = velocityAt (0.2f), hard = velocityAt (0.95f);
    EXPECT_GT (soft, 0);
    EXPECT_GT (hard, soft + 40);
}

TEST_F (KeyboardStripTest, ComputerKeysPlayWhileTheStripHasTheFocusAndOnlyThen)
{
    if (! windowHasFocus)
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    // Without the focus, A is not the strip's and Right steps presets.
    EXPECT_FALSE (pressKey (character ('a')));
    releaseKeys();
    EXPECT_TRUE (heldNotes().empty());
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 1);

    ASSERT_TRUE (focusStrip());

    struct Case
    {
        const char* keys;
        std::set<int> held;
    };

    // Each row: the keys pressed in turn (and held), then the notes that sound.
    const Case cases[] = {
        { "a", { 60 } },
        { "w", { 61 } },
        { "k", { 72 } },
        { ";", { 76 } },
        { "aa", { 60 } }, // a held key's repeats play no second note
        { "adg", { 60, 64, 67 } },
        { "xa", { 72 } },
        { "za", { 48 } },
        { "zzzzzzzza", { 0 } },
        { "xxxxxxxxxxa", { 108 } },
    };

    for (const auto& c : cases)
    {
        for (const auto* k = c.keys; *k != 0; ++k)
            EXPECT_TRUE (pressKey (character (*k))) << c.keys;

        EXPECT_EQ (heldNotes(), c.held) << c.keys;

        releaseKeys();
        EXPECT_TRUE (heldNotes().empty()) << c.keys;

        // Back to the first octave for the next row.
        while (strip().getLowestKeyboardNote() < 60)
            pressKey (character ('x'));

        while (strip().getLowestKeyboardNote() > 60)
            pressKey (character ('z'));
    }

    // With the focus on the strip, Left and Right leave the preset alone, and
    // keys the strip has no use for still reach the editor.
    const auto lowestInView = keys().getLowestVisibleKey();
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 1);
    EXPECT_EQ (keys().getLowestVisibleKey(), lowestInView + 12);
    EXPECT_FALSE (pressKey (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (heldNotes().empty());
}

TEST_F (KeyboardStripTest, TabMovesTheFocusIntoTheStripAndOutAgain)
{
    if (! windowHasFocus)
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    auto* bypass = gloomwick::test::findButton (*editor, "BYPASS");
    ASSERT_NE (bypass, nullptr);
    bypass->grabKeyboardFocus();

    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (keys().hasKeyboardFocus (false));

    // A key held as the focus leaves stops at once.
    pressKey (character ('g'));
    EXPECT_EQ (heldNotes(), std::set<int> { 67 });

    pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_FALSE (keys().hasKeyboardFocus (true));
    EXPECT_TRUE (heldNotes().empty());

    pressKey (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (keys().hasKeyboardFocus (false));
}

TEST_F (KeyboardStripTest, NoNoteHangsWhenTheStripHidesThePresetChangesOrTheWindowCloses)
{
    struct Case
    {
        const char* name;
        std::function<void()> action;
    };

    const Case cases[] = {
        { "hidden", [this]
          { editor->setKeyboardShown (false); } },
        { "host program change", [this]
          { processor.setCurrentProgram (5); } },
        { "window closed", [this]
          { editor.reset(); } },
    };

    for (const auto& c : cases)
    {
        if (editor == nullptr)
            openEditor();

        editor->setKeyboardShown (true);

        // A key held on the computer's keyboard where the display allows it, and one under the mouse.
        if (focusStrip())
            pressKey (character ('j'));

        pressAt (keyAt (62));
        ASSERT_EQ (heldNotes().count (62), 1u) << c.name;

        c.action();
        EXPECT_TRUE (heldNotes().empty()) << c.name;

        // The mouse and the key come up later, wherever the window now is.
        if (editor != nullptr)
        {
            mouseAt (keyAt (62));
            releaseKeys();
        }

        EXPECT_TRUE (heldNotes().empty()) << c.name;
    }
}

TEST_F (KeyboardStripTest, TheWindowGrowsByTheStripAndThePanelStaysAsItIs)
{
    const auto panelLayout = [this]
    {
        std::vector<juce::Rectangle<int>> layout;

        // Everything but the strip and the window's resizing corner, which goes with the window's edge.
        for (auto* child : editor->getChildren())
            if (child != editor->getKeyboardStrip() && dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
                layout.push_back (child->getBounds());

        return layout;
    };

    struct Size
    {
        float uiSize;
        int width, panelHeight, stripHeight;
    };

    for (const auto size : { Size { 100.0f, 1024, 421, 96 }, Size { 75.0f, 768, 316, 72 }, Size { 150.0f, 1536, 632, 144 } })
    {
        setParameterValue (processor.parameters, ParameterIds::uiSize, size.uiSize);
        editor->timerCallback();
        editor->setKeyboardShown (false);
        ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (size.width, size.panelHeight)) << size.uiSize;
        const auto withoutStrip = panelLayout();

        editor->setKeyboardShown (true);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (size.width, size.panelHeight + size.stripHeight)) << size.uiSize;
        EXPECT_EQ (strip().getBounds(), juce::Rectangle<int> (0, size.panelHeight, size.width, size.stripHeight)) << size.uiSize;
        EXPECT_TRUE (panelLayout() == withoutStrip) << size.uiSize;

        // About three octaves in view.
        const auto whiteKeysInView = static_cast<float> (keys().getWidth()) / keys().getKeyWidth();
        EXPECT_GE (whiteKeysInView, 20.0f);
        EXPECT_LE (whiteKeysInView, 24.0f);
    }

    // Dragged by its corner, the window keeps the strip's share, and the panel its proportions.
    editor->getConstrainer()->setBoundsForComponent (editor.get(), { 0, 0, 900, 500 }, false, false, true, true);
    const auto width = static_cast<double> (editor->getWidth());
    EXPECT_GT (width, 800.0);
    EXPECT_LT (width, 1000.0);
    EXPECT_NEAR (static_cast<double> (editor->getHeight()), width * (421.0 + 96.0) / 1024.0, 1.0);
    EXPECT_NEAR (static_cast<double> (editor->toPixels (0.0f, 0.0f, 1024.0f, 421.0f).getHeight()), width * 421.0 / 1024.0, 1.0);
    EXPECT_EQ (strip().getBottom(), editor->getHeight());
}

TEST_F (KeyboardStripTest, TheChoiceIsRememberedAndTheFirstStartShowsItWithoutMidiInput)
{
    const auto reopened = [this] (gloomwick::ui::KeyboardStripSetup setup)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        auto restarted = std::make_unique<GloomwickAudioProcessor>();
        restarted->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        GloomwickAudioProcessorEditor opened (*restarted, setup);
        return opened.isKeyboardShown();
    };

    // No choice yet: shown when no MIDI input is enabled, hidden otherwise.
    editor.reset();
    processor.parameters.state.removeProperty (KeyboardStrip::shownKey, nullptr);
    EXPECT_TRUE (reopened ({ true, true }));
    EXPECT_FALSE (reopened ({ true, false }));

    // A choice, either way, wins over the default at the next start.
    for (const auto shown : { false, true })
    {
        openEditor ({ true, ! shown });
        editor->setKeyboardShown (shown);
        editor.reset();

        EXPECT_EQ (reopened ({ true, ! shown }), shown);
    }

    // The plug-ins' editor has no strip, whatever the state says, and keeps its size.
    GloomwickAudioProcessorEditor plugIn (processor);
    EXPECT_EQ (plugIn.getKeyboardStrip(), nullptr);
    EXPECT_FALSE (plugIn.isKeyboardShown());
    EXPECT_EQ (plugIn.getBounds(), juce::Rectangle<int> (1024, 421));
}

//==============================================================================
TEST (OnScreenNotes, ANoteLostToAFullQueueStopsEveryNoteOnTheChannel)
{
    OnScreenNotes notes;

    for (int i = 0; i < OnScreenNotes::capacity + 3; ++i)
        notes.noteOn (i % 128, 0.5f);

    juce::MidiBuffer midi;
    notes.addToBlock (midi);
    const auto taken = describe (midi);

    ASSERT_EQ (taken.size(), static_cast<size_t> (OnScreenNotes::capacity + 1));
    EXPECT_EQ (taken.front(), "on 0");
    EXPECT_EQ (taken.back(), "all off");
    EXPECT_FALSE (notes.hasPendingNotes());

    // The queue takes notes again, and the next block has nothing more to stop.
    notes.noteOff (3);
    midi.clear();
    notes.addToBlock (midi);
    EXPECT_EQ (describe (midi), list ({ "off 3" }));
}

TEST (OnScreenNotes, TheAudioThreadTakesTheNotesInTheOrderTheyWerePlayed)
{
    // The message thread plays while an audio thread takes block after block.
    // Notes may only go missing just before an all-notes-off.
    OnScreenNotes notes;
    std::vector<juce::String> played;
    std::atomic<bool> done { false };

    std::vector<juce::String> taken;
    std::thread audio ([&]
                       {
                           juce::MidiBuffer block;
                           block.ensureSize (8192);

                           for (auto last = false; ! last;)
                           {
                               last = done.load();
                               notes.addToBlock (block);

                               for (auto& item : describe (block))
                                   taken.push_back (item);

                               block.clear();
                               std::this_thread::yield();
                           } });

    for (int i = 0; i < 50000; ++i)
    {
        const auto note = (i * 7) % 128;
        notes.noteOn (note, 0.5f);
        notes.noteOff (note);
        played.push_back ("on " + juce::String (note));
        played.push_back ("off " + juce::String (note));

        if (i % 200 == 0)
            std::this_thread::yield();
    }

    done = true;
    audio.join();

    // A note taken after a gap needs an all-notes-off after the note taken
    // before the gap: that one may have been the lost note's own note-on.
    size_t next = 0;
    auto overflowed = false, allOffSinceLastNote = false, gapWithoutAllOff = false;

    for (const auto& item : taken)
    {
        if (item == "all off")
        {
            overflowed = allOffSinceLastNote = true;
            gapWithoutAllOff = false;
            continue;
        }

        const auto from = next;

        while (next < played.size() && played[next] != item)
            ++next;

        ASSERT_LT (next, played.size()) << item << " was taken out of order";
        gapWithoutAllOff = gapWithoutAllOff || (next != from && ! allOffSinceLastNote);
        allOffSinceLastNote = false;
        ++next;
    }

    EXPECT_FALSE (gapWithoutAllOff) << "notes went missing without an all-notes-off";

    if (! overflowed)
    {
        EXPECT_EQ (taken, played);
    }

    EXPECT_FALSE (notes.hasPendingNotes());
}

} // namespace
