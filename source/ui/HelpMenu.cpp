#include "HelpMenu.h"

#include "WebPages.h"
#include "Zoom.h"

namespace gloomwick::ui
{

juce::PopupMenu HelpMenu::create (const TuningSummary& tuning, int zoomShown)
{
    juce::PopupMenu menu;

    menu.addSectionHeader ("Help");
    menu.addItem (quickTour, "Quick tour");
    menu.addItem (openManual, "Open manual (browser)");
    menu.addSeparator();

    // A submenu keeps the tuning two clicks from the window: "?", then an item.
    menu.addSubMenu ("Tuning", createTuningMenu (tuning));
    menu.addSubMenu ("Zoom", createZoomMenu (zoomShown));
    menu.addSeparator();

    menu.addSectionHeader ("Support");
    menu.addItem (donate, "Buy us a coffee or beer");
    menu.addItem (visitSite, juce::String ("Visit ") + Maker::webHost);
    menu.addSeparator();

    menu.addItem (about, "About Gloomwick");

    return menu;
}

juce::PopupMenu HelpMenu::createTuningMenu (const TuningSummary& tuning)
{
    juce::PopupMenu menu;

    // Disabled, so the arrow keys pass over it to the first thing to do.
    menu.addItem (tuningDescription, tuning.description, false);
    menu.addItem (loadScale, juce::String::fromUTF8 ("Load scale (.scl)\xe2\x80\xa6"));
    menu.addItem (loadMapping, juce::String::fromUTF8 ("Load keyboard mapping (.kbm)\xe2\x80\xa6"));

    // Left enabled when ticked: choosing it then also drops what MIDI tuning
    // messages changed, which the tick cannot show.
    menu.addItem (standardTuning, "Standard tuning", true, tuning.isStandard);

    return menu;
}

juce::PopupMenu HelpMenu::createZoomMenu (int zoomShown)
{
    juce::PopupMenu menu;

    for (size_t i = 0; i < Zoom::steps.size(); ++i)
        menu.addItem (zoomFirst + static_cast<int> (i), juce::String (Zoom::steps[i]) + " %", true, Zoom::steps[i] == zoomShown);

    return menu;
}

int HelpMenu::zoomOf (int itemId) noexcept
{
    const auto index = itemId - zoomFirst;
    return index >= 0 && index < static_cast<int> (Zoom::steps.size()) ? Zoom::steps[static_cast<size_t> (index)] : 0;
}

juce::String HelpMenu::buttonTooltip (const juce::String& tuningDescription)
{
    return "Manual, donate, about\nTuning: " + tuningDescription;
}

} // namespace gloomwick::ui
