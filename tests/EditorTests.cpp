#include "helpers/DialogTestHelpers.h"
#include "helpers/UiTestHelpers.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/FocusRing.h"
#include "ui/MacroDeck.h"
#include "ui/MidiLearnMenu.h"
#include "ui/OutputMeter.h"
#include "ui/Panel.h"
#include "ui/PluginEditor.h"
#include "ui/PresetBrowser.h"
#include "ui/ReadOutOverlay.h"
#include "ui/UserPresetActions.h"
#include "ui/ValueBubble.h"
#include "ui/WindowSizeMemory.h"
#include "ui/Zoom.h"
#include "ui/ZoomPreference.h"

#include <cmath>
#include <thread>
#include <typeinfo>

using gloomwick::test::clickButton;
using gloomwick::test::coloursNear;
using gloomwick::test::countPixelsNear;
using gloomwick::test::findButton;
using gloomwick::test::findChild;
using gloomwick::test::grabFocusOnDesktop;
using gloomwick::test::pumpMessages;
using gloomwick::test::pumpUntil;
using gloomwick::test::putOnDesktop;
using gloomwick::test::renderOver;

namespace
{
//==============================================================================
/** A real editor on a fresh processor (preset 0, Dark, 100 %), with no zoom
    kept from an earlier test.
*/
class EditorTest : public ::testing::Test
{
protected:
    ~EditorTest() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();

        editor.reset();
        gloomwick::ui::ZoomPreference::getFile().deleteFile();
    }

    juce::TextButton& button (const juce::String& text)
    {
        auto* b = findButton (*editor, text);
        EXPECT_NE (b, nullptr) << text;
        return *b;
    }

    juce::Slider& slider (const juce::String& title)
    {
        auto* s = findChild<juce::Slider> (*editor, [&title] (juce::Slider& c)
                                           { return c.getTitle() == title; });
        EXPECT_NE (s, nullptr) << title;
        return *s;
    }

    gloomwick::ui::PresetBrowser& browser() { return *findChild<gloomwick::ui::PresetBrowser> (*editor); }
    gloomwick::ui::OutputMeter& meter() { return *findChild<gloomwick::ui::OutputMeter> (*editor); }

    juce::Label& presetNameLabel()
    {
        return *findChild<juce::Label> (*editor, [] (juce::Label& l)
                                        { return l.isVisible() && l.getTitle() == "Preset"; });
    }

    /** The editor's parts by what a user calls them: a button's text, a knob's
        name, or "browser", "meter", "preset name".
    */
    juce::Component& component (const juce::String& name)
    {
        if (name == "browser")
            return browser();

        if (name == "meter")
            return meter();

        if (name == "preset name")
            return presetNameLabel();

        if (auto* b = findButton (*editor, name))
            return *b;

        return slider (name);
    }

    void setParameter (const char* id, float value) { setParameterValue (processor.parameters, id, value); }

    juce::String currentName() { return processor.presetSelection.getCurrentPresetName(); }

    /** Puts the editor in a real window so that keys travel the normal focus route;
        false when the display will not give the window the keyboard focus.
    */
    bool putOnDesktopWithFocus()
    {
        putOnDesktop (*editor);
        return grabFocusOnDesktop (*editor);
    }

    bool pressKey (const juce::KeyPress& key) { return editor->getPeer()->handleKeyPress (key); }

    /** Chooses the item at `position` (0 for the first) of a control's MIDI
        learn menu as a player does: a right-click on the control through the
        window, then Down to the item and Return in the menu's own window. A
        menu closes itself when its window loses the focus as it opens, which
        a loaded display may do; it is opened again, three times at most.
        False if it never opened or did not close on Return.
    */
    bool chooseInMidiLearnMenu (juce::Component& control, int position)
    {
        const auto menu = []
        { return juce::Component::getCurrentlyModalComponent(); };

        for (int attempt = 0; attempt < 3 && menu() == nullptr; ++attempt)
        {
            if (! grabFocusOnDesktop (*editor))
                return false;

            clickWith (control, juce::ModifierKeys::rightButtonModifier);
            pumpUntil ([&]
                       { return menu() != nullptr; },
                       3000);
        }

        auto* window = menu();

        if (window == nullptr)
            return false;

        for (int i = 0; i <= position; ++i)
        {
            gloomwick::test::pressKeyIn (*window, juce::KeyPress (juce::KeyPress::downKey));
            pumpMessages (10);
        }

        gloomwick::test::pressKeyIn (*window, juce::KeyPress (juce::KeyPress::returnKey));
        const auto closed = pumpUntil ([&]
                                       { return menu() == nullptr; },
                                       3000);

        // The mouse ends where the menu was, off the control (whose value
        // would show while it is over it), and the menu hands its choice over
        // once it has gone.
        mouseAt (editor->toPixels (600.0f, 150.0f, 0.0f, 0.0f).getPosition());
        pumpMessages (20);
        return closed;
    }

    static constexpr int learnItem = 0, forgetItem = 1;

    /** The mouse as the window system reports it: a move, or a press, drag or
        release with the given buttons held, at a point of the editor.
    */
    void mouseAt (juce::Point<int> position, juce::ModifierKeys buttons = {}) { gloomwick::test::mouseIn (*editor, position, buttons); }

    /** A press and release of one button on a control, without moving. */
    void clickWith (juce::Component& target, juce::ModifierKeys::Flags button) { gloomwick::test::clickIn (*editor, centreOf (target), button); }

    juce::Point<int> centreOf (juce::Component& c) { return gloomwick::test::centreIn (*editor, c); }

    /** Where a part of the editor is in the window, whichever part it sits in. */
    juce::Rectangle<int> boundsOf (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()); }

    /** What the window shows: the controls in the boxed parts, the knob deck and
        the read-out layer (those are backing or glass), and the editor's other children.
    */
    std::vector<juce::Component*> controlsInSight()
    {
        std::vector<juce::Component*> found;

        std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (dynamic_cast<gloomwick::ui::Panel*> (child) != nullptr || dynamic_cast<gloomwick::ui::MacroDeck*> (child) != nullptr
                    || dynamic_cast<gloomwick::ui::ReadOutOverlay*> (child) != nullptr || dynamic_cast<gloomwick::ui::ZoomedPanel*> (child) != nullptr)
                    collect (*child);
                else
                    found.push_back (child);
            }
        };

        collect (*editor);
        return found;
    }

    gloomwick::ui::ValueBubble& bubble() { return *findChild<gloomwick::ui::ValueBubble> (*editor); }
    gloomwick::ui::FocusRing& focusRing() { return *findChild<gloomwick::ui::FocusRing> (*editor); }

    juce::String valueText (const char* id) { return processor.parameters.getParameter (id)->getCurrentValueAsText(); }

    /** One block through the processor carrying a controller message. */
    void sendController (int number, int value)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0);
        processor.processBlock (buffer, midi);
    }

    GloomwickAudioProcessor processor;
    // The first opening would show the quick tour over the editor: count this as a later one.
    std::unique_ptr<GloomwickAudioProcessorEditor> editor = [this]
    {
        gloomwick::ui::ZoomPreference::getFile().deleteFile();
        processor.parameters.state.setProperty ("gwTourSeen", true, nullptr);
        processor.parameters.state.setProperty ("gwLaunchCount", 1, nullptr);
        return std::make_unique<GloomwickAudioProcessorEditor> (processor);
    }();
};

const char* const knobTitles[] = { "Groove", "Fright", "Neon", "Punch", "Space", "Age" };

/** A point inside the knob deck that no control or title covers (design units). */
constexpr float deckProbeX = 285.0f, deckProbeY = 270.0f;

juce::Colour deckColour (bool dark)
{
    return dark ? juce::Colour (0xff080b12u).overlaidWith (juce::Colours::white.withAlpha (static_cast<juce::uint8> (10)))
                : juce::Colour (0xfffffbf7u).overlaidWith (juce::Colours::black.withAlpha (static_cast<juce::uint8> (10)));
}

