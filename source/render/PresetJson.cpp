#include "PresetJson.h"

#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gloomwick::render
{

namespace
{
    juce::String quote (const juce::String& text)
    {
        return juce::JSON::toString (juce::var (text));
    }

    juce::String toJson (std::int32_t value) { return juce::String (value); }
    juce::String toJson (gloomwick::dsp::Waveform value) { return juce::String (gloomwick::dsp::codeOf (value)); }
    juce::String toJson (float value) { return formatJsonNumber (value); }
    juce::String toJson (bool value) { return value ? "true" : "false"; }

    /** Collects "name": value members and joins them into one indented object. */
    class ObjectText
    {
    public:
        template <typename Value>
        void add (const char* name, Value value)
        {
            addRaw (name, toJson (value));
        }

        void addRaw (const char* name, const juce::String& jsonValue)
        {
            members.add (quote (name) + ": " + jsonValue);
        }

        juce::String toString (int indent) const
        {
            const auto inner = juce::String::repeatedString (" ", indent + 2);
            return "{\n" + inner + members.joinIntoString (",\n" + inner) + "\n" + juce::String::repeatedString (" ", indent) + "}";
        }

    private:
        juce::StringArray members;
    };

    juce::String layerToJson (const gloomwick::dsp::Layer& l, int indent)
    {
        ObjectText o;
        o.add ("wave", l.wave);
        o.add ("level", l.level);
        o.add ("semitones", l.semitones);
        o.add ("cents", l.cents);
        o.add ("pulseWidth", l.pulseWidth);
        o.add ("decayMs", l.decayMs);
        o.add ("grit", l.grit);
        o.add ("ringMod", l.ringMod);
        return o.toString (indent);
    }

    juce::String patchToJson (const gloomwick::dsp::Patch& p, int indent)
    {
        ObjectText o;

// Every field in declaration order, under its own name.
#define GLOOMWICK_PATCH_FIELD(field) o.add (#field, p.field);
        GLOOMWICK_PATCH_FIELD (oscAWave)
        GLOOMWICK_PATCH_FIELD (oscBWave)
        GLOOMWICK_PATCH_FIELD (subWave)
        GLOOMWICK_PATCH_FIELD (oscALevel)
        GLOOMWICK_PATCH_FIELD (oscBLevel)
        GLOOMWICK_PATCH_FIELD (subLevel)
        GLOOMWICK_PATCH_FIELD (noiseLevel)
        GLOOMWICK_PATCH_FIELD (oscBDetuneCents)
        GLOOMWICK_PATCH_FIELD (pulseWidth)
        GLOOMWICK_PATCH_FIELD (hardSync)
        GLOOMWICK_PATCH_FIELD (intervalSemitones)
        GLOOMWICK_PATCH_FIELD (intervalLevel)
        GLOOMWICK_PATCH_FIELD (cutoffHz)
        GLOOMWICK_PATCH_FIELD (resonance)
        GLOOMWICK_PATCH_FIELD (filterEnvAmount)
        GLOOMWICK_PATCH_FIELD (keyTracking)
        GLOOMWICK_PATCH_FIELD (drive)
        GLOOMWICK_PATCH_FIELD (filterDirt)
        GLOOMWICK_PATCH_FIELD (ampAttackMs)
        GLOOMWICK_PATCH_FIELD (ampDecayMs)
        GLOOMWICK_PATCH_FIELD (ampSustain)
        GLOOMWICK_PATCH_FIELD (ampReleaseMs)
        GLOOMWICK_PATCH_FIELD (filterAttackMs)
        GLOOMWICK_PATCH_FIELD (filterDecayMs)
        GLOOMWICK_PATCH_FIELD (filterSustain)
        GLOOMWICK_PATCH_FIELD (filterReleaseMs)
        GLOOMWICK_PATCH_FIELD (vibratoDepth)
        GLOOMWICK_PATCH_FIELD (vibratoRateHz)
        GLOOMWICK_PATCH_FIELD (chorusAmount)
        GLOOMWICK_PATCH_FIELD (echoMix)
        GLOOMWICK_PATCH_FIELD (reverbAmount)
        GLOOMWICK_PATCH_FIELD (lofiAmount)
        GLOOMWICK_PATCH_FIELD (compAmount)
        GLOOMWICK_PATCH_FIELD (stereoWidth)
        GLOOMWICK_PATCH_FIELD (echoBeats)
        GLOOMWICK_PATCH_FIELD (echoFeedback)
        GLOOMWICK_PATCH_FIELD (reverbSize)
        GLOOMWICK_PATCH_FIELD (macroGroove)
        GLOOMWICK_PATCH_FIELD (macroFright)
        GLOOMWICK_PATCH_FIELD (macroNeon)
        GLOOMWICK_PATCH_FIELD (macroPunch)
        GLOOMWICK_PATCH_FIELD (macroSpace)
        GLOOMWICK_PATCH_FIELD (macroAge)
        GLOOMWICK_PATCH_FIELD (velocitySensitivity)
        GLOOMWICK_PATCH_FIELD (clickLevel)
        GLOOMWICK_PATCH_FIELD (pitchEnvSemitones)
        GLOOMWICK_PATCH_FIELD (pitchEnvTimeMs)
#undef GLOOMWICK_PATCH_FIELD

        const auto inner = juce::String::repeatedString (" ", indent + 4);
        juce::StringArray layers;

        for (const auto& layer : p.layers)
            layers.add (layerToJson (layer, indent + 4));

        o.addRaw ("layers", "[\n" + inner + layers.joinIntoString (",\n" + inner) + "\n" + juce::String::repeatedString (" ", indent + 2) + "]");
        return o.toString (indent);
    }
} // namespace

juce::String formatJsonNumber (float value)
{
    if (! std::isfinite (value))
        return "null";

    // Whole numbers read best without a fraction or an exponent.
    if (juce::exactlyEqual (value, std::floor (value)) && std::abs (value) < 1.0e7f)
        return juce::String (static_cast<juce::int64> (value));

    char text[32] = {};

    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, static_cast<double> (value));

        if (juce::exactlyEqual (std::strtof (text, nullptr), value))
            break;
    }

    return text;
}

juce::String presetToJson (int presetIndex, const std::array<float, ParameterIds::numMacros>& macroPositions)
{
    const auto& preset = getFactoryPresets()[(size_t) presetIndex];

    juce::StringArray tags;

    for (const auto& tag : preset.tags)
        tags.add (quote (tag));

    ObjectText macros;

    // The macro parameters move in steps of 0.1; rounding to that step keeps
    // float noise such as 44.0000038 out of the text.
    for (size_t i = 0; i < macroPositions.size(); ++i)
        macros.add (ParameterIds::macros[i], std::round (macroPositions[i] * 10.0f) / 10.0f);

    ObjectText o;
    o.add ("index", static_cast<std::int32_t> (presetIndex));
    o.addRaw ("name", quote (preset.name));
    o.addRaw ("category", quote (preset.category));
    o.addRaw ("description", quote (preset.description));
    o.addRaw ("tags", "[" + tags.joinIntoString (", ") + "]");
    o.addRaw ("macros", macros.toString (2));
    o.addRaw ("patch", patchToJson (preset.patch, 2));
    return o.toString (0) + "\n";
}

} // namespace gloomwick::render
