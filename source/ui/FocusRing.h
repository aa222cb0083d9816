#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** The outline around the control that holds the keyboard focus, in the
    theme's accent colour. The editor shows it only while the focus is being
    moved from the keyboard, so a mouse user never sees it.

    It is a sibling drawn over the controls, so no control's own drawing changes,
    and it never takes the mouse.
*/
class FocusRing final : public juce::Component
{
public:
    FocusRing();

    /** Surrounds an area of the parent (the focused control's bounds) and shows. */
    void surround (juce::Rectangle<int> controlArea);

    //==============================================================================
    void paint (juce::Graphics&) override;

    /** Space between the control's edge and the ring's centre line, in pixels. */
    static constexpr int outset = 3;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};

} // namespace gloomwick::ui