void feedLevel (GloomwickAudioProcessor& processor, float levelDb)
{
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    block.setSample (0, 10, juce::Decibels::decibelsToGain (levelDb));
    block.setSample (1, 10, juce::Decibels::decibelsToGain (levelDb));
    processor.levels.update (block);
}

} // namespace

//==============================================================================
TEST_F (EditorTest, LayoutAtOneHundredPercent)
{
    struct Placement
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };

    // At 100 % every design rectangle is the control's pixels.
    const Placement placements[] = {
        // clang-format off
        { "browser",       { 16, 94, 236, 300 } },
        { "preset name",   { 254, 26, 128, 22 } },
        { "<",             { 394, 25, 24, 24 } },
        { ">",             { 423, 25, 24, 24 } },
        { "THEME",         { 850, 26, 50, 24 } },
        { "SYNC",          { 908, 26, 48, 24 } },
        { "?",             { 964, 26, 36, 24 } },
        { "BYPASS",        { 936, 385, 64, 22 } },
        { "meter",         { 936, 102, 57, 147 } },
        { "Master Volume", { 930, 321, 60, 60 } },
        { "Groove",        { 300, 316, 58, 58 } },
        { "Fright",        { 399, 316, 58, 58 } },
        { "Neon",          { 498, 316, 58, 58 } },
        { "Punch",         { 597, 316, 58, 58 } },
        { "Space",         { 696, 316, 58, 58 } },
        { "Age",           { 795, 316, 58, 58 } },
        // clang-format on
    };

    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (1024, 421));

    for (const auto& p : placements)
        EXPECT_EQ (boundsOf (component (p.name)), p.bounds) << p.name;
}

TEST_F (EditorTest, WindowSizeFollowsUiSizeWithinOneTick)
{
    struct SizeCase
    {
        float uiSize;
        int width, height;
    };
    const SizeCase cases[] = { { 75.0f, 768, 316 }, { 150.0f, 1536, 632 }, { 125.0f, 1280, 526 }, { 100.0f, 1024, 421 } };

    for (const auto& c : cases)
    {
        setParameter (ParameterIds::uiSize, c.uiSize);
        // The editor's own 33 ms timer resizes; a slow run may need a few ticks.
        pumpUntil ([&]
                   { return editor->getWidth() == c.width && editor->getHeight() == c.height; },
                   3000);

        EXPECT_EQ (editor->getWidth(), c.width) << c.uiSize;
        EXPECT_EQ (editor->getHeight(), c.height) << c.uiSize;
    }

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 768);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2048);
    EXPECT_EQ (constrainer->getMinimumHeight(), 315);
    EXPECT_EQ (constrainer->getMaximumHeight(), 842);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 2.4323041, 1.0e-6);
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (EditorTest, ThemeFollowsTheParameterAndTheThemeButton)
{
    const auto deckPixel = [this]
    {
        const auto probe = editor->toPixels (deckProbeX, deckProbeY, 0.0f, 0.0f).getPosition();
        return renderOver (*editor, juce::Colours::red).getPixelAt (probe.x, probe.y);
    };

    EXPECT_TRUE (coloursNear (deckPixel(), deckColour (true), 1));

    // A host change shows at the next paint even before the timer has run...
    setParameter (ParameterIds::theme, 1.0f);
    EXPECT_TRUE (coloursNear (deckPixel(), deckColour (false), 1));

    // ...and within one tick on the controls drawn by the look-and-feel.
    const auto syncFillNear = [this] (juce::Colour expected)
    {
        return pumpUntil ([&]
                          {
                              const auto fill = renderOver (button ("SYNC"), juce::Colours::black).getPixelAt (6, 12);
                              return coloursNear (fill, juce::Colours::black.overlaidWith (expected), 3); },
                          3000);
    };
    setParameter (ParameterIds::theme, 0.0f);
    EXPECT_TRUE (syncFillNear (juce::Colour (0x57b4ff00u)));

    setParameter (ParameterIds::theme, 1.0f);
    EXPECT_TRUE (syncFillNear (juce::Colour (0x388c2cc5u)));

    // THEME flips the parameter; twice comes back.
    putOnDesktop (*editor);
    clickButton (button ("THEME"));
    EXPECT_EQ (processor.getParameterValue (ParameterIds::theme), 0.0f);
    EXPECT_TRUE (coloursNear (deckPixel(), deckColour (true), 1));

    clickButton (button ("THEME"));
    EXPECT_EQ (processor.getParameterValue (ParameterIds::theme), 1.0f);
    EXPECT_TRUE (coloursNear (deckPixel(), deckColour (false), 1));
    EXPECT_FALSE (button ("THEME").getToggleState());
}

TEST_F (EditorTest, PresetsHeadingStandsOutInBothThemes)
{
    // Between the category tabs and the list, where the panel art prints it.
    const auto heading = editor->toPixels (26.0f, 149.0f, 50.0f, 12.0f);

    for (const auto dark : { true, false })
    {
        setParameter (ParameterIds::theme, dark ? 0.0f : 1.0f);
        editor->timerCallback();

        const auto image = renderOver (*editor, juce::Colours::black);
        const auto accent = juce::Colour (dark ? 0xffb4ff00u : 0xff8c2cc5u);
        EXPECT_GT (countPixelsNear (image, heading, accent, 60), 30) << (dark ? "Dark" : "Light");
    }
}

TEST_F (EditorTest, SyncButtonShowsItsParameterInDarkTheme)
{
    const auto black = juce::Colours::black;
    const auto lime = juce::Colour (0xffb4ff00u);
    const auto textArea = juce::Rectangle<int> (3, 1, 42, 22);

    // Tempo sync starts on: translucent lime fill, 1.6 px lime outline, lime text.
    ASSERT_EQ (processor.getParameterValue (ParameterIds::tempoSync), 1.0f);
    auto image = renderOver (button ("SYNC"), black);
    EXPECT_TRUE (coloursNear (image.getPixelAt (6, 12), black.overlaidWith (juce::Colour (0x57b4ff00u)), 3));
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 12), black.overlaidWith (lime.withAlpha (static_cast<juce::uint8> (196))), 14));
    EXPECT_GT (countPixelsNear (image, textArea, lime, 6), 5);

    // A click turns the parameter off and the button follows it.
    putOnDesktop (*editor);
    clickButton (button ("SYNC"));
    EXPECT_EQ (processor.getParameterValue (ParameterIds::tempoSync), 0.0f);

    image = renderOver (button ("SYNC"), black);
    EXPECT_TRUE (coloursNear (image.getPixelAt (6, 12), black.overlaidWith (juce::Colour (0xd110131cu)), 3));
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 12), black.overlaidWith (juce::Colour (0xffa6aa9au).withAlpha (static_cast<juce::uint8> (43))), 10));
    EXPECT_GT (countPixelsNear (image, textArea, juce::Colour (0xffedf4d8u), 10), 2);
    EXPECT_EQ (countPixelsNear (image, textArea, lime, 6), 0);

    // And the other way: the host turns it back on.
    setParameter (ParameterIds::tempoSync, 1.0f);
    EXPECT_TRUE (button ("SYNC").getToggleState());
}

TEST_F (EditorTest, MeterShowsTheProcessorLevelsAfterATick)
{
    const auto barPixel = [this] (int y)
    { return renderOver (meter(), juce::Colours::black).getPixelAt (12, y); };
    const auto seen = [] (juce::uint32 argb)
    { return juce::Colours::black.overlaidWith (juce::Colour (argb).withAlpha (static_cast<juce::uint8> (235))); };

    feedLevel (processor, -30.0f);
    EXPECT_TRUE (coloursNear (barPixel (138), juce::Colours::black, 0)) << "nothing shown before the tick";

    editor->timerCallback();
    EXPECT_TRUE (coloursNear (barPixel (138), seen (0xffb4ff00u), 2));
    EXPECT_TRUE (coloursNear (barPixel (60), juce::Colours::black, 0));

    feedLevel (processor, -5.9f);
    editor->timerCallback();
    EXPECT_TRUE (coloursNear (barPixel (138), seen (0xffff9b00u), 2));
    EXPECT_TRUE (coloursNear (barPixel (20), seen (0xffff9b00u), 2));
}

