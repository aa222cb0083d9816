#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** The editor's support layer: the "?" button's help menu and what its items
    do, and the first-launch dialogs (the quick tour at the very first opening,
    the donation prompt at the fifth).

    Everything it opens is shown asynchronously, after the caller has returned;
    the posted calls hold a weak reference, so they do nothing once the editor
    (and this with it) has gone. The dialogs still open then close with it: a
    host may unload the plug-in's code once its editors are gone.
*/
class HelpLauncher final
{
public:
    HelpLauncher() = default;
    ~HelpLauncher();

    /** Counts an editor opening in the saved state and, once the caller has
        returned, shows the dialog that opening gets, if any.
    */
    void runFirstLaunchChecks (juce::ValueTree& state);

    /** Opens the help menu under its button; the choice goes to handleHelpMenuResult(). */
    void showHelpMenu (juce::Component& button);

    /** Acts on a help menu item ID; 0 (a dismissed menu) and unknown IDs do nothing. */
    void handleHelpMenuResult (int itemId);

    /** Opens the quick tour, whatever the first-launch keys say. */
    void showQuickTour();

    /** Opens the online manual, or says where the installed user guide is when
        no web browser can be started.
    */
    void openManual();

    /** Opens the donation prompt. */
    void showDonationPrompt();

    /** Opens the About box. */
    void showAboutBox();

private:
    void keepTrackOf (juce::Component* dialog);

    /** The dialogs this opened; those still open close with it. */
    juce::Array<juce::Component::SafePointer<juce::Component>> openDialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HelpLauncher)
    JUCE_DECLARE_NON_COPYABLE (HelpLauncher)
};

} // namespace gloomwick::ui
