#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** The preset menu, opened by a click on the preset name and by a right-click in
    the browser. It acts on the sound playing now.
*/
struct PresetMenu final
{
    /** Item IDs; 0 is what a dismissed menu reports. */
    enum ItemId
    {
        saveAsNew = 1,
        save,
        rename,
        remove,
        importFile,
        exportFile,
        openFolder
    };

    /** What the menu can offer at the moment. */
    struct Context
    {
        juce::String soundName; ///< what the preset bar shows, marks and all
        bool userPresetCurrent = false; ///< a user preset with a file in the folder is playing
        bool fileExists = false; ///< ... and its file is still there
    };

    /** The items, in their order, under a heading with the sound's name. Save
        needs a current user preset; Rename and Delete its file too. Saving as
        new and exporting take the sound playing now, whatever it came from.
    */
    static juce::PopupMenu create (const Context&);

    PresetMenu() = delete;
};

} // namespace gloomwick::ui
