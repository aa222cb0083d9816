/*
 * Builds the host parameter layout and the text shown for parameter values, and reads a parameter
 * back in its own units. makeMacro and makeFloat give every float parameter the shared version
 * hint, a unit label and a text function. createParameterLayout adds all eleven parameters in one
 * call, in the order it lists them. readParameter clamps the normalised value, then converts it
 * through the parameter's range.
 */
#include "ParameterLayout.h"

#include "ParameterIds.h"

#include <cmath>

namespace gloomwick
{

namespace
{
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id,
                                                          const char* name,
                                                          juce::NormalisableRange<float> range,
                                                          float defaultValue,
                                                          const char* label,
                                                          juce::String (*toText) (float, int))
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, ParameterIds::versionHint },
                                                            name,
                                                            range,
                                                            defaultValue,
                                                            juce::AudioParameterFloatAttributes()
                                                                .withLabel (label)
                                                                .withStringFromValueFunction (toText));
    }

    std::unique_ptr<juce::AudioParameterFloat> makeMacro (const char* id, const char* name, float defaultValue)
    {
        // Linear range from 0 to 100 in steps of 0.1, so a value such as 52.34 snaps to 52.3.
        return makeFloat (id, name, { 0.0f, 100.0f, 0.1f, 1.0f }, defaultValue, "%", macroValueToText);
    }
} // namespace

//==============================================================================
juce::String macroValueToText (float value, int)
{
    return juce::String (value, 1) + " %";
}

juce::String gainValueToText (float value, int)
{
    return juce::String (value, 1) + " dB";
}

juce::String uiSizeValueToText (float value, int)
{
    // nearbyint follows the default rounding mode, which sends ties to the even neighbour: 112.5
    // shows as "112 %".
    return juce::String (static_cast<int> (std::nearbyint (value))) + " %";
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The arguments are added in the order they are listed. The UI size range, with its step of
    // 25, allows only 75, 100, 125 and 150.
    layout.add (makeMacro (ParameterIds::groove, "Groove", 52.0f),
                makeMacro (ParameterIds::fright, "Fright", 18.0f),
                makeMacro (ParameterIds::neon, "Neon", 35.0f),
                makeMacro (ParameterIds::punch, "Punch", 68.0f),
                makeMacro (ParameterIds::space, "Space", 12.0f),
                makeMacro (ParameterIds::age, "Age", 22.0f),
                makeFloat (ParameterIds::outputGain, "Master Volume", { OutputGainRange::minDb, OutputGainRange::maxDb, 0.1f, 1.0f }, 0.0f, "dB", gainValueToText),
                std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIds::tempoSync, ParameterIds::versionHint }, "Tempo Sync", true),
                std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIds::bypass, ParameterIds::versionHint }, "Bypass", false),
                std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::theme, ParameterIds::versionHint }, "Theme", juce::StringArray { "Dark", "Light" }, 0),
                makeFloat (ParameterIds::uiSize, "UI Size", { 75.0f, 150.0f, 25.0f, 1.0f }, 100.0f, "%", uiSizeValueToText));

    return layout;
}

//==============================================================================
float readParameter (const juce::RangedAudioParameter* parameter) noexcept
{
    if (parameter == nullptr)
        return 0.0f;

    const auto& range = parameter->getNormalisableRange();
    const auto value = parameter->getValue();
    // A value that is not finite (NaN or either infinity) reads as 0, the bottom of the range,
    // rather than being clamped to 1.
    const auto normalised = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f; // a host's NaN reads as 0
    // Example: for the master volume (-24 to 12 dB), a normalised 0.5 converts to -6 dB, which is
    // already on the 0.1 step.
    return range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

float readParameter (const juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID)
{
    // An unknown ID gives a null parameter here, so it reads as 0.
    return readParameter (parameters.getParameter (parameterID));
}

} // namespace gloomwick
