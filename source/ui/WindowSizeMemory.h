#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace gloomwick::ui
{

//==============================================================================
/** Remembers the window's width in the saved state, so that the next opening
    (the app's next start, the project in a DAW) comes back at that size: one
    the player dragged the corner to, chose in the Zoom menu, or the editor
    opened at.

    The width is an optional property of the parameter tree's state, like the
    first-launch keys; builds that do not know it ignore it, and builds whose
    window cannot be that wide (before the 175 and 200 % zooms) open at
    "ui_size" instead. The "ui_size" parameter still sets the size whenever it
    changes, and a width kept at another "ui_size" no longer counts.
*/
struct WindowSizeMemory final
{
    static constexpr const char* widthKey = "gwWindowWidth";

    /** The "ui_size" value when the width was set: a size parameter changed since
        (say, by automation while the window was closed) wins over the width.
    */
    static constexpr const char* uiSizeKey = "gwWindowUiSize";

    /** The remembered width, when there is one between the limits that was set
        at the size parameter's present value.
    */
    static std::optional<int> recall (const juce::ValueTree& state, int minWidth, int maxWidth, float uiSize);

    static void remember (juce::ValueTree& state, int width, float uiSize);

    WindowSizeMemory() = delete;
};

} // namespace gloomwick::ui
