#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** One of the translucent rounded boxes that sit between the panel art and the
    controls: behind the preset browser, the preset bar, the top-right buttons
    and the volume.

    The parts that sit on a box of their own (the preset bar, the top-right
    buttons, the volume corner) are Panels with their controls as children; a
    box behind a component that reaches past it (the browser) is a plain Panel.
    A click beside the controls reaches the window, and a screen reader passes
    over the box and hears the controls on it.
*/
class Panel : public juce::Component
{
public:
    explicit Panel (float cornerSizeToUse);

    /** A rectangle moved by (d, d) and shrunk by 2d in both directions, never below 0. */
    static juce::Rectangle<float> insetTopLeft (juce::Rectangle<float>, float d) noexcept;

    //==============================================================================
    void paint (juce::Graphics&) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const float cornerSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};

} // namespace gloomwick::ui
