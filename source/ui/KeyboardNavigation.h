#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** The editor's keys, heard on every control that can hold the focus before the
    control itself sees them, so that the arrows work whichever has it: Left and
    Right step presets, Down goes to the preset list, Escape calls off a MIDI
    learn that waits for a controller.

    A knob that holds the focus keeps the arrows, the page keys, Home and End
    for itself (see KnobKeys): there, Left and Right turn the knob rather than
    throw its sound away for the next preset.

    Apart from Shift on a knob, keys with Shift, Ctrl or Alt held are never
    used. Tab is never used either, but it tells the editor that the keyboard
    now moves the focus.
*/
class KeyboardNavigation final : public juce::KeyListener
{
public:
    KeyboardNavigation() = default;
    ~KeyboardNavigation() override;

    /** Hears the keys that reach a control (or the component it belongs to). */
    void listenTo (juce::Component&);

    /** Hears the keys that reach a knob, which takes the knob keys first. */
    void listenToKnob (juce::Slider&);

    /** Returns true when the key was used. */
    bool handleKey (const juce::KeyPress&);

    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;

    //==============================================================================
    /** Left (false) or Right (true). */
    std::function<void (bool forwards)> onStepPreset;

    /** Down: the preset list takes the focus. */
    std::function<void()> onOpenPresetList;

    /** Escape: returns true when it called something off. */
    std::function<bool()> onCancel;

    /** Tab or Down: the keyboard moves the focus. */
    std::function<void()> onKeyboardMovesFocus;

private:
    juce::Array<juce::Component::SafePointer<juce::Component>> heardOn;
    juce::Array<juce::Slider*> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardNavigation)
};

} // namespace gloomwick::ui
