/*
 * Builds the help menu's dialogs as non-blocking alert windows whose message is laid out line by
 * line, not wrapped by the stock window. Each show function picks a title, a message from one of
 * the message functions and a list of buttons, and hands them to showAlert. showAlert creates a
 * HelpAlert, adds the buttons with their return values and shortcut keys, and enters a modal state
 * that deletes the window once it is dismissed. The pressed button's value reaches a lambda that
 * does nothing, copies text, launches a file or calls one of the handle…Result functions. Those
 * pass the choice on to the caller's callback.
 */
#include "HelpDialogs.h"

#include "InstalledManual.h"
#include "WebPages.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
// One button for showAlert: its label, the value the modal callback receives when it is pressed,
// and a shortcut key, where a default-constructed KeyPress means none.
struct DialogButton
{
    const char* text;
    int result;
    juce::KeyPress shortcut;
};

/** A dialog's message, line by line as the text breaks it, at the size of its
    longest line. The stock alert window lays its message out itself and, to
    even out its last two lines, narrows it until it wraps lines in the middle
    of a sentence; a dialog as wide as this never does.
*/
class MessageLines final : public juce::Component
{
public:
    // Splits the message at its line breaks and takes the pixel width of the widest line, rounded
    // up, plus 2, as its width; its height is the line count times lineHeight(). For example,
    // lines up to 300.3 px wide in a 16 px font, 4 lines: 303 x 80.
    MessageLines (const juce::String& message, juce::Font fontToUse)
        : lines (juce::StringArray::fromLines (message)), font (std::move (fontToUse))
    {
        auto widest = 0.0f;

        for (const auto& line : lines)
            widest = juce::jmax (widest, juce::GlyphArrangement::getStringWidth (font, line));

        setSize (static_cast<int> (std::ceil (widest)) + 2, lines.size() * lineHeight());
        // Static text: neither this nor any child takes mouse clicks.
        setInterceptsMouseClicks (false, false);
        // The title carries the whole message, so the staticText accessibility handler below has
        // text to report.
        setTitle (message);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (findColour (juce::AlertWindow::textColourId));
        g.setFont (font);

        // Row i starts at i * lineHeight(); the false turns off shortening with an ellipsis, and
        // the component's width already fits the widest line.
        for (int i = 0; i < lines.size(); ++i)
            g.drawText (lines[i], 0, i * lineHeight(), getWidth(), lineHeight(), juce::Justification::centredLeft, false);
    }

private:
    // 1.2 times the font height, rounded up (16 px gives 19.2, so 20). Both the size and paint()
    // use it, so the rows fill the component exactly.
    int lineHeight() const { return static_cast<int> (std::ceil (font.getHeight() * 1.2f)); }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
    }

    juce::StringArray lines;
    juce::Font font;
};

/** An alert window that shows its message through MessageLines. */
class HelpAlert final : public juce::AlertWindow
{
public:
    // The base gets an empty message so it lays out no text of its own; the message font comes
    // from the window's look and feel, which the base has already set up.
    HelpAlert (const juce::String& title, const juce::String& message)
        : juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, nullptr)
        , messageLines (message, getLookAndFeel().getAlertWindowMessageFont())
    {
        addCustomComponent (&messageLines);

        // What the stock window says to a screen reader: the title, then the message.
        setDescription (title + ". " + message);
    }

    // Members are destroyed before the base, so the child is taken out first; otherwise the window
    // would still list a destroyed component. Index 0 works because it is the only custom
    // component.
    ~HelpAlert() override { removeCustomComponent (0); }

private:
    MessageLines messageLines;
};

/** Opens an alert window without blocking; it reports the pressed button's
    return value and then deletes itself.
*/
juce::Component* showAlert (const juce::String& title,
                            const juce::String& message,
                            std::initializer_list<DialogButton> buttons,
                            std::function<void (int)> onResult)
{
    // Ownership passes to the modal state below, which deletes the window on dismissal.
    auto* window = new HelpAlert (title, message);

    for (const auto& button : buttons)
        window->addButton (button.text, button.result, button.shortcut);

    // The window keeps the focus itself, so Return and Escape reach the buttons'
    // shortcuts; handed to the first button, Return would press that one instead.
    window->setWantsKeyboardFocus (true);

    // The last true deletes the window when it is dismissed. The call returns at once, and
    // onResult runs later with the pressed button's value.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result)
                                                                        { onResult (result); }),
                             true);
    return window;
}

