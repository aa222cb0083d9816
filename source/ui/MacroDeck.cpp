#include "MacroDeck.h"

#include "ControlStyle.h"
#include "GloomwickLookAndFeel.h"
#include "Panel.h"

#include "processor/ParameterIds.h"

#include <iterator>

namespace gloomwick::ui
{

namespace
{
    struct KnobDescription
    {
        const char* paramID;
        const char* title;
        const char* caption;
        const char* tooltip; // what the knob moves, in the quick tour's words
    };

    constexpr KnobDescription knobDescriptions[] = {
        { ParameterIds::groove, "GROOVE", "RHYTHM & MOVEMENT", "GROOVE: rhythm and movement" },
        { ParameterIds::fright, "FRIGHT", "HORROR & TENSION", "FRIGHT: horror and tension (detune + wobble)" },
        { ParameterIds::neon, "NEON", "CHORUS & SHINE", "NEON: chorus and shine" },
        { ParameterIds::punch, "PUNCH", "ATTACK & IMPACT", "PUNCH: attack and impact" },
        { ParameterIds::space, "SPACE", "REVERB & DELAY", "SPACE: reverb and delay" },
        { ParameterIds::age, "AGE", "TAPE & VINYL", "AGE: tape and vinyl" },
    };

    constexpr double macroResetValue = 50.0;
} // namespace

//==============================================================================
juce::String MacroDeck::titleOf (size_t macroIndex)
{
    return macroIndex < std::size (knobDescriptions) ? knobDescriptions[macroIndex].title : "";
}

MacroDeck::MacroDeck (juce::AudioProcessorValueTreeState& parametersToUse)
    : parameters (parametersToUse)
{
    // A click beside the knobs reaches the window, as a click on the panel art does.
    setInterceptsMouseClicks (false, true);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        knob.paramID = knobDescriptions[i].paramID;
        knob.title = knobDescriptions[i].title;
        knob.caption = knobDescriptions[i].caption;
        knob.tooltip = knobDescriptions[i].tooltip;

        const auto* parameter = parameters.getParameter (knob.paramID);
        setUpRotary (knob.slider, parameter != nullptr ? parameter->getName (64) : knob.title);

        // The read-out under the knob is for the eyes only: clicks go through it.
        styleLabel (knob.valueLabel, false);
        knob.valueLabel.setInterceptsMouseClicks (false, false);
        knob.valueLabel.setJustificationType (juce::Justification::centred);
    }

    int order = 0;

    for (auto& knob : knobs)
    {
        addAndMakeVisible (knob.slider);
        addChildComponent (knob.valueLabel);
        attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, knob.paramID, knob.slider));

        // The attachment points double-click at the parameter's default; the knobs reset to the middle.
        knob.slider.setDoubleClickReturnValue (true, macroResetValue, juce::ModifierKeys::altModifier);

        // Tab walks the knobs from left to right.
        knob.slider.setExplicitFocusOrder (++order);
        knob.slider.setWantsKeyboardFocus (true);
    }
}

MacroDeck::~MacroDeck()
{
    // Attachments go before the knobs they hold on to.
    attachments.clear();
}

void MacroDeck::lookAndFeelChanged()
{
    const auto valueColour = findColour (GloomwickLookAndFeel::dimTextColourId);

    for (auto& knob : knobs)
        knob.valueLabel.setColour (juce::Label::textColourId, valueColour);
}

void MacroDeck::refreshLabels()
{
    for (auto& knob : knobs)
        if (auto* parameter = parameters.getParameter (knob.paramID))
            knob.valueLabel.setText (parameter->getCurrentValueAsText(), juce::dontSendNotification);
}

juce::String MacroDeck::readOutFor (const juce::Slider& rotary) const
{
    for (const auto& knob : knobs)
        if (&rotary == &knob.slider)
            if (const auto* parameter = parameters.getParameter (knob.paramID))
                return parameter->getName (32) + " " + parameter->getCurrentValueAsText();

    return {};
}

//==============================================================================
void MacroDeck::paint (juce::Graphics& g)
{
    const auto accent = findColour (GloomwickLookAndFeel::accentColourId);
    const auto deck = getLocalBounds().toFloat();

    g.setColour (findColour (GloomwickLookAndFeel::deckFillColourId));
    g.fillRoundedRectangle (deck, 6.0f);

    g.setColour (findColour (GloomwickLookAndFeel::deckSheenColourId));
    g.fillRoundedRectangle (Panel::insetTopLeft (deck, 1.0f), 5.0f);

    g.setColour (findColour (GloomwickLookAndFeel::deckOutlineColourId));
    g.drawRoundedRectangle (Panel::insetTopLeft (deck, 0.5f), 6.0f, 1.0f);

    g.setColour (accent);
    g.setFont (GloomwickLookAndFeel::boldFont (10.5f));

    for (const auto& knob : knobs)
    {
        const auto bounds = knob.slider.getBounds();
        g.drawFittedText (knob.title,
                          juce::Rectangle<int> (bounds.getX() - 18, bounds.getY() - 24, juce::jmax (0, bounds.getWidth() + 36), 18),
                          juce::Justification::centred,
                          1,
                          0.92f);
    }
}

std::unique_ptr<juce::AccessibilityHandler> MacroDeck::createAccessibilityHandler()
{
    // A screen reader hears the knobs, not the deck they sit on.
    return createIgnoredAccessibilityHandler (*this);
}

} // namespace gloomwick::ui
