#include "helpers/DialogTestHelpers.h"
#include "helpers/UiTestHelpers.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/FirstLaunch.h"
#include "ui/HelpDialogs.h"
#include "ui/HelpMenu.h"
#include "ui/InstalledManual.h"
#include "ui/PluginEditor.h"
#include "ui/WebPages.h"

#include <memory>
#include <vector>

using gloomwick::test::alertTitlesOnDesktop;
using gloomwick::test::alertWindowsOnDesktop;
using gloomwick::test::clickButton;
using gloomwick::test::closeAllDialogs;
using gloomwick::test::findButton;
using gloomwick::test::grabFocusOnDesktop;
using gloomwick::test::pressKeyIn;
using gloomwick::test::pumpMessages;
using gloomwick::test::pumpUntil;
using gloomwick::test::putOnDesktop;
using gloomwick::test::WebPageRecorder;
using gloomwick::ui::FirstLaunch;
using gloomwick::ui::HelpDialogs;
using gloomwick::ui::HelpMenu;
using gloomwick::ui::Maker;
using gloomwick::ui::WebPage;
using gloomwick::ui::WebPages;

namespace
{
const juce::String site = "https://kelvorin.audio";
const juce::String manualPage = site + "/manual/gloomwick";
const juce::String donationPage = site + "/donate?from=gloomwick";
const juce::String firstRunDonationPage = site + "/donate?from=gloomwick-firstrun";

//==============================================================================
/** An editor on a state that has had its first opening, so nothing pops up by itself. */
class HelpMenuTest : public ::testing::Test
{
protected:
    HelpMenuTest()
    {
        gloomwick::test::tolerateXErrors();
        processor.parameters.state.setProperty (FirstLaunch::tourSeenKey, true, nullptr);
        processor.parameters.state.setProperty (FirstLaunch::launchCountKey, 1, nullptr);
        editor = std::make_unique<GloomwickAudioProcessorEditor> (processor);
        pumpMessages (40);
    }

    ~HelpMenuTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        closeAllDialogs();
        EXPECT_TRUE (alertWindowsOnDesktop().empty());
        editor.reset();
        pumpMessages (20);
    }

    juce::String keys() const { return gloomwick::test::describeFirstLaunchKeys (processor.parameters.state); }

    /** The one dialog on the desktop, after the posted calls have run. */
    juce::AlertWindow* waitForDialog()
    {
        pumpUntil ([]
                   { return ! alertWindowsOnDesktop().empty(); },
                   1000);
        const auto windows = alertWindowsOnDesktop();
        EXPECT_EQ (windows.size(), 1u);
        return windows.empty() ? nullptr : windows.front();
    }

    /** The open popup menu: the modal component that is not an alert window. */
    static juce::Component* currentMenu()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return dynamic_cast<juce::AlertWindow*> (modal) == nullptr ? modal : nullptr;
    }

    /** Clicks "?" where it is in the window, through the window's peer as the
        mouse would, and waits for the menu. A menu closes itself when its
        process loses the focus, which a loaded display can take away for a
        moment as the menu opens: like a player, this clicks again, three
        times at most. Nothing when the menu never opened.
    */
    juce::Component* openMenuWithAClick()
    {
        for (int attempt = 0; attempt < 3 && currentMenu() == nullptr; ++attempt)
        {
            if (! grabFocusOnDesktop (*editor))
                return nullptr;

            gloomwick::test::clickIn (*editor, gloomwick::test::centreIn (*editor, *findButton (*editor, "?")));
            pumpUntil ([]
                       { return currentMenu() != nullptr; },
                       3000);
        }

        return currentMenu();
    }

    /** The window on the desktop that shows a menu item with this text, the
        newest first; nothing if none does.
    */
    static juce::Component* menuWindowWith (const juce::String& text)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = desktop.getComponent (i); window != nullptr && gloomwick::test::menuItemIn (*window, text))
                return window;

        return nullptr;
    }

    /** The texts of the items that lead to an item of a menu: its submenus'
        items, then its own; empty if the menu has no such item.
    */
    static juce::StringArray pathTo (const juce::PopupMenu& menu, int itemId)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu != nullptr)
            {
                auto inner = pathTo (*item.subMenu, itemId);

                if (! inner.isEmpty())
                {
                    inner.insert (0, item.text);
                    return inner;
                }
            }
            else if (item.itemID == itemId)
            {
                return { item.text };
            }
        }

        return {};
    }

    /** The texts that lead to an item of the "?" menu; empty for a number
        that no item gives. The items' texts do not depend on the tuning, the
        zoom or the expression the menu is made for.
    */
    static juce::StringArray menuPathTo (int itemId) { return pathTo (HelpMenu::create ({}, 100, {}), itemId); }

    /** Chooses an item of the "?" menu as a player does with the mouse: a
        click on "?", then the mouse onto the items that lead to it, resting on
        a submenu's item until its menu opens, and a click on the item. A menu
        that closes itself on the way (see openMenuWithAClick()) is opened
        again, three times at most. False if the item never showed.
    */
    bool chooseInMenu (int itemId)
    {
        const auto path = menuPathTo (itemId);

        if (! editor->isOnDesktop())
            putOnDesktop (*editor);

        // A menu follows the display's own pointer as well as the window's
        // events, so the pointer goes along, and back where it was after.
        const auto pointerBefore = juce::Desktop::getMousePosition();
        const juce::ScopeGuard pointerBack { [pointerBefore]
                                             {
                                                 juce::Desktop::setMousePosition (pointerBefore);
                                                 pumpMessages (20);
                                             } };

        for (int attempt = 0; attempt < 3 && ! path.isEmpty(); ++attempt)
        {
            juce::Component::SafePointer<juce::Component> window (openMenuWithAClick());

            for (int i = 0; i < path.size() && window != nullptr; ++i)
            {
                const auto place = gloomwick::test::menuItemIn (*window, path[i]);

                if (! place)
                    break;

                juce::Desktop::setMousePosition (window->localPointToGlobal (*place));

                if (i == path.size() - 1)
                {
                    // A menu takes no click in its first quarter of a second,
                    // which a hand could not give it anyway.
                    pumpMessages (300);

                    if (window == nullptr)
                        break;

                    gloomwick::test::clickIn (*window, *place);
                    return true;
                }

                gloomwick::test::mouseIn (*window, *place);
                pumpUntil ([&]
                           { return window == nullptr || menuWindowWith (path[i + 1]) != nullptr; },
                           3000);
                window = menuWindowWith (path[i + 1]);
            }

            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessages (20);
        }

        ADD_FAILURE() << "the menu did not show " << path.joinIntoString (" > ") << " (item " << itemId << ")";
        return false;
    }

    static juce::Component* waitForMenu()
    {
        pumpUntil ([]
                   { return currentMenu() != nullptr; },
                   10000);
        return currentMenu();
    }

    WebPageRecorder pages;
    GloomwickAudioProcessor processor;
    std::unique_ptr<GloomwickAudioProcessorEditor> editor;
};

