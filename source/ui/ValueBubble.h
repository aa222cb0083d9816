#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** A small read-out drawn inside the editor, above the control it describes:
    a knob's name and its parameter's value text while the knob is hovered or
    dragged, or a prompt while a control waits for a MIDI controller.

    It is a child of the editor rather than a desktop window, because hosts clip
    or misplace windows that a plug-in opens over its own. It never takes the
    mouse, so the control under it keeps working.
*/
class ValueBubble final : public juce::Component
{
public:
    ValueBubble();

    /** Shows the text centred above an area of the parent (the control's bounds),
        kept inside the limits (the parent when they are empty). The scale is the
        window's size against the 100 % window, so the bubble grows with the rest
        of the panel.
    */
    void showAbove (juce::Rectangle<int> controlArea, const juce::String& newText, float scale, juce::Rectangle<int> limits = {});

    /** The text shown, or empty when hidden. */
    juce::String getText() const { return isVisible() ? text : juce::String(); }

    //==============================================================================
    void paint (juce::Graphics&) override;

private:
    juce::String text;
    float fontHeight = 11.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBubble)
};

} // namespace gloomwick::ui
