/*
 * Turns per-block parameter values and sample-stamped controller changes into control values that
 * change at fixed points of an absolute sample clock, so the result does not depend on how blocks
 * are cut. beginBlock queues a sample-0 change for each value that differs from lastSeen, and
 * addChange queues controller changes into a fixed array. A Pass copies the committed state and
 * walks that queue. Each macro change starts a linear glide, and gliding macros are re-read only
 * at multiples of controlStep. endBlock keeps a finished pass's state, or skipBlock runs one
 * itself and lands every glide; both then move the clock on.
 */
#include "ControlGlides.h"

#include "dsp/NoteExpression.h"

#include <cmath>
#include <limits>

namespace gloomwick
{

// Long enough that a jump of a whole range sounds as a quick sweep rather
// than a click, short enough that a fast hand on a controller is still felt.
const double ControlGlides::glideSeconds = dsp::expressionGlideSeconds;

// Floats are compared exactly, with no tolerance, so Pass::advanceToNextChange treats any
// difference at all as a change.
bool ControlValues::operator== (const ControlValues& other) const noexcept
{
    for (size_t i = 0; i < macros.size(); ++i)
        if (! juce::exactlyEqual (macros[i], other.macros[i]))
            return false;

    return juce::exactlyEqual (volumeDb, other.volumeDb) && tempoSync == other.tempoSync;
}

//==============================================================================
ControlGlides::State ControlGlides::stateAtRest (const ControlValues& values) noexcept
{
    State s;
    s.held = values;

    // With from equal to to and start 0, glideValueAt returns the value at every sample, so
    // nothing moves.
    for (size_t i = 0; i < s.glides.size(); ++i)
        s.glides[i] = { values.macros[i], values.macros[i], 0 };

    return s;
}

void ControlGlides::prepare (double sampleRate, const ControlValues& current) noexcept
{
    // Sample rate and result are both clamped to at least 1, so glideValueAt never divides by
    // zero; for example 0.02 s at 48000 Hz would give 960 samples.
    glideSamples = std::max (1, static_cast<int> (std::lround (glideSeconds * std::max (sampleRate, 1.0))));
    sampleClock = 0;
    jumpTo (current);
}

void ControlGlides::jumpTo (const ControlValues& current) noexcept
{
    state = stateAtRest (current);
    // Matching lastSeen to current means the next beginBlock finds no difference, so the jump is
    // not replayed as a glide.
    lastSeen = current;
    numChanges = 0;
    changesDropped = false;
}

//==============================================================================
void ControlGlides::beginBlock (const ControlValues& parameters, int numSamples) noexcept
{
    blockLength = std::max (numSamples, 0);
    numChanges = 0;
    changesDropped = false;

    // Only values that differ from lastSeen are queued, and all of them go at sample 0, ahead of
    // any controller change added afterwards.
    for (int i = 0; i < ControlValues::numMacros; ++i)
        if (! juce::exactlyEqual (parameters.macros[(size_t) i], lastSeen.macros[(size_t) i]))
            addChange (i, 0, parameters.macros[(size_t) i]);

    if (! juce::exactlyEqual (parameters.volumeDb, lastSeen.volumeDb))
        addChange (volumeTarget, 0, parameters.volumeDb);

    if (parameters.tempoSync != lastSeen.tempoSync)
        addChange (tempoSyncTarget, 0, parameters.tempoSync ? 1.0f : 0.0f);

    lastSeen = parameters;
}

void ControlGlides::addChange (int target, int samplePosition, float value) noexcept
{
    if (! juce::isPositiveAndBelow (target, numTargets))
        return;

    if (numChanges == maxChanges)
    {
        // The parameter keeps the value; the next block finds it there.
        changesDropped = true;
        return;
    }

    // A change past the block's end (a host's stray event) counts at its last sample.
    changes[(size_t) numChanges++] = { target, juce::jlimit (0, std::max (blockLength - 1, 0), samplePosition), value };
}

void ControlGlides::noteParameters (const ControlValues& parameters) noexcept
{
    // After an overflow lastSeen keeps the block-start values, so the next beginBlock finds the
    // dropped value still different and queues it again at sample 0.
    if (! changesDropped)
        lastSeen = parameters;
}

//==============================================================================
ControlGlides::Pass ControlGlides::startPass (int numSamples) const noexcept
{
    // The pass holds a copy of the state and only reads the owner, so each pass over the same
    // block gives the same sequence.
    return Pass (*this, numSamples);
}

void ControlGlides::endBlock (const Pass& finished) noexcept
{
    state = finished.state;
    sampleClock += finished.numSamples;
    // Clearing the queue means changes that a pass never reached are not carried into the next
    // block.
    numChanges = 0;
}

void ControlGlides::skipBlock (int numSamples) noexcept
{
    auto pass = startPass (numSamples);

    while (pass.advanceToNextChange())
    {
    }

    // Nothing was heard: whatever was under way lands.
    auto landed = pass.state.held;

    // Each macro lands on its glide's target straight away rather than at its next control step.
    for (size_t i = 0; i < landed.macros.size(); ++i)
        landed.macros[i] = pass.state.glides[i].to;

    state = stateAtRest (landed);

    sampleClock += std::max (numSamples, 0);
    numChanges = 0;
}

//==============================================================================
ControlGlides::Pass::Pass (const ControlGlides& owner, int length) noexcept
    : glides (&owner), state (owner.state), numSamples (std::max (length, 0))
{
    // Applies the sample-0 changes and reads the glides if the first sample falls on a control
    // step.
    applyAt (0);
}

bool ControlGlides::Pass::isGliding() const noexcept
{
    // This compares the held value, not the glide's true position, so a glide counts as moving
    // until a control-step reading has reached its target.
    for (size_t i = 0; i < state.glides.size(); ++i)
        if (! juce::exactlyEqual (state.held.macros[i], state.glides[i].to))
            return true;

    return false;
}

int ControlGlides::Pass::nextStop() const noexcept
{
    auto next = numSamples;

    if (changeIndex < glides->numChanges)
        next = std::min (next, glides->changes[(size_t) changeIndex].position);

    if (isGliding())
    {
        const auto step = static_cast<juce::int64> (controlStep);
        const auto now = glides->sampleClock + pos;
        // Rounds up strictly past now: with a clock of 1000, pos 20 and a step of 64, now is 1020
        // and nextStep is 1024, so the stop is at block sample 24; if now were 1024 the stop would
        // be at 1088.
        const auto nextStep = (now / step + 1) * step;
        next = static_cast<int> (std::min (static_cast<juce::int64> (next), nextStep - glides->sampleClock));
    }

    return next;
}

float ControlGlides::Pass::glideValueAt (const Glide& glide, juce::int64 sample) const noexcept
{
    const auto length = static_cast<juce::int64> (glides->glideSamples);

    if (sample >= glide.start + length)
        return glide.to;

    if (sample <= glide.start)
        return glide.from;

    // Linear interpolation: from 0 to 100, start 1000, length 441, read at 1220 gives 220/441 of
    // the way, about 49.9.
    const auto progress = static_cast<float> (sample - glide.start) / static_cast<float> (length);
    return glide.from + (glide.to - glide.from) * progress;
}

void ControlGlides::Pass::applyAt (int position) noexcept
{
    pos = position;
    const auto now = glides->sampleClock + position;

    // Changes due here (and any a disordered caller put earlier) take effect first.
    for (; changeIndex < glides->numChanges && glides->changes[(size_t) changeIndex].position <= position; ++changeIndex)
    {
        const auto& change = glides->changes[(size_t) changeIndex];

        if (change.target == volumeTarget)
        {
            state.held.volumeDb = change.value;
        }
        else if (change.target == tempoSyncTarget)
        {
            state.held.tempoSync = change.value > 0.5f;
        }
        else
        {
            auto& glide = state.glides[(size_t) change.target];
            // Starting from the glide's own value at this sample, rather than from the held value
            // that may lag up to a step, keeps a retarget mid-glide continuous.
            glide = { glideValueAt (glide, now), change.value, now };
        }
    }

    // Between control steps the held macros stay put, even when a glide has just been started.
    if (now % controlStep == 0)
        for (size_t i = 0; i < state.glides.size(); ++i)
            state.held.macros[i] = glideValueAt (state.glides[i], now);
}

bool ControlGlides::Pass::advanceToNextChange() noexcept
{
    for (;;)
    {
        const auto next = nextStop();

        if (next >= numSamples)
            return false;

        const auto before = state.held;
        applyAt (next);

        // Stops where nothing changed, such as a reading that gives the same values, are passed
        // over rather than reported.
        if (state.held != before)
            return true;
    }
}

} // namespace gloomwick
