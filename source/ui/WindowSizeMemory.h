#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace gloomwick::ui
{

//==============================================================================
/** Remembers a window width that the user set by dragging the window's corner,
    in the saved state, so that the next opening (the app's next start) comes
    back at that size.

    The width is an optional property of the parameter tree's state, like the
    first-launch keys; builds that do not know it ignore it. The "ui_size"
    parameter still sets the size whenever it changes, and then the remembered
    width is dropped.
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
    static void forget (juce::ValueTree& state);

    WindowSizeMemory() = delete;
};

} // namespace gloomwick::ui
