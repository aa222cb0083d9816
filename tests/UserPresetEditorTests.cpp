#include "helpers/DialogTestHelpers.h"
#include "helpers/ProcessorTestHelpers.h"
#include "helpers/UiTestHelpers.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/UserPresetLoader.h"
#include "ui/PluginEditor.h"
#include "ui/PresetBar.h"
#include "ui/PresetBrowser.h"
#include "ui/PresetMenu.h"
#include "ui/StartFolders.h"
#include "ui/UserPresetActions.h"

#include <cstdlib>

using gloomwick::UserPreset;
using gloomwick::UserPresetStore;
using gloomwick::test::alertWindowsOnDesktop;
using gloomwick::test::centreIn;
using gloomwick::test::clickButton;
using gloomwick::test::clickIn;
using gloomwick::test::closeAllDialogs;
using gloomwick::test::countPixelsNear;
using gloomwick::test::findButton;
using gloomwick::test::findChild;
using gloomwick::test::grabFocusOnDesktop;
using gloomwick::test::pressKeyIn;
using gloomwick::test::pumpMessages;
using gloomwick::test::pumpUntil;
using gloomwick::test::putOnDesktop;
using gloomwick::ui::PresetMenu;
using gloomwick::ui::UserPresetActions;
using gloomwick::ui::UserPresetLibrary;

namespace
{
/** A user preset on a factory preset, with knobs of its own. */
UserPreset makePreset (const juce::String& name, int factoryIndex, float groove = 40.0f)
{
    return gloomwick::test::makePreset (name, factoryIndex, { groove, 10.0f, 20.0f, 30.0f, 50.0f, 60.0f });
}

juce::StringArray factoryNamesIn (const juce::String& category)
{
    juce::StringArray names;

    for (const auto& preset : getFactoryPresets())
        if (preset.category == category)
            names.add (preset.name);

    return names;
}

//==============================================================================
/** An editor whose presets folder is a fresh temporary one, through
    $XDG_DATA_HOME as a user would set it; the first-opening dialogs are
    counted as seen.
*/
class UserPresetEditorTest : public ::testing::Test
{
protected:
    UserPresetEditorTest()
    {
        gloomwick::test::tolerateXErrors();
        dataHome.createDirectory();
    }

    ~UserPresetEditorTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        closeAllDialogs();
        editor.reset();
        pumpMessages (20);
    }

    juce::File folder() const { return UserPresetStore::getDefaultFolder(); }

    juce::File savePreset (UserPreset preset)
    {
        UserPresetStore store (folder());
        juce::File file;
        const auto result = store.saveAsNew (preset, file);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return file;
    }

    void openEditor()
    {
        processor.parameters.state.setProperty ("gwTourSeen", true, nullptr);
        processor.parameters.state.setProperty ("gwLaunchCount", 1, nullptr);
        editor = std::make_unique<GloomwickAudioProcessorEditor> (processor);

        // In a window of its own, as a host shows it, where clicks and keys arrive.
        putOnDesktop (*editor);
    }

    gloomwick::ui::PresetBrowser& browser() { return *findChild<gloomwick::ui::PresetBrowser> (*editor); }
    gloomwick::ui::PresetName& presetName() { return *findChild<gloomwick::ui::PresetName> (*editor); }
    UserPresetActions& actions() { return editor->getPresetActions(); }

    /** The bar's text after a tick of the editor's timer. */
    juce::String barText()
    {
        editor->timerCallback();
        return presetName().getText();
    }

    juce::StringArray shownNames()
    {
        juce::StringArray names;

        for (int row = 0; row < browser().getNumRows(); ++row)
            names.add (browser().getNameForRow (row));

        return names;
    }

    juce::String selectedName() { return browser().getNameForRow (browser().presetList.getSelectedRow()); }

    /** A click on a row of the browser's list, as the window receives it. */
    void clickRow (int row, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        gloomwick::test::clickRowIn (*editor, browser().presetList, row, button);
    }

    void showCategory (const juce::String& category)
    {
        clickButton (*findButton (browser(), category));
        pumpMessages (20);
    }

