#include "HelpDialogs.h"

#include "InstalledManual.h"
#include "WebPages.h"

#include <initializer_list>
#include <utility>

namespace
{
struct DialogButton
{
    const char* text;
    int result;
    juce::KeyPress shortcut;
};

/** Opens an alert window without blocking; it reports the pressed button's
    return value and then deletes itself.
*/
juce::Component* showAlert (const juce::String& title,
                            const juce::String& message,
                            std::initializer_list<DialogButton> buttons,
                            std::function<void (int)> onResult)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, nullptr);

    for (const auto& button : buttons)
        window->addButton (button.text, button.result, button.shortcut);

    // The window keeps the focus itself, so Return and Escape reach the buttons'
    // shortcuts; handed to the first button, Return would press that one instead.
    window->setWantsKeyboardFocus (true);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result)
                                                                        { onResult (result); }),
                             true);
    return window;
}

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
             "Click SYNC to lock to your DAW tempo. BYPASS A/Bs the\n"
             "whole thing. The ? button (top right) opens this menu and\n"
             "the manual.\n\n"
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

juce::String HelpDialogs::aboutBoxMessage()
{
    return juce::String ("Gloomwick ") + versionText() + "\n80s horror-funk mini synth."
           + "\n\n"
           + "A free plugin from Kelvorin. Six macros, one mood,\n"
             "and a lot of fog. Built so you can ship a track tonight\n"
             "without thinking about routing."
           + "\n\n"
           + "Gloomwick was built by one person, Joran Vell, in Rotterdam."
           + " If this plugin\nhelped you finish something, buying us a coffee keeps\nthe lab humming."
           + "\n\n"
           + Maker::webHost + "  |  " + Maker::contactEmail;
}

//==============================================================================
juce::Component* HelpDialogs::showQuickTour (std::function<void()> openManual)
{
    return showAlert (quickTourTitle,
                      quickTourMessage(),
                      { { "Got it", tourGotIt, returnKey }, { "Open full manual", tourOpenManual, {} } },
                      [openManual = std::move (openManual)] (int result)
                      { handleQuickTourResult (result, openManual); });
}

juce::Component* HelpDialogs::openManual()
{
    if (WebPages::open (WebPage::manual))
        return nullptr;

    return showManualElsewhere (InstalledManual::locate());
}

juce::String HelpDialogs::manualElsewhereMessage (const juce::File& userGuide)
{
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

    const auto onResult = [userGuide] (int result)
    {
        if (result == copyPath)
            juce::SystemClipboard::copyTextToClipboard (userGuide.getFullPathName());
        else if (result == openGuide)
            userGuide.startAsProcess(); // a text viewer may still be there without a browser
    };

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
    return showAlert (tuningRefusedTitle, tuningRefusedMessage (file, reason), { { "Close", 0, returnKey } }, [] (int) {});
}

juce::Component* HelpDialogs::showDonationPrompt()
{
    return showAlert (donationPromptTitle,
                      donationPromptMessage(),
                      { { "Maybe later", donationMaybeLater, escapeKey }, { "Buy us a beer", donationBuyBeer, returnKey } },
                      handleDonationPromptResult);
}

juce::Component* HelpDialogs::showAboutBox()
{
    return showAlert (aboutBoxTitle,
                      aboutBoxMessage(),
                      { { "Close", aboutClose, returnKey }, { "Buy us a coffee", aboutBuyCoffee, {} }, { "Visit site", aboutVisitSite, {} } },
                      handleAboutBoxResult);
}

//==============================================================================
void HelpDialogs::handleQuickTourResult (int result, const std::function<void()>& openManual)
{
    if (result == tourOpenManual && openManual)
        openManual();
}

void HelpDialogs::handleDonationPromptResult (int result)
{
    if (result == donationBuyBeer)
        WebPages::open (WebPage::donationFirstRun);
}

void HelpDialogs::handleAboutBoxResult (int result)
{
    if (result == aboutBuyCoffee)
        WebPages::open (WebPage::donation);
    else if (result == aboutVisitSite)
        WebPages::open (WebPage::home);
}

} // namespace gloomwick::ui