/** "text=returnValue" for each button, in order. */
juce::StringArray describeButtons (juce::AlertWindow& window)
{
    juce::StringArray texts;

    for (int i = 0; i < window.getNumButtons(); ++i)
        if (auto* button = window.getButton (i))
            texts.add (button->getButtonText() + "=" + juce::String (button->getCommandID()));

    return texts;
}

/** The message text, as the window hands it to a screen reader after its title. */
juce::String messageOf (juce::AlertWindow& window)
{
    return window.getDescription().fromFirstOccurrenceOf (window.getName() + ". ", false, false);
}

/** A menu's entries in order: "ID text" with "(disabled)" and "(ticked)" marks,
    "[header]", "---", and "text > (entries / ...)" for a submenu.
*/
juce::String describeMenu (const juce::PopupMenu& menu, const char* separator = " | ")
{
    juce::StringArray entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            entries.add ("---");
        else if (item.isSectionHeader)
            entries.add ("[" + item.text + "]");
        else if (item.subMenu != nullptr)
            entries.add (item.text + " > (" + describeMenu (*item.subMenu, " / ") + ")");
        else
            entries.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)") + (item.isTicked ? " (ticked)" : ""));
    }

    return entries.joinIntoString (separator);
}

/** The Tuning submenu of the "?" menu as the launcher would show it now, without the load items. */
juce::String describeTuningMenu (const gloomwick::ui::HelpLauncher& launcher)
{
    auto entries = juce::StringArray::fromTokens (describeMenu (HelpMenu::createTuningMenu (launcher.getTuningSummary()), "\n"), "\n", {});
    EXPECT_EQ (entries.size(), 4);
    entries.removeRange (1, 2);
    return entries.joinIntoString (" / ");
}

/** The ticked items of a menu and its submenus, as "Submenu > item". */
juce::StringArray tickedItems (const juce::PopupMenu& menu, const juce::String& path = {})
{
    juce::StringArray ticked;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.subMenu != nullptr)
            ticked.addArray (tickedItems (*item.subMenu, path + item.text + " > "));
        else if (item.isTicked)
            ticked.add (path + item.text);
    }

    return ticked;
}

/** The items shown ticked in the pop-up menus on the desktop, as a screen
    reader finds them, sorted.
*/
juce::StringArray tickedOnScreen()
{
    juce::StringArray ticked;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            for (auto* child : window->getChildren())
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem && handler->getCurrentState().isChecked())
                    ticked.add (handler->getTitle());

    ticked.sort (false);
    return ticked;
}

/** A prepared processor with a help launcher on it, and blocks to play through it. */
struct LauncherRig
{
    void playBlock (juce::MidiBuffer midi) { processor.processBlock (buffer, midi); }

    static GloomwickAudioProcessor& prepared (GloomwickAudioProcessor& p)
    {
        p.prepareToPlay (48000.0, 256);
        return p;
    }

    GloomwickAudioProcessor processor;
    gloomwick::ui::HelpLauncher launcher { prepared (processor) };
    juce::AudioBuffer<float> buffer { 2, 256 };
};

/** The disabled line of the Expression submenu as the launcher would show it now. */
juce::String mpeLineOf (const gloomwick::ui::HelpLauncher& launcher)
{
    const auto menu = HelpMenu::createExpressionMenu (launcher.getExpressionSummary());

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == HelpMenu::mpeStatus)
            return it.getItem().text + (it.getItem().isEnabled ? " (enabled)" : "");

    return "(no MPE line)";
}

/** A file in a fresh temporary folder, holding a text. */
struct TextFile
{
    TextFile (const juce::String& name, const juce::String& text)
        : file (folder.getFile().getChildFile (name))
    {
        EXPECT_TRUE (folder.getFile().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
    }

    ~TextFile() { folder.getFile().deleteRecursively(); }

    juce::TemporaryFile folder;
    juce::File file;
};

/** The file chooser dialog on the desktop, once it has opened. */
juce::FileChooserDialogBox* fileChooserOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            return box;

    return nullptr;
}

juce::FileChooserDialogBox* waitForFileChooser()
{
    pumpUntil ([]
               { return fileChooserOnDesktop() != nullptr; },
               3000);
    return fileChooserOnDesktop();
}

const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
const juce::String standardLine = "Standard tuning (12-TET, A4 = 440 Hz)";
const juce::String justScale = "! just.scl\nFive-limit just\n 3\n 5/4\n 3/2\n 2/1\n";
const juce::String justLine = "Five-limit just (3 notes), key 60 = 261.626 Hz";

} // namespace

