#pragma once

#include "FocusRing.h"
#include "ValueBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** A see-through layer over the whole window that shows where the user is: the
    focus outline while the keyboard moves the focus, and the value read-out
    over the knob under the mouse, being dragged or holding the focus, or the
    prompt over a control that waits for a MIDI controller.

    It lies over every control and never takes the mouse. It hears the window's
    mouse events (all of its controls') and every focus change; a press of the
    mouse anywhere hides the focus outline until the keyboard moves the focus
    again.
*/
class ReadOutOverlay final : public juce::Component,
                             private juce::FocusChangeListener
{
public:
    ReadOutOverlay();
    ~ReadOutOverlay() override;

    /** Starts hearing the mouse over a window, which this overlay must cover. */
    void watch (juce::Component& window);

    /** Shows the read-out of a knob while it is dragged and as its value moves. */
    void follow (juce::Slider&);

    /** Shows a knob's read-out level with another control's rather than above it,
        kept in the knob deck's top strip: for the volume knob, whose own place
        above it is the VOLUME legend.
    */
    void showReadOutLevelWith (juce::Component& knob, juce::Component& levelWith);

    /** The keyboard has moved the focus (or is about to): from now on, show it. */
    void keyboardMovesFocus() noexcept { keyboardFocusVisible = true; }

    /** Shows, moves or hides the read-out. */
    void updateReadOut();

    /** Shows, moves or hides the focus outline. */
    void updateFocusRing();

    /** The read-out text of a knob; empty hides the read-out. */
    std::function<juce::String (const juce::Slider&)> readOutFor;

    /** The control that waits for a MIDI controller, if any. */
    std::function<juce::Component*()> controlAwaitingController;

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void globalFocusChanged (juce::Component*) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** A control's bounds in this overlay's (the window's) coordinates. */
    juce::Rectangle<int> areaOf (juce::Component&) const;

    void showBubbleFor (juce::Component& control, const juce::String& text);

    // Drawn in this order.
    FocusRing focusRing;
    ValueBubble valueBubble;

    juce::Component::SafePointer<juce::Component> watched;

    /** true while the focus was last moved from the keyboard. */
    bool keyboardFocusVisible = false;

    /** The knob under the mouse and the knob being dragged, if any. */
    juce::Component* hoveredKnob = nullptr;
    juce::Component* draggedKnob = nullptr;

    /** The knob whose read-out goes level with another control's, and that control. */
    juce::Component* levelledKnob = nullptr;
    juce::Component* levelledWith = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReadOutOverlay)
};

} // namespace gloomwick::ui
