#include "OptionsBar.h"

#include "GloomwickLookAndFeel.h"

#include "processor/ParameterIds.h"

namespace gloomwick::ui
{

namespace
{
    constexpr const char* themeTooltip = "THEME: dark or light";
} // namespace

OptionsBar::OptionsBar (juce::AudioProcessorValueTreeState& parameters)
    : Panel (5.0f)
{
    addAndMakeVisible (themeButton);
    addAndMakeVisible (syncButton);
    addAndMakeVisible (helpButton);

    syncButton.setClickingTogglesState (true);
    syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, ParameterIds::tempoSync, syncButton);

    themeButton.onClick = [this]
    {
        if (onToggleTheme != nullptr)
            onToggleTheme();
    };

    helpButton.setTooltip ("Manual, donate, about");
    helpButton.onClick = [this]
    {
        if (onHelp != nullptr)
            onHelp();
    };

    themeButton.setTooltip (themeTooltip);

    // What a screen reader announces for the controls that have no visible words.
    themeButton.setTitle ("Theme");
    syncButton.setTitle ("Tempo Sync");
    helpButton.setTitle ("Help");

    themeButton.setExplicitFocusOrder (1);
    syncButton.setExplicitFocusOrder (2);
    helpButton.setExplicitFocusOrder (3);
}

OptionsBar::~OptionsBar()
{
    // The attachment goes before the button it holds on to.
    syncAttachment.reset();
}

void OptionsBar::lookAndFeelChanged()
{
    if (const auto* theme = dynamic_cast<const GloomwickLookAndFeel*> (&getLookAndFeel()))
        themeButton.setDescription (theme->isDarkTheme() ? "Dark" : "Light");
}

} // namespace gloomwick::ui
