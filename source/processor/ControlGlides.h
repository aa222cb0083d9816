#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace gloomwick
{

//==============================================================================
/** The controls that a stretch of samples is rendered with: the six macros
    (0 to 100), the master volume in decibels and the tempo-sync switch.
*/
struct ControlValues
{
    static constexpr int numMacros = 6;

    std::array<float, numMacros> macros {};
    float volumeDb = 0.0f;
    bool tempoSync = true;

    bool operator== (const ControlValues& other) const noexcept;
    bool operator!= (const ControlValues& other) const noexcept { return ! operator== (other); }
};

//==============================================================================
/** Moves the controls on the sample clock, so that what is heard does not
    depend on how the host cuts the audio into blocks.

    A change arrives at a sample: from a bound MIDI controller at its own
    position in the block, or from the host or the editor (one value per
    block) at the block's first sample. A macro then glides linearly from
    where it is at that sample to its new value over glideSeconds; the glide
    is read at fixed control steps of controlStep samples, counted from the
    start of playback (prepare()), and holds its value in between, so the
    settings change only at those steps. The volume takes its new value at
    the change's own sample (the effects chain ramps the gain itself), and so
    does the tempo-sync switch, which has no in-between.

    A block is read through a Pass: the values at its first sample, then each
    later sample at which they change. Passes over the same block are alike,
    so the voices and the effects chain can each take one; endBlock() keeps
    where the last one ended. Nothing moves unless a change arrived: at rest a
    block has no change after its first sample.

    Audio thread only; allocates nothing.
*/
class ControlGlides final
{
public:
    /** What a change moves: the macros in their order, then the volume and the switch. */
    static constexpr int volumeTarget = ControlValues::numMacros;
    static constexpr int tempoSyncTarget = volumeTarget + 1;
    static constexpr int numTargets = tempoSyncTarget + 1;

    /** Samples between two readings of a gliding macro. */
    static constexpr int controlStep = 64;

    /** How long a macro takes to reach a new value, in seconds. */
    static const double glideSeconds;

    /** The most changes one block holds; further ones wait for the next block. */
    static constexpr int maxChanges = 1024;

    /** Starts the sample clock again at 0 with every control at rest at `current`. */
    void prepare (double sampleRate, const ControlValues& current) noexcept;

    /** Lands every control on `current` at once (after a stretch in which
        nothing was rendered), keeping the sample clock.
    */
    void jumpTo (const ControlValues& current) noexcept;

    //==============================================================================
    /** Starts a block of numSamples: every control whose parameter differs from the value last
        seen changes at the block's first sample.
    */
    void beginBlock (const ControlValues& parameters, int numSamples) noexcept;

    /** A change of one target (see numTargets) at a sample of the block, in
        time order, after beginBlock(). Values are in the parameter's own units.
    */
    void addChange (int target, int samplePosition, float value) noexcept;

    /** The parameters as they stand once this block's controller moves were
        written to them; the next block compares with these.
    */
    void noteParameters (const ControlValues& parameters) noexcept;

    //==============================================================================
    class Pass;

    /** Reads the current block of numSamples from its first sample. */
    Pass startPass (int numSamples) const noexcept;

    /** Ends the block where the pass ended (it must have run to the end) and
        moves the sample clock on.
    */
    void endBlock (const Pass& finished) noexcept;

    /** The block as if rendered: every change applied and the clock moved on. */
    void skipBlock (int numSamples) noexcept;

    /** The sample clock at the current block's first sample. */
    juce::int64 getSampleClock() const noexcept { return sampleClock; }

    /** The samples a glide takes at the prepared rate. */
    int getGlideSamples() const noexcept { return glideSamples; }

private:
    struct Glide
    {
        float from = 0.0f, to = 0.0f;
        juce::int64 start = 0;
    };

    struct State
    {
        std::array<Glide, ControlValues::numMacros> glides {};
        ControlValues held;
    };

    struct Change
    {
        int target, position;
        float value;
    };

    static State stateAtRest (const ControlValues& values) noexcept;

    State state;
    ControlValues lastSeen;
    std::array<Change, maxChanges> changes {};
    int numChanges = 0, blockLength = 0;
    bool changesDropped = false;
    juce::int64 sampleClock = 0;
    int glideSamples = 441;
};

//==============================================================================
/** One reading of a block, from its first sample to its end. */
class ControlGlides::Pass
{
public:
    /** The values from position() on. */
    const ControlValues& values() const noexcept { return state.held; }

    /** The sample of the block the values hold from. */
    int position() const noexcept { return pos; }

    /** Moves on to the next sample at which the values change, and returns
        true; false when they do not change again in the block (the pass has
        then taken in every change of the block).
    */
    bool advanceToNextChange() noexcept;

private:
    friend class ControlGlides;

    Pass (const ControlGlides& owner, int numSamples) noexcept;

    bool isGliding() const noexcept;
    int nextStop() const noexcept;
    void applyAt (int position) noexcept;
    float glideValueAt (const Glide& glide, juce::int64 sample) const noexcept;

    const ControlGlides* glides;
    State state;
    int pos = 0, numSamples = 0, changeIndex = 0;
};

} // namespace gloomwick
