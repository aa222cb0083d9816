#pragma once

#include "DialogLookAndFeel.h"
#include "PresetMenu.h"
#include "UserPresetLibrary.h"
#include "processor/EditorConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace gloomwick::ui
{

//==============================================================================
/** What the preset menu's items do: the name and confirmation dialogs, the file
    choosers, the store's operations, and an error dialog with the store's own
    words whenever one fails.

    Nothing here blocks: every dialog and chooser reports back through a
    callback that holds a weak reference, so a choice made after the editor has
    gone does nothing. Dialogs still open close with this object.
*/
class UserPresetActions final
{
public:
    UserPresetActions (gloomwick::EditorConnection&, UserPresetLibrary&);
    ~UserPresetActions();

    /** The menu's state for the sound playing now. */
    PresetMenu::Context getMenuContext();

    /** Opens the preset menu at a component; the choice goes to handleMenuResult(). */
    void showMenu (juce::Component& target);

    /** Acts on a menu item ID; 0 (a dismissed menu) and unknown IDs do nothing. */
    void handleMenuResult (int itemId);

    /** The bar's text for the sound playing now: the factory preset's name, or
        the user preset's with "*" once edited and a mark when its file went
        missing or changed.
    */
    juce::String describeCurrentSound();

    //==============================================================================
    /** Called after the folder or the current preset changed, for the editor to
        show it.
    */
    std::function<void()> onChange;

    /** Asks for a file: to open (saving false) or to write. Calls back with the
        chosen file, or with no file when cancelled. Tests put their own in.
    */
    using FileAsker = std::function<void (bool saving, const juce::File& start, std::function<void (const juce::File&)> chosen)>;
    FileAsker askForFile;

    /** Opens a folder in the desktop's file manager; false when it cannot. */
    std::function<bool (const juce::File&)> openFolderInFileManager;

    /** Dialog titles, for the tests to tell the dialogs apart. */
    static constexpr const char* saveAsNewTitle = "Save as new preset";
    static constexpr const char* saveTitle = "Save preset";
    static constexpr const char* renameTitle = "Rename preset";
    static constexpr const char* deleteTitle = "Delete preset";
    static constexpr const char* errorTitle = "Presets";

    /** The name field in the name dialogs. */
    static constexpr const char* nameField = "name";

    /** The error dialog's button that copies the path it names. */
    static constexpr const char* copyPathButton = "Copy path";

private:
    void saveAsNew();
    void save();
    void rename();
    void remove();
    void importPreset();
    void exportPreset();
    void openFolder();

    /** The user preset playing now, with a file in the folder; nothing else. */
    std::optional<gloomwick::UserPresetSlot::Loaded> currentWithFile() const;

    void askForName (const juce::String& title, const juce::String& message, const juce::String& name, const juce::String& okText, std::function<void (const juce::String&)> onName);
    void confirm (const juce::String& title, const juce::String& message, const juce::String& okText, std::function<void()> onYes);
    /** An error dialog; with a path, it also offers to copy that path. */
    void showError (const juce::String& message, const juce::String& pathToCopy = {});

    void changed();
    void keepTrackOf (juce::Component* dialog);

    gloomwick::EditorConnection& processor;
    UserPresetLibrary& library;

    /** The dialogs' look; it outlives them, which close with this object. */
    DialogLookAndFeel dialogLook;

    std::unique_ptr<juce::FileChooser> chooser;
    juce::Array<juce::Component::SafePointer<juce::Component>> openDialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserPresetActions)
    JUCE_DECLARE_NON_COPYABLE (UserPresetActions)
};

} // namespace gloomwick::ui
