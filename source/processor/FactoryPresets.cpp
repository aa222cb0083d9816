/*
 * Builds the fixed table of factory sounds once and hands every caller a shared reference to it.
 * buildFactoryPresets fills a vector through add, giving each entry a name, category, description,
 * tags and a captureless lambda. The lambda edits a default Patch with setMacros, setLayer and
 * direct field writes, and the finished vector is checked to hold 34 entries. getFactoryPresets
 * keeps the result in a function-local static, so positions match the numbered table order.
 * getPresetCategories lists the six category names the table uses.
 */
#include "FactoryPresets.h"

#include <initializer_list>
#include <utility>

namespace
{
using gloomwick::dsp::Layer;
using gloomwick::dsp::Patch;
using gloomwick::dsp::Waveform;

// Short names for the waveforms, so that the table below reads as a table.
constexpr auto saw = Waveform::saw;
// Aliases of the enumerators, so they work anywhere a Waveform is expected.
constexpr auto square = Waveform::square;
constexpr auto pulse = Waveform::pulse;
constexpr auto triangle = Waveform::triangle;
constexpr auto sine = Waveform::sine;

/** The knob positions the sound was voiced for, 0..1, in host order. */
void setMacros (Patch& p, float groove, float fright, float neon, float punch, float space, float age) noexcept
{
    // The six macros are written in parameter order; a preset that never calls this keeps the
    // Patch defaults, as preset 10 does.
    p.macroGroove = groove;
    p.macroFright = fright;
    p.macroNeon = neon;
    p.macroPunch = punch;
    p.macroSpace = space;
    p.macroAge = age;
}

/** Sets every field of one layer, in declaration order. */
void setLayer (Layer& layer,
               Waveform wave,
               float level,
               float semitones,
               float cents,
               float pulseWidth,
               float decayMs,
               float grit,
               bool ringMod) noexcept
{
    // Arguments are positional: swapping two floats still compiles, so each call below must keep
    // the order wave, level, semitones, cents, pulseWidth, decayMs, grit, ringMod.
    layer.wave = wave;
    layer.level = level;
    layer.semitones = semitones;
    layer.cents = cents;
    layer.pulseWidth = pulseWidth;
    layer.decayMs = decayMs;
    layer.grit = grit;
    layer.ringMod = ringMod;
}

//==============================================================================
std::vector<FactoryPreset> buildFactoryPresets()
{
    std::vector<FactoryPreset> presets;
    // 34 matches the jassert below, so push_back never reallocates while the table is built;
    // adding a preset means changing both.
    presets.reserve (34);

    // Every patch starts from the Patch defaults; each block sets only what
    // differs from them.
    const auto add = [&presets] (const char* name,
                                 const char* category,
                                 const char* description,
                                 std::initializer_list<const char*> tags,
                                 void (*setFields) (Patch&))
    {
        // Each entry starts from a value-initialised Patch, and the tag list is converted into a
        // StringArray here.
        FactoryPreset preset { name, category, description, juce::StringArray (tags), Patch {} };
        // The lambdas capture nothing, so each one converts to the plain function pointer add
        // takes; a capturing lambda would not compile here.
        setFields (preset.patch);
        // The finished preset is moved into the vector, so its strings and patch are not copied
        // again.
        presets.push_back (std::move (preset));
    };

    // clang-format off
    // 0
    add ("Midnight Growl Bass", "Bass",
         "Layered saw/pulse low-end growl with ladder-style snap and octave weight.",
         { "bass", "analog-layered", "ladder-style", "snappy" },
         [] (Patch& p)
         {
             // Groove 0.44 and punch 0.82 are the high macros here; the other four are at or below
             // 0.2.
             setMacros (p, 0.44f, 0.2f, 0.12f, 0.82f, 0.04f, 0.12f);
             p.oscALevel = 0.72f; p.oscBLevel = 0.52f; p.subLevel = 0.34f; p.noiseLevel = 0.004f;
             // B sits 6.5 cents from A, a slow beat against the same pitch rather than a new one.
             p.oscBDetuneCents = 6.5f;
             p.cutoffHz = 150.0f; p.resonance = 0.54f; p.filterEnvAmount = 0.92f; p.keyTracking = 0.12f;
             p.drive = 0.34f; p.filterDirt = 0.92f;
             p.clickLevel = 0.56f;
             // The amp and filter envelopes nearly mirror each other: 0.2 ms attacks, 45 ms
             // releases and decays of 95 and 92 ms, with the filter settling lower, at 0.26
             // against the amp's 0.38.
             p.ampAttackMs = 0.2f; p.ampDecayMs = 95.0f; p.ampSustain = 0.38f; p.ampReleaseMs = 45.0f;
             p.filterAttackMs = 0.2f; p.filterDecayMs = 92.0f; p.filterSustain = 0.26f; p.filterReleaseMs = 45.0f;
             p.chorusAmount = 0.025f; p.echoMix = 0.012f; p.reverbAmount = 0.012f; p.lofiAmount = 0.06f; p.compAmount = 0.48f;
             p.stereoWidth = 0.3f;
             // Layer 0 is a pulse at the played pitch, 9 cents flat with width 0.38. Layer 1 is a
             // triangle an octave down (-12 semitones).
             setLayer (p.layers[0], pulse, 0.14f, 0.0f, -9.0f, 0.38f, 0.0f, 0.0f, false);
             setLayer (p.layers[1], triangle, 0.18f, -12.0f, 0.0f, 0.5f, 0.0f, 0.0f, false);
         });

    // 1
    add ("Ghost Whistle Glide", "Lead",
         "High triangle whistle lead with vocal-like overtones, vibrato, and slow attack.",
         { "lead", "whistle", "triangle", "glide" },
         [] (Patch& p)
         {
             setMacros (p, 0.08f, 0.42f, 0.16f, 0.06f, 0.4f, 0.26f);
             // All three source waves are changed here, and the sub is then set to level 0, which
             // leaves oscillator A at 0.82 carrying the tone.
             p.oscAWave = triangle; p.oscBWave = sine; p.subWave = sine;
             p.oscALevel = 0.82f; p.oscBLevel = 0.04f; p.subLevel = 0.0f; p.noiseLevel = 0.002f;
             p.cutoffHz = 520.0f; p.resonance = 0.16f; p.filterEnvAmount = 0.05f; p.keyTracking = 0.02f;
             p.drive = 0.015f; p.filterDirt = 0.42f;
             // Vibrato depth 0.065 at 6 Hz.
             p.vibratoDepth = 0.065f; p.vibratoRateHz = 6.0f;
             // A 105 ms amp attack with sustain 1.0 holds full level once the decay has run.
             p.ampAttackMs = 105.0f; p.ampDecayMs = 140.0f; p.ampSustain = 1.0f; p.ampReleaseMs = 260.0f;
             p.filterAttackMs = 85.0f; p.filterDecayMs = 220.0f; p.filterSustain = 0.76f; p.filterReleaseMs = 200.0f;
             p.chorusAmount = 0.06f; p.echoMix = 0.18f; p.reverbAmount = 0.3f; p.lofiAmount = 0.18f; p.compAmount = 0.08f;
             p.stereoWidth = 0.64f; p.echoFeedback = 0.24f; p.reverbSize = 1.8f;
             // The layers add a sine an octave up (+2 cents) and a triangle 19 semitones up, an
             // octave plus a fifth (-3 cents), both far quieter than oscillator A.
             setLayer (p.layers[0], sine, 0.11f, 12.0f, 2.0f, 0.5f, 0.0f, 0.0f, false);
             setLayer (p.layers[1], triangle, 0.05f, 19.0f, -3.0f, 0.5f, 0.0f, 0.0f, false);
         });

    // 2
    add ("Wide Verse Brass Pad", "Pad",
         "Warm wide analog brass pad with several detuned saw layers and darker body.",
         { "pad", "analog-layered", "warm", "brass" },
         [] (Patch& p)
         {
             setMacros (p, 0.16f, 0.2f, 0.44f, 0.16f, 0.36f, 0.18f);
             p.oscBWave = saw; p.subWave = sine;
             p.oscALevel = 0.52f; p.oscBLevel = 0.46f; p.subLevel = 0.03f; p.noiseLevel = 0.01f;
             // A 5-cent detune between A and B thickens the saw pair.
             p.oscBDetuneCents = 5.0f;
             p.cutoffHz = 610.0f; p.resonance = 0.2f; p.filterEnvAmount = 0.22f; p.keyTracking = 0.22f;
             p.drive = 0.1f; p.filterDirt = 0.66f;
             p.vibratoDepth = 0.03f; p.vibratoRateHz = 0.48f;
             // The envelopes here are long, with attacks of 155 and 130 ms and decays of about a
             // second.
             p.ampAttackMs = 155.0f; p.ampDecayMs = 1040.0f; p.ampSustain = 0.82f; p.ampReleaseMs = 560.0f;
             p.filterAttackMs = 130.0f; p.filterDecayMs = 980.0f; p.filterSustain = 0.56f; p.filterReleaseMs = 540.0f;
             p.chorusAmount = 0.46f; p.echoMix = 0.09f; p.reverbAmount = 0.28f; p.lofiAmount = 0.13f; p.compAmount = 0.12f;
             p.stereoWidth = 0.96f; p.echoBeats = 1.0f; p.reverbSize = 2.1f;
             // There are three saw layers. Two at the played pitch are detuned -9 and +11 cents, a
             // 20-cent spread, and a quieter third sits an octave down at +3 cents.
             setLayer (p.layers[0], saw, 0.18f, 0.0f, -9.0f, 0.5f, 0.0f, 0.0f, false);
             setLayer (p.layers[1], saw, 0.15f, 0.0f, 11.0f, 0.5f, 0.0f, 0.0f, false);
             setLayer (p.layers[2], saw, 0.08f, -12.0f, 3.0f, 0.5f, 0.0f, 0.0f, false);
         });

    // 3
    add ("Falling Star Sweep", "FX",
         "High saw sweep with layered rumble and a long falling pitch envelope.",
         { "fx", "sweep", "pitch-envelope", "cinematic" },
         [] (Patch& p)
         {
             setMacros (p, 0.18f, 0.72f, 0.16f, 0.2f, 0.74f, 0.46f);
             p.oscBWave = triangle; p.subWave = sine;
             p.oscALevel = 0.6f; p.oscBLevel = 0.18f; p.subLevel = 0.28f; p.noiseLevel = 0.09f;
             // B is detuned 12 cents flat against A.
             p.oscBDetuneCents = -12.0f;
             p.cutoffHz = 1900.0f; p.resonance = 0.26f; p.filterEnvAmount = 0.08f; p.keyTracking = 0.05f;
             p.drive = 0.24f; p.filterDirt = 0.78f;
             // A pitch envelope of 50 semitones, just over four octaves (48), over 2600 ms.
             p.pitchEnvSemitones = 50.0f; p.pitchEnvTimeMs = 2600.0f;
             // Both envelopes have sustain 0, so each sound dies away over its decay, 2550 ms for
             // the amp and 2300 ms for the filter.
             p.ampAttackMs = 0.2f; p.ampDecayMs = 2550.0f; p.ampSustain = 0.0f; p.ampReleaseMs = 950.0f;
             p.filterAttackMs = 0.2f; p.filterDecayMs = 2300.0f; p.filterSustain = 0.0f; p.filterReleaseMs = 820.0f;
             p.chorusAmount = 0.07f; p.echoMix = 0.24f; p.reverbAmount = 0.62f; p.lofiAmount = 0.3f; p.compAmount = 0.12f;
             p.stereoWidth = 0.86f; p.echoBeats = 1.0f; p.echoFeedback = 0.36f; p.reverbSize = 3.4f;
             // The sine two octaves down has its own 2800 ms decay, longer than the amp's 2550 ms.
             // The triangle a fifth up (7 semitones) decays in 1300 ms with grit 0.1.
             setLayer (p.layers[0], sine, 0.16f, -24.0f, 0.0f, 0.5f, 2800.0f, 0.0f, false);
             setLayer (p.layers[1], triangle, 0.08f, 7.0f, -6.0f, 0.5f, 1300.0f, 0.1f, false);
         });

    // 4
    add ("Funk Brass Stack", "Stab",
         "Bright aggressive saw/pulse brass stab with layered octave-up bite.",
         { "stab", "brass", "analog-layered", "octave" },
         [] (Patch& p)
         {
             setMacros (p, 0.2f, 0.34f, 0.66f, 0.84f, 0.16f, 0.1f);
             p.oscALevel = 0.58f; p.oscBLevel = 0.58f; p.subLevel = 0.05f; p.noiseLevel = 0.01f;
             // B is 1200 cents, one octave, above A, and an interval voice 12 semitones up is
             // added at level 0.22, stacking three sources at the octave.
             p.oscBDetuneCents = 1200.0f; p.intervalSemitones = 12.0f; p.intervalLevel = 0.22f;
             // A 95 Hz cutoff, the lowest in the table, with an envelope amount of 1.0, the
             // highest, so the brightness of the stab comes from the envelope sweep.
             p.cutoffHz = 95.0f; p.resonance = 0.46f; p.filterEnvAmount = 1.0f; p.keyTracking = 0.26f;
             p.drive = 0.4f; p.filterDirt = 0.84f;
             p.clickLevel = 0.42f;
             // Sustain 0 on both envelopes with equal 190 ms decays keeps the stab short however
             // long a key is held.
             p.ampAttackMs = 0.2f; p.ampDecayMs = 190.0f; p.ampSustain = 0.0f; p.ampReleaseMs = 48.0f;
             p.filterAttackMs = 0.2f; p.filterDecayMs = 190.0f; p.filterSustain = 0.0f; p.filterReleaseMs = 45.0f;
             p.chorusAmount = 0.16f; p.echoMix = 0.06f; p.reverbAmount = 0.12f; p.lofiAmount = 0.08f; p.compAmount = 0.42f;
             p.stereoWidth = 0.62f;
             // Both layers sit an octave up, at +3 and -5 cents; the pulse layer narrows to width
             // 0.42.
             setLayer (p.layers[0], saw, 0.18f, 12.0f, 3.0f, 0.5f, 0.0f, 0.0f, false);
             setLayer (p.layers[1], pulse, 0.14f, 12.0f, -5.0f, 0.42f, 0.0f, 0.0f, false);
         });

    // 5
    add ("Night Drive Bass", "Bass",
         "Deep focused saw bass with reinforced triangle sub weight and warm pulse.",
         { "bass", "analog-layered", "sub", "focused" },
         [] (Patch& p)
         {
             setMacros (p, 0.56f, 0.1f, 0.2f, 0.64f, 0.035f, 0.14f);
             // The sub switches to a triangle, and its 0.64 level comes close to oscillator A's
             // 0.74.
             p.oscBWave = saw; p.subWave = triangle;
             p.oscALevel = 0.74f; p.oscBLevel = 0.52f; p.subLevel = 0.64f; p.noiseLevel = 0.003f;
             p.oscBDetuneCents = 2.5f;
             p.cutoffHz = 340.0f; p.resonance = 0.035f; p.filterEnvAmount = 0.66f; p.keyTracking = 0.18f;
             p.drive = 0.18f; p.filterDirt = 0.88f;
             p.ampAttackMs = 8.0f; p.ampDecayMs = 380.0f; p.ampSustain = 0.5f; p.ampReleaseMs = 95.0f;
             // The filter sustain is 0 while the amp holds at 0.5, so held notes darken without
             // fading.
             p.filterAttackMs = 8.0f; p.filterDecayMs = 290.0f; p.filterSustain = 0.0f; p.filterReleaseMs = 75.0f;
             p.chorusAmount = 0.035f; p.echoMix = 0.015f; p.reverbAmount = 0.015f; p.lofiAmount = 0.08f; p.compAmount = 0.38f;
             p.stereoWidth = 0.34f;
             // A triangle an octave down (-12 semitones) at 0.22 over a saw at the played pitch, 5
             // cents flat.
             setLayer (p.layers[0], triangle, 0.22f, -12.0f, 0.0f, 0.5f, 0.0f, 0.0f, false);
             setLayer (p.layers[1], saw, 0.1f, 0.0f, -5.0f, 0.5f, 0.0f, 0.0f, false);
         });

    // 6
    add ("Breathy Vox Stab", "Bell",
         "Synthetic breathy ah/oh texture with layered formant tones and 8-bit coloration.",
         { "vox", "sampler-style", "breathy", "eerie" },
         [] (Patch& p)
         {
             // Age at 0.7 is the highest macro of this preset.
             setMacros (p, 0.14f, 0.5f, 0.22f, 0.1f, 0.4f, 0.7f);
             p.oscAWave = triangle; p.oscBWave = sine; p.subWave = sine;
             p.oscALevel = 0.4f; p.oscBLevel = 0.38f; p.subLevel = 0.03f; p.noiseLevel = 0.1f;
             // The interval voice adds a quiet octave (12 semitones at 0.1).
             p.oscBDetuneCents = 7.0f; p.intervalSemitones = 12.0f; p.intervalLevel = 0.1f;
             p.cutoffHz = 1180.0f; p.resonance = 0.38f; p.filterEnvAmount = 0.1f; p.keyTracking = 0.12f;
             p.drive = 0.06f; p.filterDirt = 0.36f;
             p.ampAttackMs = 55.0f; p.ampDecayMs = 240.0f; p.ampSustain = 1.0f; p.ampReleaseMs = 650.0f;
             p.filterAttackMs = 44.0f; p.filterDecayMs = 460.0f; p.filterSustain = 0.64f; p.filterReleaseMs = 560.0f;
             // Lofi at 0.64 is the highest lofi amount in the table.
             p.chorusAmount = 0.14f; p.echoMix = 0.08f; p.reverbAmount = 0.3f; p.lofiAmount = 0.64f; p.compAmount = 0.08f;
             p.stereoWidth = 0.78f; p.echoBeats = 0.75f; p.reverbSize = 1.9f;
             // Three layers with grit 0.52, 0.36 and 0.74: an octave up at +5 cents, a fifth up at
             // -3 cents, and 19 semitones up at +8 cents.
             setLayer (p.layers[0], sine, 0.13f, 12.0f, 5.0f, 0.5f, 0.0f, 0.52f, false);
             setLayer (p.layers[1], triangle, 0.11f, 7.0f, -3.0f, 0.5f, 0.0f, 0.36f, false);
             setLayer (p.layers[2], sine, 0.06f, 19.0f, 8.0f, 0.5f, 0.0f, 0.74f, false);
         });

    // 7
    add ("Phased Metal Bell", "Bell",
         "Large non-harmonic metallic bell with decaying additive-style partials.",
         { "bell", "metallic", "digital-style", "gong" },
         [] (Patch& p)
         {
             setMacros (p, 0.08f, 0.32f, 0.62f, 0.24f, 0.68f, 0.3f);
             p.oscAWave = sine; p.oscBWave = triangle; p.subWave = sine;
             p.oscALevel = 0.46f; p.oscBLevel = 0.38f; p.subLevel = 0.12f; p.noiseLevel = 0.01f;
             // 1687 cents is 16.87 semitones, not a whole step, so B does not land on a scale note
             // against A; the interval voice adds 19 semitones.
             p.oscBDetuneCents = 1687.0f; p.intervalSemitones = 19.0f; p.intervalLevel = 0.2f;
             p.cutoffHz = 5400.0f; p.resonance = 0.07f; p.filterEnvAmount = 0.05f; p.keyTracking = 0.12f;
             p.drive = 0.1f;
             // The amp decay of 3600 ms and release of 4100 ms are the longest in the table.
             p.ampAttackMs = 0.2f; p.ampDecayMs = 3600.0f; p.ampSustain = 0.0f; p.ampReleaseMs = 4100.0f;
             p.filterAttackMs = 0.2f; p.filterDecayMs = 2800.0f; p.filterSustain = 0.0f; p.filterReleaseMs = 3200.0f;
             p.chorusAmount = 0.22f; p.echoMix = 0.26f; p.reverbAmount = 0.46f; p.lofiAmount = 0.24f; p.compAmount = 0.06f;
             p.stereoWidth = 0.9f; p.echoBeats = 1.0f; p.echoFeedback = 0.32f; p.reverbSize = 3.4f;
             // Four layers sit at fractional offsets of 7.14, 19.18, 28.7 and 31.2 semitones, each
             // with its own cents and a decay between 1200 and 2400 ms. Layers 1 and 3 pass true
             // for ringMod.
             setLayer (p.layers[0], sine, 0.24f, 7.14f, -11.0f, 0.5f, 1900.0f, 0.38f, false);
             setLayer (p.layers[1], triangle, 0.2f, 19.18f, 13.0f, 0.5f, 2400.0f, 0.46f, true);
             setLayer (p.layers[2], sine, 0.14f, 28.7f, -17.0f, 0.5f, 1450.0f, 0.58f, false);
             setLayer (p.layers[3], sine, 0.1f, 31.2f, 21.0f, 0.5f, 1200.0f, 0.68f, true);
         });

    // 8
    add ("Luminous Water Arp", "Lead",
         "Dreamy square/triangle water-drop arpeggio tone with bright octave shimmer.",
         { "lead", "arp", "analog-bright", "water-drop" },
         [] (Patch& p)
         {
             // Groove at 0.88 is the highest groove position in the table.
             setMacros (p, 0.88f, 0.06f, 0.76f, 0.2f, 0.3f, 0.1f);
             p.oscAWave = square; p.oscBWave = triangle; p.subWave = sine;
             p.oscALevel = 0.54f; p.oscBLevel = 0.32f; p.subLevel = 0.015f; p.noiseLevel = 0.003f;
             p.oscBDetuneCents = 1200.0f;
             // Key tracking at 1.0 is the highest value written in this table.
             p.cutoffHz = 3900.0f; p.resonance = 0.09f; p.filterEnvAmount = 0.44f; p.keyTracking = 1.0f;
             p.drive = 0.05f; p.filterDirt = 0.4f;
             p.ampAttackMs = 0.2f; p.ampDecayMs = 145.0f; p.ampSustain = 0.0f; p.ampReleaseMs = 145.0f;
             p.filterAttackMs = 0.2f; p.filterDecayMs = 170.0f; p.filterSustain = 0.0f; p.filterReleaseMs = 145.0f;
             p.chorusAmount = 0.32f; p.echoMix = 0.18f; p.reverbAmount = 0.24f; p.lofiAmount = 0.07f; p.compAmount = 0.1f;
             // Echo every 0.25 beats, a quarter of a beat.
             p.stereoWidth = 0.88f; p.echoBeats = 0.25f; p.echoFeedback = 0.26f; p.reverbSize = 1.7f;
             // A triangle an octave up, and a sine two octaves up whose 260 ms decay is shorter
             // than the layer-0 tone's.
             setLayer (p.layers[0], triangle, 0.2f, 12.0f, 2.0f, 0.5f, 0.0f, 0.0f, false);
             setLayer (p.layers[1], sine, 0.07f, 24.0f, -4.0f, 0.5f, 260.0f, 0.0f, false);
         });

    // 9
    add ("Rubber Chorus Lead", "Lead",
         "Rubbery multi-pulse chorus lead with resonant envelope bite and playful movement.",
         { "lead", "pulse", "rubbery", "chorus" },
         [] (Patch& p)
         {
             setMacros (p, 0.34f, 0.18f, 0.6f, 0.38f, 0.22f, 0.14f);
             p.oscAWave = pulse; p.subWave = sine;
             p.oscALevel = 0.58f; p.oscBLevel = 0.5f; p.subLevel = 0.015f; p.noiseLevel = 0.004f;
             // The patch pulse width is 0.4, while the pulse layers below use 0.34 and 0.46.
             p.oscBDetuneCents = 8.0f; p.pulseWidth = 0.4f;
             p.cutoffHz = 1320.0f; p.resonance = 0.64f; p.filterEnvAmount = 0.78f; p.keyTracking = 0.3f;
             p.drive = 0.18f; p.filterDirt = 0.62f;
             p.ampAttackMs = 18.0f; p.ampDecayMs = 290.0f; p.ampSustain = 0.4f; p.ampReleaseMs = 95.0f;
             p.filterAttackMs = 8.0f; p.filterDecayMs = 300.0f; p.filterSustain = 0.16f; p.filterReleaseMs = 85.0f;
             p.chorusAmount = 0.44f; p.echoMix = 0.12f; p.reverbAmount = 0.16f; p.lofiAmount = 0.1f; p.compAmount = 0.12f;
             // Echo at 0.375 beats, three eighths of a beat.
             p.stereoWidth = 0.82f; p.echoBeats = 0.375f; p.echoFeedback = 0.2f;
             // One pulse layer at the played pitch, 8 cents flat, and one an octave up at +4
             // cents.
             setLayer (p.layers[0], pulse, 0.12f, 0.0f, -8.0f, 0.34f, 0.0f, 0.0f, false);
             setLayer (p.layers[1], pulse, 0.08f, 12.0f, 4.0f, 0.46f, 0.0f, 0.0f, false);
         });

    // 10
    add ("Midnight Bassline", "Bass",
         "Tight dry horror-funk bass with analog pulse and short decay.",
         { "bass", "funk", "dry", "punchy" },
         [] (Patch& p)
         {
             // voiced at the macro parameters' own defaults: the Patch defaults stand
             p.oscALevel = 0.72f; p.oscBLevel = 0.28f; p.subLevel = 0.45f;
             // No setLayer call and no effect amounts are written, so those keep the Patch
             // defaults.
             p.oscBDetuneCents = -6.0f;
             p.cutoffHz = 720.0f; p.resonance = 0.32f; p.filterEnvAmount = 0.62f;
             p.drive = 0.18f;
             // Only amp sustain and release are set, so attack and decay keep the defaults.
             p.ampSustain = 0.42f; p.ampReleaseMs = 95.0f;
             p.filterAttackMs = 1.0f; p.filterDecayMs = 210.0f; p.filterSustain = 0.15f; p.filterReleaseMs = 90.0f;
             p.stereoWidth = 0.48f;
         });

    // 11
    add ("Zombie Funk Bass", "Bass",
         "Darker rubbery bass with syncopated movement and unstable low-end attitude.",
         { "bass", "dark", "rubbery", "syncopated" },
         [] (Patch& p)
         {
             // Groove 0.64 and punch 0.72 lead the macros.
             setMacros (p, 0.64f, 0.28f, 0.24f, 0.72f, 0.1f, 0.3f);
             // All three source waves are set: square A, saw B and sine sub.
             p.oscAWave = square; p.oscBWave = saw; p.subWave = sine;
             p.oscALevel = 0.54f; p.oscBLevel = 0.42f; p.subLevel = 0.52f; p.noiseLevel = 0.025f;
             p.oscBDetuneCents = 5.0f;
             p.cutoffHz = 590.0f; p.resonance = 0.4f; p.filterEnvAmount = 0.76f; p.keyTracking = 0.28f;
             p.drive = 0.24f;
             // A 3 ms amp attack with a 1 ms filter attack.
             p.ampAttackMs = 3.0f; p.ampDecayMs = 210.0f; p.ampSustain = 0.36f; p.ampReleaseMs = 105.0f;
             p.filterAttackMs = 1.0f; p.filterDecayMs = 260.0f; p.filterSustain = 0.12f; p.filterReleaseMs = 105.0f;
             p.chorusAmount = 0.08f; p.reverbAmount = 0.05f; p.lofiAmount = 0.22f; p.compAmount = 0.44f;
             // Echo timing 0.375 beats with feedback 0.2.
             p.stereoWidth = 0.42f; p.echoBeats = 0.375f; p.echoFeedback = 0.2f;
         });

    // 12
    add ("Private Detective Bass", "Bass",
         "Dry pulse bass for walking-night lines with a restrained mystery feel.",
         { "bass", "pulse", "dry", "mysterious" },
         [] (Patch& p)
         {
             // Punch 0.58 leads, with groove at 0.48.
             setMacros (p, 0.48f, 0.14f, 0.28f, 0.58f, 0.06f, 0.18f);
             // Only the A and B waves are set; the sub wave keeps the default.
             p.oscAWave = pulse; p.oscBWave = triangle;
             p.oscALevel = 0.68f; p.oscBLevel = 0.16f; p.subLevel = 0.36f; p.noiseLevel = 0.01f;
             p.oscBDetuneCents = -3.0f;
             p.cutoffHz = 820.0f; p.resonance = 0.28f; p.filterEnvAmount = 0.5f; p.keyTracking = 0.3f;
             p.ampAttackMs = 5.0f; p.ampDecayMs = 160.0f; p.ampSustain = 0.48f; p.ampReleaseMs = 80.0f;
             // No filter decay is set here, so it keeps the Patch default.
             p.filterAttackMs = 2.0f; p.filterSustain = 0.2f; p.filterReleaseMs = 80.0f;
             p.chorusAmount = 0.06f; p.echoMix = 0.03f; p.reverbAmount = 0.03f; p.lofiAmount = 0.12f; p.compAmount = 0.28f;
             p.stereoWidth = 0.35f;
         });

    // 13
    add ("Velvet Dance Bass", "Bass",
         "Smooth disco-funk bass with rounded filter and soft chorus.",
         { "bass", "dance", "smooth", "chorus" },
         [] (Patch& p)
         {
             // Groove 0.56 and punch 0.54 sit close together.
             setMacros (p, 0.56f, 0.12f, 0.46f, 0.54f, 0.1f, 0.18f);
             // B and the sub are set to triangle and sine; A keeps the default wave.
             p.oscBWave = triangle; p.subWave = sine;
             // No level is set for B, so it keeps the default.
             p.oscALevel = 0.62f; p.subLevel = 0.38f; p.noiseLevel = 0.015f;
             p.oscBDetuneCents = 4.0f;
             p.cutoffHz = 980.0f; p.resonance = 0.2f; p.filterEnvAmount = 0.46f; p.keyTracking = 0.32f;
             p.drive = 0.1f;
             p.ampAttackMs = 7.0f; p.ampDecayMs = 220.0f; p.ampSustain = 0.55f; p.ampReleaseMs = 130.0f;
             // No filter release is set here.
             p.filterAttackMs = 3.0f; p.filterDecayMs = 280.0f; p.filterSustain = 0.24f;
             p.chorusAmount = 0.22f; p.echoMix = 0.06f; p.reverbAmount = 0.08f; p.lofiAmount = 0.12f; p.compAmount = 0.24f;
             p.stereoWidth = 0.56f;
         });

    // 14
    add ("Street Fight Intro", "Stab",
         "Aggressive rock-pop synth stab with sharp attack and neon bite.",
         { "stab", "rock", "bright", "attack" },
         [] (Patch& p)
         {
             // Punch 0.74 and neon 0.58 lead.
             setMacros (p, 0.2f, 0.36f, 0.58f, 0.74f, 0.22f, 0.16f);
             p.oscBWave = saw; p.subWave = sine;
             p.oscALevel = 0.66f; p.oscBLevel = 0.51f; p.subLevel = 0.12f; p.noiseLevel = 0.03f;
             p.oscBDetuneCents = 9.0f;
             p.cutoffHz = 1850.0f; p.resonance = 0.24f; p.filterEnvAmount = 0.54f; p.keyTracking = 0.38f;
             p.drive = 0.32f;
             // No amp release is set, so it keeps the default.
             p.ampAttackMs = 2.0f; p.ampDecayMs = 260.0f; p.ampSustain = 0.18f;
             p.filterAttackMs = 1.0f; p.filterDecayMs = 300.0f; p.filterSustain = 0.05f; p.filterReleaseMs = 100.0f;
             p.chorusAmount = 0.2f; p.echoMix = 0.12f; p.reverbAmount = 0.18f; p.lofiAmount = 0.1f; p.compAmount = 0.42f;
             // Echo at 0.375 beats with feedback 0.22.
             p.stereoWidth = 0.58f; p.echoBeats = 0.375f; p.echoFeedback = 0.22f;
         });

    // 15
    add ("Moonlit Stab", "Stab",
         "Short minor-color chord stab with tempo-aware gated ambience.",
         { "stab", "minor", "gated", "dramatic" },
         [] (Patch& p)
         {
             // Punch 0.62 is the highest macro here.
             setMacros (p, 0.28f, 0.38f, 0.42f, 0.62f, 0.36f, 0.2f);
             // Only the sub wave is set; A and B keep their defaults.
             p.subWave = sine;
             p.oscALevel = 0.58f; p.oscBLevel = 0.48f; p.subLevel = 0.08f; p.noiseLevel = 0.025f;
             p.oscBDetuneCents = -8.0f;
             p.cutoffHz = 1500.0f; p.resonance = 0.3f; p.filterEnvAmount = 0.62f; p.keyTracking = 0.35f;
             p.drive = 0.2f;
             p.ampAttackMs = 2.0f; p.ampDecayMs = 310.0f; p.ampSustain = 0.12f; p.ampReleaseMs = 160.0f;
             // No filter release is set.
             p.filterAttackMs = 1.0f; p.filterDecayMs = 360.0f; p.filterSustain = 0.04f;
             p.chorusAmount = 0.18f; p.echoMix = 0.1f; p.reverbAmount = 0.34f; p.lofiAmount = 0.14f; p.compAmount = 0.3f;
             // Reverb size 1.5 with amount 0.34.
             p.stereoWidth = 0.62f; p.reverbSize = 1.5f;
         });

    // 16
    add ("Alleyway Strings", "Stab",
         "Analog string-machine stab with ensemble width and short release.",
         { "stab", "strings", "ensemble", "analog" },
         [] (Patch& p)
         {
             // Neon 0.62 is the highest macro here.
             setMacros (p, 0.22f, 0.16f, 0.62f, 0.38f, 0.24f, 0.28f);
             // Only the sub wave changes.
             p.subWave = sine;
             p.oscALevel = 0.5f; p.oscBLevel = 0.44f; p.subLevel = 0.05f; p.noiseLevel = 0.01f;
             p.oscBDetuneCents = 7.0f;
             p.cutoffHz = 2300.0f; p.resonance = 0.14f; p.filterEnvAmount = 0.24f; p.keyTracking = 0.22f;
             p.drive = 0.08f;
             p.ampAttackMs = 8.0f; p.ampDecayMs = 380.0f; p.ampSustain = 0.36f; p.ampReleaseMs = 220.0f;
             p.filterAttackMs = 5.0f; p.filterDecayMs = 420.0f; p.filterSustain = 0.2f; p.filterReleaseMs = 180.0f;
             // Chorus 0.42 gives the ensemble width.
             p.chorusAmount = 0.42f; p.echoMix = 0.08f; p.reverbAmount = 0.18f; p.lofiAmount = 0.16f; p.compAmount = 0.18f;
             p.stereoWidth = 0.82f;
         });

    // 17
    add ("Crypt Brass Hit", "Stab",
         "Synth-brass horror hit for hooks and dramatic transitions.",
         { "stab", "brass", "hit", "horror" },
         [] (Patch& p)
         {
             // Punch 0.66 leads, with neon at 0.48.
             setMacros (p, 0.18f, 0.44f, 0.48f, 0.66f, 0.24f, 0.24f);
             // Only B's wave and level are set among the oscillators; A's level and the sub and
             // noise levels keep the defaults apart from sub at 0.18.
             p.oscBWave = saw;
             p.oscBLevel = 0.5f; p.subLevel = 0.18f;
             // B is 12 cents from A.
             p.oscBDetuneCents = 12.0f;
             p.cutoffHz = 1720.0f; p.resonance = 0.22f; p.filterEnvAmount = 0.7f; p.keyTracking = 0.36f;
             p.drive = 0.26f;
             // The filter decay of 520 ms outlasts the amp's 420 ms.
             p.ampAttackMs = 3.0f; p.ampDecayMs = 420.0f; p.ampSustain = 0.16f; p.ampReleaseMs = 180.0f;
             p.filterAttackMs = 1.0f; p.filterDecayMs = 520.0f; p.filterSustain = 0.06f; p.filterReleaseMs = 150.0f;
             p.chorusAmount = 0.18f; p.echoMix = 0.06f; p.reverbAmount = 0.2f; p.lofiAmount = 0.18f; p.compAmount = 0.38f;
             p.stereoWidth = 0.62f;
         });

    // 18
    add ("Neon Rock Edge", "Lead",
         "Guitar-like synth lead, bright and cutting with solo delay.",
         { "lead", "rock", "sync", "bright" },
         [] (Patch& p)
         {
             // Punch 0.72 and neon 0.68 lead.
             setMacros (p, 0.18f, 0.26f, 0.68f, 0.72f, 0.34f, 0.14f);
             p.oscBWave = saw; p.subWave = sine;
             p.oscALevel = 0.64f; p.oscBLevel = 0.44f; p.subLevel = 0.04f; p.noiseLevel = 0.015f;
             p.oscBDetuneCents = 14.0f;
             // No resonance is set, so it keeps the default.
             p.cutoffHz = 3100.0f; p.filterEnvAmount = 0.34f; p.keyTracking = 0.42f;
             p.drive = 0.36f;
             p.ampAttackMs = 2.0f; p.ampDecayMs = 220.0f; p.ampSustain = 0.72f; p.ampReleaseMs = 150.0f;
             p.filterAttackMs = 1.0f; p.filterDecayMs = 260.0f; p.filterSustain = 0.32f; p.filterReleaseMs = 140.0f;
             p.chorusAmount = 0.16f; p.echoMix = 0.24f; p.reverbAmount = 0.16f; p.lofiAmount = 0.1f; p.compAmount = 0.34f;
             // Echo at 0.375 beats with feedback 0.34, and a reverb size of 1.1.
             p.stereoWidth = 0.64f; p.echoBeats = 0.375f; p.echoFeedback = 0.34f; p.reverbSize = 1.1f;
         });

    // 19
    add ("Haunted Lead", "Lead",
         "Eerie monophonic-style lead with soft glide and unstable delay.",
         { "lead", "eerie", "glide", "delay" },
         [] (Patch& p)
         {
             // The macros cluster between 0.22 and 0.42.
             setMacros (p, 0.22f, 0.42f, 0.4f, 0.36f, 0.42f, 0.3f);
             // A triangle, a saw and a sine sub.
             p.oscAWave = triangle; p.oscBWave = saw; p.subWave = sine;
             // No noise level is set here.
             p.oscALevel = 0.58f; p.oscBLevel = 0.34f; p.subLevel = 0.04f;
             p.oscBDetuneCents = -5.0f;
             p.cutoffHz = 2100.0f; p.resonance = 0.26f; p.filterEnvAmount = 0.3f; p.keyTracking = 0.34f;
             p.drive = 0.16f;
             p.ampAttackMs = 10.0f; p.ampDecayMs = 260.0f; p.ampSustain = 0.68f; p.ampReleaseMs = 260.0f;
             p.filterAttackMs = 8.0f; p.filterDecayMs = 420.0f; p.filterSustain = 0.22f; p.filterReleaseMs = 220.0f;
             p.chorusAmount = 0.14f; p.echoMix = 0.26f; p.reverbAmount = 0.24f; p.lofiAmount = 0.22f; p.compAmount = 0.2f;
             // Echo feedback 0.32 and reverb size 1.8, with echo timing left at the default.
             p.stereoWidth = 0.62f; p.echoFeedback = 0.32f; p.reverbSize = 1.8f;
         });

    // 20
    add ("Night Chase", "Lead",
         "Fast arpeggiated chase lead driven by host-tempo gate movement.",
         { "lead", "chase", "pulse", "tempo" },
         [] (Patch& p)
         {
             // Groove at 0.78.
             setMacros (p, 0.78f, 0.28f, 0.56f, 0.58f, 0.22f, 0.2f);
             // A pulse A against a square B.
             p.oscAWave = pulse; p.oscBWave = square; p.subWave = sine;
             p.oscALevel = 0.64f; p.oscBLevel = 0.36f; p.subLevel = 0.06f; p.noiseLevel = 0.015f;
             p.oscBDetuneCents = 7.0f;
             p.cutoffHz = 2400.0f; p.resonance = 0.22f; p.filterEnvAmount = 0.46f; p.keyTracking = 0.34f;
             p.drive = 0.2f;
             p.ampAttackMs = 2.0f; p.ampDecayMs = 160.0f; p.ampSustain = 0.48f; p.ampReleaseMs = 85.0f;
             p.filterAttackMs = 1.0f; p.filterDecayMs = 190.0f; p.filterSustain = 0.14f; p.filterReleaseMs = 80.0f;
             p.chorusAmount = 0.18f; p.echoMix = 0.18f; p.reverbAmount = 0.16f; p.lofiAmount = 0.14f; p.compAmount = 0.28f;
             // Echo at a quarter beat (0.25) with feedback 0.24.
             p.stereoWidth = 0.62f; p.echoBeats = 0.25f; p.echoFeedback = 0.24f;
         });

    // 21
    add ("Neon Smile Pluck", "Lead",
         "Glossy upbeat pluck with square shine and bright chorus.",
         { "lead", "pluck", "bright", "pop" },
         [] (Patch& p)
         {
             // Neon 0.74 is the highest macro here.
             setMacros (p, 0.36f, 0.1f, 0.74f, 0.44f, 0.2f, 0.12f);
             // A square A over a triangle B.
             p.oscAWave = square; p.oscBWave = triangle; p.subWave = sine;
             p.oscALevel = 0.58f; p.oscBLevel = 0.28f; p.subLevel = 0.03f; p.noiseLevel = 0.01f;
             p.oscBDetuneCents = 4.0f;
             p.cutoffHz = 3600.0f; p.resonance = 0.16f; p.filterEnvAmount = 0.36f; p.keyTracking = 0.28f;
             p.drive = 0.1f;
             // No amp release is set.
             p.ampAttackMs = 2.0f; p.ampDecayMs = 280.0f; p.ampSustain = 0.26f;
             p.filterAttackMs = 1.0f; p.filterDecayMs = 360.0f; p.filterSustain = 0.08f; p.filterReleaseMs = 110.0f;
             p.chorusAmount = 0.34f; p.echoMix = 0.12f; p.reverbAmount = 0.14f; p.lofiAmount = 0.08f; p.compAmount = 0.18f;
             // Stereo width 0.74.
             p.stereoWidth = 0.74f;
         });

    // 22
    add ("Night Creature Pad", "Pad",
         "Warm layered analog horror pad with slow movement and cinematic width.",
         { "pad", "analog", "cinematic", "warm" },
         [] (Patch& p)
         {
             // The macros cluster between 0.22 and 0.48.
             setMacros (p, 0.22f, 0.36f, 0.48f, 0.24f, 0.46f, 0.28f);
             // Only the sub wave is set.
             p.subWave = sine;
             p.oscALevel = 0.55f; p.oscBLevel = 0.45f; p.subLevel = 0.08f; p.noiseLevel = 0.04f;
             p.oscBDetuneCents = 7.0f;
             // No resonance is set.
             p.cutoffHz = 1250.0f; p.filterEnvAmount = 0.12f; p.keyTracking = 0.2f;
             p.drive = 0.1f;
             // A 780 ms amp attack and an 1800 ms release.
             p.ampAttackMs = 780.0f; p.ampDecayMs = 1200.0f; p.ampSustain = 0.78f; p.ampReleaseMs = 1800.0f;
             p.filterAttackMs = 520.0f; p.filterDecayMs = 1400.0f; p.filterSustain = 0.42f; p.filterReleaseMs = 1500.0f;
             p.chorusAmount = 0.38f; p.echoMix = 0.14f; p.reverbAmount = 0.34f; p.lofiAmount = 0.2f; p.compAmount = 0.16f;
             // Echo at 0.75 beats, three quarters of a beat.
             p.stereoWidth = 0.86f; p.echoBeats = 0.75f; p.echoFeedback = 0.24f; p.reverbSize = 2.4f;
         });

    // 23
    add ("City Lights Pad", "Pad",
         "Soft late-night urban pad with dreamy chorus and long release.",
         { "pad", "dreamy", "soft", "wide" },
         [] (Patch& p)
         {
             // Neon 0.54 is the highest macro here.
             setMacros (p, 0.18f, 0.18f, 0.54f, 0.18f, 0.42f, 0.22f);
             // A triangle A and a saw B.
             p.oscAWave = triangle; p.oscBWave = saw; p.subWave = sine;
             // No noise level is set.
             p.oscALevel = 0.48f; p.oscBLevel = 0.34f; p.subLevel = 0.06f;
             p.oscBDetuneCents = 5.0f;
             p.cutoffHz = 1750.0f; p.resonance = 0.12f; p.filterEnvAmount = 0.1f; p.keyTracking = 0.18f;
             p.drive = 0.06f;
             // A 920 ms attack and a 2400 ms release.
             p.ampAttackMs = 920.0f; p.ampDecayMs = 1500.0f; p.ampSustain = 0.82f; p.ampReleaseMs = 2400.0f;
             p.filterAttackMs = 700.0f; p.filterDecayMs = 1800.0f; p.filterSustain = 0.46f; p.filterReleaseMs = 2100.0f;
             p.chorusAmount = 0.44f; p.echoMix = 0.16f; p.reverbAmount = 0.3f; p.lofiAmount = 0.14f; p.compAmount = 0.12f;
             // Echo once per beat (1.0).
             p.stereoWidth = 0.88f; p.echoBeats = 1.0f; p.echoFeedback = 0.22f; p.reverbSize = 2.2f;
         });

    // 24
    add ("Crypt Pad", "Pad",
         "Dark cinematic pad with low movement and resonant horror haze.",
         { "pad", "dark", "cinematic", "haze" },
         [] (Patch& p)
         {
             // Fright and space are both at 0.58.
             setMacros (p, 0.2f, 0.58f, 0.32f, 0.18f, 0.58f, 0.34f);
             p.oscBWave = saw; p.subWave = sine;
             p.oscALevel = 0.5f; p.oscBLevel = 0.38f; p.subLevel = 0.1f; p.noiseLevel = 0.08f;
             // B is 9 cents flat against A.
             p.oscBDetuneCents = -9.0f;
             p.cutoffHz = 980.0f; p.resonance = 0.26f; p.filterEnvAmount = 0.16f; p.keyTracking = 0.16f;
             p.drive = 0.14f;
             // A 1200 ms attack and a 2600 ms release.
             p.ampAttackMs = 1200.0f; p.ampDecayMs = 1700.0f; p.ampSustain = 0.76f; p.ampReleaseMs = 2600.0f;
             p.filterAttackMs = 900.0f; p.filterDecayMs = 2200.0f; p.filterSustain = 0.38f; p.filterReleaseMs = 2100.0f;
             p.chorusAmount = 0.26f; p.echoMix = 0.18f; p.reverbAmount = 0.48f; p.lofiAmount = 0.28f; p.compAmount = 0.14f;
             // Echo every 1.5 beats with feedback 0.28, and a reverb size of 3.0.
             p.stereoWidth = 0.84f; p.echoBeats = 1.5f; p.echoFeedback = 0.28f; p.reverbSize = 3.0f;
         });

    // 25
    add ("Fog Machine", "Pad",
         "Airy smoky atmosphere made from filtered noise and soft oscillator color.",
         { "pad", "atmosphere", "noise", "smoky" },
         [] (Patch& p)
         {
             // Space 0.66 is the highest macro here.
             setMacros (p, 0.26f, 0.48f, 0.38f, 0.12f, 0.66f, 0.4f);
             p.oscAWave = triangle; p.oscBWave = sine; p.subWave = sine;
             // Noise at 0.18 sits close to oscillator A's 0.28.
             p.oscALevel = 0.28f; p.oscBLevel = 0.2f; p.subLevel = 0.04f; p.noiseLevel = 0.18f;
             p.oscBDetuneCents = 3.0f;
             p.cutoffHz = 1450.0f; p.resonance = 0.2f; p.filterEnvAmount = 0.08f; p.keyTracking = 0.12f;
             p.drive = 0.05f;
             // A 1400 ms attack and a 3200 ms release.
             p.ampAttackMs = 1400.0f; p.ampDecayMs = 2100.0f; p.ampSustain = 0.7f; p.ampReleaseMs = 3200.0f;
             p.filterAttackMs = 1000.0f; p.filterDecayMs = 2600.0f; p.filterSustain = 0.34f; p.filterReleaseMs = 2700.0f;
             p.chorusAmount = 0.3f; p.echoMix = 0.22f; p.reverbAmount = 0.58f; p.lofiAmount = 0.3f; p.compAmount = 0.1f;
             // Echo every 2 beats.
             p.stereoWidth = 0.9f; p.echoBeats = 2.0f; p.echoFeedback = 0.3f; p.reverbSize = 3.4f;
         });

    // 26
    add ("Gloomwick Bell", "Bell",
         "Glassy spooky bell with dusty delay and a cinematic tail.",
         { "bell", "glassy", "spooky", "tail" },
         [] (Patch& p)
         {
             // Neon and space are both at 0.52.
             setMacros (p, 0.16f, 0.34f, 0.52f, 0.18f, 0.52f, 0.36f);
             p.oscAWave = sine; p.oscBWave = triangle; p.subWave = sine;
             p.oscALevel = 0.58f; p.oscBLevel = 0.4f; p.subLevel = 0.02f; p.noiseLevel = 0.012f;
             // B is 1200 cents, an octave, above A.
             p.oscBDetuneCents = 1200.0f;
             p.cutoffHz = 4200.0f; p.resonance = 0.1f; p.filterEnvAmount = 0.16f; p.keyTracking = 0.2f;
             p.drive = 0.05f;
             // Amp sustain 0.08 and filter sustain 0.04.
             p.ampAttackMs = 2.0f; p.ampDecayMs = 900.0f; p.ampSustain = 0.08f; p.ampReleaseMs = 1200.0f;
             p.filterAttackMs = 1.0f; p.filterDecayMs = 1200.0f; p.filterSustain = 0.04f; p.filterReleaseMs = 900.0f;
             p.chorusAmount = 0.16f; p.echoMix = 0.24f; p.reverbAmount = 0.36f; p.lofiAmount = 0.24f; p.compAmount = 0.08f;
             // Echo at 0.75 beats with feedback 0.34.
             p.stereoWidth = 0.72f; p.echoBeats = 0.75f; p.echoFeedback = 0.34f; p.reverbSize = 2.0f;
         });

    // 27
    add ("Studio Smile Keys", "Bell",
         "Warm light electric-key style patch for gentle 80s chords.",
         { "keys", "warm", "electric", "gentle" },
         [] (Patch& p)
         {
             // Neon 0.46 is the highest macro here.
             setMacros (p, 0.22f, 0.08f, 0.46f, 0.24f, 0.22f, 0.16f);
             p.oscAWave = triangle; p.oscBWave = sine; p.subWave = sine;
             p.oscALevel = 0.54f; p.oscBLevel = 0.22f; p.subLevel = 0.02f; p.noiseLevel = 0.01f;
             // 702 cents is 7.02 semitones, just over a fifth above A.
             p.oscBDetuneCents = 702.0f;
             p.cutoffHz = 2800.0f; p.resonance = 0.12f; p.filterEnvAmount = 0.18f; p.keyTracking = 0.24f;
             p.drive = 0.06f;
             p.ampAttackMs = 6.0f; p.ampDecayMs = 520.0f; p.ampSustain = 0.38f; p.ampReleaseMs = 420.0f;
             // No filter attack is set.
             p.filterDecayMs = 700.0f; p.filterSustain = 0.18f; p.filterReleaseMs = 320.0f;
             p.chorusAmount = 0.24f; p.echoMix = 0.08f; p.reverbAmount = 0.16f; p.lofiAmount = 0.1f; p.compAmount = 0.1f;
             // Stereo width 0.68.
             p.stereoWidth = 0.68f;
         });

    // 28
    add ("Neon Strings", "Bell",
         "Bright string-synth hybrid with ensemble chorus and animated shine.",
         { "strings", "bell", "bright", "ensemble" },
         [] (Patch& p)
         {
             // Neon 0.72 is the highest macro here.
             setMacros (p, 0.24f, 0.12f, 0.72f, 0.22f, 0.34f, 0.18f);
             // Only the sub wave is set.
             p.subWave = sine;
             p.oscALevel = 0.46f; p.oscBLevel = 0.38f; p.subLevel = 0.03f; p.noiseLevel = 0.012f;
             p.oscBDetuneCents = 8.0f;
             p.cutoffHz = 3200.0f; p.resonance = 0.1f; p.filterEnvAmount = 0.12f; p.keyTracking = 0.18f;
             p.drive = 0.06f;
             // A 90 ms attack and a 1000 ms release.
             p.ampAttackMs = 90.0f; p.ampDecayMs = 780.0f; p.ampSustain = 0.6f; p.ampReleaseMs = 1000.0f;
             p.filterAttackMs = 60.0f; p.filterDecayMs = 920.0f; p.filterSustain = 0.28f; p.filterReleaseMs = 900.0f;
             p.chorusAmount = 0.48f; p.echoMix = 0.1f; p.reverbAmount = 0.24f; p.lofiAmount = 0.12f; p.compAmount = 0.1f;
             // No echo timing, feedback or reverb size is set.
             p.stereoWidth = 0.9f;
         });

    // 29
    add ("VHS Celeste", "Bell",
         "Detuned celeste-style tone with tape wobble and soft decay.",
         { "bell", "celeste", "vhs", "wobble" },
         [] (Patch& p)
         {
             // Age 0.58 is the highest macro here.
             setMacros (p, 0.18f, 0.22f, 0.48f, 0.14f, 0.4f, 0.58f);
             p.oscAWave = sine; p.oscBWave = triangle; p.subWave = sine;
             p.oscALevel = 0.52f; p.oscBLevel = 0.44f; p.subLevel = 0.01f; p.noiseLevel = 0.015f;
             // 1207 cents is an octave plus 7 cents.
             p.oscBDetuneCents = 1207.0f;
             p.cutoffHz = 3600.0f; p.resonance = 0.12f; p.filterEnvAmount = 0.1f; p.keyTracking = 0.16f;
             p.drive = 0.04f;
             p.ampAttackMs = 3.0f; p.ampDecayMs = 780.0f; p.ampSustain = 0.1f; p.ampReleaseMs = 960.0f;
             p.filterAttackMs = 2.0f; p.filterDecayMs = 950.0f; p.filterSustain = 0.04f; p.filterReleaseMs = 800.0f;
             // Lofi 0.42.
             p.chorusAmount = 0.18f; p.echoMix = 0.16f; p.reverbAmount = 0.26f; p.lofiAmount = 0.42f; p.compAmount = 0.08f;
             p.stereoWidth = 0.7f; p.echoBeats = 0.75f; p.echoFeedback = 0.26f; p.reverbSize = 1.7f;
         });

    // 30
    add ("Grave Door Opens", "FX",
         "Original synthetic door-and-wind style build made from oscillators and noise.",
         { "fx", "noise", "build", "cinematic" },
         [] (Patch& p)
         {
             // Fright 0.7 and space 0.72 lead.
             setMacros (p, 0.32f, 0.7f, 0.2f, 0.24f, 0.72f, 0.56f);
             p.oscAWave = triangle; p.oscBWave = sine; p.subWave = sine;
             // Noise at 0.26 is the highest noise level in the table.
             p.oscALevel = 0.2f; p.oscBLevel = 0.18f; p.subLevel = 0.28f; p.noiseLevel = 0.26f;
             // B is 1200 cents, an octave, below A.
             p.oscBDetuneCents = -1200.0f;
             p.cutoffHz = 620.0f; p.resonance = 0.46f; p.filterEnvAmount = 0.1f; p.keyTracking = 0.06f;
             p.drive = 0.28f;
             p.ampAttackMs = 80.0f; p.ampDecayMs = 2200.0f; p.ampSustain = 0.5f; p.ampReleaseMs = 2600.0f;
             p.filterAttackMs = 40.0f; p.filterDecayMs = 2400.0f; p.filterSustain = 0.18f; p.filterReleaseMs = 2200.0f;
             // No chorus amount is set.
             p.echoMix = 0.22f; p.reverbAmount = 0.62f; p.lofiAmount = 0.46f; p.compAmount = 0.16f;
             p.stereoWidth = 0.82f; p.echoBeats = 1.5f; p.echoFeedback = 0.36f; p.reverbSize = 3.6f;
         });

    // 31
    add ("Thunder Alley", "FX",
         "Synthetic thunder rumble and filtered-noise strike without sampled material.",
         { "fx", "thunder", "rumble", "noise" },
         [] (Patch& p)
         {
             // Fright 0.64 and space 0.62 lead.
             setMacros (p, 0.24f, 0.64f, 0.16f, 0.48f, 0.62f, 0.48f);
             p.oscAWave = sine; p.oscBWave = triangle; p.subWave = sine;
             // The sub at 0.46 is the loudest source here.
             p.oscALevel = 0.26f; p.oscBLevel = 0.18f; p.subLevel = 0.46f; p.noiseLevel = 0.22f;
             // B is 700 cents, a fifth, below A.
             p.oscBDetuneCents = -700.0f;
             p.cutoffHz = 420.0f; p.resonance = 0.38f; p.filterEnvAmount = 0.18f; p.keyTracking = 0.04f;
             p.drive = 0.3f;
             p.ampAttackMs = 12.0f; p.ampDecayMs = 1800.0f; p.ampSustain = 0.2f; p.ampReleaseMs = 2400.0f;
             p.filterAttackMs = 6.0f; p.filterDecayMs = 2200.0f; p.filterSustain = 0.08f; p.filterReleaseMs = 1800.0f;
             p.chorusAmount = 0.08f; p.echoMix = 0.18f; p.reverbAmount = 0.54f; p.lofiAmount = 0.38f; p.compAmount = 0.22f;
             // Echo every 2 beats with feedback 0.32.
             p.stereoWidth = 0.76f; p.echoBeats = 2.0f; p.echoFeedback = 0.32f; p.reverbSize = 3.2f;
         });

    // 32
    add ("Howling Tape", "FX",
         "Wind-like resonant howl using synthesis and tape modulation only.",
         { "fx", "wind", "howl", "tape" },
         [] (Patch& p)
         {
             // Fright 0.72 is the highest macro here, with age at 0.7.
             setMacros (p, 0.34f, 0.72f, 0.28f, 0.16f, 0.68f, 0.7f);
             p.oscAWave = triangle; p.oscBWave = sine; p.subWave = sine;
             p.oscALevel = 0.24f; p.oscBLevel = 0.26f; p.subLevel = 0.04f; p.noiseLevel = 0.24f;
             // 1900 cents is 19 semitones, an octave plus a fifth.
             p.oscBDetuneCents = 1900.0f;
             p.cutoffHz = 1550.0f; p.resonance = 0.52f; p.filterEnvAmount = 0.06f; p.keyTracking = 0.1f;
             p.drive = 0.16f;
             // A 300 ms attack and a 2800 ms release.
             p.ampAttackMs = 300.0f; p.ampDecayMs = 2400.0f; p.ampSustain = 0.64f; p.ampReleaseMs = 2800.0f;
             p.filterAttackMs = 260.0f; p.filterDecayMs = 2800.0f; p.filterSustain = 0.32f; p.filterReleaseMs = 2400.0f;
             // Reverb and lofi are both at 0.58.
             p.chorusAmount = 0.18f; p.echoMix = 0.2f; p.reverbAmount = 0.58f; p.lofiAmount = 0.58f; p.compAmount = 0.1f;
             p.stereoWidth = 0.86f; p.echoBeats = 1.0f; p.echoFeedback = 0.34f; p.reverbSize = 3.4f;
         });

    // 33
    add ("Dance of Shadows", "FX",
         "Rhythmic spooky gate texture for tempo-locked transitions.",
         { "fx", "rhythm", "gate", "texture" },
         [] (Patch& p)
         {
             // Groove at 0.84.
             setMacros (p, 0.84f, 0.52f, 0.34f, 0.36f, 0.44f, 0.42f);
             // A pulse A, a saw B and a sine sub.
             p.oscAWave = pulse; p.oscBWave = saw; p.subWave = sine;
             p.oscALevel = 0.4f; p.oscBLevel = 0.34f; p.subLevel = 0.08f; p.noiseLevel = 0.18f;
             // B is 12 cents flat against A.
             p.oscBDetuneCents = -12.0f;
             p.cutoffHz = 1100.0f; p.resonance = 0.34f; p.filterEnvAmount = 0.28f; p.keyTracking = 0.18f;
             p.drive = 0.22f;
             p.ampAttackMs = 8.0f; p.ampDecayMs = 520.0f; p.ampSustain = 0.38f; p.ampReleaseMs = 620.0f;
             // No filter attack is set.
             p.filterDecayMs = 720.0f; p.filterSustain = 0.12f; p.filterReleaseMs = 520.0f;
             p.chorusAmount = 0.22f; p.echoMix = 0.22f; p.reverbAmount = 0.34f; p.lofiAmount = 0.34f; p.compAmount = 0.18f;
             // Echo at a quarter beat (0.25) with feedback 0.3.
             p.stereoWidth = 0.78f; p.echoBeats = 0.25f; p.echoFeedback = 0.3f; p.reverbSize = 2.0f;
         });

    // clang-format on

    jassert (presets.size() == 34);
    // The vector returns by value into the static in getFactoryPresets.
    return presets;
}
} // namespace

//==============================================================================
const std::vector<FactoryPreset>& getFactoryPresets()
{
    // A function-local static: built once, on first use, with thread-safe
    // initialisation; if building throws, the next call tries again.
    static const std::vector<FactoryPreset> presets = buildFactoryPresets();
    // The reference stays valid for the rest of the program, since the static is never rebuilt.
    return presets;
}

juce::StringArray getPresetCategories()
{
    // Each call returns a new array of the six category names, in this fixed order.
    return { "Bass", "Stab", "Lead", "Pad", "Bell", "FX" };
}
