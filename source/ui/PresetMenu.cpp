/*
 * Builds the preset popup from a Context snapshot; items the current sound can't use stay listed
 * but disabled, so the menu always has the same items in the same order.
 */
#include "PresetMenu.h"

namespace gloomwick::ui
{

juce::PopupMenu PresetMenu::create (const Context& context)
{
    juce::PopupMenu menu;
    // The heading only names the sound the items act on; it can't be chosen.
    menu.addSectionHeader (context.soundName);
    menu.addItem (saveAsNew, "Save as new...");
    menu.addItem (save, "Save", context.userPresetCurrent);
    menu.addItem (rename, "Rename...", context.userPresetCurrent && context.fileExists);
    menu.addItem (remove, "Delete...", context.userPresetCurrent && context.fileExists);
    menu.addSeparator();
    menu.addItem (importFile, "Import...");
    menu.addItem (exportFile, "Export...");
    menu.addSeparator();
    menu.addItem (openFolder, "Open presets folder");
    return menu;
}

} // namespace gloomwick::ui
