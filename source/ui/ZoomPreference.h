#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace gloomwick::ui
{

//==============================================================================
/** The zoom the player chose last, kept for editors that open on a state
    without a window size of its own: a new instance in a host, or the
    stand-alone app's first start on a fresh state.

    It lives in a small settings file of the user's, outside any plug-in
    state: $XDG_CONFIG_HOME/Gloomwick/Editor.settings (~/.config when
    XDG_CONFIG_HOME is unset or not an absolute path). A project keeps its own
    size in its state; this is only where new ones start.
*/
struct ZoomPreference final
{
    static constexpr const char* zoomKey = "gwZoom";

    /** The file, for the given XDG_CONFIG_HOME and home folder. */
    static juce::File fileFor (const juce::String& xdgConfigHome, const juce::File& home);

    /** The file for this user, now. */
    static juce::File getFile();

    /** The zoom last chosen, in per cent; nothing when none was, or when the
        file holds something no window can have.
    */
    static std::optional<float> load();

    /** Keeps a zoom in per cent for the editors opened from now on. */
    static void save (float percent);

    ZoomPreference() = delete;
};

} // namespace gloomwick::ui
