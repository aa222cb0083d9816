#include "HelpMenu.h"

#include "WebPages.h"

namespace gloomwick::ui
{

juce::PopupMenu HelpMenu::create()
{
    juce::PopupMenu menu;

    menu.addSectionHeader ("Help");
    menu.addItem (quickTour, "Quick tour");
    menu.addItem (openManual, "Open manual (browser)");
    menu.addSeparator();

    menu.addSectionHeader ("Support");
    menu.addItem (donate, "Buy us a coffee or beer");
    menu.addItem (visitSite, juce::String ("Visit ") + Maker::webHost);
    menu.addSeparator();

    menu.addItem (about, "About Gloomwick");

    return menu;
}

} // namespace gloomwick::ui
