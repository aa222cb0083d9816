#include "VoiceLanes.h"

#include "Voicing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The lanes' note starts and stops, the wheel, the tuning and the settings'
// hand-over; what follows from them is derived in LaneConstants.cpp.

namespace gloomwick::dsp
{

//==============================================================================
VoiceLanes::VoiceLanes() noexcept
{
    std::memset (&controls, 0, sizeof (controls));
    std::memset (&phases, 0, sizeof (phases));
    std::memset (&envelopes, 0, sizeof (envelopes));
    std::memset (&pitches, 0, sizeof (pitches));
    std::memset (&sources, 0, sizeof (sources));
    std::memset (&layers, 0, sizeof (layers));
    std::memset (&ladders, 0, sizeof (ladders));

    for (int lane = 0; lane < size; ++lane)
    {
        auto& r = records[(size_t) lane];

        for (int i = 0; i < (int) r.knobs.size(); ++i)
            r.knobs[(size_t) i] = macroOf (r.settings, i);

        ampEnvelope (lane).initialise();
        filterEnvelope (lane).initialise();

        juce::Random random;
        random.setSeedRandomly();
        noise.seed[lane] = (std::uint64_t) random.getSeed();

        // A lane without a note still runs beside the others in its register:
        // it starts with the constants of the default settings.
        updateConstants (lane);
    }
}

EnvelopeRules VoiceLanes::ampEnvelope (int lane) noexcept
{
    auto& e = envelopes.amp;
    return { { e.stage + lane, e.level + lane, e.attackRate + lane, e.decayRate + lane, e.releaseRate + lane, e.sustain + lane }, records[(size_t) lane].ampShape };
}

EnvelopeRules VoiceLanes::filterEnvelope (int lane) noexcept
{
    auto& e = envelopes.filter;
    return { { e.stage + lane, e.level + lane, e.attackRate + lane, e.decayRate + lane, e.releaseRate + lane, e.sustain + lane }, records[(size_t) lane].filterShape };
}

//==============================================================================
void VoiceLanes::prepare (int lane, double sampleRate) noexcept
{
    auto& r = records[(size_t) lane];
    r.sampleRate = std::max (sampleRate, 1.0);
    ampEnvelope (lane).setSampleRate (r.sampleRate);
    filterEnvelope (lane).setSampleRate (r.sampleRate);
    ladders.s0[lane] = ladders.s1[lane] = ladders.s2[lane] = ladders.s3[lane] = 0.0f;
    ladders.z[lane] = r.carriedFeedbackInput = 0.0f;
    ladders.blockerInput[lane] = ladders.blockerOutput[lane] = 0.0f;
    updateEnvelopeParameters (lane);
    r.soundNeedsUpdate = true;
}

namespace
{
    template <typename T>
    bool sameBits (const T& a, const T& b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }

    forcedinline bool sameMacros (const RenderSettings& a, const RenderSettings& b) noexcept
    {
        return sameBits (a.groove, b.groove) && sameBits (a.fright, b.fright) && sameBits (a.neon, b.neon)
               && sameBits (a.punch, b.punch) && sameBits (a.space, b.space) && sameBits (a.age, b.age);
    }

    /** True if two blocks' settings give a voice the same sound: they may
        differ only in the beat position and the transport, which are read
        where the block's beat is worked out. Compared bit for bit, so that any
        change at all (even from 0 to -0) counts. The patch is compared whole;
        it is copied whole too, with the bytes that pad it, so a patch that
        only passes from block to block compares equal.
    */
    bool soundTheSame (const RenderSettings& a, const RenderSettings& b) noexcept
    {
        // A setting added to RenderSettings must be compared here or be one
        // of the per-block ones that setRenderSettings() copies; the settings
        // as they are known here must fill the whole struct.
        struct KnownSettings
        {
            Patch patch;
            float groove, fright, neon, punch, space, age;
            double sampleRate, bpm, hostBeat, freeBeat;
            long long freeBeatSamples;
            bool hostPlaying, tempoSync;
        };
        static_assert (sizeof (KnownSettings) == sizeof (RenderSettings), "compare the new setting in soundTheSame()");

        // The patch last: a glide's steps differ in a macro, found sooner.
        return sameMacros (a, b)
               && sameBits (a.sampleRate, b.sampleRate) && sameBits (a.bpm, b.bpm)
               && sameBits (a.patch, b.patch);
    }

