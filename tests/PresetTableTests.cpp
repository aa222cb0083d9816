/*
 * Checks the factory preset table: names and categories in order, category membership,
 * descriptions and tags, and the exact patch values of some presets. `toRows` flattens a `Patch`
 * into fixed-size float rows. `expectRow` compares them column by column, and `expectPatch` runs
 * every row of one preset under a scoped trace naming it. Layer rows a preset leaves unused are
 * expected to equal `silentLayer` exactly. Every test indexes the table by position, so reordering
 * presets breaks the expectations below.
 */
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace
{
using gloomwick::dsp::Layer;
using gloomwick::dsp::Patch;

// Returns a reference to the shared table, so the tests index it directly and copy nothing.
const auto& presets()
{
    return getFactoryPresets();
}

//==============================================================================
// A patch flattened into groups of fields (macros, oscillators, filter and
// pitch, envelopes, effects, layers), so an expected preset reads as a few rows.
struct PatchRows
{
    // Column order follows `toRows`: groove, fright, neon, punch, space, age.
    std::array<float, ParameterIds::numMacros> macros;
    // Wave choices are stored as their `codeOf` integers cast to float, so the whole row can be
    // compared with `EXPECT_FLOAT_EQ`.
    std::array<float, 11> oscillators;
    std::array<float, 11> filter;
    std::array<float, 8> envelopes;
    std::array<float, 9> effects;
    // One row of eight per layer: wave code, level, semitones, cents, pulse width, decay ms, grit,
    // and ringMod as 1 or 0.
    std::array<std::array<float, 8>, 4> layers;
};

// The exact row expected for every layer that does not sound. It has level 0, and its other
// columns must match as well, so a stray value in an unused layer fails too.
constexpr std::array<float, 8> silentLayer { 4.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f };

// The trailing `{}` zero-fills `layers`, and the loop then writes one row per entry of `p.layers`.
// Any row the loop does not reach stays all zero, which does not equal `silentLayer`.
PatchRows toRows (const Patch& p)
{
    // clang-format off
    PatchRows rows {
        { p.macroGroove, p.macroFright, p.macroNeon, p.macroPunch, p.macroSpace, p.macroAge },
        { (float) codeOf (p.oscAWave), (float) codeOf (p.oscBWave), (float) codeOf (p.subWave), p.oscALevel, p.oscBLevel, p.subLevel,
          p.noiseLevel, p.oscBDetuneCents, p.pulseWidth, p.intervalSemitones, p.intervalLevel },
        { p.cutoffHz, p.resonance, p.filterEnvAmount, p.keyTracking, p.drive, p.filterDirt,
          p.vibratoDepth, p.vibratoRateHz, p.clickLevel, p.pitchEnvSemitones, p.pitchEnvTimeMs },
        { p.ampAttackMs, p.ampDecayMs, p.ampSustain, p.ampReleaseMs,
          p.filterAttackMs, p.filterDecayMs, p.filterSustain, p.filterReleaseMs },
        { p.chorusAmount, p.echoMix, p.reverbAmount, p.lofiAmount, p.compAmount,
          p.stereoWidth, p.echoBeats, p.echoFeedback, p.reverbSize },
        {},
    };
    // clang-format on

    for (size_t i = 0; i < p.layers.size(); ++i)
    {
        // The bool `ringMod` becomes 1.0f or 0.0f, so it sits in the float row.
        const Layer& l = p.layers[i];
        // clang-format off
        rows.layers[i] = { (float) codeOf (l.wave), l.level, l.semitones, l.cents,
                           l.pulseWidth, l.decayMs, l.grit, l.ringMod ? 1.0f : 0.0f };
        // clang-format on
    }

    return rows;
}

// `N` is deduced from both arrays, so rows of different lengths fail to compile rather than
// compare partially.
template <size_t N>
void expectRow (const char* what, const std::array<float, N>& actual, const std::array<float, N>& expected)
{
    // `EXPECT_FLOAT_EQ` rather than an assert, so every differing column is reported, each
    // labelled by row name and column index.
    for (size_t column = 0; column < N; ++column)
        EXPECT_FLOAT_EQ (actual[column], expected[column]) << what << ", column " << column;
}

// `SCOPED_TRACE` adds the preset index to every failure raised while this call is in scope.
void expectPatch (int index, const PatchRows& expected)
{
    SCOPED_TRACE ("preset " + std::to_string (index));
    const auto& p = presets()[(size_t) index].patch;
    const auto actual = toRows (p);

    expectRow ("macros", actual.macros, expected.macros);
    expectRow ("oscillators", actual.oscillators, expected.oscillators);
    expectRow ("filter", actual.filter, expected.filter);
    expectRow ("envelopes", actual.envelopes, expected.envelopes);
    expectRow ("effects", actual.effects, expected.effects);

    // The layer label is built per row, so a failure says which of the four layers differed.
    for (size_t i = 0; i < 4; ++i)
        expectRow (("layer " + std::to_string (i)).c_str(), actual.layers[i], expected.layers[i]);
}
} // namespace

