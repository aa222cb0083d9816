#include "UserPresetActions.h"

#include "StartFolders.h"

#include "processor/EditorConnection.h"
#include "processor/PresetSelection.h"
#include "processor/UserPresetLoader.h"
#include "processor/UserPresetSlot.h"

#include <utility>

namespace gloomwick::ui
{

namespace
{
    /** A name in a message: in quotes and on one line, whatever it holds. */
    juce::String quote (const juce::String& name)
    {
        return gloomwick::UserPresetFile::quoted (name);
    }

    const juce::KeyPress returnKey { juce::KeyPress::returnKey };
    const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
} // namespace

UserPresetActions::UserPresetActions (gloomwick::EditorConnection& processorToControl, UserPresetLibrary& libraryToUse)
    : processor (processorToControl), library (libraryToUse)
{
    askForFile = [this] (bool saving, const juce::File& start, std::function<void (const juce::File&)> chosen)
    {
        chooser = std::make_unique<juce::FileChooser> (saving ? "Export preset" : "Import preset",
                                                       start,
                                                       juce::String ("*") + gloomwick::UserPresetFile::extension);

        const auto flags = juce::FileBrowserComponent::canSelectFiles
                           | (saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                     : juce::FileBrowserComponent::openMode);

        // The chooser goes with this object, and a chooser that goes calls nothing back.
        chooser->launchAsync (flags, [chosen = std::move (chosen)] (const juce::FileChooser& fc)
                              { chosen (fc.getResult()); });
    };

    openFolderInFileManager = [] (const juce::File& folder)
    { return folder.startAsProcess(); };
}

UserPresetActions::~UserPresetActions()
{
    for (auto& dialog : openDialogs)
        delete dialog.getComponent();
}

//==============================================================================
std::optional<gloomwick::UserPresetSlot::Loaded> UserPresetActions::currentWithFile() const
{
    auto current = gloomwick::UserPresets::getCurrent (processor);

    if (! current.has_value() || current->fileName.isEmpty())
        return std::nullopt;

    return current;
}

juce::String UserPresetActions::describeCurrentSound()
{
    const auto current = gloomwick::UserPresets::getCurrent (processor);

    if (! current.has_value())
        return processor.getPresetSelection().getCurrentPreset().name;

    return current->preset.name
           + (gloomwick::UserPresets::isEdited (processor, current->preset) ? "*" : "")
           + library.markFor (*current);
}

PresetMenu::Context UserPresetActions::getMenuContext()
{
    PresetMenu::Context context;
    context.soundName = describeCurrentSound();

    if (const auto current = currentWithFile())
    {
        context.userPresetCurrent = true;
        context.fileExists = library.store.getFolder().getChildFile (current->fileName).existsAsFile();
    }

    return context;
}

void UserPresetActions::showMenu (juce::Component& target)
{
    auto onChoice = [safeThis = juce::WeakReference<UserPresetActions> (this)] (int itemId)
    {
        if (safeThis != nullptr)
            safeThis->handleMenuResult (itemId);
    };

    PresetMenu::create (getMenuContext())
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), std::move (onChoice));
}

void UserPresetActions::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        case PresetMenu::saveAsNew:
            saveAsNew();
            break;
        case PresetMenu::save:
            save();
            break;
        case PresetMenu::rename:
            rename();
            break;
        case PresetMenu::remove:
            remove();
            break;
        case PresetMenu::importFile:
            importPreset();
            break;
        case PresetMenu::exportFile:
            exportPreset();
            break;
        case PresetMenu::openFolder:
            openFolder();
            break;
        default:
            break;
    }
}

//==============================================================================
void UserPresetActions::saveAsNew()
{
    const auto current = gloomwick::UserPresets::getCurrent (processor);
    const auto name = current.has_value() ? current->preset.name : processor.getPresetSelection().getCurrentPresetName();
    const auto note = current.has_value() ? current->preset.note : juce::String();

    // A name that is free now, so that Return keeps the preset under the name
    // shown: never a factory preset's, which would always find the factory one.
    askForName (saveAsNewTitle, "Keep the sound playing now as a preset of your own, called:", library.store.findFreeName (name), "Save", [this, note] (const juce::String& typed)
                {
                    // The sound as it is when the name is given, not when the menu opened.
                    auto preset = gloomwick::UserPresets::capture (processor, typed, note);
                    juce::File saved;

                    if (const auto r = library.store.saveAsNew (preset, saved); r.failed())
                    {
                        showError ("The preset was not saved. " + r.getErrorMessage());
                        return;
                    }

                    gloomwick::UserPresets::markCurrent (processor, preset, saved.getFileName());
                    changed(); });
}

