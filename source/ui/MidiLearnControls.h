#pragma once

#include "ContextMenuControls.h"

#include "processor/MidiLearn.h"

#include <functional>
#include <vector>

namespace gloomwick::ui
{

//==============================================================================
/** The editor's controls that a MIDI controller can play: a right-click on one
    opens its MIDI learn menu, and its tooltip names the controller bound to it.

    The map itself is the processor's; this only shows it and asks it to learn
    or forget. Menu choices arrive after the menu has closed, by which time the
    editor may be gone: they hold a weak reference and then do nothing.
*/
class MidiLearnControls final
{
public:
    explicit MidiLearnControls (gloomwick::MidiLearn&);

    /** Makes a control learnable: its right-click opens the menu for the parameter
        it plays, which names the control as the panel prints it.
    */
    template <typename ControlType>
    void add (ContextMenuControl<ControlType>& control, const juce::String& parameterID, const juce::String& tooltip, const juce::String& name)
    {
        learnables.push_back ({ &control, parameterID, tooltip, name });
        control.onContextMenu = [this, &control, parameterID]
        { showMenu (control, parameterID); };
    }

    /** Opens the MIDI learn menu of a control that plays one of the learnable
        parameters; the choice goes to handleMenuResult().
    */
    void showMenu (juce::Component& control, const juce::String& parameterID);

    /** Acts on a menu item ID for a parameter: learn (or, while that parameter
        already waits for a controller, stop waiting), forget, or nothing (0, a
        dismissed menu).
    */
    void handleMenuResult (const juce::String& parameterID, int itemId);

    /** Calls off a learn that waits for a controller; false when none waits. */
    bool cancelLearning();

    /** The control that waits for a controller, or nullptr. */
    juce::Component* controlAwaitingController() const;

    /** Writes the bound controllers into the tooltips. */
    void refreshTooltips();

    /** Writes them again if the map has changed since they were last written: a
        controller learnt by the audio thread, or a restored state.
    */
    void refreshTooltipsIfChanged();

    /** Called after every change this makes or shows, so that the read-out can follow. */
    std::function<void()> onChange;

private:
    /** A control that a MIDI controller can play, with the parameter it plays. */
    struct LearnableControl
    {
        juce::Component* control;
        juce::String parameterID;
        juce::String tooltip;
        juce::String name; // as the panel prints it
    };

    void changed();

    gloomwick::MidiLearn& midiLearn;
    std::vector<LearnableControl> learnables;

    /** Change count of the map last shown. */
    juce::uint32 lastChange = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiLearnControls)
    JUCE_DECLARE_NON_COPYABLE (MidiLearnControls)
};

} // namespace gloomwick::ui
