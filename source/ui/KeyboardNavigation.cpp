#include "KeyboardNavigation.h"

#include "KnobKeys.h"

namespace gloomwick::ui
{

namespace
{
    bool hasNavigationModifier (const juce::ModifierKeys& mods) noexcept
    {
        return mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown();
    }

    template <typename... Args>
    void call (const std::function<void (Args...)>& callback, Args... args)
    {
        if (callback != nullptr)
            callback (args...);
    }
} // namespace

KeyboardNavigation::~KeyboardNavigation()
{
    for (auto& component : heardOn)
        if (component != nullptr)
            component->removeKeyListener (this);
}

void KeyboardNavigation::listenTo (juce::Component& component)
{
    component.addKeyListener (this);
    heardOn.add (&component);
}

void KeyboardNavigation::listenToKnob (juce::Slider& knob)
{
    listenTo (knob);
    knobs.add (&knob);
}

bool KeyboardNavigation::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    for (auto* knob : knobs)
        if (knob == originatingComponent && KnobKeys::apply (*knob, key))
            return true;

    return handleKey (key);
}

bool KeyboardNavigation::handleKey (const juce::KeyPress& key)
{
    // Tab and Shift-Tab pass on to move the focus; from now on, show where it is.
    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        call (onKeyboardMovesFocus);
        return false;
    }

    if (hasNavigationModifier (key.getModifiers()))
        return false;

    // Escape calls off a MIDI learn that is waiting for a controller.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && onCancel != nullptr && onCancel())
        return true;

    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        call (onStepPreset, false);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        call (onStepPreset, true);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        call (onKeyboardMovesFocus);
        call (onOpenPresetList);
        return true;
    }

    return false;
}

} // namespace gloomwick::ui