//==============================================================================
TEST_F (EditorTest, LeftAndRightStepPresetsWithWrapAroundAndTheBrowserFollows)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    auto& list = browser().presetList;

    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 33);
    EXPECT_EQ (presetNameLabel().getText(), "Dance of Shadows");
    EXPECT_TRUE (findButton (browser(), "FX")->getToggleState());
    EXPECT_EQ (browser().getNameForRow (list.getSelectedRow()), "Dance of Shadows");

    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0);
    EXPECT_EQ (presetNameLabel().getText(), "Midnight Growl Bass");
    EXPECT_TRUE (findButton (browser(), "Bass")->getToggleState());
    EXPECT_EQ (list.getSelectedRow(), 0);

    // The buttons do the same.
    clickButton (button (">"));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 1);
    EXPECT_EQ (presetNameLabel().getText(), getFactoryPresets()[1].name);
    EXPECT_TRUE (findButton (browser(), getFactoryPresets()[1].category)->getToggleState());

    clickButton (button ("<"));
    clickButton (button ("<"));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 33);
}

TEST_F (EditorTest, ClicksAndTheMouseReachEachControlAsTheWindowDeliversThem)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    // Everything here arrives through the window's peer, at a point: hit testing
    // decides which control hears it, as for a real mouse.
    const auto openMenu = []() -> juce::Component*
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return dynamic_cast<juce::AlertWindow*> (modal) == nullptr ? modal : nullptr;
    };
    const auto away = editor->toPixels (600.0f, 150.0f, 0.0f, 0.0f).getPosition();

    // A menu item chosen as a user does: onto it, then a click, in the menu's own window.
    const auto chooseFromMenu = [&openMenu] (const juce::String& itemText) -> ::testing::AssertionResult
    {
        if (! pumpUntil ([&]
                         { return openMenu() != nullptr; },
                         3000))
            return ::testing::AssertionFailure() << "no menu opened";

        auto* menu = openMenu();
        pumpMessages (300); // a menu ignores a release that comes right after it opened
        const auto item = gloomwick::test::menuItemIn (*menu, itemText);

        if (! item.has_value())
            return ::testing::AssertionFailure() << "no item " << itemText;

        gloomwick::test::mouseIn (*menu, item->translated (2, 0));
        gloomwick::test::mouseIn (*menu, *item);
        pumpMessages (150);
        gloomwick::test::clickIn (*menu, *item);

        if (! pumpUntil ([&openMenu]
                         { return openMenu() == nullptr; },
                         3000))
            return ::testing::AssertionFailure() << "the menu stayed open";

        return ::testing::AssertionSuccess();
    };

    // The preset name: the mouse resting on it shows its tooltip...
    auto& name = presetNameLabel();
    auto* tips = findChild<juce::TooltipWindow> (*editor);
    ASSERT_NE (tips, nullptr);
    mouseAt (centreOf (name));
    EXPECT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), &name);
    EXPECT_TRUE (pumpUntil ([tips]
                            { return tips->isVisible(); },
                            3000))
        << "no tooltip over the preset name";

    // ...and a click opens the preset menu, whose items a click chooses.
    clickWith (name, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (chooseFromMenu ("Save as new..."));
    EXPECT_TRUE (pumpUntil ([]
                            { return gloomwick::test::alertTitlesOnDesktop() == gloomwick::ui::UserPresetActions::saveAsNewTitle; },
                            3000))
        << gloomwick::test::alertTitlesOnDesktop();
    gloomwick::test::closeAllDialogs();
    ASSERT_TRUE (grabFocusOnDesktop (*editor));

    // "<" and ">".
    clickWith (button (">"), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 1);
    clickWith (button ("<"), juce::ModifierKeys::leftButtonModifier);
    clickWith (button ("<"), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 33);

    // A browser tab, which the editor's next tick leaves alone, then a row of its list.
    clickWith (*findButton (browser(), "Pad"), juce::ModifierKeys::leftButtonModifier);
    editor->timerCallback();
    EXPECT_TRUE (findButton (browser(), "Pad")->getToggleState());
    auto& list = browser().presetList;
    const auto rowName = browser().getNameForRow (2);
    ASSERT_EQ (getFactoryPresets()[static_cast<size_t> (browser().rows[2])].category, "Pad");
    gloomwick::test::clickIn (*editor, editor->getLocalPoint (&list, list.getRowPosition (2, true).getCentre()));
    EXPECT_EQ (currentName(), rowName);

    // A knob dragged upwards turns up.
    auto& groove = slider ("Groove");
    const auto before = groove.getValue();
    const auto start = centreOf (groove);
    mouseAt (start);
    mouseAt (start, juce::ModifierKeys::leftButtonModifier);
    mouseAt (start.translated (0, -30), juce::ModifierKeys::leftButtonModifier);
    mouseAt (start.translated (0, -30));
    EXPECT_GT (groove.getValue(), before + 5.0);
    EXPECT_FLOAT_EQ (processor.getParameterValue (ParameterIds::groove), static_cast<float> (groove.getValue()));
    mouseAt (away);

    // "?" opens the help menu, whose About item opens the About box.
    ASSERT_TRUE (grabFocusOnDesktop (*editor));
    clickWith (button ("?"), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (chooseFromMenu ("About Gloomwick"));
    EXPECT_TRUE (pumpUntil ([]
                            { return gloomwick::test::alertTitlesOnDesktop() == "About Gloomwick"; },
                            3000))
        << gloomwick::test::alertTitlesOnDesktop();
    gloomwick::test::closeAllDialogs();
}

TEST_F (EditorTest, ArrowsWithModifiersAndTheUpArrowAreNotUsed)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    const juce::ModifierKeys modifiers[] = { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier };

    for (const auto mods : modifiers)
        for (const auto arrow : { juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::downKey })
        {
            EXPECT_FALSE (pressKey (juce::KeyPress (arrow, mods, 0)));
            EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0);
        }

    EXPECT_FALSE (pressKey (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (pressKey (juce::KeyPress ('x')));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0);
}

TEST_F (EditorTest, HostPresetChangeShowsInTheLabelAfterATick)
{
    processor.setCurrentProgram (3);
    editor->timerCallback();
    EXPECT_EQ (presetNameLabel().getText(), "Falling Star Sweep");
}

TEST_F (EditorTest, ArrowsWorkWhicheverControlHasTheFocus)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    // A switch with the focus would flip on a key of its own; the editor takes the arrows first.
    auto& bypass = button ("BYPASS");
    bypass.grabKeyboardFocus();
    ASSERT_TRUE (bypass.hasKeyboardFocus (false));

    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 1);
    EXPECT_NEAR (processor.getParameterValue (ParameterIds::groove), getFactoryPresets()[1].patch.macroGroove * 100.0f, 0.051f);
    EXPECT_FALSE (bypass.getToggleState());

    // Down hands the focus to the list, which then uses the arrows itself.
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::downKey)));
    auto& list = browser().presetList;
    EXPECT_TRUE (list.hasKeyboardFocus (true));
    EXPECT_EQ (list.getSelectedRow(), 0);

    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (list.getSelectedRow(), 1);
    EXPECT_EQ (currentName(), browser().getNameForRow (1));

    // Left still steps presets while the list has the focus.
    const auto before = processor.presetSelection.getCurrentIndex();
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), before - 1);
}

