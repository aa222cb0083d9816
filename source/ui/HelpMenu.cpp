#include "HelpMenu.h"

#include "MacroDeck.h"
#include "WebPages.h"
#include "Zoom.h"

#include "processor/ParameterIds.h"

namespace gloomwick::ui
{

namespace
{
    struct MpeChoice
    {
        int itemId;
        dsp::MpeMode mode;
        const char* text;
    };

    constexpr MpeChoice mpeChoices[] = {
        { HelpMenu::mpeAutomatic, dsp::MpeMode::automatic, "Automatic (when the controller asks)" },
        { HelpMenu::mpeOn, dsp::MpeMode::on, "On" },
        { HelpMenu::mpeOff, dsp::MpeMode::off, "Off" },
    };

    constexpr auto numMacros = static_cast<int> (ParameterIds::numMacros);

    /** "Nothing" (firstId), then the six macros by their panel names; the target ticked. */
    juce::PopupMenu targetMenu (int firstId, int target)
    {
        juce::PopupMenu menu;
        menu.addItem (firstId, "Nothing", true, target == dsp::ExpressionTargets::none);

        for (int macro = 0; macro < numMacros; ++macro)
            menu.addItem (firstId + 1 + macro, MacroDeck::titleOf ((size_t) macro), true, target == macro);

        return menu;
    }

    std::optional<int> targetOf (int itemId, int firstId) noexcept
    {
        const auto index = itemId - firstId;

        if (index < 0 || index > numMacros)
            return std::nullopt;

        return index == 0 ? dsp::ExpressionTargets::none : index - 1;
    }
} // namespace

juce::PopupMenu HelpMenu::create (const TuningSummary& tuning, int zoomShown, const ExpressionSummary& expression)
{
    juce::PopupMenu menu;

    menu.addSectionHeader ("Help");
    menu.addItem (quickTour, "Quick tour");
    menu.addItem (openManual, "Open manual (browser)");
    menu.addSeparator();

    // A submenu keeps the tuning two clicks from the window: "?", then an item.
    menu.addSubMenu ("Tuning", createTuningMenu (tuning));
    menu.addSubMenu ("Zoom", createZoomMenu (zoomShown));
    menu.addSubMenu ("Expression", createExpressionMenu (expression));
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

juce::PopupMenu HelpMenu::createExpressionMenu (const ExpressionSummary& expression)
{
    juce::PopupMenu menu;

    menu.addSectionHeader ("MPE");

    // Disabled, so the arrow keys pass over it to the first choice.
    menu.addItem (mpeStatus, expression.mpePlaying ? "MPE is playing" : "MPE is not playing", false);

    for (const auto& choice : mpeChoices)
        menu.addItem (choice.itemId, choice.text, true, choice.mode == expression.mpe);

    menu.addSeparator();
    menu.addSubMenu ("Pressure drives", targetMenu (pressureNothing, expression.targets.pressure));
    menu.addSubMenu ("Slide and mod wheel drive", targetMenu (slideNothing, expression.targets.slide));

    return menu;
}

std::optional<dsp::MpeMode> HelpMenu::mpeModeOf (int itemId) noexcept
{
    for (const auto& choice : mpeChoices)
        if (itemId == choice.itemId)
            return choice.mode;

    return std::nullopt;
}

std::optional<int> HelpMenu::pressureTargetOf (int itemId) noexcept
{
    return targetOf (itemId, pressureNothing);
}

std::optional<int> HelpMenu::slideTargetOf (int itemId) noexcept
{
    return targetOf (itemId, slideNothing);
}

juce::String HelpMenu::buttonTooltip (const juce::String& tuningDescription)
{
    return "Manual, donate, about\nTuning: " + tuningDescription;
}

} // namespace gloomwick::ui
