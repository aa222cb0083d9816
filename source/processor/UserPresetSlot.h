#pragma once

#include "UserPreset.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace gloomwick
{

//==============================================================================
/** Which user preset the processor plays, if any, with the values it was
    loaded or saved with: the preset bar shows its name, compares the knobs
    with these values to mark it edited, and the saved state keeps it.

    The record stays valid only while the factory preset it was loaded on stays
    current: choosing any preset (editor, host program change) moves the
    preset selection's change count on, after which there is no user preset.

    Message-thread and host-thread code (state saving may come from a host's
    thread); the audio thread never looks at it. The lock guards only the copy
    in and out.
*/
class UserPresetSlot final
{
public:
    struct Loaded
    {
        UserPreset preset; ///< the values as saved in the file when it was loaded or saved
        juce::String fileName; ///< the file's name in the presets folder; empty when it has none there
    };

    /** Records a loaded or saved preset, taken at this preset change count. */
    void set (const UserPreset& preset, const juce::String& fileName, juce::uint32 presetChangeCount);

    /** Forgets the user preset: a factory preset is playing. */
    void clear();

    /** The loaded preset, unless another preset was chosen since. */
    std::optional<Loaded> get (juce::uint32 presetChangeCount) const;

    //==============================================================================
    /** Type of the saved state's element. */
    static constexpr const char* stateType = "USER_PRESET";

    /** The element for the saved state, or an invalid tree when no user preset
        is current (the state is then exactly what it was before user presets).

        @code
        <USER_PRESET name="Night Crawl" file="Night Crawl.gwpreset">
          <GloomwickPreset formatVersion="1" name="Night Crawl"> ... </GloomwickPreset>
        </USER_PRESET>
        @endcode

        The values travel in the state's parameters as always; the copy of the
        preset here is what it was loaded with, so that a restore can tell
        whether the knobs were moved since and whether its file changed.
    */
    juce::ValueTree createState (juce::uint32 presetChangeCount) const;

    /** Takes the element from a restored state, recorded at the change count
        the restore left. A missing or unreadable element means no user preset;
        a file name with a path in it is dropped (it could point anywhere), the
        name stays.
    */
    void restoreState (const juce::ValueTree& saved, juce::uint32 presetChangeCount);

private:
    juce::CriticalSection lock;
    std::optional<Loaded> loaded;
    juce::uint32 changeCount = 0;
};

} // namespace gloomwick