    /** Answers the one dialog open: the OK button (1) or Cancel (0), after
        typing into its name field when text is given. Returns its title.
    */
    /** Waits for a dialog to open; the one open, or nothing (a failure) when
        none or several are.
    */
    static juce::AlertWindow* theOneDialog()
    {
        pumpUntil ([]
                   { return ! alertWindowsOnDesktop().empty(); },
                   2000);
        const auto windows = alertWindowsOnDesktop();

        if (windows.size() != 1)
        {
            ADD_FAILURE() << windows.size() << " dialogs open";
            return nullptr;
        }

        return windows.front();
    }

    juce::String answerDialog (int result, const std::optional<juce::String>& typed = std::nullopt)
    {
        auto* window = theOneDialog();

        if (window == nullptr)
            return {};

        const auto title = window->getName();

        if (typed.has_value())
        {
            auto* field = window->getTextEditor (UserPresetActions::nameField);
            EXPECT_NE (field, nullptr) << title;

            if (field != nullptr)
                field->setText (*typed);
        }

        window->exitModalState (result);
        pumpUntil ([]
                   { return alertWindowsOnDesktop().empty(); },
                   2000);
        pumpMessages (10);
        return title;
    }

    /** The text of the one dialog open, then closes it. */
    juce::String takeErrorMessage()
    {
        auto* window = theOneDialog();

        if (window == nullptr)
            return {};

        EXPECT_EQ (window->getName(), UserPresetActions::errorTitle);
        // The window describes itself as "Title. Message" for screen readers.
        const auto message = window->getDescription().fromFirstOccurrenceOf (window->getName() + ". ", false, false);
        closeAllDialogs();
        return message;
    }

    float value (const char* id) { return processor.getParameterValue (id); }

    const gloomwick::test::TemporaryFolder dataHomeFolder { "gloomwick-editor-presets" };
    const juce::File dataHome = dataHomeFolder.folder;
    const gloomwick::test::ScopedDataHome scopedDataHome { dataHome };
    GloomwickAudioProcessor processor;
    std::unique_ptr<GloomwickAudioProcessorEditor> editor;
};

/** The open popup menu: the modal component that is not an alert window. */
juce::Component* waitForMenu()
{
    const auto current = []
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return dynamic_cast<juce::AlertWindow*> (modal) == nullptr ? modal : nullptr;
    };

    pumpUntil ([&current]
               { return current() != nullptr; },
               5000);
    return current();
}

const auto midnightBassline = 10, velvetDanceBass = 13, streetFightIntro = 14, danceOfShadows = 33;
} // namespace

//==============================================================================
TEST_F (UserPresetEditorTest, BrowserListsUserPresetsAfterTheFactoryOnesOfTheirCategoryMarkedAndWarnsOfBadFiles)
{
    savePreset (makePreset ("Night Crawl", midnightBassline));
    savePreset (makePreset ("AC/DC Bass", 0));
    savePreset (makePreset ("Last Door", danceOfShadows));
    folder().getChildFile ("Broken.gwpreset").replaceWithText ("<GloomwickPreset formatVersion=\"1\"");
    openEditor();

    auto expectedBass = factoryNamesIn ("Bass");
    expectedBass.addArray ({ "AC/DC Bass", "Night Crawl" });
    EXPECT_EQ (shownNames(), expectedBass);

    showCategory ("FX");
    auto expectedFx = factoryNamesIn ("FX");
    expectedFx.add ("Last Door");
    EXPECT_EQ (shownNames(), expectedFx);

    showCategory ("Pad");
    EXPECT_EQ (shownNames(), factoryNamesIn ("Pad"));

    // A user row carries the accent colour (name and mark); an unchosen factory row none.
    showCategory ("Bass");
    const auto accent = juce::Colour (0xffb4ff00u);
    const auto accentPixelsIn = [this, &accent] (int row)
    {
        juce::Image image (juce::Image::ARGB, 220, 24, true);
        juce::Graphics g (image);
        browser().paintListBoxItem (row, g, 220, 24, false);
        return countPixelsNear (image, image.getBounds(), accent, 40);
    };

    const auto firstUserRow = factoryNamesIn ("Bass").size();
    EXPECT_GT (accentPixelsIn (firstUserRow), 20);
    EXPECT_GT (accentPixelsIn (firstUserRow + 1), 20);
    EXPECT_EQ (accentPixelsIn (1), 0);

    // The damaged file is skipped, said once under the list, named in its tooltip.
    EXPECT_TRUE (browser().warningLine.isVisible());
    EXPECT_EQ (browser().warningLine.getText(), "1 preset file could not be read");
    EXPECT_TRUE (browser().warningLine.getTooltip().contains ("Broken.gwpreset"));
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

TEST_F (UserPresetEditorTest, ChoosingAUserRowLoadsItAndTheBarMarksEditsUntilTheyAreUndone)
{
    savePreset (makePreset ("Night Crawl", midnightBassline, 52.5f));
    openEditor();

    const auto row = shownNames().indexOf ("Night Crawl");
    ASSERT_GE (row, 0);
    clickRow (row);

    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), midnightBassline);
    EXPECT_NEAR (value (ParameterIds::groove), 52.5f, 0.01f);
    EXPECT_NEAR (value (ParameterIds::outputGain), -3.5f, 0.01f);
    EXPECT_LT (value (ParameterIds::tempoSync), 0.5f);
    EXPECT_EQ (barText(), "Night Crawl");
    EXPECT_EQ (selectedName(), "Night Crawl");

    struct Move
    {
        const char* id;
        float away, back;
    };

    for (const auto& move : { Move { ParameterIds::groove, 60.0f, 52.5f }, Move { ParameterIds::outputGain, 0.0f, -3.5f }, Move { ParameterIds::tempoSync, 1.0f, 0.0f } })
    {
        setParameterValue (processor.parameters, move.id, move.away);
        EXPECT_EQ (barText(), "Night Crawl*") << move.id;

        setParameterValue (processor.parameters, move.id, move.back);
        EXPECT_EQ (barText(), "Night Crawl") << move.id;
    }

    // Another preset ends the user preset: the bar shows the factory name.
    processor.setCurrentProgram (3);
    EXPECT_EQ (barText(), "Falling Star Sweep");
}

