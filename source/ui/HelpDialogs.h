#pragma once

#include "WebPages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** The three support dialogs (the quick tour, the donation prompt and the About
    box) and the notices of the help menu's items: a manual that has to be read
    elsewhere, a tuning file that was refused.

    Each is a non-blocking alert window of its own (no icon, not tied to the
    editor): it takes the keyboard focus, deletes itself when dismissed and
    opens at most one of the maker's pages, chosen by the button pressed,
    through the caller's OpenPage (which says so on screen when no browser
    starts). The callbacks never touch the editor. Each show function returns
    the window so that the editor can close what it opened when it goes away.
*/
struct HelpDialogs final
{
    /** Return values of the dialogs' buttons. */
    enum Result
    {
        tourGotIt = 0,
        tourOpenManual = 1,

        donationMaybeLater = 0,
        donationBuyBeer = 1,

        aboutClose = 0,
        aboutBuyCoffee = 1,
        aboutVisitSite = 2
    };

    static constexpr const char* quickTourTitle = "Gloomwick, the 60-second tour";
    static constexpr const char* donationPromptTitle = "Enjoying Gloomwick?";
    static constexpr const char* aboutBoxTitle = "About Gloomwick";
    static constexpr const char* manualElsewhereTitle = "Gloomwick manual";
    static constexpr const char* tuningRefusedTitle = "Tuning not loaded";
    static constexpr const char* pageElsewhereTitle = "Gloomwick web page";

    /** Opens one of the maker's pages for a dialog's button. */
    using OpenPage = std::function<void (WebPage)>;

    /** The release, as "1.2.3": the project's version, the one gloomwick-render --version prints. */
    static juce::String versionText();

    static juce::String quickTourMessage();
    static juce::String donationPromptMessage();
    static juce::String aboutBoxMessage();

    /** "Got it" (Return) or "Open full manual", which calls openManual (the
        editor's, so that what it opens closes with the editor).
    */
    static juce::Component* showQuickTour (std::function<void()> openManual);

    /** "Maybe later" (Escape) or "Buy us a beer" (Return), which opens the first-run donation page. */
    static juce::Component* showDonationPrompt (OpenPage);

    /** "Close" (Return), "Buy us a coffee" (the donation page) or "Visit site" (the home page). */
    static juce::Component* showAboutBox (OpenPage);

    /** Says that no browser could be started for a page, and gives its
        address: "Close" (Return) and "Copy address".
    */
    static juce::Component* showPageElsewhere (WebPage);
    static juce::String pageElsewhereMessage (WebPage);

    /** Opens the online manual; when no web browser can be started, shows
        where the user guide is installed instead and returns that window.
    */
    static juce::Component* openManual();

    /** Says that no browser could be started and where the installed user guide
        is: "Close" (Return), "Copy path", and "Open user guide" when
        the guide is there to open.
    */
    static juce::Component* showManualElsewhere (const juce::File& userGuide);
    static juce::String manualElsewhereMessage (const juce::File& userGuide);

    /** Says that a scale or keyboard mapping file was refused, and why: the
        file, then the reason as the reader gave it ("line N: reason"). "Close"
        (Return).
    */
    static juce::Component* showTuningRefused (const juce::File& file, const juce::String& reason);
    static juce::String tuningRefusedMessage (const juce::File& file, const juce::String& reason);

    /** What a dialog's button does: opens the page it stands for, if any. */
    static void handleQuickTourResult (int result, const std::function<void()>& openManual);
    static void handleDonationPromptResult (int result, const OpenPage&);
    static void handleAboutBoxResult (int result, const OpenPage&);

    HelpDialogs() = delete;
};

} // namespace gloomwick::ui