//==============================================================================
TEST (WebPagesTest, EveryPageIsAFixedAddressOnTheMakersHost)
{
    WebPageRecorder pages;

    const std::pair<WebPage, juce::String> cases[] = {
        { WebPage::manual, manualPage },
        { WebPage::donation, donationPage },
        { WebPage::donationFirstRun, firstRunDonationPage },
        { WebPage::home, site }, // no trailing slash
    };

    for (const auto& [page, address] : cases)
    {
        EXPECT_EQ (WebPages::addressOf (page), address);

        // What reaches the browser is the same text, query and all.
        pages.opened.clear();
        WebPages::open (page);
        EXPECT_EQ (pages.opened, juce::StringArray (address));
    }

    // The host and address are the plug-in's own company metadata.
    EXPECT_EQ (juce::String ("https://") + Maker::webHost, JucePlugin_ManufacturerWebsite);
    EXPECT_EQ (juce::String (Maker::contactEmail), JucePlugin_ManufacturerEmail);
}

TEST (HelpMenuLayout, SectionsItemsAndIdsInOrder)
{
    const HelpMenu::TuningSummary standard { "Standard tuning (12-TET, A4 = 440 Hz)", true };

    const juce::StringArray expected {
        "[Help]",
        "14 Quick tour",
        "10 Open manual (browser)",
        "---",
        "Tuning > (20 Standard tuning (12-TET, A4 = 440 Hz) (disabled) / 21 Load scale (.scl)" + ellipsis + " / 22 Load keyboard mapping (.kbm)" + ellipsis + " / 23 Standard tuning (ticked))",
        "Zoom > (30 75 % / 31 100 % / 32 125 % (ticked) / 33 150 % / 34 175 % / 35 200 %)",
        "Expression > ([MPE] / 43 MPE is playing (disabled) / 40 Automatic (when the controller asks) / 41 On (ticked) / 42 Off / --- / "
        "Pressure drives > (50 Nothing / 51 GROOVE / 52 FRIGHT / 53 NEON / 54 PUNCH / 55 SPACE (ticked) / 56 AGE) / "
        "Slide and mod wheel drive > (60 Nothing (ticked) / 61 GROOVE / 62 FRIGHT / 63 NEON / 64 PUNCH / 65 SPACE / 66 AGE))",
        "---",
        "[Support]",
        "11 Buy us a coffee or beer",
        "12 Visit kelvorin.audio",
        "---",
        "13 About Gloomwick",
    };
    const HelpMenu::ExpressionSummary expression { gloomwick::dsp::MpeMode::on, true, { 4, gloomwick::dsp::ExpressionTargets::none } };
    EXPECT_EQ (describeMenu (HelpMenu::create (standard, 125, expression)), expected.joinIntoString (" | "));
}

//==============================================================================
TEST_F (HelpMenuTest, EachMenuChoiceOpensExactlyItsPageOrDialogAndLeavesTheKeysAlone)
{
    struct Case
    {
        int itemId;
        juce::String page;
        juce::String dialog;
    };

    const Case cases[] = {
        { HelpMenu::quickTour, {}, HelpDialogs::quickTourTitle },
        { HelpMenu::openManual, manualPage, {} },
        { HelpMenu::donate, donationPage, {} },
        { HelpMenu::visitSite, site, {} },
        { HelpMenu::about, {}, HelpDialogs::aboutBoxTitle },
        // Results no item gives: a menu closed without a choice, and numbers
        // of no item, which the editor hands on from the menu as they come.
        { 0, {}, {} },
        { 15, {}, {} },
        { -1, {}, {} },
    };

    const auto keysBefore = keys();

    for (const auto& c : cases)
    {
        pages.opened.clear();

        if (menuPathTo (c.itemId).isEmpty())
            editor->handleHelpMenuResult (c.itemId);
        else
            EXPECT_TRUE (chooseInMenu (c.itemId));

        pumpMessages (60);

        EXPECT_EQ (pages.opened, c.page.isEmpty() ? juce::StringArray() : juce::StringArray (c.page)) << c.itemId;
        EXPECT_EQ (alertTitlesOnDesktop(), c.dialog) << c.itemId;
        closeAllDialogs();
    }

    // Even the tour from the menu is no first launch.
    EXPECT_EQ (keys(), keysBefore);
}

TEST_F (HelpMenuTest, QuestionMarkButtonOpensTheMenuAndItsChoiceReachesTheEditor)
{
    putOnDesktop (*editor);
    const auto keysBefore = keys();

    struct Case
    {
        const char* name;
        std::vector<int> keyCodes;
        juce::String page;
        juce::String dialog;
    };

    const auto down = juce::KeyPress::downKey, up = juce::KeyPress::upKey, enter = juce::KeyPress::returnKey;

    const Case cases[] = {
        { "dismissed", { juce::KeyPress::escapeKey }, {}, {} },
        { "first item", { down, enter }, {}, HelpDialogs::quickTourTitle },
        { "second item", { down, down, enter }, manualPage, {} },
        { "last item", { up, enter }, {}, HelpDialogs::aboutBoxTitle },
    };

    for (const auto& c : cases)
    {
        pages.opened.clear();

        // As a user does: the plug-in's window has the focus when its button is clicked.
        auto* menu = openMenuWithAClick();
        ASSERT_NE (menu, nullptr) << c.name;

        for (const auto keyCode : c.keyCodes)
        {
            pressKeyIn (*menu, juce::KeyPress (keyCode));
            pumpMessages (10);
        }

        EXPECT_TRUE (pumpUntil ([]
                                { return juce::Component::getCurrentlyModalComponent() == nullptr || ! alertWindowsOnDesktop().empty(); }))
            << c.name;
        pumpMessages (60);

        EXPECT_EQ (pages.opened, c.page.isEmpty() ? juce::StringArray() : juce::StringArray (c.page)) << c.name;
        EXPECT_EQ (alertTitlesOnDesktop(), c.dialog) << c.name;
        closeAllDialogs();
    }

    EXPECT_EQ (keys(), keysBefore);
}