TEST_F (EditorTest, AFocusedKnobStepsWithTheArrowsPageKeysHomeAndEnd)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    using Key = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;

    struct Case
    {
        const char* knob;
        const char* id;
        Key key;
        float from, to;
    };

    // Steps are of the knob's travel: 1 % of GROOVE is 1.0, of VOLUME (-24 to +12 dB)
    // 0.36 dB, which its 0.1 dB resolution makes 0.4; 0.1 % of VOLUME is finer than
    // that resolution and moves it by one unit of it.
    const Case cases[] = {
        // clang-format off
        { "Groove", ParameterIds::groove, Key (Key::upKey),             44.0f, 45.0f },
        { "Groove", ParameterIds::groove, Key (Key::rightKey),          44.0f, 45.0f },
        { "Groove", ParameterIds::groove, Key (Key::downKey),           44.0f, 43.0f },
        { "Groove", ParameterIds::groove, Key (Key::leftKey),           44.0f, 43.0f },
        { "Groove", ParameterIds::groove, Key (Key::upKey, shift, 0),   44.0f, 44.1f },
        { "Groove", ParameterIds::groove, Key (Key::leftKey, shift, 0), 44.0f, 43.9f },
        { "Groove", ParameterIds::groove, Key (Key::pageUpKey),         44.0f, 54.0f },
        { "Groove", ParameterIds::groove, Key (Key::pageDownKey),       44.0f, 34.0f },
        { "Groove", ParameterIds::groove, Key (Key::homeKey),           44.0f, 0.0f },
        { "Groove", ParameterIds::groove, Key (Key::endKey),            44.0f, 100.0f },
        { "Age",    ParameterIds::age,    Key (Key::pageUpKey),         95.0f, 100.0f },
        { "Age",    ParameterIds::age,    Key (Key::downKey),           0.5f,  0.0f },
        { "Age",    ParameterIds::age,    Key (Key::rightKey),          100.0f, 100.0f },
        { "Master Volume", ParameterIds::outputGain, Key (Key::upKey),           -6.0f, -5.6f },
        { "Master Volume", ParameterIds::outputGain, Key (Key::downKey, shift, 0), -6.0f, -6.1f },
        { "Master Volume", ParameterIds::outputGain, Key (Key::pageDownKey),     -6.0f, -9.6f },
        { "Master Volume", ParameterIds::outputGain, Key (Key::homeKey),         -6.0f, -24.0f },
        { "Master Volume", ParameterIds::outputGain, Key (Key::endKey),          -6.0f, 12.0f },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.knob) + " " + c.key.getTextDescription() + " from " + juce::String (c.from);
        setParameter (c.id, c.from);
        slider (c.knob).grabKeyboardFocus();
        ASSERT_TRUE (slider (c.knob).hasKeyboardFocus (false)) << what;

        EXPECT_TRUE (pressKey (c.key)) << what;
        EXPECT_NEAR (processor.getParameterValue (c.id), c.to, 0.001f) << what;
        EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0) << what << ": the preset stays";
    }

    // Ctrl and Alt leave a knob alone.
    setParameter (ParameterIds::groove, 44.0f);
    slider ("Groove").grabKeyboardFocus();

    for (const auto mods : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        EXPECT_FALSE (pressKey (Key (Key::upKey, mods, 0)));
        EXPECT_FALSE (pressKey (Key (Key::rightKey, mods, 0)));
    }

    EXPECT_FLOAT_EQ (processor.getParameterValue (ParameterIds::groove), 44.0f);
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0);

    // Without a knob in focus, Left and Right step presets again.
    button (">").grabKeyboardFocus();
    EXPECT_TRUE (pressKey (Key (Key::rightKey)));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 1);
}

TEST_F (EditorTest, TabWalksTheControlsInLayoutOrder)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    const auto describe = [] (juce::Component* c) -> juce::String
    {
        if (c == nullptr)
            return "nothing";

        if (auto* b = dynamic_cast<juce::Button*> (c))
            return b->getButtonText();

        if (dynamic_cast<juce::ListBox*> (c) != nullptr)
            return "list";

        return c->getTitle();
    };

    // The preset name comes first: it opens the preset menu.
    const juce::StringArray expected { "Preset", "<", ">", "THEME", "SYNC", "?", "Bass", "Stab", "Lead", "Pad", "Bell", "FX", "list", "Groove", "Fright", "Neon", "Punch", "Space", "Age", "Master Volume", "BYPASS", "Preset" };

    presetNameLabel().grabKeyboardFocus();
    juce::StringArray visited { describe (juce::Component::getCurrentlyFocusedComponent()) };

    for (int i = 1; i < expected.size(); ++i)
    {
        pressKey (juce::KeyPress (juce::KeyPress::tabKey));
        visited.add (describe (juce::Component::getCurrentlyFocusedComponent()));
    }

    EXPECT_EQ (visited.joinIntoString (" | "), expected.joinIntoString (" | "));
}

//==============================================================================
TEST_F (EditorTest, ScreenReadersHearANameAndAValueForEveryControl)
{
    putOnDesktop (*editor);

    const auto valueOf = [] (juce::Component& c)
    {
        auto* handler = c.getAccessibilityHandler();
        return handler != nullptr && handler->getValueInterface() != nullptr
                   ? handler->getValueInterface()->getCurrentValueAsString()
                   : juce::String();
    };

    // Preset 0 voices GROOVE at 44.
    EXPECT_EQ (valueOf (slider ("Groove")), "44.0 %");
    EXPECT_EQ (valueOf (slider ("Master Volume")), "0.0 dB");
    EXPECT_EQ (valueOf (button ("SYNC")), "On");
    EXPECT_EQ (valueOf (button ("BYPASS")), "Off");

    for (const auto* title : knobTitles)
        EXPECT_FALSE (valueOf (slider (title)).isEmpty()) << title;

    std::function<void (juce::Component&)> checkNames = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->isVisible() && child->getWantsKeyboardFocus())
            {
                auto* handler = child->getAccessibilityHandler();
                ASSERT_NE (handler, nullptr);
                EXPECT_FALSE (handler->getTitle().isEmpty()) << typeid (*child).name();
            }

            checkNames (*child);
        }
    };

    checkNames (*editor);

    EXPECT_EQ (button ("THEME").getAccessibilityHandler()->getTitle(), "Theme");
    EXPECT_EQ (button ("THEME").getDescription(), "Dark");
    EXPECT_EQ (button ("?").getAccessibilityHandler()->getHelp(), "Manual, donate, about\nTuning: Standard tuning (12-TET, A4 = 440 Hz)");
}

TEST_F (EditorTest, DoubleClickResetsKnobsToTheMiddleAndVolumeToZero)
{
    putOnDesktop (*editor);

    const auto doubleClick = [this] (juce::Component& knob)
    {
        gloomwick::test::doubleClickIn (*editor, centreOf (knob));
        mouseAt (editor->toPixels (600.0f, 150.0f, 0.0f, 0.0f).getPosition());
    };

    for (const auto* title : knobTitles)
    {
        auto& knob = slider (title);
        doubleClick (knob);
        EXPECT_FLOAT_EQ (static_cast<float> (knob.getValue()), 50.0f) << title;
    }

    EXPECT_FLOAT_EQ (processor.getParameterValue (ParameterIds::groove), 50.0f);

    auto& volume = slider ("Master Volume");
    setParameter (ParameterIds::outputGain, -6.0f);
    doubleClick (volume);
    EXPECT_FLOAT_EQ (processor.getParameterValue (ParameterIds::outputGain), 0.0f);
}

TEST (EditorLifetime, DestroyingRightAfterConstructionLeavesThePostedFocusCallHarmless)
{
    GloomwickAudioProcessor processor;

    for (int i = 0; i < 3; ++i)
    {
        {
            GloomwickAudioProcessorEditor editor (processor);
            putOnDesktop (editor);
        }

        pumpMessages (60); // the focus call and a timer tick would have come due by now

        // The call found its editor gone, so it focused nothing.
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    }

    // The processor is untouched by the editors that came and went.
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0);
}

TEST_F (EditorTest, KnobPointerPointsAtTheValue)
{
    // At the minimum the value sits at the arc's start (lower left); at the maximum
    // at its end (lower right). The pointer's long part must point there.
    auto& knob = slider ("Groove");
    const auto lime = juce::Colour (0xffb4ff00u);

    for (const auto& [value, pointsLeft] : { std::pair { 0.0f, true }, std::pair { 100.0f, false } })
    {
        setParameter (ParameterIds::groove, value);
        const auto image = renderOver (knob, juce::Colours::black);
        const auto b = image.getBounds();
        const auto cx = b.getCentreX(), cy = b.getCentreY();
        const auto r = juce::jmin (b.getWidth(), b.getHeight()) / 2;

        // Probe 0.3 r from the centre, down and to the pointer's side, and the mirror point.
        const auto d = juce::roundToInt (0.3f * static_cast<float> (r) * 0.7071f);
        const juce::Rectangle<int> towards ((pointsLeft ? cx - d : cx + d) - 2, cy + d - 2, 5, 5);
        const juce::Rectangle<int> away ((pointsLeft ? cx + d : cx - d) - 2, cy - d - 2, 5, 5);

        EXPECT_GT (countPixelsNear (image, towards, lime, 40), 0) << value;
        EXPECT_EQ (countPixelsNear (image, away, lime, 40), 0) << value;
    }
}

