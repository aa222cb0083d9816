/*
 * Checks the preset browser's layout, category filtering, row selection, keyboard wrap-around,
 * drawing and accessibility against a real processor and its factory preset table. Each test gets
 * a fresh fixture with a look-and-feel, a processor, a user preset library pointed at a folder
 * with no presets, and a browser built on those two, so the list holds factory presets only.
 * Helpers put the browser in a desktop window of its own before any click or key press, because
 * those go through real components. Other helpers read back what the list shows, which tabs are
 * on, and which preset the processor's selection holds. Expected lists come from filtering the
 * factory table directly, so every expectation follows the table's order.
 */
#include "helpers/DialogTestHelpers.h"
#include "helpers/UiTestHelpers.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/GloomwickLookAndFeel.h"
#include "ui/PresetBrowser.h"

using gloomwick::test::clickButton;
using gloomwick::test::coloursNear;
using gloomwick::test::countPixelsNear;
using gloomwick::test::findButton;
using gloomwick::test::putOnDesktop;
using gloomwick::test::renderOver;
using gloomwick::ui::PresetBrowser;

namespace
{
//==============================================================================
/** A browser at its size in the editor at 100 % (236 x 300) on a fresh processor. */
class PresetBrowserTest : public ::testing::Test
{
protected:
    // Every layout expectation below assumes this 236 x 300 design size unless a test resizes the
    // browser itself.
    PresetBrowserTest()
    {
        browser.setSize (236, 300);
    }

    // The window is taken down before the theme is detached, so no desktop peer of the browser
    // outlives the test.
    ~PresetBrowserTest() override
    {
        if (browser.isOnDesktop())
            browser.removeFromDesktop();

        browser.setLookAndFeel (nullptr);
    }

    /** Draws the browser in a theme, as the editor's look-and-feel does. */
    void showTheme (bool dark)
    {
        // Sets the palette first, then attaches the theme and notifies the browser and its
        // children, so the next render already uses the new colours.
        theme.setTheme (dark);
        browser.setLookAndFeel (&theme);
        browser.sendLookAndFeelChange();
    }

    juce::TextButton& tab (const juce::String& text)
    {
        // Looks the tab up by its button text; if it is missing, the failure names the text that
        // was searched for.
        auto* button = findButton (browser, text);
        EXPECT_NE (button, nullptr) << text;
        return *button;
    }

    /** Clicks a category tab as a player does, in a window of the browser's own. */
    void clickTab (const juce::String& text)
    {
        // Only the first call creates the window; later calls reuse it, and the fixture's
        // destructor removes it.
        if (! browser.isOnDesktop())
            putOnDesktop (browser);

        clickButton (tab (text));
    }

    /** A key pressed in the browser's own window, reaching whichever of its
        parts holds the keyboard focus; true if something took it.
    */
    bool pressKey (const juce::KeyPress& key)
    {
        if (! browser.isOnDesktop())
            putOnDesktop (browser);

        return gloomwick::test::pressKeyIn (browser, key);
    }

    /** A key pressed with the list holding the keyboard focus, as after a
        click in it or Down from the editor.
    */
    bool pressKeyInList (const juce::KeyPress& key)
    {
        if (! browser.isOnDesktop())
            putOnDesktop (browser);

        // The focus is grabbed only when neither the list nor a child already has it. A failed
        // grab is reported, but the key is still sent, so the test's own expectations show what
        // the key did.
        if (! list().hasKeyboardFocus (true) && ! gloomwick::test::grabFocusOnDesktop (list()))
            ADD_FAILURE() << "the list did not get the keyboard focus";

        return pressKey (key);
    }

    /** A click on a row of the list, where the browser's window shows it. */
    void clickRow (int row)
    {
        if (! browser.isOnDesktop())
            putOnDesktop (browser);

        // Clicks where the row appears in the window, so the list box's own mouse handling does
        // the selecting.
        gloomwick::test::clickRowIn (browser, list(), row);
    }

    // The browser's list box, reached as a member so tests can read its selected row and bounds.
    juce::ListBox& list() { return browser.presetList; }

    /** The names the list shows, top to bottom. */
    juce::StringArray shownNames()
    {
        juce::StringArray names;

        // Reads the rows through the browser's model methods, so rows scrolled out of view are
        // counted too.
        for (int row = 0; row < browser.getNumRows(); ++row)
            names.add (browser.getNameForRow (row));

        return names;
    }