//==============================================================================
TEST (PresetTable, HoldsTheThirtyFourPresetsInOrder)
{
    // clang-format off
    const std::array<std::pair<const char*, const char*>, 34> expected { {
        { "Midnight Growl Bass", "Bass" },   { "Ghost Whistle Glide", "Lead" },   { "Wide Verse Brass Pad", "Pad" },
        { "Falling Star Sweep", "FX" },      { "Funk Brass Stack", "Stab" },      { "Night Drive Bass", "Bass" },
        { "Breathy Vox Stab", "Bell" },      { "Phased Metal Bell", "Bell" },     { "Luminous Water Arp", "Lead" },
        { "Rubber Chorus Lead", "Lead" },    { "Midnight Bassline", "Bass" },     { "Zombie Funk Bass", "Bass" },
        { "Private Detective Bass", "Bass" }, { "Velvet Dance Bass", "Bass" },    { "Street Fight Intro", "Stab" },
        { "Moonlit Stab", "Stab" },          { "Alleyway Strings", "Stab" },      { "Crypt Brass Hit", "Stab" },
        { "Neon Rock Edge", "Lead" },        { "Haunted Lead", "Lead" },          { "Night Chase", "Lead" },
        { "Neon Smile Pluck", "Lead" },      { "Night Creature Pad", "Pad" },     { "City Lights Pad", "Pad" },
        { "Crypt Pad", "Pad" },              { "Fog Machine", "Pad" },            { "Gloomwick Bell", "Bell" },
        { "Studio Smile Keys", "Bell" },     { "Neon Strings", "Bell" },          { "VHS Celeste", "Bell" },
        { "Grave Door Opens", "FX" },        { "Thunder Alley", "FX" },           { "Howling Tape", "FX" },
        { "Dance of Shadows", "FX" },
    } };
    // clang-format on

    ASSERT_EQ (presets().size(), expected.size());

    // The `ASSERT_EQ` above stops the test on a size mismatch, so indexing `presets()` by
    // `expected`'s indices stays in range.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (presets()[i].name, juce::String (expected[i].first)) << "preset " << i;
        EXPECT_EQ (presets()[i].category, juce::String (expected[i].second)) << "preset " << i;
    }
}

TEST (PresetTable, CategoriesComeInBrowserOrderAndCoverEveryPreset)
{
    // The order here is the browser's order, which differs from the order in which categories
    // first appear in the table.
    const auto categories = getPresetCategories();
    EXPECT_EQ (categories, juce::StringArray ({ "Bass", "Stab", "Lead", "Pad", "Bell", "FX" }));

    const std::map<juce::String, std::vector<int>> expectedMembers {
        { "Bass", { 0, 5, 10, 11, 12, 13 } },
        { "Stab", { 4, 14, 15, 16, 17 } },
        { "Lead", { 1, 8, 9, 18, 19, 20, 21 } },
        { "Pad", { 2, 22, 23, 24, 25 } },
        { "Bell", { 6, 7, 26, 27, 28, 29 } }, // "Breathy Vox Stab" sits with the bells
        { "FX", { 3, 30, 31, 32, 33 } },
    };

    // Members are pushed in table order, so each vector is ascending. Map equality then needs the
    // same keys and the same indices in the same order.
    std::map<juce::String, std::vector<int>> members;

    for (size_t i = 0; i < presets().size(); ++i)
    {
        // A category missing from `getPresetCategories()` is reported but still collected, so the
        // map comparison also shows where it went.
        EXPECT_TRUE (categories.contains (presets()[i].category)) << "preset " << i;
        members[presets()[i].category].push_back ((int) i);
    }

    EXPECT_EQ (members, expectedMembers);
}

