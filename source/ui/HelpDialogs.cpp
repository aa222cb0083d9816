#include "HelpDialogs.h"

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
                void (*onResult) (int))
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, nullptr);

    for (const auto& button : buttons)
        window->addButton (button.text, button.result, button.shortcut);

    // The window keeps the focus itself, so Return and Escape reach the buttons'
    // shortcuts; handed to the first button, Return would press that one instead.
    window->setWantsKeyboardFocus (true);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([onResult] (int result)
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

juce::String HelpDialogs::aboutBoxMessage()
{
    return juce::String ("Gloomwick\n80s horror-funk mini synth.")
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
juce::Component* HelpDialogs::showQuickTour()
{
    return showAlert (quickTourTitle,
               quickTourMessage(),
               { { "Got it", tourGotIt, returnKey }, { "Open full manual", tourOpenManual, {} } },
               handleQuickTourResult);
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
void HelpDialogs::handleQuickTourResult (int result)
{
    if (result == tourOpenManual)
        WebPages::open (WebPage::manual);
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