    // The current preset is whatever the processor's selection holds, whatever the list shows.
    juce::String currentName() { return processor.presetSelection.getCurrentPresetName(); }

    /** The tabs that show as on. */
    juce::StringArray tabsOn()
    {
        juce::StringArray on;

        // Every category is checked, so an expected list of one name also proves that all the
        // other tabs are off.
        for (const auto& category : getPresetCategories())
            if (tab (category).getToggleState())
                on.add (category);

        return on;
    }

    // Plain value on the 0 to 100 scale; macro tests compare it with the patch position times 100.
    float macro (const char* id) { return processor.getParameterValue (id); }

    gloomwick::ui::GloomwickLookAndFeel theme;
    GloomwickAudioProcessor processor;
    // A folder that does not exist holds no user presets: the list is the factory one.
    gloomwick::ui::UserPresetLibrary userPresets { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("gloomwick-browser-tests-no-presets") };
    // Declared after the processor and the library it refers to, so it is built after them and
    // destroyed before them.
    PresetBrowser browser { processor, userPresets };
};

// Filters the factory table by exact category name and keeps table order; this is what each tab's
// list is expected to show.
juce::StringArray namesInCategory (const juce::String& category)
{
    juce::StringArray names;

    for (const auto& preset : getFactoryPresets())
        if (preset.category == category)
            names.add (preset.name);

    return names;
}

// Name of factory preset 0, the preset a fresh processor starts on.
const juce::String midnightGrowlBass = "Midnight Growl Bass";
// Name of the last factory preset, index 33, which is in the FX category.
const juce::String danceOfShadows = "Dance of Shadows";

} // namespace

//==============================================================================
TEST_F (PresetBrowserTest, TabsAndListFillTheDesignSize)
{
    // Tabs step by 38 pixels, a 32-pixel tab plus a 6-pixel gap. The last tab gets what is left:
    // 199 + 28 = 227, which is nine pixels short of the 236 width.
    const int expectedX[] = { 9, 47, 85, 123, 161, 199 };
    const int expectedWidth[] = { 32, 32, 32, 32, 32, 28 };

    const auto categories = getPresetCategories();
    ASSERT_EQ (categories.size(), 6);

    for (int i = 0; i < categories.size(); ++i)
        EXPECT_EQ (tab (categories[i]).getBounds(), juce::Rectangle<int> (expectedX[i], 10, expectedWidth[i], 38)) << categories[i];

    // The list spans x 10 to 226 and y 74 to 296, which leaves 26 pixels under the tabs' bottom
    // edge at 48.
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (10, 74, 216, 222));
}

TEST_F (PresetBrowserTest, NarrowerBrowsersKeepEveryTabUsable)
{
    // 177 x 225 is the browser in the 75 % window; the others are free resizes.
    for (const auto width : { 177, 200, 218, 230 })
    {
        // Only the width varies; the height stays at the 75 % value, so the 20-pixel minimum
        // height is checked at that height alone.
        browser.setSize (width, 225);

        for (auto* button : browser.categoryButtons)
        {
            EXPECT_GE (button->getWidth(), 20) << width << " " << button->getButtonText();
            EXPECT_LE (button->getRight(), width - 6) << width << " " << button->getButtonText();
            EXPECT_GE (button->getHeight(), 20) << width;
        }
    }
}

TEST_F (PresetBrowserTest, TinyBrowserNeverGivesNegativeSizes)
{
    // At 20 x 30 there is no room for the usual margins. Every size must clamp at zero rather than
    // go negative, and the list collapses to an empty rectangle.
    browser.setSize (20, 30);

    for (auto* button : browser.categoryButtons)
    {
        EXPECT_GE (button->getWidth(), 0);
        EXPECT_GE (button->getHeight(), 0);
    }

    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (10, 34, 0, 0));
}

TEST_F (PresetBrowserTest, StartsOnBassWithTheCurrentPresetSelected)
{
    // Preset 0 is current in a fresh processor, so the browser opens on that preset's tab with its
    // row selected.
    EXPECT_EQ (shownNames(), namesInCategory ("Bass"));
    EXPECT_EQ (tabsOn(), juce::StringArray ("Bass"));
    EXPECT_EQ (list().getSelectedRow(), 0);
    EXPECT_EQ (shownNames()[0], midnightGrowlBass);
}