TEST_F (HelpMenuTest, MenuChoiceAfterTheEditorHasGoneDoesNothing)
{
    putOnDesktop (*editor);
    ASSERT_TRUE (grabFocusOnDesktop (*editor));
    editor->showHelpMenu();
    ASSERT_NE (waitForMenu(), nullptr);

    editor.reset();
    pumpMessages (60);

    // The menu may have gone with its button; if it is still up, choose from it.
    if (auto* menu = currentMenu())
    {
        pressKeyIn (*menu, juce::KeyPress (juce::KeyPress::downKey));
        pressKeyIn (*menu, juce::KeyPress (juce::KeyPress::returnKey));
    }

    pumpMessages (100);
    EXPECT_EQ (currentMenu(), nullptr);
    EXPECT_EQ (alertTitlesOnDesktop(), "");
    EXPECT_TRUE (pages.opened.isEmpty());
}

//==============================================================================
TEST_F (HelpMenuTest, DialogsHaveTheirButtonsInOrderAndEachButtonOpensExactlyItsPage)
{
    using Show = void (GloomwickAudioProcessorEditor::*)();

    struct Case
    {
        Show show;
        juce::String title;
        juce::StringArray buttons;
        juce::String press;
        juce::String page;
    };

    const juce::StringArray tourButtons { "Got it=0", "Open full manual=1" };
    const juce::StringArray promptButtons { "Maybe later=0", "Buy us a beer=1" };
    const juce::StringArray aboutButtons { "Close=0", "Buy us a coffee=1", "Visit site=2" };

    const auto tour = &GloomwickAudioProcessorEditor::showQuickTour;
    const auto prompt = &GloomwickAudioProcessorEditor::showDonationPrompt;
    const auto about = &GloomwickAudioProcessorEditor::showAboutBox;

    // "press" is a button's text or a key.
    const Case cases[] = {
        // clang-format off
        { tour,   HelpDialogs::quickTourTitle,      tourButtons,   "Got it",           {} },
        { tour,   HelpDialogs::quickTourTitle,      tourButtons,   "Open full manual", manualPage },
        { tour,   HelpDialogs::quickTourTitle,      tourButtons,   "<return>",         {} },
        { prompt, HelpDialogs::donationPromptTitle, promptButtons, "Maybe later",      {} },
        { prompt, HelpDialogs::donationPromptTitle, promptButtons, "Buy us a beer",    firstRunDonationPage },
        { prompt, HelpDialogs::donationPromptTitle, promptButtons, "<return>",         firstRunDonationPage },
        { prompt, HelpDialogs::donationPromptTitle, promptButtons, "<escape>",         {} },
        { about,  HelpDialogs::aboutBoxTitle,       aboutButtons,  "Close",            {} },
        { about,  HelpDialogs::aboutBoxTitle,       aboutButtons,  "Buy us a coffee",  donationPage },
        { about,  HelpDialogs::aboutBoxTitle,       aboutButtons,  "Visit site",       site },
        { about,  HelpDialogs::aboutBoxTitle,       aboutButtons,  "<return>",         {} },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        const auto what = c.title + ": " + c.press;
        pages.opened.clear();

        (editor.get()->*c.show)();
        auto* window = waitForDialog();
        ASSERT_NE (window, nullptr) << what;

        EXPECT_EQ (window->getName(), c.title) << what;
        EXPECT_EQ (describeButtons (*window), c.buttons) << what;
        EXPECT_TRUE (window->isCurrentlyModal (false)) << what;

        if (c.press == "<return>")
            EXPECT_TRUE (pressKeyIn (*window, juce::KeyPress (juce::KeyPress::returnKey))) << what;
        else if (c.press == "<escape>")
            EXPECT_TRUE (pressKeyIn (*window, juce::KeyPress (juce::KeyPress::escapeKey))) << what;
        else
            clickButton (*findButton (*window, c.press));

        // The dialog closes and deletes itself; at most its one page opens.
        EXPECT_TRUE (pumpUntil ([]
                                { return alertWindowsOnDesktop().empty(); }))
            << what;
        pumpMessages (20);
        EXPECT_EQ (pages.opened, c.page.isEmpty() ? juce::StringArray() : juce::StringArray (c.page)) << what;
    }
}

TEST_F (HelpMenuTest, WithoutABrowserTheManualSaysWhereTheInstalledUserGuideIs)
{
    pages.browserStarts = false;
    const auto guide = gloomwick::ui::InstalledManual::locate();

    // From the menu, and from the quick tour's button.
    const std::function<void()> routes[] = {
        [this]
        { EXPECT_TRUE (chooseInMenu (HelpMenu::openManual)); },
        [this]
        {
            editor->showQuickTour();
            if (auto* tour = waitForDialog())
                clickButton (*findButton (*tour, "Open full manual"));
        },
    };

    for (const auto& route : routes)
    {
        pages.opened.clear();
        route();

        ASSERT_TRUE (pumpUntil ([]
                                { return alertTitlesOnDesktop() == HelpDialogs::manualElsewhereTitle; },
                                3000))
            << alertTitlesOnDesktop();
        EXPECT_EQ (pages.opened, juce::StringArray (manualPage)) << "the browser was tried first";

        auto* window = alertWindowsOnDesktop().front();
        const auto message = messageOf (*window);
        EXPECT_TRUE (message.contains (manualPage)) << message;
        EXPECT_TRUE (message.endsWith ("\n" + guide.getFullPathName())) << message;
        EXPECT_TRUE (guide.getFullPathName().endsWith ("share/doc/gloomwick/docs/user-guide.md")) << guide.getFullPathName();

        // "Copy path" puts the guide's path where the user can paste it.
        juce::SystemClipboard::copyTextToClipboard ({});
        clickButton (*findButton (*window, "Copy path"));
        EXPECT_TRUE (pumpUntil ([]
                                { return alertWindowsOnDesktop().empty(); }));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), guide.getFullPathName());
    }

    // A browser that starts shows the page and nothing else.
    pages.browserStarts = true;
    EXPECT_TRUE (chooseInMenu (HelpMenu::openManual));
    pumpMessages (60);
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