TEST_F (UserPresetEditorTest, SaveAsNewSaveRenameAndDeleteThroughTheirDialogs)
{
    savePreset (makePreset ("Taken", 0));
    openEditor();
    processor.selectPreset (midnightBassline);
    setParameterValue (processor.parameters, ParameterIds::groove, 77.0f);

    // Save as new: the name offered is the sound's, numbered, since a factory
    // preset has it; any Unicode stays in the name.
    actions().handleMenuResult (PresetMenu::saveAsNew);
    ASSERT_EQ (alertWindowsOnDesktop().size(), 1u);
    EXPECT_EQ (alertWindowsOnDesktop().front()->getTextEditorContents (UserPresetActions::nameField), "Midnight Bassline (2)");
    const juce::String name = juce::CharPointer_UTF8 ("Nacht/Kr\xc3\xa4he \xe2\x98\xbe");
    EXPECT_EQ (answerDialog (1, "  " + name + " "), UserPresetActions::saveAsNewTitle);

    const auto file = folder().getChildFile (UserPresetStore::fileNameForName (name));
    UserPreset onDisk;
    ASSERT_TRUE (gloomwick::UserPresetFile::read (file, onDisk).wasOk());
    EXPECT_EQ (onDisk.name, name);
    EXPECT_EQ (onDisk.factoryIndex, midnightBassline);
    EXPECT_NEAR (onDisk.macros[0], 77.0f, 0.01f);
    EXPECT_EQ (barText(), name);
    EXPECT_EQ (selectedName(), name);

    // Save asks first; cancelled, the file keeps the old sound.
    setParameterValue (processor.parameters, ParameterIds::groove, 20.0f);
    EXPECT_EQ (barText(), name + "*");
    actions().handleMenuResult (PresetMenu::save);
    EXPECT_EQ (answerDialog (0), UserPresetActions::saveTitle);
    ASSERT_TRUE (gloomwick::UserPresetFile::read (file, onDisk).wasOk());
    EXPECT_NEAR (onDisk.macros[0], 77.0f, 0.01f);
    EXPECT_EQ (barText(), name + "*");

    actions().handleMenuResult (PresetMenu::save);
    EXPECT_EQ (answerDialog (1), UserPresetActions::saveTitle);
    ASSERT_TRUE (gloomwick::UserPresetFile::read (file, onDisk).wasOk());
    EXPECT_NEAR (onDisk.macros[0], 20.0f, 0.01f);
    EXPECT_EQ (barText(), name);

    // Rename: a name another preset has is refused in a dialog that says so.
    // So is a factory preset's.
    for (const auto& [typed, why] : { std::pair { "taken", "already exists" }, std::pair { "Crypt Pad", "factory preset" } })
    {
        actions().handleMenuResult (PresetMenu::rename);
        EXPECT_EQ (answerDialog (1, juce::String (typed)), UserPresetActions::renameTitle);
        EXPECT_TRUE (takeErrorMessage().contains (why)) << typed;
        EXPECT_TRUE (file.existsAsFile()) << typed;
    }

    actions().handleMenuResult (PresetMenu::rename);
    EXPECT_EQ (answerDialog (1, "Night Crawl"), UserPresetActions::renameTitle);
    EXPECT_FALSE (file.existsAsFile());
    const auto renamed = folder().getChildFile ("Night Crawl.gwpreset");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_EQ (barText(), "Night Crawl");
    EXPECT_TRUE (shownNames().contains ("Night Crawl"));
    EXPECT_FALSE (shownNames().contains (name));

    // Delete asks first; then the file goes and the factory preset's name returns.
    actions().handleMenuResult (PresetMenu::remove);
    EXPECT_EQ (answerDialog (0), UserPresetActions::deleteTitle);
    EXPECT_TRUE (renamed.existsAsFile());

    actions().handleMenuResult (PresetMenu::remove);
    EXPECT_EQ (answerDialog (1), UserPresetActions::deleteTitle);
    EXPECT_FALSE (renamed.existsAsFile());
    EXPECT_EQ (barText(), "Midnight Bassline");
    EXPECT_FALSE (shownNames().contains ("Night Crawl"));
    EXPECT_NEAR (value (ParameterIds::groove), 20.0f, 0.01f);
}

