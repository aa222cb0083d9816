#pragma once

#include "Panel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** The preset name in the bar: a label that also opens the preset menu, by a
    click or, once it has the keyboard focus, by Return or space. Screen readers
    hear it as a button named after the preset.
*/
class PresetName final : public juce::Label
{
public:
    PresetName() = default;

    std::function<void()> onOpenMenu;

    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void openMenu();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetName)
};

//==============================================================================
/** The preset bar at the top centre: the current preset's name, which opens the
    preset menu, and the "<" and ">" buttons that step through the presets, on
    their own panel.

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

    /** Takes the theme's colours for the name. */
    void lookAndFeelChanged() override;

    /** Called by "<" (false) and ">" (true). */
    std::function<void (bool forwards)> onStep;

    /** Called by a click on the name, or Return or space while it has the focus. */
    std::function<void()> onOpenMenu;

    PresetName nameLabel;
    juce::TextButton previousButton { "<" };
    juce::TextButton nextButton { ">" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace gloomwick::ui