    /** True if two settings that do not sound the same differ only in the
        macros (and what only passes from block to block): the patch, the
        sample rate and the tempo are the same.
    */
    bool macrosAloneDiffer (const RenderSettings& a, const RenderSettings& b) noexcept
    {
        return sameBits (a.patch, b.patch) && sameBits (a.sampleRate, b.sampleRate) && sameBits (a.bpm, b.bpm);
    }

    /** Copies what passes from block to block: the beat position and the transport. */
    void takeBeat (RenderSettings& to, const RenderSettings& from) noexcept
    {
        to.hostBeat = from.hostBeat;
        to.freeBeat = from.freeBeat;
        to.freeBeatSamples = from.freeBeatSamples;
        to.hostPlaying = from.hostPlaying;
        to.tempoSync = from.tempoSync;
    }

    /** Makes `to` equal to `from` where macrosAloneDiffer (to, from). */
    void takeMacrosAndBeat (RenderSettings& to, const RenderSettings& from) noexcept
    {
        for (int i = 0; i < (int) std::tuple_size_v<MacroOffsets>; ++i)
            macroOf (to, i) = macroOf (from, i);

        takeBeat (to, from);
    }

    bool hasOffsets (const MacroOffsets& offsets) noexcept
    {
        for (auto offset : offsets)
            if (! juce::exactlyEqual (offset, 0.0f))
                return true;

        return false;
    }