//==============================================================================
TEST_F (EditorTest, KnobsShowTheirValueWhileHoveredOrDragged)
{
    putOnDesktop (*editor);
    EXPECT_FALSE (bubble().isVisible());

    setParameter (ParameterIds::outputGain, -3.5f);

    const std::pair<const char*, const char*> readOuts[] = { { "Groove", "Groove 44.0 %" }, { "Age", "Age 12.0 %" }, { "Master Volume", "Volume -3.5 dB" } };

    for (const auto& [knobName, text] : readOuts)
    {
        auto& knob = slider (knobName);
        mouseAt (centreOf (knob));
        EXPECT_EQ (bubble().getText(), text);
        EXPECT_LT (bubble().getBottom(), boundsOf (knob).getY() - 18) << "above the knob and its title";
        EXPECT_TRUE (editor->getLocalBounds().contains (boundsOf (bubble()))) << knobName;
        EXPECT_EQ (knob.getTextBoxWidth(), 0) << "the knob itself keeps no text box";
    }

    // Dragging GROOVE up: the read-out follows the value as it moves.
    auto& groove = slider ("Groove");
    const auto start = centreOf (groove);
    mouseAt (start);
    mouseAt (start, juce::ModifierKeys::leftButtonModifier);
    mouseAt (start.translated (0, -40), juce::ModifierKeys::leftButtonModifier);

    EXPECT_GT (processor.getParameterValue (ParameterIds::groove), 50.0f);
    EXPECT_EQ (bubble().getText(), "Groove " + valueText (ParameterIds::groove));

    mouseAt (start.translated (0, -40));
    mouseAt (editor->toPixels (600.0f, 150.0f, 0.0f, 0.0f).getPosition());
    EXPECT_FALSE (bubble().isVisible()) << "gone once the mouse has left the knob";
}

TEST_F (EditorTest, ReadOutsAndTooltipsHideNoControlTitleOrLegend)
{
    putOnDesktop (*editor);

    for (const auto uiSize : { 100.0f, 75.0f, 150.0f })
    {
        setParameter (ParameterIds::uiSize, uiSize);
        editor->timerCallback();
        SCOPED_TRACE (juce::String (uiSize) + " %");

        // What the player looks at: every control, the titles painted above the
        // knobs, and the legends the panel art prints over the meter and the volume knob.
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> inSight;

        for (auto* child : controlsInSight())
            if (child->isVisible() && child != &bubble() && child != &focusRing() && dynamic_cast<juce::TooltipWindow*> (child) == nullptr)
                inSight.push_back ({ child->getTitle().isNotEmpty() ? child->getTitle() : juce::String (typeid (*child).name()), boundsOf (*child) });

        // Each title is painted above its knob in the deck, and zooms with it.
        for (const auto* title : knobTitles)
        {
            auto& knob = slider (title);
            const auto b = knob.getBounds();
            inSight.push_back ({ juce::String (title) + " title", editor->getLocalArea (knob.getParentComponent(), juce::Rectangle<int> (b.getX() - 18, b.getY() - 24, b.getWidth() + 36, 18)) });
        }

        inSight.push_back ({ "VOLUME legend", editor->toPixels (936.0f, 286.0f, 48.0f, 12.0f) });
        inSight.push_back ({ "OUTPUT legend", editor->toPixels (940.0f, 82.0f, 50.0f, 12.0f) });

        const auto covered = [&inSight] (juce::Rectangle<int> area)
        {
            juce::StringArray names;

            for (const auto& [name, bounds] : inSight)
                if (area.intersects (bounds))
                    names.add (name);

            return names.joinIntoString (", ");
        };

        for (const auto* name : { "Groove", "Fright", "Neon", "Punch", "Space", "Age", "Master Volume", "SYNC", "BYPASS", "THEME", "?" })
        {
            auto& control = component (name);
            auto* client = dynamic_cast<juce::TooltipClient*> (&control);
            ASSERT_NE (client, nullptr) << name;

            // The tooltip, as the editor's tooltip window places it for the mouse
            // resting on the control: in the zoomed panel, which it belongs to.
            auto& panel = *findChild<gloomwick::ui::ZoomedPanel> (*editor);
            const auto tipInPanel = editor->getLookAndFeel().getTooltipBounds (client->getTooltip(), panel.getLocalPoint (editor.get(), centreOf (control)), panel.getLocalBounds());
            const auto tip = editor->getLocalArea (&panel, tipInPanel);
            EXPECT_TRUE (editor->getLocalBounds().contains (tip)) << name;
            EXPECT_EQ (covered (tip), "") << name << "'s tooltip at " << tip.toString();

            if (dynamic_cast<juce::Slider*> (&control) == nullptr)
                continue;

            // The value read-out, shown at once while the mouse is on the knob.
            mouseAt (centreOf (control));
            ASSERT_TRUE (bubble().isVisible()) << name;
            EXPECT_EQ (covered (boundsOf (bubble())), "") << name << "'s read-out at " << boundsOf (bubble()).toString();
            EXPECT_FALSE (boundsOf (bubble()).intersects (tip)) << name << ": read-out and tooltip overlap";
        }

        mouseAt (editor->toPixels (600.0f, 150.0f, 0.0f, 0.0f).getPosition());
    }
}

TEST_F (EditorTest, WithoutAWorkingAudioOutputANoticeLeadsToTheSettings)
{
    auto* notice = findChild<gloomwick::ui::AudioOutputNotice> (*editor);
    ASSERT_NE (notice, nullptr);

    // In a host nobody says anything about the output: no notice, ever.
    editor->timerCallback();
    EXPECT_FALSE (notice->isVisible());

    // The stand-alone app with no device that plays.
    auto working = false;
    auto settingsOpened = 0;
    editor->setAudioOutputStatus ({ [&working]
                                    { return working; },
                                    [&settingsOpened]
                                    { ++settingsOpened; } });
    editor->timerCallback();
    ASSERT_TRUE (notice->isVisible());

    for (const auto uiSize : { 100.0f, 75.0f })
    {
        setParameter (ParameterIds::uiSize, uiSize);
        editor->timerCallback();

        EXPECT_TRUE (editor->getLocalBounds().contains (boundsOf (*notice))) << uiSize;

        for (auto* child : controlsInSight())
        {
            if (child != notice && child->isVisible())
            {
                EXPECT_FALSE (boundsOf (*notice).intersects (boundsOf (*child))) << uiSize << " % covers " << child->getTitle();
            }
        }

        // Its words are there to read, in the theme's text colour.
        const auto image = renderOver (*editor, juce::Colours::black);
        EXPECT_GT (countPixelsNear (image, boundsOf (*notice), juce::Colour (0xffedf4d8u), 30), 20) << uiSize;
    }

    putOnDesktop (*editor);
    clickButton (notice->settingsButton);
    EXPECT_EQ (settingsOpened, 1);

    // Once a device plays, the notice goes by itself.
    working = true;
    editor->timerCallback();
    EXPECT_FALSE (notice->isVisible());
}