// Shortcuts shared by the dialogs' buttons.
const juce::KeyPress returnKey { juce::KeyPress::returnKey };
const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
} // namespace

namespace gloomwick::ui
{

//==============================================================================
juce::String HelpDialogs::quickTourMessage()
{
    // The names are padded so the descriptions line up in a fixed-width font.
    return juce::String ("Six knobs, one mood. That is the whole synth.\n\n"
                         "  GROOVE   rhythm and movement\n"
                         "  FRIGHT   horror and tension (detune + wobble)\n"
                         "  NEON     chorus and shine\n"
                         "  PUNCH    attack and impact\n"
                         "  SPACE    reverb and delay\n"
                         "  AGE      tape and vinyl\n\n")
           + "1. Load a bass preset with the < > arrows at the top centre."
           + "\n2. Play a slow held note in the low octave.\n"
             "3. Sweep GROOVE up while the note holds.\n"
             "4. Push FRIGHT and AGE for the haunted, dusty version.\n\n"
             "SYNC is on: GROOVE and the echo follow your DAW tempo.\n"
             "BYPASS A/Bs the whole thing.\n"
             "The ? button (top right) opens this menu and the manual.\n\n"
             "That is it. Now go ship a track.";
}

juce::String HelpDialogs::donationPromptMessage()
{
    return "Gloomwick is free, and it stays free.\n\n"
           "If it helped you finish a track, a beer keeps the\n"
           "next horror-funk plugin shipping.\n\n"
           "No pressure. The plugin keeps working either way.";
}

juce::String HelpDialogs::versionText()
{
    // The build passes the project's release, the one the render tool prints too.
    return JucePlugin_VersionString;
}

// Each paragraph is separated by a blank line; the last line joins the web host and the contact
// address with a bar.
juce::String HelpDialogs::aboutBoxMessage()
{
    return juce::String ("Gloomwick ") + versionText() + "\n80s horror-funk mini synth."
           + "\n\n"
           // Each line ends where a sentence does; the dialog is as wide as the longest.
           + "A free plugin from Kelvorin. Six macros, one mood, and a lot of fog.\n"
             "Built so you can ship a track tonight without thinking about routing."
           + "\n\n"
           + "Gloomwick was built by one person, Joran Vell, in Rotterdam.\n"
             "If this plugin helped you finish something, buying us a coffee keeps the lab humming."
           + "\n\n"
           + Maker::webHost + "  |  " + Maker::contactEmail;
}

//==============================================================================
juce::String HelpDialogs::pageElsewhereMessage (WebPage page)
{
    // The address stands on a line of its own, so a long address sets the dialog's width.
    return "No web browser could be started for\n" + WebPages::addressOf (page)
           + "\n\nCopy the address to open it in a browser of your choice.";
}

juce::Component* HelpDialogs::showPageElsewhere (WebPage page)
{
    // Local button values: Close, which Return also presses, is 0.
    enum
    {
        close = 0,
        copyAddress = 1
    };

    return showAlert (pageElsewhereTitle,
                      pageElsewhereMessage (page),
                      { { "Close", close, returnKey }, { "Copy address", copyAddress, {} } },
                      [address = WebPages::addressOf (page)] (int result)
                      {
                          // The address is captured when the dialog opens, so the clipboard gets
                          // the same text the message shows.
                          if (result == copyAddress)
                              juce::SystemClipboard::copyTextToClipboard (address);
                      });
}

// The buttons return the Result values that handleQuickTourResult compares against.
juce::Component* HelpDialogs::showQuickTour (std::function<void()> openManual)
{
    return showAlert (quickTourTitle,
                      quickTourMessage(),
                      { { "Got it", tourGotIt, returnKey }, { "Open full manual", tourOpenManual, {} } },
                      [openManual = std::move (openManual)] (int result)
                      { handleQuickTourResult (result, openManual); });
}

// nullptr means a browser opened and there is no window for the caller to track.
juce::Component* HelpDialogs::openManual()
{
    if (WebPages::open (WebPage::manual))
        return nullptr;

    return showManualElsewhere (InstalledManual::locate());
}

juce::String HelpDialogs::manualElsewhereMessage (const juce::File& userGuide)
{
    // The wording depends on whether the guide exists; the path is shown either way.
    return "No web browser could be started for the online manual at\n"
           + WebPages::addressOf (WebPage::manual) + "\n\n"
           + (userGuide.existsAsFile() ? "The user guide is installed on this computer:\n"
                                       : "The packages install the user guide as\n")
           + userGuide.getFullPathName();
}

juce::Component* HelpDialogs::showManualElsewhere (const juce::File& userGuide)
{
    enum
    {
        close = 0,
        copyPath = 1,
        openGuide = 2
    };

    // Shared by both button layouts; the File is captured by value and outlives this call.
    const auto onResult = [userGuide] (int result)
    {
        if (result == copyPath)
            juce::SystemClipboard::copyTextToClipboard (userGuide.getFullPathName());
        else if (result == openGuide)
            userGuide.startAsProcess(); // a text viewer may still be there without a browser
    };

    // "Open user guide" appears only when the file exists. Each button keeps a fixed value, so
    // onResult works with either list.
    if (userGuide.existsAsFile())
        return showAlert (manualElsewhereTitle,
                          manualElsewhereMessage (userGuide),
                          { { "Close", close, returnKey }, { "Open user guide", openGuide, {} }, { "Copy path", copyPath, {} } },
                          onResult);

    return showAlert (manualElsewhereTitle,
                      manualElsewhereMessage (userGuide),
                      { { "Close", close, returnKey }, { "Copy path", copyPath, {} } },
                      onResult);
}

juce::String HelpDialogs::tuningRefusedMessage (const juce::File& file, const juce::String& reason)
{
    return file.getFullPathName() + "\n" + reason + "\n\nThe tuning stays as it was.";
}

juce::Component* HelpDialogs::showTuningRefused (const juce::File& file, const juce::String& reason)
{
    // A single button, so the result carries no choice and the callback is empty.
    return showAlert (tuningRefusedTitle, tuningRefusedMessage (file, reason), { { "Close", 0, returnKey } }, [] (int) {});
}

juce::Component* HelpDialogs::showDonationPrompt (OpenPage openPage)
{
    // Escape means "Maybe later" and Return means "Buy us a beer"; only the latter opens a page.
    return showAlert (donationPromptTitle,
                      donationPromptMessage(),
                      { { "Maybe later", donationMaybeLater, escapeKey }, { "Buy us a beer", donationBuyBeer, returnKey } },
                      [openPage = std::move (openPage)] (int result)
                      { handleDonationPromptResult (result, openPage); });
}

juce::Component* HelpDialogs::showAboutBox (OpenPage openPage)
{
    return showAlert (aboutBoxTitle,
                      aboutBoxMessage(),
                      { { "Close", aboutClose, returnKey }, { "Buy us a coffee", aboutBuyCoffee, {} }, { "Visit site", aboutVisitSite, {} } },
                      [openPage = std::move (openPage)] (int result)
                      { handleAboutBoxResult (result, openPage); });
}

//==============================================================================
void HelpDialogs::handleQuickTourResult (int result, const std::function<void()>& openManual)
{
    // An empty openManual is skipped rather than called.
    if (result == tourOpenManual && openManual)
        openManual();
}

void HelpDialogs::handleDonationPromptResult (int result, const OpenPage& openPage)
{
    if (result == donationBuyBeer && openPage)
        openPage (WebPage::donationFirstRun);
}

void HelpDialogs::handleAboutBoxResult (int result, const OpenPage& openPage)
{
    // With no page opener, neither "Buy us a coffee" nor "Visit site" does anything.
    if (! openPage)
        return;

    if (result == aboutBuyCoffee)
        openPage (WebPage::donation);
    else if (result == aboutVisitSite)
        openPage (WebPage::home);
}

} // namespace gloomwick::ui
