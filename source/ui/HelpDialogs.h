#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** The three support dialogs: the quick tour, the donation prompt and the About
    box.

    Each is a non-blocking alert window of its own (no icon, not tied to the
    editor): it takes the keyboard focus, deletes itself when dismissed and
    opens at most one of the maker's pages, chosen by the button pressed. The
    callbacks never touch the editor. Each show function returns the window so
    that the editor can close what it opened when it goes away.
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

    static juce::String quickTourMessage();
    static juce::String donationPromptMessage();
    static juce::String aboutBoxMessage();

    /** "Got it" (Return) or "Open full manual", which opens the manual. */
    static juce::Component* showQuickTour();

    /** "Maybe later" (Escape) or "Buy us a beer" (Return), which opens the first-run donation page. */
    static juce::Component* showDonationPrompt();

    /** "Close" (Return), "Buy us a coffee" (the donation page) or "Visit site" (the home page). */
    static juce::Component* showAboutBox();

    /** What a dialog's button does: opens the page it stands for, if any. */
    static void handleQuickTourResult (int result);
    static void handleDonationPromptResult (int result);
    static void handleAboutBoxResult (int result);

    HelpDialogs() = delete;
};

} // namespace gloomwick::ui