void UserPresetActions::save()
{
    const auto current = currentWithFile();

    if (! current.has_value())
        return;

    const auto fileName = current->fileName;

    confirm (saveTitle, "Replace the saved preset " + quote (current->preset.name) + " with the sound playing now?", "Replace", [this, fileName]
             {
                 const auto stillCurrent = currentWithFile();

                 if (! stillCurrent.has_value() || stillCurrent->fileName != fileName)
                 {
                     showError ("The preset was not saved: another preset was chosen while the question was open.");
                     return;
                 }

                 const auto preset = gloomwick::UserPresets::capture (processor, stillCurrent->preset.name, stillCurrent->preset.note);

                 if (const auto r = library.store.overwrite (library.store.getFolder().getChildFile (fileName), preset); r.failed())
                 {
                     showError ("The preset was not saved. " + r.getErrorMessage());
                     return;
                 }

                 gloomwick::UserPresets::markCurrent (processor, preset, fileName);
                 changed(); });
}

void UserPresetActions::rename()
{
    const auto current = currentWithFile();

    if (! current.has_value())
        return;

    const auto fileName = current->fileName;

    askForName (renameTitle, "New name for " + quote (current->preset.name) + ":", current->preset.name, "Rename", [this, fileName] (const juce::String& typed)
                {
                    const auto stillCurrent = currentWithFile();

                    if (! stillCurrent.has_value() || stillCurrent->fileName != fileName)
                    {
                        showError ("The preset was not renamed: another preset was chosen while the question was open.");
                        return;
                    }

                    juce::File renamed;

                    if (const auto r = library.store.rename (library.store.getFolder().getChildFile (fileName), typed, renamed); r.failed())
                    {
                        showError ("The preset was not renamed. " + r.getErrorMessage());
                        return;
                    }

                    // Still the values it was loaded with: a knob moved since keeps the "*".
                    auto preset = stillCurrent->preset;
                    preset.name = typed;
                    gloomwick::UserPresets::markCurrent (processor, preset, renamed.getFileName());
                    changed(); });
}

void UserPresetActions::remove()
{
    const auto current = currentWithFile();

    if (! current.has_value())
        return;

    const auto fileName = current->fileName;

    confirm (deleteTitle, "Delete the preset " + quote (current->preset.name) + " from the presets folder?\nThe sound keeps playing until another preset is chosen.", "Delete", [this, fileName]
             {
                 const auto file = library.store.getFolder().getChildFile (fileName);

                 if (const auto r = library.store.remove (file); r.failed())
                 {
                     showError ("The preset was not deleted. " + r.getErrorMessage());
                     return;
                 }

                 // What plays is now the factory preset with its knobs moved.
                 if (const auto stillCurrent = currentWithFile(); stillCurrent.has_value() && stillCurrent->fileName == fileName)
                     processor.getUserPresetSlot().clear();

                 changed(); });
}

void UserPresetActions::importPreset()
{
    askForFile (false, juce::File::getSpecialLocation (juce::File::userHomeDirectory), [safeThis = juce::WeakReference<UserPresetActions> (this)] (const juce::File& source)
                {
                    if (safeThis == nullptr || source == juce::File())
                        return;

                    gloomwick::UserPreset imported;
                    juce::File importedFile;

                    if (const auto r = safeThis->library.store.importFile (source, imported, importedFile); r.failed())
                    {
                        safeThis->showError ("The preset was not imported. " + r.getErrorMessage());
                        return;
                    }

                    // An imported preset is one the user wants to hear.
                    gloomwick::UserPresets::load (safeThis->processor, imported, importedFile.getFileName());
                    safeThis->changed(); });
}