TEST_F (HelpMenuTest, WithoutABrowserTheSupportLinksGiveTheirAddressToCopy)
{
    pages.browserStarts = false;
    putOnDesktop (*editor);

    // A dialog's button pressed as the window receives a click.
    const auto clickInDialog = [this] (const juce::String& buttonText)
    {
        if (auto* window = waitForDialog())
            if (auto* button = findButton (*window, buttonText))
                gloomwick::test::clickIn (*window, gloomwick::test::centreIn (*window, *button));
    };

    struct Route
    {
        const char* name;
        std::function<void()> act;
        juce::String address;
    };

    const Route routes[] = {
        { "menu: coffee or beer", [this]
          { EXPECT_TRUE (chooseInMenu (HelpMenu::donate)); },
          donationPage },
        { "menu: visit site", [this]
          { EXPECT_TRUE (chooseInMenu (HelpMenu::visitSite)); },
          site },
        { "About: Buy us a coffee", [&]
          {
              editor->showAboutBox();
              clickInDialog ("Buy us a coffee");
          },
          donationPage },
        { "About: Visit site", [&]
          {
              editor->showAboutBox();
              clickInDialog ("Visit site");
          },
          site },
        { "prompt: Buy us a beer", [&]
          {
              editor->showDonationPrompt();
              clickInDialog ("Buy us a beer");
          },
          firstRunDonationPage },
    };

    for (const auto& route : routes)
    {
        pages.opened.clear();
        route.act();

        ASSERT_TRUE (pumpUntil ([]
                                { return alertTitlesOnDesktop() == HelpDialogs::pageElsewhereTitle; },
                                3000))
            << route.name << ": " << alertTitlesOnDesktop();
        EXPECT_EQ (pages.opened, juce::StringArray (route.address)) << route.name << ": the browser was tried first";

        auto* window = alertWindowsOnDesktop().front();
        EXPECT_TRUE (messageOf (*window).contains ("\n" + route.address + "\n")) << route.name << ": " << messageOf (*window);

        juce::SystemClipboard::copyTextToClipboard ({});
        clickInDialog ("Copy address");
        EXPECT_TRUE (pumpUntil ([]
                                { return alertWindowsOnDesktop().empty(); }))
            << route.name;
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), route.address) << route.name;
    }

    // The notice closes with the editor, like the dialogs it came from.
    EXPECT_TRUE (chooseInMenu (HelpMenu::visitSite));
    ASSERT_TRUE (pumpUntil ([]
                            { return ! alertWindowsOnDesktop().empty(); }));
    editor.reset();
    pumpMessages (20);
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

TEST (InstalledManualTest, TheFirstPrefixHoldingTheUserGuideWins)
{
    const juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    const auto empty = root.getChildFile ("empty"), user = root.getChildFile ("user"), system = root.getChildFile ("system");

    for (const auto& prefix : { user, system })
        ASSERT_TRUE (prefix.getChildFile (gloomwick::ui::InstalledManual::pathInPrefix).create().wasOk());

    using gloomwick::ui::InstalledManual;
    EXPECT_EQ (InstalledManual::findIn ({ empty, user, system }), user.getChildFile (InstalledManual::pathInPrefix));
    EXPECT_EQ (InstalledManual::findIn ({ empty, system, user }), system.getChildFile (InstalledManual::pathInPrefix));
    EXPECT_EQ (InstalledManual::findIn ({ empty }), juce::File());

    root.deleteRecursively();
}

TEST_F (HelpMenuTest, DialogsCloseWithTheirEditor)
{
    // A host may unload the plug-in once its editor is gone: nothing it opened may stay.
    editor->showAboutBox();
    editor->showQuickTour();
    ASSERT_TRUE (pumpUntil ([]
                            { return alertWindowsOnDesktop().size() == 2; }));

    editor.reset();
    EXPECT_TRUE (alertWindowsOnDesktop().empty());

    pumpMessages (60);
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
    EXPECT_TRUE (pages.opened.isEmpty());
}

//==============================================================================
TEST_F (HelpMenuTest, DialogsShowTheirWholeMessage)
{
    for (const auto show : { &GloomwickAudioProcessorEditor::showQuickTour, &GloomwickAudioProcessorEditor::showDonationPrompt, &GloomwickAudioProcessorEditor::showAboutBox })
    {
        (editor.get()->*show)();
        auto* window = waitForDialog();
        ASSERT_NE (window, nullptr);

        const auto expected = window->getName() == HelpDialogs::quickTourTitle        ? HelpDialogs::quickTourMessage()
                              : window->getName() == HelpDialogs::donationPromptTitle ? HelpDialogs::donationPromptMessage()
                                                                                      : HelpDialogs::aboutBoxMessage();
        EXPECT_EQ (messageOf (*window), expected) << window->getName();

        // Every line shows whole, so each breaks only where the text does: the
        // message is as wide as its longest line, inside the window.
        ASSERT_EQ (window->getNumCustomComponents(), 1) << window->getName();
        const auto* shown = window->getCustomComponent (0);
        const auto font = window->getLookAndFeel().getAlertWindowMessageFont();
        EXPECT_TRUE (window->getLocalBounds().reduced (8).contains (shown->getBounds())) << window->getName();

        for (const auto& line : juce::StringArray::fromLines (expected))
            EXPECT_LE (juce::GlyphArrangement::getStringWidth (font, line), static_cast<float> (shown->getWidth()))
                << window->getName() << ": " << line;

        // And it is drawn there, in the window's text colour.
        const auto image = gloomwick::test::renderOver (*window, juce::Colours::black);
        EXPECT_GT (gloomwick::test::countPixelsNear (image, shown->getBounds(), window->findColour (juce::AlertWindow::textColourId), 60), 200) << window->getName();

        closeAllDialogs();
    }
}