TEST (PresetTable, EveryPresetHasADescriptionAndFourLowerCaseTags)
{
    for (size_t i = 0; i < presets().size(); ++i)
    {
        const auto& preset = presets()[i];
        // Every description must end with a full stop.
        EXPECT_TRUE (preset.description.endsWithChar ('.')) << "preset " << i;
        // `ASSERT_EQ` ends the test at the first preset with a wrong tag count.
        ASSERT_EQ (preset.tags.size(), 4) << "preset " << i;

        for (const auto& tag : preset.tags)
            EXPECT_TRUE (tag.isNotEmpty() && tag == tag.toLowerCase()) << "preset " << i << " tag " << tag;
    }

    EXPECT_EQ (presets()[6].description,
               juce::String ("Synthetic breathy ah/oh texture with layered formant tones and 8-bit coloration."));
    EXPECT_EQ (presets()[6].tags, juce::StringArray ({ "vox", "sampler-style", "breathy", "eerie" }));
    EXPECT_EQ (presets()[33].description, juce::String ("Rhythmic spooky gate texture for tempo-locked transitions."));
    EXPECT_EQ (presets()[33].tags, juce::StringArray ({ "fx", "rhythm", "gate", "texture" }));
}

//==============================================================================
TEST (PresetTable, MidnightBasslineIsVoicedAtTheMacroDefaults)
{
    // A default-constructed `Patch` supplies the reference macro values. The last check ties the
    // `Patch` defaults to preset 10's six numbers.
    const Patch defaults;
    const auto& p = presets()[10].patch;

    EXPECT_FLOAT_EQ (p.macroGroove, 0.52f);
    EXPECT_FLOAT_EQ (p.macroFright, 0.18f);
    EXPECT_FLOAT_EQ (p.macroNeon, 0.35f);
    EXPECT_FLOAT_EQ (p.macroPunch, 0.68f);
    EXPECT_FLOAT_EQ (p.macroSpace, 0.12f);
    EXPECT_FLOAT_EQ (p.macroAge, 0.22f);

    // `std::array ==` compares the floats exactly, unlike the `EXPECT_FLOAT_EQ` checks above.
    EXPECT_EQ (toRows (p).macros, toRows (defaults).macros);
}

TEST (PresetTable, OnlyFallingStarSweepUsesThePitchEnvelope)
{
    for (size_t i = 0; i < presets().size(); ++i)
    {
        const auto& p = presets()[i].patch;
        // Only index 3 may use the envelope. Every other preset must hold 0 semitones and a 1 ms
        // time.
        const bool isSweep = i == 3;
        EXPECT_FLOAT_EQ (p.pitchEnvSemitones, isSweep ? 50.0f : 0.0f) << "preset " << i;
        EXPECT_FLOAT_EQ (p.pitchEnvTimeMs, isSweep ? 2600.0f : 1.0f) << "preset " << i;
    }
}

TEST (PresetTable, OnlyTheFirstTenPresetsHaveAudibleLayers)
{
    // Audible layer counts for presets 0 to 9, in order. For example, preset 7 has 4, so all its
    // layer rows must have a level above the threshold.
    const std::array<int, 10> audibleLayers { 2, 2, 3, 2, 2, 2, 3, 4, 2, 2 };

    for (size_t i = 0; i < presets().size(); ++i)
    {
        const auto rows = toRows (presets()[i].patch);
        // From preset 10 on, zero layers are expected to sound, so every layer row must be
        // `silentLayer`.
        const auto expectedAudible = i < audibleLayers.size() ? (size_t) audibleLayers[i] : 0;

        for (size_t layer = 0; layer < 4; ++layer)
        {
            // Audible means the level column (index 1) is above 0.0001. Every other layer must
            // match `silentLayer` in all eight columns.
            if (layer < expectedAudible)
                EXPECT_GT (rows.layers[layer][1], 0.0001f) << "preset " << i << " layer " << layer;
            else
                EXPECT_EQ (rows.layers[layer], silentLayer) << "preset " << i << " layer " << layer;
        }
    }
}