void UserPresetActions::exportPreset()
{
    const auto current = gloomwick::UserPresets::getCurrent (processor);
    const auto name = current.has_value() ? current->preset.name : processor.getPresetSelection().getCurrentPresetName();
    const auto note = current.has_value() ? current->preset.note : juce::String();
    const auto start = StartFolders::forFilesToKeep().getChildFile (gloomwick::UserPresetStore::fileNameForName (name));

    askForFile (true, start, [safeThis = juce::WeakReference<UserPresetActions> (this), name, note] (const juce::File& chosen)
                {
                    if (safeThis == nullptr || chosen == juce::File())
                        return;

                    // A name typed without the extension gets it, so the file can be imported again.
                    const auto destination = chosen.hasFileExtension (gloomwick::UserPresetFile::extension)
                                                 ? chosen
                                                 : chosen.getSiblingFile (chosen.getFileName() + gloomwick::UserPresetFile::extension);

                    const auto preset = gloomwick::UserPresets::capture (safeThis->processor, name, note);

                    if (const auto r = gloomwick::UserPresetStore::exportTo (preset, destination); r.failed())
                        safeThis->showError ("The preset was not exported. " + r.getErrorMessage()); });
}

void UserPresetActions::openFolder()
{
    const auto folder = library.store.getFolder();

    if (! folder.isDirectory())
        if (const auto r = folder.createDirectory(); r.failed())
        {
            showError ("The presets folder " + gloomwick::UserPresetFile::quoted (folder.getFullPathName(), 1000) + " could not be created. " + r.getErrorMessage());
            return;
        }

    if (openFolderInFileManager == nullptr || ! openFolderInFileManager (folder))
        showError ("No file manager could be started for the presets folder. It is " + gloomwick::UserPresetFile::quoted (folder.getFullPathName(), 1000) + ".",
                   folder.getFullPathName());
}

//==============================================================================
void UserPresetActions::askForName (const juce::String& title, const juce::String& message, const juce::String& name, const juce::String& okText, std::function<void (const juce::String&)> onName)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
    window->addTextEditor (nameField, name);
    window->addButton (okText, 1, returnKey);
    window->addButton ("Cancel", 0, escapeKey);

    const juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    auto onResult = [safeThis = juce::WeakReference<UserPresetActions> (this), safeWindow, onName = std::move (onName)] (int result)
    {
        if (safeThis == nullptr || safeWindow == nullptr || result != 1)
            return;

        // Spaces around a typed name are a slip of the keyboard; anything else
        // the store judges and, if it refuses, says why.
        onName (safeWindow->getTextEditorContents (nameField).trim());
    };

    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);

    if (auto* editor = window->getTextEditor (nameField))
        editor->grabKeyboardFocus();

    keepTrackOf (window);
}

void UserPresetActions::confirm (const juce::String& title, const juce::String& message, const juce::String& okText, std::function<void()> onYes)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::QuestionIcon, nullptr);
    window->setLookAndFeel (&dialogLook);
    window->addButton (okText, 1, returnKey);
    window->addButton ("Cancel", 0, escapeKey);

    // The window keeps the focus itself, so Return and Escape reach the buttons' shortcuts.
    window->setWantsKeyboardFocus (true);

    auto onResult = [safeThis = juce::WeakReference<UserPresetActions> (this), onYes = std::move (onYes)] (int result)
    {
        if (safeThis != nullptr && result == 1)
            onYes();
    };

    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
    keepTrackOf (window);
}

void UserPresetActions::showError (const juce::String& message, const juce::String& pathToCopy)
{
    auto* window = new juce::AlertWindow (errorTitle, message, juce::MessageBoxIconType::WarningIcon, nullptr);
    window->setLookAndFeel (&dialogLook);
    window->addButton ("OK", 0, returnKey, escapeKey);

    if (pathToCopy.isNotEmpty())
        window->addButton (copyPathButton, 1);

    window->setWantsKeyboardFocus (true);

    auto onResult = [pathToCopy] (int result)
    {
        if (result == 1)
            juce::SystemClipboard::copyTextToClipboard (pathToCopy);
    };

    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
    keepTrackOf (window);
}

void UserPresetActions::changed()
{
    library.rescan();

    if (onChange != nullptr)
        onChange();
}

void UserPresetActions::keepTrackOf (juce::Component* dialog)
{
    openDialogs.removeIf ([] (const auto& open)
                          { return open == nullptr; });
    openDialogs.add (dialog);
}

} // namespace gloomwick::ui
