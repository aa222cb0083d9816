#pragma once

#include "EditorConnection.h"
#include "UserPresetSlot.h"
#include "UserPresetStore.h"

namespace gloomwick
{

//==============================================================================
/** Playing user presets on the processor. Message thread only.

    Loading is a factory preset change like any other (every note stops at
    once, the effect tails are cleared, the factory macros are written) followed
    at once by the saved values, all in one call. The audio thread sees only
    parameter values and the preset index change, exactly as for a factory
    preset: nothing here allocates, locks or waits on its behalf.
*/
namespace UserPresets
{
    /** Selects the preset's factory preset, then sets its macros, volume and
        tempo sync, and records it as the processor's current user preset.
        `fileName` is its file's name in the presets folder (empty for none).
    */
    void load (EditorConnection& processor, const UserPreset& preset, const juce::String& fileName);

    /** The sound playing now as a preset of the given name: the current factory
        preset, macros, volume and tempo sync.
    */
    UserPreset capture (const EditorConnection& processor, const juce::String& name, const juce::String& note = {});

    /** Records a preset that was just saved or renamed as the current one,
        without touching the sound (it is what is playing).
    */
    void markCurrent (EditorConnection& processor, const UserPreset& preset, const juce::String& fileName);

    /** The current user preset, or nothing while a factory preset plays. */
    std::optional<UserPresetSlot::Loaded> getCurrent (const EditorConnection& processor);

    /** Whether a macro, the volume or tempo sync has moved away from the preset's
        saved value (or another factory preset is current).
    */
    bool isEdited (const EditorConnection& processor, const UserPreset& preset);

    enum class FileState
    {
        intact, ///< the file holds what was loaded
        missing, ///< no such file (deleted, renamed, or another machine)
        changed ///< the file is there but no longer holds what was loaded (or no longer reads)
    };

    /** How the current preset's file compares with what was loaded, for the
        editor to mark a restored preset whose file went away or changed.
    */
    FileState checkFile (const UserPresetStore& store, const UserPresetSlot::Loaded& loaded);
} // namespace UserPresets

} // namespace gloomwick
