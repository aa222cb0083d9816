#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** The right-click menu of a control that a MIDI controller can play. */
struct MidiLearnMenu final
{
    /** Item IDs; 0 is what a dismissed menu reports. */
    enum ItemId
    {
        learn = 1,
        forget = 2
    };

    /** "Learn MIDI CC for NAME" (ticked while the control waits for a controller;
        choosing it then calls the learning off), and "Forget CC n" once
        controller n is bound (controller < 0: none). The name is the one the
        panel prints on the control, so the menu says which control it is for.
    */
    static juce::PopupMenu create (const juce::String& controlName, int controller, bool isLearning);

    MidiLearnMenu() = delete;
};

} // namespace gloomwick::ui
