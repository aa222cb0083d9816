/*
 * The preset bar's name label and its "<" and ">" buttons turn clicks, keys and screen-reader
 * presses into calls to callbacks the owner sets; nothing here changes a preset. PresetName opens
 * the menu through its onOpenMenu, which the bar's constructor routes to the bar's own onOpenMenu.
 * The step buttons call onStep with false or true. showPreset only displays the name it is handed,
 * and lookAndFeelChanged recolours it for the theme.
 */
#include "PresetBar.h"

#include "ControlStyle.h"
#include "GloomwickLookAndFeel.h"

namespace gloomwick::ui
{

void PresetName::mouseUp (const juce::MouseEvent& e)
{
    // A click that ends where it began, as a button takes it.
    if (e.mouseWasClicked() && getLocalBounds().contains (e.getPosition()))
        openMenu();
}

bool PresetName::keyPressed (const juce::KeyPress& key)
{
    // With any modifier held, the key is not taken, so it can reach other key handlers.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey))
    {
        openMenu();
        return true;
    }

    return false;
}

void PresetName::openMenu()
{
    // Until the owner sets onOpenMenu, a click or key here does nothing.
    if (onOpenMenu != nullptr)
        onOpenMenu();
}

std::unique_ptr<juce::AccessibilityHandler> PresetName::createAccessibilityHandler()
{
    // The name is what a screen reader announces; pressing it opens the menu.
    struct NameHandler final : public juce::AccessibilityHandler
    {
        explicit NameHandler (PresetName& nameToRead)
            : juce::AccessibilityHandler (nameToRead,
                                          juce::AccessibilityRole::button,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&nameToRead]
                                                                                  { nameToRead.openMenu(); }))
            , name (nameToRead)
        {
        }

        // For a title of "Preset", this is "Preset: " followed by the shown name.
        juce::String getTitle() const override { return name.getTitle() + ": " + name.getText(); }

        PresetName& name;
    };

    return std::make_unique<NameHandler> (*this);
}

//==============================================================================
PresetBar::PresetBar()
    : Panel (5.0f)
{
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);

    styleLabel (nameLabel, true);
    nameLabel.setJustificationType (juce::Justification::centred);

    previousButton.onClick = [this]
    {
        // An unset onStep leaves the button inert.
        if (onStep != nullptr)
            onStep (false);
    };
    nextButton.onClick = [this]
    {
        if (onStep != nullptr)
            onStep (true);
    };

    // What a screen reader announces for the controls that have no visible words.
    previousButton.setTitle ("Previous preset");
    nextButton.setTitle ("Next preset");
    nameLabel.setTitle ("Preset");

    nameLabel.setWantsKeyboardFocus (true);
    nameLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameLabel.setTooltip ("Preset menu: save, rename, delete, import and export your own presets");
    nameLabel.onOpenMenu = [this]
    {
        if (onOpenMenu != nullptr)
            onOpenMenu();
    };

    // Tab order runs name, then "<", then ">".
    nameLabel.setExplicitFocusOrder (1);
    previousButton.setExplicitFocusOrder (2);
    nextButton.setExplicitFocusOrder (3);
}

void PresetBar::showPreset (const juce::String& presetName)
{
    nameLabel.setText (presetName, juce::dontSendNotification);

    // Repeated calls with the same name leave the descriptions untouched.
    if (previousButton.getDescription() != presetName)
    {
        previousButton.setDescription (presetName);
        nextButton.setDescription (presetName);
    }
}

void PresetBar::lookAndFeelChanged()
{
    // The label's colour is set on it directly, so each theme change must set it again.
    nameLabel.setColour (juce::Label::textColourId, findColour (GloomwickLookAndFeel::textColourId));
}

} // namespace gloomwick::ui