// Each preset is given as five rows plus four layer rows, in `toRows` column order. For example,
// in preset 7 the layer rows hold ringMod 1.0 in column 7 for layers 1 and 3. Preset 3's filter
// row ends with 50 and 2600, the pitch envelope values checked separately above.
TEST (PresetTable, LayeredPresetsHoldTheirCompletePatches)
{
    // clang-format off
    expectPatch (0, { { 0.44f, 0.2f, 0.12f, 0.82f, 0.04f, 0.12f },
                      { 0.0f, 2.0f, 1.0f, 0.72f, 0.52f, 0.34f, 0.004f, 6.5f, 0.5f, 0.0f, 0.0f },
                      { 150.0f, 0.54f, 0.92f, 0.12f, 0.34f, 0.92f, 0.15f, 1.0f, 0.56f, 0.0f, 1.0f },
                      { 0.2f, 95.0f, 0.38f, 45.0f, 0.2f, 92.0f, 0.26f, 45.0f },
                      { 0.025f, 0.012f, 0.012f, 0.06f, 0.48f, 0.3f, 0.5f, 0.18f, 1.2f },
                      { { { 2.0f, 0.14f, 0.0f, -9.0f, 0.38f, 0.0f, 0.0f, 0.0f },
                          { 3.0f, 0.18f, -12.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f },
                          silentLayer,
                          silentLayer } } });

    expectPatch (3, { { 0.18f, 0.72f, 0.16f, 0.2f, 0.74f, 0.46f },
                      { 0.0f, 3.0f, 4.0f, 0.6f, 0.18f, 0.28f, 0.09f, -12.0f, 0.5f, 0.0f, 0.0f },
                      { 1900.0f, 0.26f, 0.08f, 0.05f, 0.24f, 0.78f, 0.15f, 1.0f, 0.25f, 50.0f, 2600.0f },
                      { 0.2f, 2550.0f, 0.0f, 950.0f, 0.2f, 2300.0f, 0.0f, 820.0f },
                      { 0.07f, 0.24f, 0.62f, 0.3f, 0.12f, 0.86f, 1.0f, 0.36f, 3.4f },
                      { { { 4.0f, 0.16f, -24.0f, 0.0f, 0.5f, 2800.0f, 0.0f, 0.0f },
                          { 3.0f, 0.08f, 7.0f, -6.0f, 0.5f, 1300.0f, 0.1f, 0.0f },
                          silentLayer,
                          silentLayer } } });

    expectPatch (7, { { 0.08f, 0.32f, 0.62f, 0.24f, 0.68f, 0.3f },
                      { 4.0f, 3.0f, 4.0f, 0.46f, 0.38f, 0.12f, 0.01f, 1687.0f, 0.5f, 19.0f, 0.2f },
                      { 5400.0f, 0.07f, 0.05f, 0.12f, 0.1f, 0.35f, 0.15f, 1.0f, 0.25f, 0.0f, 1.0f },
                      { 0.2f, 3600.0f, 0.0f, 4100.0f, 0.2f, 2800.0f, 0.0f, 3200.0f },
                      { 0.22f, 0.26f, 0.46f, 0.24f, 0.06f, 0.9f, 1.0f, 0.32f, 3.4f },
                      { { { 4.0f, 0.24f, 7.14f, -11.0f, 0.5f, 1900.0f, 0.38f, 0.0f },
                          { 3.0f, 0.2f, 19.18f, 13.0f, 0.5f, 2400.0f, 0.46f, 1.0f },
                          { 4.0f, 0.14f, 28.7f, -17.0f, 0.5f, 1450.0f, 0.58f, 0.0f },
                          { 4.0f, 0.1f, 31.2f, 21.0f, 0.5f, 1200.0f, 0.68f, 1.0f } } } });

    expectPatch (9, { { 0.34f, 0.18f, 0.6f, 0.38f, 0.22f, 0.14f },
                      { 2.0f, 2.0f, 4.0f, 0.58f, 0.5f, 0.015f, 0.004f, 8.0f, 0.4f, 0.0f, 0.0f },
                      { 1320.0f, 0.64f, 0.78f, 0.3f, 0.18f, 0.62f, 0.15f, 1.0f, 0.25f, 0.0f, 1.0f },
                      { 18.0f, 290.0f, 0.4f, 95.0f, 8.0f, 300.0f, 0.16f, 85.0f },
                      { 0.44f, 0.12f, 0.16f, 0.1f, 0.12f, 0.82f, 0.375f, 0.2f, 1.2f },
                      { { { 2.0f, 0.12f, 0.0f, -8.0f, 0.34f, 0.0f, 0.0f, 0.0f },
                          { 2.0f, 0.08f, 12.0f, 4.0f, 0.46f, 0.0f, 0.0f, 0.0f },
                          silentLayer,
                          silentLayer } } });
    // clang-format on
}

// Every preset must keep `hardSync` off and `velocitySensitivity` at 0.72.
TEST (PresetTable, NoPresetChangesHardSyncOrVelocitySensitivity)
{
    for (size_t i = 0; i < presets().size(); ++i)
    {
        EXPECT_FALSE (presets()[i].patch.hardSync) << "preset " << i;
        EXPECT_FLOAT_EQ (presets()[i].patch.velocitySensitivity, 0.72f) << "preset " << i;
    }
}