TEST_F (EditorTest, ADraggedWindowSizeComesBackAtTheNextOpeningUntilUiSizeChanges)
{
    const auto reopenedOn = [] (GloomwickAudioProcessor& from)
    {
        juce::MemoryBlock saved;
        from.getStateInformation (saved);
        auto restarted = std::make_unique<GloomwickAudioProcessor>();
        restarted->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        return restarted;
    };

    // The corner drags the window to 1100 wide; the constrainer keeps the proportions.
    editor->setSize (1100, 452);
    editor.reset();

    auto restarted = reopenedOn (processor);
    {
        GloomwickAudioProcessorEditor reopened (*restarted);
        EXPECT_EQ (reopened.getBounds(), juce::Rectangle<int> (1100, 452));

        // Changing the size parameter still sizes the window, and that size is the one kept.
        setParameterValue (restarted->parameters, ParameterIds::uiSize, 125.0f);
        reopened.timerCallback();
        EXPECT_EQ (reopened.getBounds(), juce::Rectangle<int> (1280, 526));
    }

    auto again = reopenedOn (*restarted);
    EXPECT_EQ (GloomwickAudioProcessorEditor (*again).getBounds(), juce::Rectangle<int> (1280, 526));

    // Dragged again, then the size parameter moved while the window was closed (automation, say).
    {
        GloomwickAudioProcessorEditor reopened (*again);
        reopened.setSize (900, 370);
    }
    EXPECT_EQ (GloomwickAudioProcessorEditor (*reopenedOn (*again)).getBounds(), juce::Rectangle<int> (900, 370));
    setParameterValue (again->parameters, ParameterIds::uiSize, 150.0f);
    EXPECT_EQ (GloomwickAudioProcessorEditor (*reopenedOn (*again)).getBounds(), juce::Rectangle<int> (1536, 632));

    // States without the width (older builds) or with one no window can have open at the size parameter's size.
    for (const auto* width : { "", "5000", "abc" })
    {
        GloomwickAudioProcessor other;
        setParameterValue (other.parameters, ParameterIds::uiSize, 75.0f);

        if (juce::String (width).isNotEmpty())
        {
            other.parameters.state.setProperty (gloomwick::ui::WindowSizeMemory::widthKey, width, nullptr);
            other.parameters.state.setProperty (gloomwick::ui::WindowSizeMemory::uiSizeKey, 75.0f, nullptr);
        }

        auto opened = reopenedOn (other);
        EXPECT_EQ (GloomwickAudioProcessorEditor (*opened).getBounds(), juce::Rectangle<int> (768, 316)) << width;
    }
}

TEST_F (EditorTest, ValueBubbleIsDrawnInTheThemesColours)
{
    putOnDesktop (*editor);
    auto& age = slider ("Age");

    for (const auto dark : { true, false })
    {
        setParameter (ParameterIds::theme, dark ? 0.0f : 1.0f);
        editor->timerCallback();
        mouseAt (centreOf (age));
        ASSERT_TRUE (bubble().isVisible());

        const auto image = renderOver (*editor, juce::Colours::red);
        const auto area = boundsOf (bubble());
        const auto accent = juce::Colour (dark ? 0xffb4ff00u : 0xff8c2cc5u);
        const auto text = juce::Colour (dark ? 0xffedf4d8u : 0xff18131au);
        const auto fill = juce::Colour (dark ? 0xff080a11u : 0xfffffaf3u);

        EXPECT_GT (countPixelsNear (image, area, accent, 60), area.getWidth()) << "outline, dark " << dark;
        EXPECT_GT (countPixelsNear (image, area, text, 40), 10) << "text, dark " << dark;
        EXPECT_GT (countPixelsNear (image, area, fill, 12), area.getWidth() * 4) << "fill, dark " << dark;
    }
}

TEST_F (EditorTest, TooltipsSayWhatEachControlDoesAndShowInsideTheEditor)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    const std::pair<const char*, const char*> tips[] = {
        { "Groove", "GROOVE: rhythm and movement" },
        { "Fright", "FRIGHT: horror and tension (detune + wobble)" },
        { "Neon", "NEON: chorus and shine" },
        { "Punch", "PUNCH: attack and impact" },
        { "Space", "SPACE: reverb and delay" },
        { "Age", "AGE: tape and vinyl" },
        { "SYNC", "SYNC: lock to your DAW tempo" },
        { "BYPASS", "BYPASS: A/B the whole thing" },
        { "THEME", "THEME: dark or light" },
        { "?", "Manual, donate, about\nTuning: Standard tuning (12-TET, A4 = 440 Hz)" },
    };

    for (const auto& [name, tip] : tips)
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (&component (name));
        ASSERT_NE (client, nullptr) << name;
        EXPECT_EQ (client->getTooltip(), tip) << name;
    }

    // The tooltip window belongs to the editor, and resting the mouse on "?" opens it there.
    auto* window = findChild<juce::TooltipWindow> (*editor);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (editor->isParentOf (window));

    mouseAt (centreOf (button ("?")));
    EXPECT_TRUE (pumpUntil ([window]
                            { return window->isVisible(); },
                            3000));
    EXPECT_TRUE (editor->getLocalBounds().intersects (boundsOf (*window)));
    EXPECT_EQ (window->getTipFor (button ("?")), "Manual, donate, about\nTuning: Standard tuning (12-TET, A4 = 440 Hz)");
}

TEST_F (EditorTest, FocusOutlineShowsWhenTheKeyboardMovesTheFocus)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    const auto surrounds = [this] (juce::Component& c)
    {
        const auto area = editor->getLocalArea (&c, c.getLocalBounds());
        return focusRing().isVisible() && boundsOf (focusRing()).contains (area)
               && boundsOf (focusRing()).reduced (2 * gloomwick::ui::FocusRing::outset + 2).getWidth() <= area.getWidth();
    };

    // Focus changes the window system reports late must not land mid-test.
    pumpMessages (300);

    // The outline follows the focus once the framework has announced the change.
    const auto pressAndWaitFor = [this, &surrounds] (const juce::KeyPress& key, juce::Component& expected)
    {
        pressKey (key);
        return pumpUntil ([&]
                          { return surrounds (expected); },
                          1000);
    };

    button ("<").grabKeyboardFocus();
    pumpMessages (60);
    EXPECT_FALSE (focusRing().isVisible()) << "nobody has used the keyboard yet";

    EXPECT_TRUE (pressAndWaitFor (juce::KeyPress (juce::KeyPress::tabKey), button (">")));

    // Drawn in the accent colour, around the control.
    const auto image = renderOver (*editor, juce::Colours::red);
    const auto ring = boundsOf (focusRing());
    EXPECT_GT (countPixelsNear (image, ring.withHeight (3), juce::Colour (0xffb4ff00u), 40), ring.getWidth() / 2);

    // Shift-Tab back from FRIGHT to GROOVE: the outline follows, and the knob's value shows too.
    slider ("Fright").grabKeyboardFocus();
    EXPECT_TRUE (pressAndWaitFor (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0), slider ("Groove")));
    EXPECT_EQ (bubble().getText(), "Groove 44.0 %");

    // Down from a button puts the focus in the list: still the keyboard, still shown.
    button ("THEME").grabKeyboardFocus();
    EXPECT_TRUE (pressAndWaitFor (juce::KeyPress (juce::KeyPress::downKey), browser().presetList));

    // A click moves the focus with the mouse: the outline goes.
    clickWith (slider ("Age"), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (pumpUntil ([this]
                            { return slider ("Age").hasKeyboardFocus (false); },
                            1000));
    EXPECT_FALSE (focusRing().isVisible());
}

