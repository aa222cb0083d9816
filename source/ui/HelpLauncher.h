#pragma once

#include "HelpDialogs.h"
#include "HelpMenu.h"
#include "WebPages.h"
#include "processor/EditorConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace gloomwick::ui
{

//==============================================================================
/** The editor's support layer: the "?" button's help menu and what its items
    do, and the first-launch dialogs (the quick tour at the very first opening,
    the donation prompt at the fifth). The help menu's Tuning submenu loads
    scales and keyboard mappings into the processor's tuning, or goes back to
    the standard one; its Expression submenu sets whether MPE plays and which
    macros pressure and slide drive.

    Everything it opens is shown asynchronously, after the caller has returned;
    the posted calls hold a weak reference, so they do nothing once the editor
    (and this with it) has gone. The dialogs still open then close with it: a
    host may unload the plug-in's code once its editors are gone.
*/
class HelpLauncher final
{
public:
    explicit HelpLauncher (gloomwick::EditorConnection&);
    ~HelpLauncher();

    /** The two kinds of tuning file. */
    enum class TuningFile
    {
        scale, ///< Scala scale, .scl
        mapping ///< Scala keyboard mapping, .kbm
    };

    /** Counts an editor opening in the saved state and, once the caller has
        returned, shows the dialog that opening gets, if any.
    */
    void runFirstLaunchChecks (juce::ValueTree& state);

    /** Opens the help menu under its button; the choice goes to handleHelpMenuResult(). */
    void showHelpMenu (juce::Component& button);

    /** The offered zoom the window shows, for the Zoom submenu's tick (0: none). */
    std::function<int()> zoomShown;

    /** Called with a zoom in per cent chosen in the Zoom submenu. */
    std::function<void (int)> onZoom;

    /** Acts on a help menu item ID; 0 (a dismissed menu) and unknown IDs do nothing. */
    void handleHelpMenuResult (int itemId);

    /** What plays, as the menu and the "?" button's tooltip say it: the
        tuning's description, and whether MIDI tuning messages have changed it
        since it was set.
    */
    HelpMenu::TuningSummary getTuningSummary() const;

    /** The processor's expression settings, and whether MPE plays now, as the
        Expression submenu shows them.
    */
    HelpMenu::ExpressionSummary getExpressionSummary() const;

    /** Opens a file chooser for a scale or a mapping, in the folder of the last
        tuning file (the home folder at first); the chosen file goes to
        loadTuningFile().
    */
    void chooseTuningFile (TuningFile kind);

    /** Loads a scale or mapping file into the tuning. A file that is refused
        leaves the tuning as it was and opens a dialog naming the file, the
        line and the reason. Returns whether the file was loaded.
    */
    bool loadTuningFile (TuningFile kind, const juce::File& file);

    /** The folder a tuning file chooser starts in. */
    juce::File getTuningFolder() const;

    /** Opens the quick tour, whatever the first-launch keys say. */
    void showQuickTour();

    /** Opens the online manual, or says where the installed user guide is when
        no web browser can be started.
    */
    void openManual();

    /** Opens one of the maker's pages in the browser; when none can be
        started, a dialog gives the page's address to copy instead.
    */
    void openPage (WebPage);

    /** Opens the donation prompt. */
    void showDonationPrompt();

    /** Opens the About box. */
    void showAboutBox();

private:
    void keepTrackOf (juce::Component* dialog);

    /** openPage() for the dialogs' buttons, doing nothing once this has gone. */
    HelpDialogs::OpenPage pageOpener();

    gloomwick::EditorConnection& processor;

    /** The open file chooser, if any; it closes with this. */
    std::unique_ptr<juce::FileChooser> tuningChooser;

    /** The dialogs this opened; those still open close with it. */
    juce::Array<juce::Component::SafePointer<juce::Component>> openDialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HelpLauncher)
    JUCE_DECLARE_NON_COPYABLE (HelpLauncher)
};

} // namespace gloomwick::ui