TEST_F (PresetBrowserTest, EveryTabShowsExactlyItsCategoryInTableOrder)
{
    for (const auto& category : getPresetCategories())
    {
        // All clicks in the loop share one desktop window, so each tab replaces the list left by
        // the previous one.
        clickTab (category);

        EXPECT_EQ (shownNames(), namesInCategory (category)) << category;
        EXPECT_EQ (tabsOn(), juce::StringArray (category));
    }

    // A fixed name checks the first row against the table itself; the comparison above would also
    // pass if both sides were empty.
    clickTab ("Bell");
    EXPECT_EQ (shownNames()[0], "Breathy Vox Stab");
}

TEST_F (PresetBrowserTest, ClickingLeadWithPresetZeroCurrentOnlyFilters)
{
    // Read before the click, so the test can show that switching tabs writes no parameter.
    const auto grooveBefore = macro (ParameterIds::groove);

    clickTab ("Lead");

    // Lead holds indices 1, 8, 9, 18, 19, 20 and 21. Preset 0 is not among them, so no row is
    // selected and the current index stays 0.
    EXPECT_EQ (browser.getNumRows(), 7);
    EXPECT_EQ (shownNames(), namesInCategory ("Lead"));
    EXPECT_EQ (list().getSelectedRow(), -1);
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0);
    EXPECT_EQ (macro (ParameterIds::groove), grooveBefore);
    EXPECT_EQ (tabsOn(), juce::StringArray ("Lead"));
}