TEST_F (UserPresetEditorTest, ImportExportAndFolderFailuresEndInADialogNeverInSilence)
{
    openEditor();
    processor.selectPreset (velvetDanceBass);

    juce::File nextChoice, startedAt;
    actions().askForFile = [&nextChoice, &startedAt] (bool, const juce::File& start, std::function<void (const juce::File&)> chosen)
    {
        startedAt = start;
        chosen (nextChoice);
    };

    // Export starts in a folder that exists: Documents, or the home folder
    // where there is none (a chooser on a missing folder fails at once).
    {
        const auto home = dataHome.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory().wasOk());
        const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        for (const auto withDocuments : { false, true })
        {
            if (withDocuments)
            {
                ASSERT_TRUE (home.getChildFile ("Documents").createDirectory().wasOk());
            }

            nextChoice = juce::File();
            actions().handleMenuResult (PresetMenu::exportFile);
            EXPECT_EQ (startedAt.getParentDirectory(), withDocuments ? home.getChildFile ("Documents") : home);
            EXPECT_EQ (startedAt.getFileName(), "Velvet Dance Bass.gwpreset");
        }

        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    }

    juce::Array<juce::File> opened;
    auto folderOpens = true;
    actions().openFolderInFileManager = [&opened, &folderOpens] (const juce::File& f)
    {
        opened.add (f);
        return folderOpens;
    };

    // Export writes the sound playing now; a typed name without the extension gets it.
    nextChoice = dataHome.getChildFile ("exported");
    actions().handleMenuResult (PresetMenu::exportFile);
    UserPreset exported;
    ASSERT_TRUE (gloomwick::UserPresetFile::read (dataHome.getChildFile ("exported.gwpreset"), exported).wasOk());
    EXPECT_EQ (exported.name, "Velvet Dance Bass");
    EXPECT_EQ (exported.factoryIndex, velvetDanceBass);

    // Import copies it into the folder and plays it, numbered: the factory
    // preset it was exported from has its name.
    processor.selectPreset (0);
    nextChoice = dataHome.getChildFile ("exported.gwpreset");
    actions().handleMenuResult (PresetMenu::importFile);
    EXPECT_TRUE (folder().getChildFile ("Velvet Dance Bass (2).gwpreset").existsAsFile());
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), velvetDanceBass);
    EXPECT_EQ (barText(), "Velvet Dance Bass (2)");
    EXPECT_TRUE (shownNames().contains ("Velvet Dance Bass (2)"));

    // A file that is not a preset is refused with the reason.
    nextChoice = dataHome.getChildFile ("notes.txt");
    nextChoice.replaceWithText ("hello");
    actions().handleMenuResult (PresetMenu::importFile);
    EXPECT_TRUE (takeErrorMessage().contains ("notes.txt"));

    // A cancelled chooser does nothing.
    nextChoice = juce::File();
    actions().handleMenuResult (PresetMenu::importFile);
    actions().handleMenuResult (PresetMenu::exportFile);
    pumpMessages (20);
    EXPECT_TRUE (alertWindowsOnDesktop().empty());

    // The folder opens in the file manager; when that fails, a dialog says where it is.
    actions().handleMenuResult (PresetMenu::openFolder);
    EXPECT_EQ (opened, juce::Array<juce::File> { folder() });
    folderOpens = false;
    actions().handleMenuResult (PresetMenu::openFolder);
    auto* notice = theOneDialog();
    ASSERT_NE (notice, nullptr);
    EXPECT_TRUE (notice->getDescription().contains (folder().getFullPathName())) << notice->getDescription();

    // Its "Copy path" puts the path where the user can paste it.
    juce::SystemClipboard::copyTextToClipboard ({});
    auto* copyPath = findButton (*notice, UserPresetActions::copyPathButton);
    ASSERT_NE (copyPath, nullptr);
    clickIn (*notice, centreIn (*notice, *copyPath));
    EXPECT_TRUE (pumpUntil ([]
                            { return alertWindowsOnDesktop().empty(); }));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), folder().getFullPathName());

    // A file where the folder should be: saving and opening the folder fail out loud.
    folder().deleteRecursively();
    folder().replaceWithText ("not a folder");
    actions().handleMenuResult (PresetMenu::saveAsNew);
    answerDialog (1, "Anything");
    EXPECT_TRUE (takeErrorMessage().startsWith ("The preset was not saved."));

    opened.clear();
    actions().handleMenuResult (PresetMenu::openFolder);
    EXPECT_TRUE (takeErrorMessage().contains ("could not be created"));
    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (UserPresetEditorTest, DialogIconsAreDrawnWholeInsideTheirWindow)
{
    const auto file = savePreset (makePreset ("Night Crawl", midnightBassline));
    openEditor();
    clickRow (shownNames().indexOf ("Night Crawl"));
    actions().openFolderInFileManager = [] (const juce::File&)
    { return false; };

    // A question (Delete asks first) and a warning (the folder did not open).
    for (const auto item : { PresetMenu::remove, PresetMenu::openFolder })
    {
        actions().handleMenuResult (item);
        auto* window = theOneDialog();
        ASSERT_NE (window, nullptr) << item;

        const auto background = window->findColour (juce::AlertWindow::backgroundColourId);
        const auto image = gloomwick::test::renderOver (*window, background);
        const auto iconPixels = [&] (juce::Rectangle<int> area)
        {
            return area.getWidth() * area.getHeight() - countPixelsNear (image, area, background, 24);
        };

        // The strip left of the text holds the icon and nothing else: something
        // is drawn there, and nothing of it touches the window's top or left
        // edge (inside the frame, away from the rounded corners).
        EXPECT_GT (iconPixels ({ 8, 8, 70, 70 }), 400) << window->getName();
        EXPECT_EQ (iconPixels ({ 8, 2, 72, 4 }), 0) << window->getName() << ": cut off at the top";
        EXPECT_EQ (iconPixels ({ 2, 8, 4, 72 }), 0) << window->getName() << ": cut off at the left";
        closeAllDialogs();
    }

    EXPECT_TRUE (file.existsAsFile());
}