TEST (HelpDialogTexts, TourLinesUpTheMacrosAndNumbersItsSteps)
{
    const auto lines = juce::StringArray::fromLines (HelpDialogs::quickTourMessage());

    // The six macros in knob order, each description starting in the same column.
    const char* const macros[] = { "GROOVE", "FRIGHT", "NEON", "PUNCH", "SPACE", "AGE" };
    const auto first = lines.indexOf ("  GROOVE   rhythm and movement");
    ASSERT_GE (first, 0);

    for (int i = 0; i < 6; ++i)
    {
        const auto& line = lines[first + i];
        EXPECT_TRUE (line.startsWith ("  " + juce::String (macros[i]) + " ")) << line;
        EXPECT_EQ (line.substring (2, 11).trim(), macros[i]) << line;
        EXPECT_TRUE (line[10] == ' ' && line[11] != ' ') << line;
    }

    // A blank line, then steps 1 to 4 on consecutive lines; step 1 loads a bass preset.
    EXPECT_EQ (lines[first + 6], "");

    for (int step = 1; step <= 4; ++step)
        EXPECT_TRUE (lines[first + 6 + step].startsWith (juce::String (step) + ". ")) << lines[first + 6 + step];

    EXPECT_TRUE (lines[first + 7].containsIgnoreCase ("bass"));
    EXPECT_TRUE (lines[first + 8] == "2. Play a slow held note in the low octave.");
    EXPECT_TRUE (HelpDialogs::quickTourMessage().endsWith ("\n\nThat is it. Now go ship a track."));

    // SYNC starts on: the tour says so rather than asking for a click that
    // would turn it off.
    GloomwickAudioProcessor processor;
    ASSERT_EQ (processor.getParameterValue (ParameterIds::tempoSync), 1.0f);
    EXPECT_FALSE (HelpDialogs::quickTourMessage().contains ("Click SYNC"));
    EXPECT_TRUE (lines.contains ("SYNC is on: GROOVE and the echo follow your DAW tempo."));

    // Its prose lines, like the About box's, break only where a sentence ends.
    for (const auto& line : lines)
    {
        if (line.isNotEmpty() && ! line.startsWith ("  "))
        {
            EXPECT_TRUE (line.endsWithChar ('.') || line.endsWithChar (':')) << line;
        }
    }
}

TEST (HelpDialogTexts, AboutBoxHasFourParagraphsEndingWithHostAndAddress)
{
    // Paragraphs are separated by blank lines.
    const auto blocks = juce::StringArray::fromTokens (HelpDialogs::aboutBoxMessage().replace ("\n\n", "\x01"), "\x01", {});
    ASSERT_EQ (blocks.size(), 4) << HelpDialogs::aboutBoxMessage();

    // The release the build was made from, as three numbers.
    const auto version = HelpDialogs::versionText();
    EXPECT_EQ (juce::StringArray::fromTokens (version, ".", {}).size(), 3) << version;
    EXPECT_TRUE (version.containsOnly ("0123456789.")) << version;
    EXPECT_EQ (blocks[0], "Gloomwick " + version + "\n80s horror-funk mini synth.");
    EXPECT_TRUE (blocks[1].startsWith ("A free plugin from Kelvorin."));
    EXPECT_TRUE (blocks[2].endsWith ("buying us a coffee keeps the lab humming.")) << blocks[2];
    EXPECT_EQ (blocks[3], "kelvorin.audio  |  hello@kelvorin.audio");

    // The prose breaks its lines only where a sentence ends.
    for (const auto& block : { blocks[1], blocks[2] })
        for (const auto& line : juce::StringArray::fromLines (block))
            EXPECT_TRUE (line.endsWithChar ('.')) << line;
}

//==============================================================================
TEST (TuningMenu, SaysWhatPlaysAndTicksOnlyTheUntouchedStandardTuning)
{
    LauncherRig rig;
    auto& processor = rig.processor;
    auto& launcher = rig.launcher;

    EXPECT_EQ (describeTuningMenu (launcher), "20 " + standardLine + " (disabled) / 23 Standard tuning (ticked)");

    ASSERT_TRUE (processor.tuning.loadScale (justScale).wasOk());
    EXPECT_EQ (describeTuningMenu (launcher), "20 " + justLine + " (disabled) / 23 Standard tuning");

    // A MIDI tuning message retunes what plays while the loaded tuning stays
    // standard: the menu must not claim plain 12-TET then.
    launcher.handleHelpMenuResult (HelpMenu::standardTuning);
    rig.playBlock ({});
    EXPECT_EQ (describeTuningMenu (launcher), "20 " + standardLine + " (disabled) / 23 Standard tuning (ticked)");

    const juce::uint8 retuneA4[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 69, 70, 0x20, 0x00 };
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::createSysExMessage (retuneA4, (int) sizeof (retuneA4)), 10);
    rig.playBlock (midi);
    EXPECT_EQ (describeTuningMenu (launcher), "20 " + standardLine + "; changed by MIDI tuning messages (disabled) / 23 Standard tuning");

    // "Standard tuning" drops the MIDI changes too, from the next block on.
    launcher.handleHelpMenuResult (HelpMenu::standardTuning);
    rig.playBlock ({});
    EXPECT_EQ (describeTuningMenu (launcher), "20 " + standardLine + " (disabled) / 23 Standard tuning (ticked)");
    EXPECT_DOUBLE_EQ (processor.synth.getTuning().hz[69], 440.0);
}

