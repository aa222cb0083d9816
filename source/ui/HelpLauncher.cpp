#include "HelpLauncher.h"

#include "FirstLaunch.h"
#include "HelpDialogs.h"
#include "HelpMenu.h"
#include "WebPages.h"

#include "processor/EditorConnection.h"
#include "processor/ExpressionSettings.h"
#include "processor/TuningState.h"

#include <utility>

namespace gloomwick::ui
{

HelpLauncher::HelpLauncher (gloomwick::EditorConnection& processorToUse)
    : processor (processorToUse)
{
}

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

    HelpMenu::create (getTuningSummary(), zoomShown != nullptr ? zoomShown() : 0, getExpressionSummary()).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button), std::move (onChoice));
}

void HelpLauncher::handleHelpMenuResult (int itemId)
{
    if (const auto zoom = HelpMenu::zoomOf (itemId); zoom > 0)
    {
        if (onZoom != nullptr)
            onZoom (zoom);

        return;
    }

    auto& expression = processor.getExpressionSettings();

    if (const auto mode = HelpMenu::mpeModeOf (itemId))
        return expression.setMpeMode (*mode);

    if (const auto macro = HelpMenu::pressureTargetOf (itemId))
        return expression.setPressureTarget (*macro);

    if (const auto macro = HelpMenu::slideTargetOf (itemId))
        return expression.setSlideTarget (*macro);

    switch (itemId)
    {
        case HelpMenu::quickTour:
            showQuickTour();
            break;
        case HelpMenu::openManual:
            openManual();
            break;
        case HelpMenu::donate:
            openPage (WebPage::donation);
            break;
        case HelpMenu::visitSite:
            openPage (WebPage::home);
            break;
        case HelpMenu::about:
            showAboutBox();
            break;
        case HelpMenu::loadScale:
            chooseTuningFile (TuningFile::scale);
            break;
        case HelpMenu::loadMapping:
            chooseTuningFile (TuningFile::mapping);
            break;
        case HelpMenu::standardTuning:
            processor.getTuning().resetToStandard();
            break;
        default:
            break;
    }
}

//==============================================================================
HelpMenu::TuningSummary HelpLauncher::getTuningSummary() const
{
    // MIDI tuning messages change only what the audio thread plays, until the
    // next tuning is set; say so, or the line would claim a tuning no longer heard.
    const auto retunedByMidi = processor.isRetunedByMidi();
    auto description = processor.getTuning().getDescription();

    if (retunedByMidi)
        description << "; changed by MIDI tuning messages";

    return { description, processor.getTuning().isStandard() && ! retunedByMidi };
}

HelpMenu::ExpressionSummary HelpLauncher::getExpressionSummary() const
{
    const auto& expression = processor.getExpressionSettings();
    return { expression.getMpeMode(), processor.isMpeActive(), expression.getTargets() };
}

juce::File HelpLauncher::getTuningFolder() const
{
    const auto& folder = processor.getTuning().lastFileFolder;
    return folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void HelpLauncher::chooseTuningFile (TuningFile kind)
{
    const auto isScale = kind == TuningFile::scale;

    tuningChooser = std::make_unique<juce::FileChooser> (isScale ? "Load scale" : "Load keyboard mapping",
                                                         getTuningFolder(),
                                                         isScale ? "*.scl" : "*.kbm");

    auto onChosen = [safeThis = juce::WeakReference<HelpLauncher> (this), kind] (const juce::FileChooser& chooser)
    {
        if (safeThis == nullptr)
            return;

        if (const auto file = chooser.getResult(); file != juce::File())
            safeThis->loadTuningFile (kind, file);
    };

    tuningChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (onChosen));
}

bool HelpLauncher::loadTuningFile (TuningFile kind, const juce::File& file)
{
    // The folder is remembered even for a refused file: the next try is likely a neighbour.
    if (file.getParentDirectory().isDirectory())
        processor.getTuning().lastFileFolder = file.getParentDirectory();

    const auto result = kind == TuningFile::scale ? processor.getTuning().loadScaleFile (file)
                                                  : processor.getTuning().loadMappingFile (file);

    if (result.failed())
        keepTrackOf (HelpDialogs::showTuningRefused (file, result.getErrorMessage()));

    return result.wasOk();
}

//==============================================================================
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

void HelpLauncher::openPage (WebPage page)
{
    if (! WebPages::open (page))
        keepTrackOf (HelpDialogs::showPageElsewhere (page));
}

void HelpLauncher::showDonationPrompt()
{
    keepTrackOf (HelpDialogs::showDonationPrompt (pageOpener()));
}

void HelpLauncher::showAboutBox()
{
    keepTrackOf (HelpDialogs::showAboutBox (pageOpener()));
}

HelpDialogs::OpenPage HelpLauncher::pageOpener()
{
    // A dialog's button opens the page as the menu does, so that a notice in
    // its place closes with the editor too.
    return [safeThis = juce::WeakReference<HelpLauncher> (this)] (WebPage page)
    {
        if (safeThis != nullptr)
            safeThis->openPage (page);
    };
}

} // namespace gloomwick::ui