    MacroOffsets macrosOf (const RenderSettings& settings) noexcept
    {
        MacroOffsets macros {};

        for (int i = 0; i < (int) macros.size(); ++i)
            macros[(size_t) i] = macroOf (settings, i);

        return macros;
    }
} // namespace

void VoiceLanes::setRenderSettings (int lane, const RenderSettings& newSettings, const VoiceLanes* alikeLanes, int alikeLane, SettingsChange change) noexcept
{
    auto& r = records[(size_t) lane];

    // A note with expression of its own derives its sound by itself.
    if (hasOffsets (r.offsets))
    {
        setRenderSettings (lane, newSettings, change);
        deriveSoundShareNow (lane);
        return;
    }

    r.knobs = macrosOf (newSettings);

    // Every lane keeps the patch, rate and tempo of the settings it was handed
    // last, so with a promise that those stay, comparing the macros says it all.
    const auto samePatch = change == SettingsChange::macrosAndBeat;
    const auto soundsAsBefore = [&] (const RenderSettings& held)
    { return samePatch ? sameMacros (held, newSettings) : soundTheSame (held, newSettings); };

    if (soundsAsBefore (r.settings)
        || alikeLanes == nullptr || ! juce::exactlyEqual (alikeLanes->records[(size_t) alikeLane].sampleRate, r.sampleRate)
        || ! soundsAsBefore (alikeLanes->records[(size_t) alikeLane].settings))
    {
        takeSettings (lane, newSettings, change);

        // The first lane to see new settings derives their share at once,
        // for the others to take.
        deriveSoundShareNow (lane);
        return;
    }

    const auto& alike = alikeLanes->records[(size_t) alikeLane];
    const auto pending = alike.soundNeedsUpdate || alike.macrosNeedUpdate;

    // A move of the macros alone (a glide's step) takes only what the macros
    // decide; the rest of the lane's share already follows the same patch.
    if (! pending && ! r.soundNeedsUpdate && (samePatch || macrosAloneDiffer (r.settings, newSettings)))
    {
        const auto envelopesMove = ! juce::exactlyEqual (newSettings.punch, r.settings.punch) || ! juce::exactlyEqual (newSettings.space, r.settings.space);
        takeMacrosAndBeat (r.settings, newSettings);
        settleEnvelopes (lane, envelopesMove ? alikeLanes : nullptr, alikeLane);
        takeMacroShare (lane, *alikeLanes, alikeLane);
        return;
    }

    r.settings = newSettings;
    settleEnvelopes (lane, alikeLanes, alikeLane);

    if (pending)
    {
        r.soundNeedsUpdate = true;
        return;
    }

    // The note's share is derived again before the next block; until then the
    // key's frequency stays the one the last block used.
    takeSoundShare (lane, *alikeLanes, alikeLane);
}

void VoiceLanes::setRenderSettingsOfLanes (int numLanes, const RenderSettings& newSettings, const VoiceLanes* alikeLanes, int alikeLane, SettingsChange change) noexcept
{
    numLanes = std::min (numLanes, size);

    if (numLanes <= 0)
        return;

    setRenderSettings (0, newSettings, alikeLanes, alikeLane, change);

    auto lane = change == SettingsChange::macrosAndBeat ? takeMacroStepLikeFirstLane (numLanes, newSettings) : 1;

    for (; lane < numLanes; ++lane)
        setRenderSettings (lane, newSettings, this, lane - 1, change);
}

int VoiceLanes::takeMacroStepLikeFirstLane (int numLanes, const RenderSettings& newSettings) noexcept
{
    // Lane by lane, each of these would find the lane before holding the new
    // macros and nothing pending, and take its share, which is the first lane's.
    const auto& first = records[0];

    if (hasOffsets (first.offsets) || first.soundNeedsUpdate || first.macrosNeedUpdate || ! sameMacros (first.settings, newSettings))
        return 1;

    int end = 1;

    for (; end < numLanes; ++end)
    {
        const auto& r = records[(size_t) end];

        if (hasOffsets (r.offsets) || r.soundNeedsUpdate || ! juce::exactlyEqual (r.sampleRate, first.sampleRate) || sameMacros (r.settings, newSettings))
            break;
    }

    const auto knobs = macrosOf (newSettings);

    for (int lane = 1; lane < end; ++lane)
    {
        auto& r = records[(size_t) lane];
        r.knobs = knobs;
        const auto envelopesMove = ! juce::exactlyEqual (newSettings.punch, r.settings.punch) || ! juce::exactlyEqual (newSettings.space, r.settings.space);
        takeMacrosAndBeat (r.settings, newSettings);
        settleEnvelopes (lane, envelopesMove ? this : nullptr, lane - 1);
    }

    spreadMacroShare (1, end);
    return end;
}

void VoiceLanes::deriveSoundShareNow (int lane) noexcept
{
    auto& r = records[(size_t) lane];

    if (r.soundNeedsUpdate)
        updateSoundConstants (lane);
    else if (r.macrosNeedUpdate)
        updateMacroConstants (lane);
}

void VoiceLanes::settleEnvelopes (int lane, const VoiceLanes* alikeLanes, int alikeLane) noexcept
{
    if (alikeLanes != nullptr)
    {
        ampEnvelope (lane).setParametersLike (alikeLanes->ampEnvelope (alikeLane));
        filterEnvelope (lane).setParametersLike (alikeLanes->filterEnvelope (alikeLane));
        return;
    }

    // With the same parameters, setting them again would only end a stage
    // they have finished.
    ampEnvelope (lane).settle();
    filterEnvelope (lane).settle();
}

void VoiceLanes::setRenderSettings (int lane, const RenderSettings& newSettings) noexcept
{
    setRenderSettings (lane, newSettings, SettingsChange::any);
}

void VoiceLanes::setRenderSettings (int lane, const RenderSettings& newSettings, SettingsChange change) noexcept
{
    auto& r = records[(size_t) lane];
    r.knobs = macrosOf (newSettings);

    if (! hasOffsets (r.offsets))
    {
        takeSettings (lane, newSettings, change);
        return;
    }

    // The knobs' macros raised by the note's offsets.
    auto raised = newSettings;
    raiseMacros (raised, r.offsets);
    takeSettings (lane, raised, change);
}

void VoiceLanes::setMacroOffsets (int lane, const MacroOffsets& newOffsets) noexcept
{
    auto& r = records[(size_t) lane];

    if (newOffsets == r.offsets)
        return;

    r.offsets = newOffsets;

    // Only the macros move: they are set in place, without copying and
    // comparing the whole settings, with the same outcome as takeSettings().
    auto raised = r.knobs;
    raiseMacros (raised, r.offsets);

    if (raised == macrosOf (r.settings))
    {
        settleEnvelopes (lane, nullptr, 0);
        return;
    }

    const auto envelopesMove = ! juce::exactlyEqual (raised[3], r.settings.punch) || ! juce::exactlyEqual (raised[4], r.settings.space);

    for (int i = 0; i < (int) raised.size(); ++i)
        macroOf (r.settings, i) = raised[(size_t) i];

    // PUNCH and SPACE shape the envelopes.
    if (envelopesMove)
        updateEnvelopeParameters (lane);
    else
        settleEnvelopes (lane, nullptr, 0);

    r.macrosNeedUpdate = true;
}

void VoiceLanes::takeSettings (int lane, const RenderSettings& newSettings, SettingsChange change) noexcept
{
    auto& r = records[(size_t) lane];
    const auto samePatch = change == SettingsChange::macrosAndBeat;

    // Derived again only when the sound changed; an unchanged block leaves
    // the lane exactly as deriving everything again would.
    if (! (samePatch ? sameMacros (r.settings, newSettings) : soundTheSame (r.settings, newSettings)))
    {
        // With the same patch, only what the macros decide is derived again;
        // PUNCH and SPACE shape the envelopes too.
        const auto macrosAlone = samePatch || macrosAloneDiffer (r.settings, newSettings);
        const auto envelopesMove = ! macrosAlone || ! juce::exactlyEqual (newSettings.punch, r.settings.punch) || ! juce::exactlyEqual (newSettings.space, r.settings.space);

        if (macrosAlone)
            takeMacrosAndBeat (r.settings, newSettings);
        else
            r.settings = newSettings;

        if (envelopesMove)
            updateEnvelopeParameters (lane);
        else
            settleEnvelopes (lane, nullptr, 0);

        if (macrosAlone)
            r.macrosNeedUpdate = true;
        else
            r.soundNeedsUpdate = true;

        return;
    }

    takeBeat (r.settings, newSettings);

    settleEnvelopes (lane, nullptr, 0);
}

void VoiceLanes::updateEnvelopeParameters (int lane) noexcept
{
    const auto& s = records[(size_t) lane].settings;
    const auto& p = s.patch;
    const auto punch = s.punch;
    const auto& e = voicing.envelopes;

    EnvelopeRules::Parameters amp;
    amp.attack = std::max (p.ampAttackMs * (1.0f - e.ampAttackPerPunch * punch), e.minAmpAttackMs) * 0.001f;
    amp.decay = std::max (p.ampDecayMs * (1.0f - e.ampDecayPerPunch * punch), e.minAmpDecayMs) * 0.001f;
    amp.sustain = std::clamp (p.ampSustain, 0.0f, 1.0f);
    amp.release = std::max (p.ampReleaseMs * (1.0f + e.ampReleasePerSpace * s.space), e.minAmpReleaseMs) * 0.001f;
    ampEnvelope (lane).setParameters (amp);

    EnvelopeRules::Parameters filter;
    filter.attack = std::max (p.filterAttackMs * (1.0f - e.filterAttackPerPunch * punch), e.minFilterAttackMs) * 0.001f;
    filter.decay = std::max (p.filterDecayMs * (1.0f - e.filterDecayPerPunch * punch), e.minFilterDecayMs) * 0.001f;
    filter.sustain = std::clamp (p.filterSustain, 0.0f, 1.0f);
    filter.release = p.filterReleaseMs * 0.001f; // no lower bound: 0 drops the filter at note-off
    filterEnvelope (lane).setParameters (filter);
}

//==============================================================================
void VoiceLanes::startNote (int lane, int midiNoteNumber, float newVelocity, int pitchWheelPosition) noexcept
{
    auto& r = records[(size_t) lane];
    r.noteNumber = midiNoteNumber;
    r.justStarted = true;
    r.velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    setPitchWheel (lane, pitchWheelPosition);

    // The order of these draws is part of the sound.
    juce::Random random ((juce::int64) noise.seed[lane]);
    pitches.driftCents[lane] = voicing.pitch.driftSpanCents * random.nextFloat() - 0.5f * voicing.pitch.driftSpanCents;
    phases.a[lane] = random.nextFloat();
    phases.b[lane] = random.nextFloat();
    phases.sub[lane] = random.nextFloat();
    phases.interval[lane] = random.nextFloat();

    for (int layer = 0; layer < maxLayers; ++layer)
        layers.phase[layer][lane] = random.nextFloat();

    controls.vibratoPhase[lane] = juce::MathConstants<float>::twoPi * random.nextFloat();
    noise.seed[lane] = (std::uint64_t) random.getSeed();

    for (int layer = 0; layer < maxLayers; ++layer)
        layers.amp[layer][lane] = 1.0f;

    phases.previousA[lane] = phases.a[lane];
    controls.click[lane] = (voicing.noiseAndClick.clickAtZeroVelocity + voicing.noiseAndClick.clickPerVelocity * r.velocity) * r.settings.patch.clickLevel;
    controls.pitchEnv[lane] = r.settings.patch.pitchEnvSemitones;
    ladders.s0[lane] = ladders.s1[lane] = ladders.s2[lane] = ladders.s3[lane] = 0.0f;
    ladders.z[lane] = r.carriedFeedbackInput = 0.0f;
    ladders.blockerInput[lane] = ladders.blockerOutput[lane] = 0.0f;

    // The envelopes already have the parameters of the current settings.
    auto amp = ampEnvelope (lane), filter = filterEnvelope (lane);
    amp.settle();
    filter.settle();
    amp.noteOn();
    filter.noteOn();
    r.noteNeedsUpdate = true;
}

void VoiceLanes::stopNote (int lane, bool allowTailOff) noexcept
{
    auto amp = ampEnvelope (lane), filter = filterEnvelope (lane);

    if (allowTailOff)
    {
        amp.noteOff();
        filter.noteOff();
        return;
    }

    amp.reset();
    filter.reset();
}

void VoiceLanes::setPitchWheel (int lane, int position) noexcept
{
    auto& r = records[(size_t) lane];
    r.pitchBendSemitones = 2.0f * std::clamp (((float) position - 8192.0f) / 8192.0f, -1.0f, 1.0f);
    r.pitchNeedsUpdate = true;
}

void VoiceLanes::setPitchBendSemitones (int lane, float semitones) noexcept
{
    auto& r = records[(size_t) lane];

    if (! juce::exactlyEqual (r.pitchBendSemitones, semitones))
    {
        r.pitchBendSemitones = semitones;
        r.pitchNeedsUpdate = true;
    }
}

void VoiceLanes::setTuning (int lane, const TuningTable* table) noexcept
{
    auto& r = records[(size_t) lane];

    if (r.tuning != table)
    {
        r.tuning = table;
        r.pitchNeedsUpdate = true;
    }
}

//==============================================================================
void VoiceLanes::finishBlock (int lane) noexcept
{
    const auto& r = records[(size_t) lane];

    // An exponential decay never reaches zero by itself: it would sit on the
    // smallest denormal, which is very slow to multiply where the host has
    // not switched denormals off. Far below audibility it is cut to zero.
    if (std::abs (controls.click[lane]) < 1.0e-20f)
        controls.click[lane] = 0.0f;

    for (int layer = 0; layer < maxLayers; ++layer)
        if ((r.soundingLayers & (1u << layer)) != 0 && layers.amp[layer][lane] < 1.0e-20f)
            layers.amp[layer][lane] = 0.0f;

    ampEnvelope (lane).afterSteps();
    filterEnvelope (lane).afterSteps();
}

} // namespace gloomwick::dsp