TEST_F (HelpMenuTest, TuningFilesLoadOrAreRefusedWithTheLineAndReasonAndTheTooltipFollows)
{
    using Kind = gloomwick::ui::HelpLauncher::TuningFile;
    auto& launcher = editor->getHelpLauncher();
    auto& helpButton = *findButton (*editor, "?");

    const auto tooltipSays = [&helpButton] (const juce::String& line)
    {
        return pumpUntil ([&]
                          { return helpButton.getTooltip() == "Manual, donate, about\nTuning: " + line; },
                          2000);
    };

    ASSERT_TRUE (tooltipSays (standardLine)) << helpButton.getTooltip();

    struct Case
    {
        const char* name;
        Kind kind;
        const char* fileName;
        const char* text; // nullptr: no such file
        juce::String reason; // empty: loads
        juce::String playsAfter;
    };

    const juce::String justAt432 = "Five-limit just (3 notes), key 69 = 432 Hz";

    // One after another: a refusal leaves whatever the case before loaded.
    const Case cases[] = {
        { "scale with a word for a pitch", Kind::scale, "broken.scl", "desc\n2\nfifth\n2/1\n", "line 3: ", standardLine },
        { "missing file", Kind::scale, "missing.scl", nullptr, "no such file", standardLine },
        { "good scale", Kind::scale, "just.scl", justScale.toRawUTF8(), {}, justLine },
        { "mapping at 0 Hz", Kind::mapping, "zero.kbm", "0\n0\n127\n60\n69\n0.0\n0\n", "line 6: ", justLine },
        { "scale read as a mapping", Kind::mapping, "just.kbm", justScale.toRawUTF8(), "line 2: ", justLine },
        { "good mapping", Kind::mapping, "a432.kbm", "0\n0\n127\n60\n69\n432.0\n0\n", {}, justAt432 },
    };

    for (const auto& c : cases)
    {
        TextFile file (c.fileName, c.text != nullptr ? c.text : "");
        if (c.text == nullptr)
            file.file.deleteFile();

        EXPECT_EQ (launcher.loadTuningFile (c.kind, file.file), c.reason.isEmpty()) << c.name;
        pumpMessages (40);

        if (c.reason.isEmpty())
        {
            EXPECT_TRUE (alertWindowsOnDesktop().empty()) << c.name;
        }
        else
        {
            ASSERT_EQ (alertTitlesOnDesktop(), HelpDialogs::tuningRefusedTitle) << c.name;
            const auto message = messageOf (*alertWindowsOnDesktop().front());
            EXPECT_TRUE (message.startsWith (file.file.getFullPathName() + "\n")) << c.name << ": " << message;
            EXPECT_TRUE (message.contains (c.reason)) << c.name << ": " << message;
            EXPECT_TRUE (pressKeyIn (*alertWindowsOnDesktop().front(), juce::KeyPress (juce::KeyPress::returnKey))) << c.name;
            EXPECT_TRUE (pumpUntil ([]
                                    { return alertWindowsOnDesktop().empty(); }))
                << c.name;
        }

        EXPECT_EQ (launcher.getTuningSummary().description, c.playsAfter) << c.name;
        EXPECT_TRUE (tooltipSays (c.playsAfter)) << c.name << ": " << helpButton.getTooltip();
    }

    // A host restoring an earlier state is shown too, as is "Standard tuning".
    juce::MemoryBlock tunedState;
    processor.getStateInformation (tunedState);

    EXPECT_TRUE (chooseInMenu (HelpMenu::standardTuning));
    EXPECT_TRUE (tooltipSays (standardLine)) << helpButton.getTooltip();

    processor.setStateInformation (tunedState.getData(), (int) tunedState.getSize());
    EXPECT_TRUE (tooltipSays (justAt432)) << helpButton.getTooltip();
}

TEST_F (HelpMenuTest, LoadItemsOpenAChooserForTheirKindInTheLastFolderUsed)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own file dialog would open, which a test cannot drive";

    TextFile scale ("just.scl", justScale);
    const auto mappingNextToIt = scale.file.getSiblingFile ("d.kbm");

    // The first chooser starts at home and shows scales only; choosing one loads it.
    EXPECT_TRUE (chooseInMenu (HelpMenu::loadScale));
    auto* box = waitForFileChooser();
    ASSERT_NE (box, nullptr);
    auto* browser = gloomwick::test::findChild<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_TRUE (browser->isFileSuitable (scale.file));
    EXPECT_FALSE (browser->isFileSuitable (mappingNextToIt));

    browser->setFileName (scale.file.getFullPathName());
    clickButton (*findButton (*box, "Open"));
    ASSERT_TRUE (pumpUntil ([this]
                            { return processor.tuning.getDescription() == justLine; },
                            3000))
        << processor.tuning.getDescription();
    ASSERT_TRUE (pumpUntil ([]
                            { return fileChooserOnDesktop() == nullptr; },
                            3000));

    // The next starts where that file was, and shows mappings only; cancelling changes nothing.
    EXPECT_TRUE (chooseInMenu (HelpMenu::loadMapping));
    box = waitForFileChooser();
    ASSERT_NE (box, nullptr);
    browser = gloomwick::test::findChild<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), scale.file.getParentDirectory());
    EXPECT_TRUE (browser->isFileSuitable (mappingNextToIt));
    EXPECT_FALSE (browser->isFileSuitable (scale.file));

    clickButton (*findButton (*box, "Cancel"));
    EXPECT_TRUE (pumpUntil ([]
                            { return fileChooserOnDesktop() == nullptr; },
                            3000));
    pumpMessages (60);
    EXPECT_EQ (processor.tuning.getDescription(), justLine);
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

