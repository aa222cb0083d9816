/*
 * Converts the expression settings to and from a saved ValueTree element, naming MPE modes by text
 * and macro targets by their parameter IDs. createState gives an invalid tree when every setting
 * is at its default. restoreState reads each attribute on its own and falls back to the default
 * for any value that is missing or unknown.
 */
#include "ExpressionSettings.h"

#include "ParameterIds.h"

namespace gloomwick
{

namespace
{
    // Index i names the mode whose integer value is i; mpeModeNamed and createState both depend on
    // this order.
    const char* const mpeNames[] = { "auto", "on", "off" }; // in the order of dsp::MpeMode
    const char* const noTarget = "none";

    juce::String targetName (int macro)
    {
        return juce::isPositiveAndBelow (macro, (int) ParameterIds::numMacros) ? juce::String (ParameterIds::macros[(size_t) macro]) : juce::String (noTarget);
    }

    int targetFrom (const juce::var& name, int fallback)
    {
        // A missing attribute reads as void and keeps the default.
        if (name.isVoid())
            return fallback;

        for (int i = 0; i < (int) ParameterIds::numMacros; ++i)
            if (name.toString() == ParameterIds::macros[(size_t) i])
                return i;

        // An unknown name also keeps the default, so only the literal "none" clears a target.
        return name.toString() == noTarget ? dsp::ExpressionTargets::none : fallback;
    }
} // namespace

std::optional<dsp::MpeMode> ExpressionSettings::mpeModeNamed (const juce::String& name)
{
    for (int i = 0; i < 3; ++i)
        if (name == mpeNames[i])
            return static_cast<dsp::MpeMode> (i);

    return {};
}

int ExpressionSettings::checked (int macro) noexcept
{
    return juce::isPositiveAndBelow (macro, (int) ParameterIds::numMacros) ? macro : dsp::ExpressionTargets::none;
}

juce::ValueTree ExpressionSettings::createState() const
{
    const auto mode = getMpeMode();
    const auto targets = getTargets();

    // Returning an invalid tree writes no element, so a state at defaults is saved without it.
    if (mode == dsp::MpeMode::automatic && targets == dsp::ExpressionTargets {})
        return {};

    juce::ValueTree element (stateType);
    element.setProperty ("mpe", mpeNames[static_cast<int> (mode)], nullptr);
    element.setProperty ("pressure", targetName (targets.pressure), nullptr);
    element.setProperty ("slide", targetName (targets.slide), nullptr);
    return element;
}

void ExpressionSettings::restoreState (const juce::ValueTree& element)
{
    const dsp::ExpressionTargets defaults;

    // A missing or unrecognised mode restores as automatic.
    setMpeMode (mpeModeNamed (element.getProperty ("mpe").toString()).value_or (dsp::MpeMode::automatic));
    setPressureTarget (targetFrom (element.getProperty ("pressure"), defaults.pressure));
    setSlideTarget (targetFrom (element.getProperty ("slide"), defaults.slide));
}

} // namespace gloomwick
