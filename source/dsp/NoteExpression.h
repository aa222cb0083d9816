#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>

namespace gloomwick::dsp
{

//==============================================================================
/** Whether the synthesiser plays MPE: only once a controller's MPE
    configuration message arrives (automatic), always (on, with the lower zone
    of 15 member channels until a configuration message says otherwise), or
    never (off: every channel is a plain keyboard's).
*/
enum class MpeMode
{
    automatic,
    on,
    off
};

/** The macros the player's pressure and slide drive, as macro indices in the
    parameters' order (GROOVE 0 to AGE 5), or none.
*/
struct ExpressionTargets
{
    static constexpr int none = -1;

    int pressure = 1; // FRIGHT: a harder press makes the note bite and growl
    int slide = 2; // NEON: sliding up opens the filter

    bool operator== (const ExpressionTargets& o) const noexcept { return pressure == o.pressure && slide == o.slide; }
    bool operator!= (const ExpressionTargets& o) const noexcept { return ! operator== (o); }
};

/** The controller that is a note's slide on an MPE member channel (CC 74). */
inline constexpr int slideControllerNumber = 74;

/** How long pressure, slide and the mod wheel take to reach a new value, in
    seconds: the macros' glide.
*/
inline constexpr double expressionGlideSeconds = 0.01;

/** What a note's expression adds to each of the six macros, in their order. */
using MacroOffsets = std::array<float, 6>;

/** A macro of the settings by its index, GROOVE 0 to AGE 5. */
template <typename Settings>
auto& macroOf (Settings& settings, int index) noexcept
{
    switch (index)
    {
        case 0:
            return settings.groove;
        case 1:
            return settings.fright;
        case 2:
            return settings.neon;
        case 3:
            return settings.punch;
        case 4:
            return settings.space;
        default:
            return settings.age;
    }
}

/** Raises each macro of the settings by its offset, up to 1; a macro with no
    offset keeps its value to the bit.
*/
template <typename Settings>
void raiseMacros (Settings& settings, const MacroOffsets& offsets) noexcept
{
    for (int i = 0; i < (int) offsets.size(); ++i)
        if (const auto offset = offsets[(size_t) i]; ! juce::exactlyEqual (offset, 0.0f))
            macroOf (settings, i) = std::min (macroOf (settings, i) + offset, 1.0f);
}

/** The same for the six macros on their own. */
inline void raiseMacros (MacroOffsets& macros, const MacroOffsets& offsets) noexcept
{
    for (size_t i = 0; i < offsets.size(); ++i)
        if (const auto offset = offsets[i]; ! juce::exactlyEqual (offset, 0.0f))
            macros[i] = std::min (macros[i] + offset, 1.0f);
}

//==============================================================================
/** A value that glides in a straight line to each new target over a fixed
    number of samples, read on the sample clock: `held` is what it was at the
    last control step it was read at.

    A MIDI event may be handled a little before its sample (the synthesiser
    applies events that close together where a piece of the block starts);
    its glide still starts at its own sample, and a control step between the
    two reads what the value was before the event, so the result does not
    depend on where blocks and pieces start.
*/
struct ExpressionGlide
{
    float from = 0.0f, to = 0.0f, held = 0.0f;
    juce::int64 start = 0;
    juce::int64 earlyStep = -1;
    float valueAtEarlyStep = 0.0f;

    float valueAt (juce::int64 sample, int glideSamples) const noexcept
    {
        if (sample >= start + glideSamples)
            return to;

        if (sample <= start)
            return from;

        return from + (to - from) * (static_cast<float> (sample - start) / static_cast<float> (glideSamples));
    }

    /** Starts gliding from wherever it is at `now` towards target; nextStep
        is the first control step still to be read, which may come before now.
    */
    void moveTo (float target, juce::int64 now, int glideSamples, juce::int64 nextStep) noexcept
    {
        if (nextStep < now && earlyStep != nextStep)
        {
            earlyStep = nextStep;
            valueAtEarlyStep = valueAt (nextStep, glideSamples);
        }

        from = valueAt (now, glideSamples);
        to = target;
        start = now;
    }

    /** Reads the value at a control step into `held`. */
    void readAt (juce::int64 step, int glideSamples) noexcept
    {
        held = step == earlyStep ? valueAtEarlyStep : valueAt (step, glideSamples);
        earlyStep = -1;
    }