TEST_F (HelpMenuTest, TuningSubmenuWorksFromTheKeyboard)
{
    putOnDesktop (*editor);
    ASSERT_TRUE (processor.tuning.loadScale (justScale).wasOk());
    ASSERT_TRUE (grabFocusOnDesktop (*editor));

    // Return on the focused "?" opens the menu.
    auto& helpButton = *findButton (*editor, "?");
    helpButton.grabKeyboardFocus();
    ASSERT_TRUE (helpButton.hasKeyboardFocus (false));
    ASSERT_TRUE (pressKeyIn (*editor, juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_NE (waitForMenu(), nullptr);

    // Down to "Tuning", right into it (past the description line to "Load
    // scale"), down twice to "Standard tuning", Return.
    const auto down = juce::KeyPress::downKey;
    for (const auto keyCode : { down, down, down, juce::KeyPress::rightKey, down, down, juce::KeyPress::returnKey })
    {
        auto* menu = currentMenu();
        ASSERT_NE (menu, nullptr);
        pressKeyIn (*menu, juce::KeyPress (keyCode));
        pumpMessages (20);
    }

    EXPECT_TRUE (pumpUntil ([this]
                            { return processor.tuning.isStandard(); },
                            3000));
    EXPECT_EQ (currentMenu(), nullptr);
    EXPECT_TRUE (alertWindowsOnDesktop().empty());
}

//==============================================================================
TEST (ExpressionMenu, SaysWhetherMpePlaysAndIgnoresIdsOutsideItsItems)
{
    LauncherRig rig;
    auto& launcher = rig.launcher;

    // Automatic waits for a controller's MPE configuration message.
    rig.playBlock ({});
    EXPECT_EQ (mpeLineOf (launcher), "MPE is not playing");
    rig.playBlock (juce::MPEMessages::setLowerZone (15));
    EXPECT_EQ (mpeLineOf (launcher), "MPE is playing");

    launcher.handleHelpMenuResult (HelpMenu::mpeOff);
    rig.playBlock ({});
    EXPECT_EQ (mpeLineOf (launcher), "MPE is not playing");

    launcher.handleHelpMenuResult (HelpMenu::mpeOn);
    rig.playBlock ({});
    EXPECT_EQ (mpeLineOf (launcher), "MPE is playing");

    // The IDs next to the Expression items, and its disabled line, change nothing.
    const auto before = launcher.getExpressionSummary();

    for (const auto itemId : { int (HelpMenu::mpeStatus), 44, 49, 57, 59, 67 })
    {
        launcher.handleHelpMenuResult (itemId);
        const auto after = launcher.getExpressionSummary();
        EXPECT_TRUE (after.mpe == before.mpe && after.targets == before.targets) << itemId;
    }
}

TEST_F (HelpMenuTest, ExpressionIsChosenInTheMenuTickedNextTimeAndSavedInTheState)
{
    using gloomwick::dsp::MpeMode;

    putOnDesktop (*editor);

    if (! grabFocusOnDesktop (*editor))
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    const auto down = juce::KeyPress::downKey, right = juce::KeyPress::rightKey;

    struct Case
    {
        const char* name;
        std::vector<int> keys; ///< inside the Expression submenu, which opens on "Automatic"
        MpeMode mpe;
        int pressure, slide;
        juce::StringArray ticked;
    };

    // One after another, from a new instance's automatic MPE, pressure on
    // FRIGHT and slide on NEON.
    const Case cases[] = {
        // clang-format off
        { "MPE on",                 { down },                                                 MpeMode::on,        1,  2, { "On", "Pressure drives > FRIGHT", "Slide and mod wheel drive > NEON" } },
        { "pressure drives AGE",    { down, down, down, right, down, down, down, down, down, down }, MpeMode::on, 5,  2, { "On", "Pressure drives > AGE", "Slide and mod wheel drive > NEON" } },
        { "slide drives nothing",   { down, down, down, down, right },                        MpeMode::on,        5, -1, { "On", "Pressure drives > AGE", "Slide and mod wheel drive > Nothing" } },
        { "MPE automatic",          {},                                                       MpeMode::automatic, 5, -1, { "Automatic (when the controller asks)", "Pressure drives > AGE", "Slide and mod wheel drive > Nothing" } },
        { "pressure drives GROOVE", { down, down, down, right, down },                        MpeMode::automatic, 0, -1, { "Automatic (when the controller asks)", "Pressure drives > GROOVE", "Slide and mod wheel drive > Nothing" } },
        { "slide drives SPACE",     { down, down, down, down, right, down, down, down, down, down }, MpeMode::automatic, 0, 4, { "Automatic (when the controller asks)", "Pressure drives > GROOVE", "Slide and mod wheel drive > SPACE" } },
        { "MPE off",                { down, down },                                           MpeMode::off,       0,  4, { "Off", "Pressure drives > GROOVE", "Slide and mod wheel drive > SPACE" } },
        // clang-format on
    };

    // "?" clicked where it is in the window, then down past Quick tour, the
    // manual, Tuning and Zoom to Expression and into it, then the keys given.
    const auto openExpressionAndPress = [this, down, right] (const std::vector<int>& keysInside)
    {
        ASSERT_NE (openMenuWithAClick(), nullptr) << "the menu never opened";

        std::vector<int> keys (5, down);
        keys.push_back (right);
        keys.insert (keys.end(), keysInside.begin(), keysInside.end());

        for (const auto key : keys)
        {
            auto* menu = currentMenu();
            ASSERT_NE (menu, nullptr);
            pressKeyIn (*menu, juce::KeyPress (key));
            pumpMessages (20);
        }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto keys = c.keys;
        keys.push_back (juce::KeyPress::returnKey);
        openExpressionAndPress (keys);

        EXPECT_TRUE (pumpUntil ([]
                                { return currentMenu() == nullptr; },
                                3000));

        const auto& settings = processor.getExpressionSettings();
        EXPECT_EQ (settings.getMpeMode(), c.mpe);
        EXPECT_EQ (settings.getTargets(), (gloomwick::dsp::ExpressionTargets { c.pressure, c.slide }));

        // The next menu the button opens ticks what was chosen, and only that.
        const auto launcher = editor->getHelpLauncher().getExpressionSummary();
        EXPECT_EQ (tickedItems (HelpMenu::createExpressionMenu (launcher)).joinIntoString (", "), c.ticked.joinIntoString (", "));
    }

    // The open menu shows the ticks too: the Expression submenu and, opened
    // from it, what pressure drives.
    openExpressionAndPress ({ down, down, down, right });
    EXPECT_EQ (tickedOnScreen().joinIntoString (", "), "GROOVE, Off");
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpUntil ([]
                            { return currentMenu() == nullptr; },
                            3000));

    // The choice travels with the host's project into a new instance.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    GloomwickAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getExpressionSettings().getMpeMode(), MpeMode::off);
    EXPECT_EQ (restored.getExpressionSettings().getTargets(), (gloomwick::dsp::ExpressionTargets { 0, 4 }));
}