TEST (StartFolders, SavingStartsInAFolderThatExists)
{
    // The stand-alone app's Save current state... and Load a saved state...
    // start from the file they remember, or from here.
    const juce::TemporaryFile scratch;
    const auto home = scratch.getFile();
    const auto documents = home.getChildFile ("Documents");
    const auto kept = home.getChildFile ("states").getChildFile ("song.state");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory().wasOk());

    const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    struct Case
    {
        bool documentsExist;
        juce::String remembered;
        juce::File expected;
    };

    const Case cases[] = {
        { false, {}, home },
        { false, home.getChildFile ("gone/song.state").getFullPathName(), home },
        { false, "song.state", home }, // not a path at all
        { false, kept.getFullPathName(), kept }, // its folder is there (the file need not be)
        { false, kept.getParentDirectory().getFullPathName(), kept.getParentDirectory() },
        { true, {}, documents },
        { true, home.getChildFile ("gone/song.state").getFullPathName(), documents },
    };

    for (const auto& c : cases)
    {
        if (c.documentsExist)
        {
            ASSERT_TRUE (documents.createDirectory().wasOk());
        }

        EXPECT_EQ (gloomwick::ui::StartFolders::forStateFiles (c.remembered), c.expected) << c.remembered << ", Documents " << c.documentsExist;
    }

    ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();
}

