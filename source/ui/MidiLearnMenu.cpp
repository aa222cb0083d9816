#include "MidiLearnMenu.h"

namespace gloomwick::ui
{

juce::PopupMenu MidiLearnMenu::create (const juce::String& controlName, int controller, bool isLearning)
{
    juce::PopupMenu menu;
    menu.addItem (learn, "Learn MIDI CC for " + controlName, true, isLearning);

    if (controller >= 0)
        menu.addItem (forget, "Forget CC " + juce::String (controller));

    return menu;
}

} // namespace gloomwick::ui