TEST_F (PresetBrowserTest, SelectingARowChoosesItsPresetAndMovesTheMacros)
{
    clickTab ("Lead");

    clickRow (2);

    // The processor's current index, not the row number, picks the table entry; row 2 of Lead is
    // index 9.
    const auto& preset = getFactoryPresets()[static_cast<size_t> (processor.presetSelection.getCurrentIndex())];
    EXPECT_EQ (preset.name, shownNames()[2]);
    EXPECT_EQ (preset.category, "Lead");
    EXPECT_EQ (list().getSelectedRow(), 2);
    // The 0.051 tolerance allows for a macro snapped to a 0.1 step, as groove is in the parameter
    // tests, plus float error.
    EXPECT_NEAR (macro (ParameterIds::groove), preset.patch.macroGroove * 100.0f, 0.051f);
    EXPECT_NEAR (macro (ParameterIds::age), preset.patch.macroAge * 100.0f, 0.051f);

    // Choosing the same row again puts turned knobs back to the preset's positions.
    setParameterValue (processor.parameters, ParameterIds::groove, 99.0f);
    // Return on the row that is already selected applies its preset again; it is not skipped as an
    // unchanged selection.
    ASSERT_TRUE (pressKeyInList (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_NEAR (macro (ParameterIds::groove), preset.patch.macroGroove * 100.0f, 0.051f);
}

//==============================================================================
TEST_F (PresetBrowserTest, UpFromTheFirstRowWrapsToTheLastPresetAndItsCategory)
{
    ASSERT_EQ (list().getSelectedRow(), 0);
    ASSERT_EQ (currentName(), midnightGrowlBass);

    // Up from row 0 of Bass steps back from preset 0 to preset 33, the last in the table, and the
    // browser switches to that preset's tab.
    EXPECT_TRUE (pressKeyInList (juce::KeyPress (juce::KeyPress::upKey)));

    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 33);
    EXPECT_EQ (currentName(), danceOfShadows);
    EXPECT_EQ (tabsOn(), juce::StringArray ("FX"));
    EXPECT_EQ (shownNames(), namesInCategory ("FX"));
    // FX holds indices 3, 30, 31, 32 and 33, so the new current preset is the last row.
    EXPECT_EQ (list().getSelectedRow(), browser.getNumRows() - 1);
    EXPECT_EQ (shownNames()[list().getSelectedRow()], danceOfShadows);
}

TEST_F (PresetBrowserTest, DownFromTheLastRowWrapsToTheFirstPresetAndItsCategory)
{
    clickTab ("FX");
    const auto last = browser.getNumRows() - 1;
    // Row last - 1 is index 32, one before the end of the table.
    clickRow (last - 1);

    // Inside the list, the list box's own Down; from the last row, on to the next preset.
    EXPECT_TRUE (pressKeyInList (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (list().getSelectedRow(), last);
    EXPECT_EQ (currentName(), danceOfShadows);

    // The selected row is now index 33, so Down wraps around to preset 0 and the browser switches
    // back to Bass.
    EXPECT_TRUE (pressKeyInList (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0);
    EXPECT_EQ (currentName(), midnightGrowlBass);
    EXPECT_EQ (tabsOn(), juce::StringArray ("Bass"));
    EXPECT_EQ (list().getSelectedRow(), 0);
}

TEST_F (PresetBrowserTest, UpInsideTheListChoosesTheRowAbove)
{
    clickTab ("FX");
    // FX row 2 is index 31; Up moves the list box's selection to row 1, index 30, and the browser
    // applies it.
    clickRow (2);
    const auto rowAbove = shownNames()[1];

    EXPECT_TRUE (pressKeyInList (juce::KeyPress (juce::KeyPress::upKey)));

    EXPECT_EQ (list().getSelectedRow(), 1);
    EXPECT_EQ (currentName(), rowAbove);
}

TEST_F (PresetBrowserTest, WithNoRowSelectedUpChoosesTheLastRowAndReturnChoosesNothing)
{
    clickTab ("Lead");
    ASSERT_EQ (list().getSelectedRow(), -1);

    // With no row selected, Return and Space have nothing to apply. The key is still taken, and
    // preset 0 stays current.
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        EXPECT_TRUE (pressKeyInList (juce::KeyPress (key)));
        EXPECT_EQ (currentName(), midnightGrowlBass);
    }

    // Up with nothing selected picks the last of Lead's seven rows, which is index 21.
    EXPECT_TRUE (pressKeyInList (juce::KeyPress (juce::KeyPress::upKey)));

    EXPECT_EQ (currentName(), namesInCategory ("Lead")[6]);
    EXPECT_EQ (list().getSelectedRow(), 6);
}

TEST_F (PresetBrowserTest, KeysWithModifiersAndOtherKeysPassOn)
{
    // From a category tab the player has just clicked, and from the list. (The
    // list box keeps Up, Down and Return for itself, and a tab keeps Return.)
    const juce::KeyPress fromATab[] = {
        { juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0 },
        { juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0 },
        { juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0 },
        { juce::KeyPress::spaceKey, juce::ModifierKeys::altModifier, 0 },
        juce::KeyPress (juce::KeyPress::downKey),
        juce::KeyPress (juce::KeyPress::leftKey),
        juce::KeyPress ('a'),
    };
    const juce::KeyPress fromTheList[] = {
        { juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0 },
        juce::KeyPress (juce::KeyPress::leftKey),
        juce::KeyPress (juce::KeyPress::rightKey),
        juce::KeyPress ('a'),
    };

    // Bass is already on, so the click changes no preset. It gives the tab the keyboard focus
    // these key tests start from.
    clickTab ("Bass");
    ASSERT_TRUE (tab ("Bass").hasKeyboardFocus (false));

    for (const auto& key : fromATab)
    {
        // False means the browser left the key for whatever contains it; neither the preset nor
        // the selected row may change.
        EXPECT_FALSE (pressKey (key)) << key.getTextDescription();
        EXPECT_EQ (currentName(), midnightGrowlBass);
        EXPECT_EQ (list().getSelectedRow(), 0);
    }

    for (const auto& key : fromTheList)
    {
        EXPECT_FALSE (pressKeyInList (key)) << key.getTextDescription();
        EXPECT_EQ (currentName(), midnightGrowlBass);
        EXPECT_EQ (list().getSelectedRow(), 0);
    }
}

TEST_F (PresetBrowserTest, CurrentPresetIsMarkedOnlyInsideItsCategory)
{
    // Light theme over white: row background, then the accent mark when current or selected.
    showTheme (false);
    const auto white = juce::Colour (0xffffffffu);
    // The row background is a mostly opaque fill over the white the image is rendered on. The mark
    // is the accent at alpha 51 of 255, about 20 %, laid over that fill.
    const auto rowFill = white.overlaidWith (juce::Colour (0xf0fbf4ecu));
    const auto markedFill = rowFill.overlaidWith (juce::Colour (0xff8c2cc5u).withAlpha (static_cast<juce::uint8> (51)));
    // Samples 4 pixels into the list, halfway down each 24-pixel row: row 1 is sampled at (14,
    // 110).
    const auto fillPixel = [] (int row)
    { return juce::Point<int> (10 + 4, 74 + 24 * row + 12); };

    // Preset 0 is current and selected in Bass; the row under it is neither.
    auto image = renderOver (browser, white);
    EXPECT_TRUE (coloursNear (image.getPixelAt (fillPixel (0).x, fillPixel (0).y), markedFill, 2));
    EXPECT_TRUE (coloursNear (image.getPixelAt (fillPixel (1).x, fillPixel (1).y), rowFill, 2));

    // In the FX list nothing is current, so nothing is marked.
    clickTab ("FX");
    image = renderOver (browser, white);

    for (int row = 0; row < browser.getNumRows(); ++row)
        EXPECT_TRUE (coloursNear (image.getPixelAt (fillPixel (row).x, fillPixel (row).y), rowFill, 2)) << "row " << row;
}

TEST_F (PresetBrowserTest, SelectedAndUnselectedRowNamesInBothThemes)
{
    clickTab ("Lead");
    // Row 2 of Lead becomes current and selected, while row 0 stays an ordinary row in the same
    // render.
    clickRow (2);

    for (const auto dark : { false, true })
    {
        SCOPED_TRACE (dark ? "Dark" : "Light");
        showTheme (dark);

        const auto accent = juce::Colour (dark ? 0xffb4ff00u : 0xff8c2cc5u);
        const auto nameColour = juce::Colour (dark ? 0xffedf4d8u : 0xff171119u);
        const auto image = renderOver (browser, juce::Colour (dark ? 0xff000000u : 0xffffffffu));
        // A 150 x 16 box, 8 pixels into the list and 4 into the row, covers the start of the name
        // but not the row edges.
        const auto textArea = [] (int row)
        { return juce::Rectangle<int> (10 + 8, 74 + 24 * row + 4, 150, 16); };

        // Fully covered glyph pixels carry the text colour itself; the thinner
        // plain text of an unselected row has fewer of them.
        EXPECT_GT (countPixelsNear (image, textArea (2), accent, 6), 5);
        // The wide tolerance of 40 for the absent colour rejects even near shades of it in the
        // selected row.
        EXPECT_EQ (countPixelsNear (image, textArea (2), nameColour, 40), 0);

        EXPECT_GT (countPixelsNear (image, textArea (0), nameColour, 12), 1);
        EXPECT_EQ (countPixelsNear (image, textArea (0), accent, 40), 0);
    }
}

TEST_F (PresetBrowserTest, ScreenReadersHearTheListAndItsPresets)
{
    // Accessibility handlers are read only once the browser has a desktop window.
    putOnDesktop (browser);

    auto* listHandler = list().getAccessibilityHandler();
    ASSERT_NE (listHandler, nullptr);
    EXPECT_EQ (listHandler->getTitle(), "Factory Presets");

    // The rows as an assistive technology walks them.
    std::vector<juce::AccessibilityHandler*> rowsHeard;
    // Walks the tree depth first, keeping list items and descending into every other child, so
    // rows nested inside the list box's inner components are found in order.
    std::function<void (juce::AccessibilityHandler&)> collect = [&] (juce::AccessibilityHandler& h)
    {
        for (auto* child : h.getChildren())
        {
            if (child->getRole() == juce::AccessibilityRole::listItem)
                rowsHeard.push_back (child);
            else
                collect (*child);
        }
    };
    collect (*listHandler);

    // Only Bass rows are heard, because the browser starts on Bass. The first row is selected as
    // the current preset and the last is not.
    ASSERT_EQ (rowsHeard.size(), static_cast<size_t> (namesInCategory ("Bass").size()));
    EXPECT_EQ (rowsHeard.front()->getTitle(), midnightGrowlBass);
    EXPECT_TRUE (rowsHeard.front()->getCurrentState().isSelected());
    EXPECT_EQ (rowsHeard.back()->getTitle(), namesInCategory ("Bass").strings.getLast());
    EXPECT_FALSE (rowsHeard.back()->getCurrentState().isSelected());

    for (const auto& category : getPresetCategories())
    {
        auto* handler = tab (category).getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        // startsWith lets a tab's title carry more text after the category name.
        EXPECT_TRUE (handler->getTitle().startsWith (category));
        ASSERT_NE (handler->getValueInterface(), nullptr);
        // Each tab exposes its toggle state as a value, which is "On" only for Bass.
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), category == "Bass" ? "On" : "Off");
    }
}
