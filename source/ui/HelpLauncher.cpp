#include "HelpLauncher.h"

#include "FirstLaunch.h"
#include "HelpDialogs.h"
#include "HelpMenu.h"
#include "WebPages.h"

#include <utility>

namespace gloomwick::ui
{

HelpLauncher::~HelpLauncher()
{
    for (auto& dialog : openDialogs)
        delete dialog.getComponent();
}

void HelpLauncher::runFirstLaunchChecks (juce::ValueTree& state)
{
    const auto dialog = FirstLaunch::recordOpening (state);

    if (dialog == FirstLaunch::Dialog::none)
        return;

    // Shown once the window is built, sized and themed; a host may close the
    // editor first, and the flag written above then keeps the dialog unshown.
    auto showLater = [safeThis = juce::WeakReference<HelpLauncher> (this), dialog]
    {
        if (safeThis == nullptr)
            return;

        if (dialog == FirstLaunch::Dialog::quickTour)
            safeThis->showQuickTour();
        else
            safeThis->showDonationPrompt();
    };

    juce::MessageManager::callAsync (std::move (showLater));
}

void HelpLauncher::showHelpMenu (juce::Component& button)
{
    auto onChoice = [safeThis = juce::WeakReference<HelpLauncher> (this)] (int itemId)
    {
        if (safeThis != nullptr)
            safeThis->handleHelpMenuResult (itemId);
    };

    HelpMenu::create().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button), std::move (onChoice));
}

void HelpLauncher::handleHelpMenuResult (int itemId)
{
    switch (itemId)
    {
        case HelpMenu::quickTour:
            showQuickTour();
            break;
        case HelpMenu::openManual:
            openManual();
            break;
        case HelpMenu::donate:
            WebPages::open (WebPage::donation);
            break;
        case HelpMenu::visitSite:
            WebPages::open (WebPage::home);
            break;
        case HelpMenu::about:
            showAboutBox();
            break;
        default:
            break;
    }
}

void HelpLauncher::keepTrackOf (juce::Component* dialog)
{
    // Dialogs the user has closed leave empty pointers behind; drop them first.
    openDialogs.removeIf ([] (const auto& open)
                          { return open == nullptr; });
    openDialogs.add (dialog);
}

void HelpLauncher::showQuickTour()
{
    // The tour's "Open full manual" opens it as the menu item does, so that a
    // fallback window closes with the editor too.
    auto openManualLater = [safeThis = juce::WeakReference<HelpLauncher> (this)]
    {
        if (safeThis != nullptr)
            safeThis->openManual();
    };

    keepTrackOf (HelpDialogs::showQuickTour (std::move (openManualLater)));
}

void HelpLauncher::openManual()
{
    if (auto* dialog = HelpDialogs::openManual())
        keepTrackOf (dialog);
}

void HelpLauncher::showDonationPrompt()
{
    keepTrackOf (HelpDialogs::showDonationPrompt());
}

void HelpLauncher::showAboutBox()
{
    keepTrackOf (HelpDialogs::showAboutBox());
}

} // namespace gloomwick::ui