//==============================================================================
TEST_F (EditorTest, RightClickOffersMidiLearnAndAControlFollowsItsController)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    processor.prepareToPlay (48000.0, 256);
    const auto currentMenu = []
    { return juce::Component::getCurrentlyModalComponent(); };

    // A right-click opens the menu; it neither flips SYNC nor turns a knob.
    clickWith (button ("SYNC"), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (pumpUntil ([&]
                            { return currentMenu() != nullptr; },
                            3000));
    EXPECT_EQ (processor.getParameterValue (ParameterIds::tempoSync), 1.0f);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil ([&]
               { return currentMenu() == nullptr; },
               3000);

    auto& groove = slider ("Groove");
    const auto start = centreOf (groove);
    mouseAt (start);
    mouseAt (start, juce::ModifierKeys::rightButtonModifier);
    mouseAt (start.translated (0, -40), juce::ModifierKeys::rightButtonModifier);
    mouseAt (start.translated (0, -40));
    EXPECT_FLOAT_EQ (processor.getParameterValue (ParameterIds::groove), 44.0f);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil ([&]
               { return currentMenu() == nullptr; },
               3000);

    // A second right-click soon after, once the menu has gone, is no
    // double-click that resets the knob. (Stamped a millisecond apart, as in
    // doubleClickIn, so that a busy machine cannot make them two clicks.)
    const auto t = juce::Time::currentTimeMillis();
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    gloomwick::test::mouseIn (*editor, start, {}, t);
    gloomwick::test::mouseIn (*editor, start, right, t + 1);
    gloomwick::test::mouseIn (*editor, start, {}, t + 2);
    EXPECT_TRUE (pumpUntil ([&]
                            { return currentMenu() != nullptr; },
                            3000));
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil ([&]
               { return currentMenu() == nullptr; },
               3000);
    gloomwick::test::mouseIn (*editor, start, right, t + 3);
    gloomwick::test::mouseIn (*editor, start, {}, t + 4);
    EXPECT_FLOAT_EQ (processor.getParameterValue (ParameterIds::groove), 44.0f) << "after two right-clicks in quick succession";
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil ([&]
               { return currentMenu() == nullptr; },
               3000);
    mouseAt (editor->toPixels (600.0f, 150.0f, 0.0f, 0.0f).getPosition());

    // "Learn MIDI CC": the control asks for a controller until one arrives.
    ASSERT_TRUE (chooseInMidiLearnMenu (groove, learnItem));
    EXPECT_EQ (bubble().getText(), "Move a MIDI controller");
    EXPECT_LT (std::abs (boundsOf (bubble()).getCentreX() - boundsOf (groove).getCentreX()), 2) << "over GROOVE";

    sendController (74, 0);
    EXPECT_TRUE (pumpUntil ([&]
                            { return juce::exactlyEqual (groove.getValue(), 0.0) && ! bubble().isVisible(); },
                            1000))
        << "the knob follows the controller";
    // The editor's timer names the controller in the tooltip on its next tick; a slow run may need a few.
    EXPECT_TRUE (pumpUntil ([&]
                            { return groove.getTooltip() == "GROOVE: rhythm and movement (MIDI CC 74)"; },
                            3000))
        << groove.getTooltip();

    // "Forget CC 74": the controller no longer moves it.
    ASSERT_TRUE (chooseInMidiLearnMenu (groove, forgetItem));
    sendController (74, 127);
    EXPECT_TRUE (pumpUntil ([&]
                            { return groove.getTooltip() == "GROOVE: rhythm and movement"; },
                            3000))
        << groove.getTooltip();
    pumpMessages (80);
    EXPECT_EQ (groove.getValue(), 0.0);

    // Escape calls off a learn that is still waiting.
    ASSERT_TRUE (chooseInMidiLearnMenu (groove, learnItem));
    EXPECT_TRUE (pressKey (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (processor.midiLearn.getLearningTarget(), gloomwick::MidiLearn::none);
    EXPECT_FALSE (bubble().isVisible());
    EXPECT_FALSE (pressKey (juce::KeyPress (juce::KeyPress::escapeKey))) << "nothing to call off";

    // The switches learn the same way.
    ASSERT_TRUE (chooseInMidiLearnMenu (button ("BYPASS"), learnItem));
    EXPECT_EQ (bubble().getText(), "Move a MIDI controller");
    EXPECT_TRUE (boundsOf (bubble()).getHorizontalRange().contains (boundsOf (button ("BYPASS")).getCentreX())) << "over BYPASS, inside the window";
    sendController (85, 127);
    EXPECT_TRUE (pumpUntil ([&]
                            { return button ("BYPASS").getToggleState(); },
                            1000));
}

TEST (MidiLearnMenuTest, OffersLearningAndForgettingTheBoundController)
{
    struct Case
    {
        const char* control;
        int controller;
        bool learning;
        const char* items;
    };
    const Case cases[] = {
        { "GROOVE", -1, false, "1 Learn MIDI CC for GROOVE" },
        { "VOLUME", -1, true, "1 Learn MIDI CC for VOLUME (ticked)" },
        { "SYNC", 74, false, "1 Learn MIDI CC for SYNC | 2 Forget CC 74" },
        { "AGE", 0, true, "1 Learn MIDI CC for AGE (ticked) | 2 Forget CC 0" },
    };

    for (const auto& c : cases)
    {
        const auto menu = gloomwick::ui::MidiLearnMenu::create (c.control, c.controller, c.learning);
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " (ticked)" : "") + (item.isEnabled ? "" : " (disabled)"));
        }

        EXPECT_EQ (items.joinIntoString (" | "), c.items);
    }
}

TEST_F (EditorTest, ChoosingTheTickedLearnItemAgainCallsTheLearningOff)
{
    if (! putOnDesktopWithFocus())
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    ASSERT_TRUE (chooseInMidiLearnMenu (slider ("Fright"), learnItem));
    ASSERT_EQ (processor.midiLearn.getLearningTarget(), gloomwick::MidiLearn::findTarget (ParameterIds::fright));

    // Another control's learn item moves the wait over to that control ...
    ASSERT_TRUE (chooseInMidiLearnMenu (slider ("Space"), learnItem));
    EXPECT_EQ (processor.midiLearn.getLearningTarget(), gloomwick::MidiLearn::findTarget (ParameterIds::space));

    // ... and its own, ticked now, calls it off.
    ASSERT_TRUE (chooseInMidiLearnMenu (slider ("Space"), learnItem));
    EXPECT_EQ (processor.midiLearn.getLearningTarget(), gloomwick::MidiLearn::none);
    EXPECT_FALSE (bubble().isVisible());

    // Nothing was bound on the way.
    EXPECT_EQ (processor.midiLearn.getController (gloomwick::MidiLearn::findTarget (ParameterIds::space)), gloomwick::MidiLearn::none);
}

//==============================================================================
TEST (EditorBrowser, ShowsTheCurrentPresetAfterEveryChangeWhateverItsSource)
{
    GloomwickAudioProcessor processor;
    processor.parameters.state.setProperty ("gwTourSeen", true, nullptr);
    processor.parameters.state.setProperty ("gwLaunchCount", 1, nullptr);

    const auto savedWithPreset = [] (int index)
    {
        GloomwickAudioProcessor other;
        other.selectPreset (index);
        setParameterValue (other.parameters, ParameterIds::uiSize, 75.0f);
        juce::MemoryBlock block;
        other.getStateInformation (block);
        return block;
    };

    // Start-up: the shell restores a state with the last FX preset before the
    // editor opens. The states keep the window at 75 %, with fewer rows in sight.
    const auto lastFx = static_cast<int> (getFactoryPresets().size()) - 1;
    const auto fxState = savedWithPreset (lastFx);
    processor.setStateInformation (fxState.getData(), static_cast<int> (fxState.getSize()));

    GloomwickAudioProcessorEditor editor (processor);
    auto& browser = *findChild<gloomwick::ui::PresetBrowser> (editor);
    auto& list = browser.presetList;

    const auto showsCurrent = [&]() -> ::testing::AssertionResult
    {
        const auto& preset = processor.presetSelection.getCurrentPreset();
        juce::StringArray tabsOn;

        for (auto* tab : browser.categoryButtons)
            if (tab->getToggleState())
                tabsOn.add (tab->getButtonText());

        const auto row = list.getSelectedRow();

        if (tabsOn != juce::StringArray (preset.category))
            return ::testing::AssertionFailure() << "tabs on: " << tabsOn.joinIntoString (",") << ", current is a " << preset.category;

        if (browser.getNameForRow (row) != preset.name)
            return ::testing::AssertionFailure() << "row " << row << " selected, not " << preset.name;

        if (! list.getLocalBounds().contains (list.getRowPosition (row, true)))
            return ::testing::AssertionFailure() << preset.name << "'s row is out of sight";

        return ::testing::AssertionSuccess();
    };

    ASSERT_EQ (editor.getWidth(), 768);
    EXPECT_TRUE (showsCurrent()) << "at start-up";

    // In a window, where the tabs are clicked.
    putOnDesktop (editor);

    // Options > Load a saved state, while the user browses another category.
    clickButton (*findButton (browser, "Pad"));
    const auto loaded = savedWithPreset (3);
    processor.setStateInformation (loaded.getData(), static_cast<int> (loaded.getSize()));
    editor.timerCallback();
    EXPECT_TRUE (showsCurrent()) << "after loading a state";

    // The same state again: the preset is the same, but it was made current anew.
    clickButton (*findButton (browser, "FX"));
    processor.setStateInformation (loaded.getData(), static_cast<int> (loaded.getSize()));
    editor.timerCallback();
    EXPECT_TRUE (showsCurrent()) << "after loading the same state again";

    // A host's program change, on the message thread and on another one. The
    // last of the seven Lead presets lies below the rows a 75 % window shows.
    auto lastLead = 0;
    for (int i = 0; i <= lastFx; ++i)
        if (getFactoryPresets()[static_cast<size_t> (i)].category == "Lead")
            lastLead = i;

    processor.setCurrentProgram (lastLead);
    editor.timerCallback();
    EXPECT_TRUE (showsCurrent()) << "after a program change";

    std::thread host ([&processor]
                      { processor.setCurrentProgram (20); });
    host.join();
    editor.timerCallback();
    EXPECT_TRUE (showsCurrent()) << "after a program change from another thread";
}

