#pragma once

#include "processor/EditorConnection.h"
#include "processor/UserPresetSlot.h"
#include "processor/UserPresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace gloomwick::ui
{

//==============================================================================
/** The editor's view of the user presets folder: the presets last read from it,
    the warnings for files that did not read, and the order the "<" and ">"
    buttons step in.

    Reading the folder is cheap (a few small files), but the editor's timer runs
    thirty times a second, so the folder is read again only when asked: when the
    editor opens, after the editor itself changed the folder, and when the
    folder's listing (file names, sizes and times) differs from the one last
    read, which the editor compares about once a second.

    Message thread only.
*/
class UserPresetLibrary final
{
public:
    /** A library on the given folder (the shared one unless a test chooses). */
    explicit UserPresetLibrary (juce::File folder = gloomwick::UserPresetStore::getDefaultFolder());

    gloomwick::UserPresetStore store;

    //==============================================================================
    /** Reads the folder again; true when the presets or the warnings changed. */
    bool rescan();

    /** Reads the folder again if its listing changed since it was last read;
        true when the presets or the warnings changed.
    */
    bool rescanIfFolderChanged();

    /** The presets, sorted by name, as last read. */
    const std::vector<gloomwick::UserPresetStore::Entry>& getPresets() const noexcept { return presets; }

    /** One line per preset file that did not read. */
    const juce::StringArray& getWarnings() const noexcept { return warnings; }

    /** Counts every change of the presets or the warnings. */
    juce::uint32 getChangeCount() const noexcept { return changeCount; }

    /** Indices into getPresets() of the presets that start from a factory preset
        of the category, in the list's order.
    */
    juce::Array<int> getPresetsInCategory (const juce::String& category) const;

    /** The index into getPresets() of the preset kept in that file, or -1. */
    int findByFileName (const juce::String& fileName) const;

    //==============================================================================
    /** One place in the order that "<" and ">" step through: a factory preset
        (userIndex < 0) or a user preset.
    */
    struct Place
    {
        int factoryIndex = 0;
        int userIndex = -1; ///< into getPresets()

        bool operator== (const Place& other) const noexcept { return factoryIndex == other.factoryIndex && userIndex == other.userIndex; }
    };

    /** The factory table in its order, with each category's user presets right
        after the last factory preset of that category, as the browser lists
        them under its tab.
    */
    std::vector<Place> getStepOrder() const;

    /** The place one step away from the sound playing now, wrapping round. A
        current user preset whose file has gone steps from its factory preset.
    */
    Place stepFrom (const gloomwick::EditorConnection& processor, bool forwards) const;

    /** Makes a place current: selects the factory preset or loads the user preset. */
    void choose (gloomwick::EditorConnection& processor, const Place& place) const;

    //==============================================================================
    /** How a current user preset's file stands: "" while it holds what was
        loaded, else missingMark or changedMark. The file is read only when the
        preset or the folder changed since the last answer.
    */
    juce::String markFor (const gloomwick::UserPresetSlot::Loaded& loaded);

    static constexpr const char* missingMark = " (missing)";
    static constexpr const char* changedMark = " (changed)";

private:
    juce::String readListing() const;

    std::vector<gloomwick::UserPresetStore::Entry> presets;
    juce::StringArray warnings;
    juce::String listing;
    juce::uint32 changeCount = 0;

    struct CheckedFile
    {
        gloomwick::UserPresetSlot::Loaded loaded;
        juce::uint32 libraryChange = 0;
        juce::String mark;
    };

    std::optional<CheckedFile> lastCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserPresetLibrary)
};

} // namespace gloomwick::ui