    /** Lands on a value at once. */
    void jumpTo (float value) noexcept
    {
        from = to = held = value;
        earlyStep = -1;
    }

    bool isGliding() const noexcept { return ! juce::exactlyEqual (held, to); }
};

//==============================================================================
/**
    What the MIDI input says about each channel beyond its notes: the MPE
    zones, each channel's pitch bend, pressure and slide, and the mod wheel.

    Without MPE, a channel's pitch wheel bends its notes by up to 2 semitones,
    polyphonic aftertouch is one note's pressure, channel pressure is the
    pressure of the channel's notes and the mod wheel (CC 1) slides every note.
    In an MPE zone, each note has a member channel of its own: that channel's
    bend (48 semitones by default), channel pressure and CC 74 are the note's
    bend, pressure and slide, and the manager channel's bend (2 semitones by
    default) moves every note of the zone. RPN 0 sets either range.

    Values are 0 to 1 for pressure and slide, 0 to 16383 for a bend. Audio
    thread; allocates nothing.
*/
class NoteExpression final
{
public:
    NoteExpression() noexcept;

    /** Sets the mode; the zones and every channel's expression start again from rest. */
    void setMode (MpeMode newMode) noexcept;
    MpeMode getMode() const noexcept { return mode; }

    /** True while an MPE zone is set up. */
    bool isMpeActive() const noexcept { return zones.isActive(); }

    /** Reads a controller message for the registered parameters it may be
        part of: MPE configuration (RPN 6) and bend ranges (RPN 0). True when
        the zones changed, which puts every channel's expression back at rest.
    */
    bool readController (int channel, int controller, int value) noexcept;

    /** True if the channel is a member channel of an MPE zone: its notes take
        their bend, pressure and slide from it alone.
    */
    bool isMemberChannel (int channel) const noexcept;

    /** The member channels of the zones, bit 0 for channel 1. */
    juce::uint32 memberChannels() const noexcept
    {
        juce::uint32 mask = 0;

        for (int channel = 1; channel <= 16; ++channel)
            if (isMemberChannel (channel))
                mask |= 1u << (channel - 1);

        return mask;
    }

    /** The bend, in semitones, of a note on the channel. Without MPE, the
        wheel's ±2; in a zone, the member channel's bend over its range plus
        the manager channel's over its own.
    */
    float bendSemitones (int channel) const noexcept;

    /** True if a bend on this channel moves notes on other channels too (a
        zone's manager channel).
    */
    bool bendMovesZone (int channel) const noexcept;

    /** True if the manager channel's bend reaches notes on this channel. */
    bool sharesZoneWith (int noteChannel, int managerChannel) const noexcept;

    void setBend (int channel, int value) noexcept { at (bends, channel) = juce::jlimit (0, 16383, value); }
    void setPressure (int channel, float value) noexcept { at (pressures, channel) = value; }
    void setSlide (int channel, float value) noexcept { at (slides, channel) = value; }

    float pressure (int channel) const noexcept { return at (pressures, channel); }
    float slide (int channel) const noexcept { return at (slides, channel); }
    int bend (int channel) const noexcept { return at (bends, channel); }

    /** A member channel's last note has ended: its bend, pressure and slide go
        back to rest, so that the next note on it starts from there unless a
        message sets them first.
    */
    void channelFell (int channel) noexcept;

    /** Puts every channel back at rest. */
    void resetChannels() noexcept;

    static constexpr int centreBend = 8192;

private:
    template <typename Value>
    static Value& at (std::array<Value, 16>& values, int channel) noexcept
    {
        return values[(size_t) juce::jlimit (1, 16, channel) - 1];
    }

    template <typename Value>
    static Value at (const std::array<Value, 16>& values, int channel) noexcept
    {
        return values[(size_t) juce::jlimit (1, 16, channel) - 1];
    }

    void applyMode() noexcept;

    MpeMode mode = MpeMode::automatic;
    juce::MPEZoneLayout zones;
    juce::MidiRPNDetector rpn;
    std::array<int, 16> bends {};
    std::array<float, 16> pressures {}, slides {};
};

} // namespace gloomwick::dsp