//==============================================================================
namespace
{
/** An editor whose browser is drawn as a window draws it: what no repaint
    reached keeps its old pixels.
*/
struct EditorOnScreen
{
    explicit EditorOnScreen (GloomwickAudioProcessor& p)
        : processor (p)
    {
        processor.parameters.state.setProperty ("gwTourSeen", true, nullptr);
        processor.parameters.state.setProperty ("gwLaunchCount", 1, nullptr);
        editor = std::make_unique<GloomwickAudioProcessorEditor> (processor);
        gloomwick::test::paintOnlyWhatIsRepainted (browser());
        render();
    }

    ~EditorOnScreen()
    {
        if (editor->isOnDesktop())
            editor->removeFromDesktop();
    }

    gloomwick::ui::PresetBrowser& browser() { return *findChild<gloomwick::ui::PresetBrowser> (*editor); }

    /** The browser's part of the window, as the screen shows it now. */
    juce::Image render()
    {
        const auto image = renderOver (*editor, juce::Colours::black);
        return image.getClippedImage (editor->getLocalArea (&browser(), browser().getLocalBounds())).createCopy();
    }

    GloomwickAudioProcessor& processor;
    std::unique_ptr<GloomwickAudioProcessorEditor> editor;
};

/** A second processor and editor opened on the saved state of a first. */
struct FreshEditor
{
    explicit FreshEditor (GloomwickAudioProcessor& original)
    {
        juce::MemoryBlock state;
        original.getStateInformation (state);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        screen = std::make_unique<EditorOnScreen> (processor);
    }

    GloomwickAudioProcessor processor;
    std::unique_ptr<EditorOnScreen> screen;
};

/** What the browser shows against what it shows in an editor opened afresh on
    the same saved state: tabs, rows, the selected row, the scroll position and
    every pixel.
*/
::testing::AssertionResult showsWhatAFreshEditorShows (EditorOnScreen& shown, EditorOnScreen& fresh)
{
    auto& a = shown.browser();
    auto& b = fresh.browser();

    for (int i = 0; i < a.categoryButtons.size(); ++i)
        if (a.categoryButtons[i]->getToggleState() != b.categoryButtons[i]->getToggleState())
            return ::testing::AssertionFailure() << "tab " << a.categoryButtons[i]->getButtonText() << " differs";

    if (a.rows != b.rows)
        return ::testing::AssertionFailure() << "rows differ";

    if (a.presetList.getSelectedRow() != b.presetList.getSelectedRow())
        return ::testing::AssertionFailure() << "row " << a.presetList.getSelectedRow() << " selected, not " << b.presetList.getSelectedRow();

    const auto scrolled = a.presetList.getViewport()->getViewPositionY();
    const auto freshScrolled = b.presetList.getViewport()->getViewPositionY();

    if (scrolled != freshScrolled)
        return ::testing::AssertionFailure() << "scrolled by " << scrolled << ", not " << freshScrolled;

    const auto seen = shown.render();
    const auto expected = fresh.render();

    if (seen.getBounds() != expected.getBounds())
        return ::testing::AssertionFailure() << "browser sizes differ";

    int differing = 0;

    for (int y = 0; y < seen.getHeight(); ++y)
        for (int x = 0; x < seen.getWidth(); ++x)
            if (! coloursNear (seen.getPixelAt (x, y), expected.getPixelAt (x, y), 2))
                ++differing;

    if (differing > 0)
        return ::testing::AssertionFailure() << differing << " pixels differ from a fresh editor's";

    return ::testing::AssertionSuccess();
}

} // namespace

TEST (EditorBrowser, LooksLikeAFreshEditorOnTheSamePresetHoweverItWasReached)
{
    GloomwickAudioProcessor processor;
    processor.selectPreset (2);
    ASSERT_EQ (processor.presetSelection.getCurrentPresetName(), "Wide Verse Brass Pad");

    // In a window, so that moving and resizing parts repaint them as on screen.
    EditorOnScreen screen (processor);
    putOnDesktop (*screen.editor);

    const auto lastPreset = static_cast<int> (getFactoryPresets().size()) - 1;
    const auto savedWithPreset = [] (int index)
    {
        GloomwickAudioProcessor other;
        other.selectPreset (index);
        juce::MemoryBlock block;
        other.getStateInformation (block);
        return block;
    };

    // Every way a preset becomes current, each from where the one before left the
    // browser; the window is 75 % from the middle on, where Lead needs scrolling.
    struct Route
    {
        const char* name;
        std::function<void()> act;
        bool thenClickARow;
    };

    const Route routes[] = {
        { "> into another category", [&]
          {
              clickButton (*findButton (*screen.editor, ">"));
              EXPECT_EQ (processor.presetSelection.getCurrentPresetName(), "Falling Star Sweep");
          },
          true },
        { "Left", [&]
          { EXPECT_TRUE (gloomwick::test::pressKeyIn (*screen.editor, juce::KeyPress (juce::KeyPress::leftKey))); },
          false },
        { "Right", [&]
          { EXPECT_TRUE (gloomwick::test::pressKeyIn (*screen.editor, juce::KeyPress (juce::KeyPress::rightKey))); },
          false },
        { "a smaller window", [&]
          { setParameterValue (processor.parameters, ParameterIds::uiSize, 75.0f); },
          false },
        { "a program change to the last Lead preset", [&]
          { processor.setCurrentProgram (21); },
          false },
        { "a program change to the third Lead preset", [&]
          { processor.setCurrentProgram (9); },
          false },
        { "a program change to a Bell preset", [&]
          { processor.setCurrentProgram (27); },
          true },
        { "a restored state", [&]
          {
              const auto state = savedWithPreset (lastPreset);
              processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          },
          true },
        { "the Up key past the first row", [&]
          {
              // A click on the first row gives the list the focus; Up goes on from there.
              gloomwick::test::clickRowIn (*screen.editor, screen.browser().presetList, 0);
              EXPECT_TRUE (gloomwick::test::pressKeyIn (*screen.editor, juce::KeyPress (juce::KeyPress::upKey)));
          },
          false },
    };

    for (const auto& route : routes)
    {
        route.act();
        screen.editor->timerCallback();
        FreshEditor fresh (processor);
        EXPECT_TRUE (showsWhatAFreshEditorShows (screen, *fresh.screen)) << "after " << route.name;

        if (! route.thenClickARow)
            continue;

        // A click on a row loads the preset whose name that row shows.
        auto& list = screen.browser().presetList;
        const auto row = list.getSelectedRow() == 0 ? list.getListBoxModel()->getNumRows() - 1 : 0;
        const auto nameShown = fresh.screen->browser().getNameForRow (row);
        gloomwick::test::clickRowIn (*screen.editor, list, row);
        screen.editor->timerCallback();
        EXPECT_EQ (processor.presetSelection.getCurrentPresetName(), nameShown) << "clicked after " << route.name;
        EXPECT_TRUE (showsWhatAFreshEditorShows (screen, *FreshEditor (processor).screen)) << "after a click, after " << route.name;
    }
}
