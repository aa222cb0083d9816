#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** Styles a label: no background and the bold sans-serif font, at 11 and
    centred-left when large, at 8.5 and centred otherwise. How the label takes
    the mouse is left as it is: a read-out turns clicks off itself, a label
    that opens something keeps them.
*/
void styleLabel (juce::Label&, bool large);

/** Makes a slider one of the panel's rotary knobs: dragged either way, no text
    box, the arc from about seven o'clock round to five, and the name a screen
    reader announces.
*/
void setUpRotary (juce::Slider&, const juce::String& accessibleTitle);

} // namespace gloomwick::ui
