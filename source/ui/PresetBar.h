#pragma once

#include "Panel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** The preset bar at the top centre: the current preset's name and the "<" and
    ">" buttons that step through the factory presets, on their own panel.

    The bar does not step presets itself: the editor does, for the buttons and
    for the arrow keys alike, and then shows the new name here.
*/
class PresetBar final : public Panel
{
public:
    PresetBar();

    /** Shows the current preset's name; the step buttons tell a screen reader
        where they start from.
    */
    void showPreset (const juce::String& presetName);

    /** Chooses the Dark (true) or Light (false) colours and repaints. */
    void setDark (bool shouldBeDark);

    /** Called by "<" (false) and ">" (true). */
    std::function<void (bool forwards)> onStep;

    juce::Label nameLabel;
    juce::TextButton previousButton { "<" };
    juce::TextButton nextButton { ">" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace gloomwick::ui