TEST (PresetMenuItems, OnlyWhatMakesSenseNowIsEnabled)
{
    struct Case
    {
        bool userPresetCurrent, fileExists;
        juce::StringArray enabled;
    };

    const juce::StringArray always { "Save as new...", "Import...", "Export...", "Open presets folder" };
    const Case cases[] = {
        { false, false, always },
        { true, false, juce::StringArray { "Save as new...", "Save", "Import...", "Export...", "Open presets folder" } },
        { true, true, juce::StringArray { "Save as new...", "Save", "Rename...", "Delete...", "Import...", "Export...", "Open presets folder" } },
    };

    for (const auto& c : cases)
    {
        juce::StringArray enabled;
        const auto menu = PresetMenu::create ({ "Sound", c.userPresetCurrent, c.fileExists });

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (const auto& item = it.getItem(); item.itemID != 0 && item.isEnabled)
                enabled.add (item.text);

        EXPECT_EQ (enabled, c.enabled) << c.userPresetCurrent << c.fileExists;
    }
}

TEST_F (UserPresetEditorTest, MenuOpensFromTheNameByClickOrKeyAndFromARightClickInTheBrowser)
{
    savePreset (makePreset ("Night Crawl", midnightBassline));
    openEditor();
    if (! grabFocusOnDesktop (*editor))
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    const auto dismiss = []
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil ([]
                   { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                   2000);
        pumpMessages (20);
    };

    clickIn (*editor, centreIn (*editor, presetName()));
    EXPECT_NE (waitForMenu(), nullptr) << "click on the name";
    dismiss();

    presetName().grabKeyboardFocus();
    ASSERT_TRUE (presetName().hasKeyboardFocus (false));
    EXPECT_TRUE (pressKeyIn (*editor, juce::KeyPress (juce::KeyPress::returnKey)));
    auto* menu = waitForMenu();
    ASSERT_NE (menu, nullptr) << "Return on the name";

    // The menu is worked from the keyboard: the first item is Save as new.
    pressKeyIn (*menu, juce::KeyPress (juce::KeyPress::downKey));
    pressKeyIn (*menu, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([]
                            { return ! alertWindowsOnDesktop().empty(); },
                            2000));
    EXPECT_EQ (gloomwick::test::alertTitlesOnDesktop(), UserPresetActions::saveAsNewTitle);
    closeAllDialogs();

    // A right-click on a row opens the menu and chooses nothing.
    ASSERT_TRUE (grabFocusOnDesktop (*editor));
    const auto row = shownNames().indexOf ("Night Crawl");
    clickRow (row, juce::ModifierKeys::rightButtonModifier);
    EXPECT_NE (waitForMenu(), nullptr) << "right-click in the browser";
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0);
    EXPECT_FALSE (gloomwick::UserPresets::getCurrent (processor).has_value());
    dismiss();
}

