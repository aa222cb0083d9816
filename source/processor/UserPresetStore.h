#pragma once

#include "UserPreset.h"

#include <vector>

namespace gloomwick
{

//==============================================================================
/** The user's presets: one file each in one folder, shared by the stand-alone
    application and the plug-ins.

    The folder is $XDG_DATA_HOME/Gloomwick/Presets, or
    ~/.local/share/Gloomwick/Presets when that variable is unset or not an
    absolute path. It is created when a preset is first saved or imported;
    reading a folder that does not exist simply finds no presets.

    Names and files. The name a preset shows is stored inside its file; the file
    name is derived from it. Any Unicode name is allowed, apart from control
    characters and surrounding spaces (UserPresetFile::checkName). In the file
    name, every character a file system in common use cannot hold
    (/ \ : * ? " < > |), a '%', a leading '.' and a trailing '.' or space are
    written as %XX (their UTF-8 bytes in hex), so no name can point outside the
    folder or make a hidden file, and "AC/DC" is saved as "AC%2FDC.gwpreset"
    while the browser still shows "AC/DC". Very long names are cut in the file
    name only.

    Duplicates. Names are unique in the folder, compared without regard to case
    (a preset folder may live on a file system that folds case), and the factory
    presets' names count as taken: a preset named after one could never be
    played by its name, which always finds the factory preset. Saving as new
    and importing never refuse for a clash: they number the new preset
    ("Name (2)", "Name (3)", ...), so nothing the user asked to keep is turned
    away or overwrites another. Renaming to a name another preset has is
    refused, since the user typed that name and can choose another. No
    operation ever writes over a file it did not mean to replace, damaged or
    not.

    Saving is atomic: the text goes to a hidden temporary file in the same
    folder, is flushed to the disk, and is then renamed over the target in one
    step. A crash or a full disk leaves either the old file or the new one,
    never half of one and never neither.

    Every operation returns a result the caller can show: a read-only folder, a
    folder that cannot be created, a full disk. All of this is message-thread
    code: it touches the disk.
*/
class UserPresetStore final
{
public:
    /** A store on the given folder (tests and tools choose their own). */
    explicit UserPresetStore (juce::File folder = getDefaultFolder());

    /** The shared folder, from the environment. */
    static juce::File getDefaultFolder();

    /** The shared folder for a given value of $XDG_DATA_HOME and home folder. */
    static juce::File getDefaultFolder (const juce::String& xdgDataHome, const juce::File& home);

    const juce::File& getFolder() const noexcept { return folder; }

    //==============================================================================
    struct Entry
    {
        UserPreset preset;
        juce::File file;
    };

    struct ScanResult
    {
        std::vector<Entry> presets; ///< sorted by name, as people sort (case aside, numbers by value)
        juce::StringArray warnings; ///< one line per preset file that could not be read
    };

    /** Reads every preset file in the folder. A file that does not read is
        skipped with a warning and all the others still load; other files and
        sub-folders are left alone.
    */
    ScanResult scan() const;

    //==============================================================================
    /** Saves a new preset. A name already in use is numbered, so `preset.name`
        may come back changed; `savedFile` is the file written.
    */
    juce::Result saveAsNew (UserPreset& preset, juce::File& savedFile);

    /** Replaces the preset in `file` (one of this folder's) with `preset`. */
    juce::Result overwrite (const juce::File& file, const UserPreset& preset);

    /** Gives the preset in `file` a new name, which moves it to a new file. */
    juce::Result rename (const juce::File& file, const juce::String& newName, juce::File& renamedFile);

    /** Deletes the preset in `file`. */
    juce::Result remove (const juce::File& file);

    /** Copies a preset file into the folder after reading it fully (a file that
        does not read is refused with the reason). A clashing name is numbered.
    */
    juce::Result importFile (const juce::File& source, UserPreset& imported, juce::File& importedFile);

    /** Writes a preset to a chosen path, atomically, as it would be saved here. */
    static juce::Result exportTo (const UserPreset& preset, const juce::File& destination);

    //==============================================================================
    /** Whether a name is a factory preset's, compared without regard to case. */
    static bool isFactoryName (const juce::String& name);

    /** The name saveAsNew() would give a preset called `name` now: the name
        itself when it is free, else the first free "name (2)", "name (3)", ...
        A name dialog offers it, so that Return keeps a new preset.
    */
    juce::String nextFreeName (const juce::String& name) const;

    /** The file name (without folder) a preset of this name is saved under. */
    static juce::String fileNameForName (const juce::String& name);

    /** Whether a file is one of this folder's preset files (not a path elsewhere). */
    bool holds (const juce::File& file) const;

    /** Writes text to a file atomically (see the class comment). */
    static juce::Result writeAtomically (const juce::File& target, const juce::String& text);

private:
    juce::Result createFolder() const;

    /** `name`, or the first of "name (2)", "name (3)", ... that neither another
        preset nor an existing file has taken.
    */
    juce::String makeUnique (const juce::String& name, const ScanResult& existing) const;

    /** Whether a factory preset or another user preset (not the one in
        `ignore`) has the name, or its file name is taken by any file.
    */
    bool nameIsTaken (const juce::String& name, const ScanResult& existing, const juce::File& ignore) const;

    juce::File folder;

    JUCE_LEAK_DETECTOR (UserPresetStore)
};

} // namespace gloomwick
