#include "MidiLearnMenu.h"

namespace gloomwick::ui
{

juce::PopupMenu MidiLearnMenu::create (int controller, bool isLearning)
{
    juce::PopupMenu menu;
    menu.addItem (learn, "Learn MIDI CC", true, isLearning);

    if (controller >= 0)
        menu.addItem (forget, "Forget CC " + juce::String (controller));

    return menu;
}

} // namespace gloomwick::ui