TEST_F (UserPresetEditorTest, RestoredPresetWhoseFileWentOrChangedShowsWhichInBarAndBrowser)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> alter;
        const char* mark;
        bool listedFromFile;
    };

    const Case cases[] = {
        { "untouched", [] (const juce::File&) {}, "", true },
        { "deleted", [] (const juce::File& f)
          { f.deleteFile(); },
          " (missing)",
          false },
        { "changed", [] (const juce::File& f)
          { UserPresetStore (f.getParentDirectory()).overwrite (f, makePreset ("Night Crawl", midnightBassline, 90.0f)); },
          " (changed)",
          true },
    };

    for (const auto& c : cases)
    {
        folder().deleteRecursively();
        const auto file = savePreset (makePreset ("Night Crawl", midnightBassline, 30.0f));

        juce::MemoryBlock state;
        {
            GloomwickAudioProcessor saving;
            UserPreset loaded;
            ASSERT_TRUE (gloomwick::UserPresetFile::read (file, loaded).wasOk());
            gloomwick::UserPresets::load (saving, loaded, file.getFileName());
            saving.getStateInformation (state);
        }

        c.alter (file);
        editor.reset();
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        openEditor();

        const auto expected = juce::String ("Night Crawl") + c.mark;
        EXPECT_EQ (barText(), expected) << c.what;
        EXPECT_NEAR (value (ParameterIds::groove), 30.0f, 0.01f) << c.what;
        EXPECT_EQ (selectedName(), expected) << c.what;
        EXPECT_EQ (shownNames().indexOf (expected), factoryNamesIn ("Bass").size()) << c.what;

        // A missing preset's row plays the values it was saved with again.
        if (! c.listedFromFile)
        {
            setParameterValue (processor.parameters, ParameterIds::groove, 5.0f);
            clickRow (browser().presetList.getSelectedRow());
            EXPECT_NEAR (value (ParameterIds::groove), 30.0f, 0.01f);
            EXPECT_EQ (barText(), expected);
        }
    }
}

TEST_F (UserPresetEditorTest, ArrowsStepThroughUserPresetsAfterTheFactoryPresetsOfTheirCategory)
{
    savePreset (makePreset ("Bass One", 0));
    savePreset (makePreset ("Bass Two", midnightBassline));
    savePreset (makePreset ("Last Door", danceOfShadows));
    openEditor();

    const auto step = [this] (bool forwards)
    {
        EXPECT_TRUE (pressKeyIn (*editor, juce::KeyPress (forwards ? juce::KeyPress::rightKey : juce::KeyPress::leftKey)));
        return barText();
    };

    processor.selectPreset (velvetDanceBass - 1);
    const juce::StringArray forwards { "Velvet Dance Bass", "Bass One", "Bass Two", "Street Fight Intro" };

    for (const auto& expected : forwards)
        EXPECT_EQ (step (true), expected);

    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), streetFightIntro);
    EXPECT_EQ (step (false), "Bass Two");
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), midnightBassline);
    EXPECT_EQ (selectedName(), "Bass Two");
    EXPECT_EQ (step (false), "Bass One");
    EXPECT_EQ (processor.presetSelection.getCurrentIndex(), 0);
    EXPECT_EQ (step (false), "Velvet Dance Bass");

    // The end of the table wraps through the FX user preset; the ">" button does the same.
    processor.selectPreset (danceOfShadows);
    EXPECT_EQ (step (true), "Last Door");
    EXPECT_EQ (step (true), getFactoryPresets()[0].name);
    EXPECT_EQ (step (false), "Last Door");
    clickButton (*findButton (*editor, ">"));
    pumpMessages (20);
    EXPECT_EQ (barText(), getFactoryPresets()[0].name);

    // Hosts still see the factory presets alone.
    EXPECT_EQ (processor.getNumPrograms(), 34);
}

TEST_F (UserPresetEditorTest, ListFollowsFilesAddedChangedAndRemovedInTheFolderWithinASecond)
{
    openEditor();
    EXPECT_EQ (shownNames(), factoryNamesIn ("Bass"));

    const auto ticksOfASecond = [this]
    {
        for (int i = 0; i < 31; ++i)
            editor->timerCallback();
    };

    const auto file = savePreset (makePreset ("Fresh One", midnightBassline));
    ticksOfASecond();
    EXPECT_TRUE (shownNames().contains ("Fresh One"));

    // A preset that plays and is then changed by someone else is marked.
    clickRow (shownNames().indexOf ("Fresh One"));
    EXPECT_EQ (barText(), "Fresh One");
    file.replaceWithText (gloomwick::UserPresetFile::toText (makePreset ("Fresh One", midnightBassline, 99.0f)) + "\n\n");
    ticksOfASecond();
    EXPECT_EQ (barText(), "Fresh One (changed)");

    file.deleteFile();
    ticksOfASecond();
    EXPECT_EQ (barText(), "Fresh One (missing)");
    EXPECT_EQ (shownNames().indexOf ("Fresh One (missing)"), factoryNamesIn ("Bass").size());
}
