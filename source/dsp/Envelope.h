#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace gloomwick::dsp
{

//==============================================================================
/**
    The rules of a linear attack-decay-sustain-release envelope with the
    framework ADSR's shapes, whose parameters may be set again at any moment,
    applied to values kept elsewhere: the voice bank keeps every voice's
    running values in its lanes, side by side, where it steps them; Envelope
    below keeps them in itself.

    The voice hands its envelopes new parameters at the start of any block
    whose settings changed, so that turning PUNCH or SPACE reaches notes that
    are already sounding. Setting the same parameters again must then change
    nothing, or the sound would depend on the host's block size. The
    framework's ADSR recomputes its release rate from the sustain level on
    every update, which cuts a release from a sustain of zero short at the
    next block and changes one that began during the decay. Here the release
    remembers the level it started from and always falls from that level over
    the current release time.
*/
class EnvelopeRules final
{
public:
    /** Times in seconds, sustain as a level 0..1. */
    struct Parameters
    {
        float attack = 0.1f, decay = 0.1f, sustain = 1.0f, release = 0.1f;
    };

    /** The stages, numbered as the running values carry them. */
    enum class State
    {
        idle,
        attack,
        decay,
        sustain,
        release
    };

    /** Where the values that move every sample are kept: the stage (a State,
        as a float for the lanes' comparisons), the level, the rates and the
        sustain level.
    */
    struct Running
    {
        float *stage, *level, *attackRate, *decayRate, *releaseRate, *sustain;
    };

    /** What changes only with the parameters or at a release. */
    struct Shape
    {
        float attack = 0.1f, decay = 0.1f, release = 0.1f;
        double sampleRate = 44100.0;
        float releaseStartLevel = 0.0f;
    };

    EnvelopeRules (Running r, Shape& s) noexcept
        : running (r), shape (s) {}

    /** Puts the values in the state of an envelope just made: idle, default parameters. */
    void initialise() noexcept
    {
        shape = Shape();
        *running.stage = (float) State::idle;
        *running.level = 0.0f;
        *running.sustain = 1.0f;
        recalculateRates();
    }

    void setSampleRate (double newSampleRate) noexcept
    {
        jassert (newSampleRate > 0.0);
        shape.sampleRate = newSampleRate;
        recalculateRates();
    }

    /** Takes new times and sustain level; the running stage continues with them. */
    void setParameters (const Parameters& p) noexcept
    {
        shape.attack = p.attack;
        shape.decay = p.decay;
        shape.release = p.release;
        *running.sustain = p.sustain;
        recalculateRates();
    }

    Parameters getParameters() const noexcept { return { shape.attack, shape.decay, *running.sustain, shape.release }; }

    /** Takes the parameters of another envelope at the same sample rate, and
        the rates it worked out from them, exactly as setParameters() with
        those parameters would.
    */
    void setParametersLike (const EnvelopeRules& other) noexcept
    {
        jassert (juce::exactlyEqual (shape.sampleRate, other.shape.sampleRate));
        shape.attack = other.shape.attack;
        shape.decay = other.shape.decay;
        shape.release = other.shape.release;
        *running.sustain = *other.running.sustain;
        *running.attackRate = *other.running.attackRate;
        *running.decayRate = *other.running.decayRate;
        *running.releaseRate = rateOver (shape.releaseStartLevel, shape.release);
        leaveFinishedStage();
    }

    /** Does what setting the same parameters again would: leaves a stage that
        its rates have already finished. The rates themselves stay as they are,
        so a caller that knows its parameters have not changed saves their
        divisions.
    */
    void settle() noexcept { leaveFinishedStage(); }

    bool isActive() const noexcept { return state() != State::idle; }

    /** True while the envelope falls from a release towards its end. */
    bool isReleasing() const noexcept { return state() == State::release; }

    /** Silences the envelope at once. */
    void reset() noexcept
    {
        *running.level = 0.0f;
        shape.releaseStartLevel = 0.0f;
        *running.releaseRate = shape.release > 0.0f ? 0.0f : -1.0f; // the rate from a level of zero
        setState (State::idle);
    }

    /** Starts the attack from the current level. */
    void noteOn() noexcept
    {
        if (*running.attackRate > 0.0f)
        {
            setState (State::attack);
        }
        else if (*running.decayRate > 0.0f)
        {
            *running.level = 1.0f;
            setState (State::decay);
        }
        else
        {
            *running.level = *running.sustain;
            setState (State::sustain);
        }
    }

    /** Starts the release from the current level, or silences the envelope
        when the release time is zero.
    */
    void noteOff() noexcept
    {
        if (state() == State::idle)
            return;

        if (shape.release > 0.0f)
        {
            shape.releaseStartLevel = *running.level;
            setState (State::release);
            recalculateRates();
        }
        else
        {
            reset();
        }
    }

    float getNextSample() noexcept
    {
        auto& level = *running.level;

        switch (state())
        {
            case State::idle:
                return 0.0f;

            case State::attack:
                level += *running.attackRate;

                if (level >= 1.0f)
                {
                    level = 1.0f;
                    goToNextState();
                }

                break;

            case State::decay:
                level -= *running.decayRate;

                if (level <= *running.sustain)
                {
                    level = *running.sustain;
                    goToNextState();
                }

                break;

            case State::sustain:
                level = *running.sustain;
                break;

            case State::release:
                level -= *running.releaseRate;

                if (level <= 0.0f)
                    goToNextState();

                break;
        }

        return level;
    }

    /** Fills a run of samples exactly as as many getNextSample() calls would.
        A sustaining or idle envelope no longer moves, so the rest of the run is
        filled at once.
    */
    void render (float* output, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (state() == State::sustain || state() == State::idle)
            {
                const auto held = state() == State::sustain ? *running.sustain : 0.0f;
                *running.level = state() == State::sustain ? held : *running.level;
                std::fill (output + i, output + numSamples, held);
                return;
            }

            output[i] = getNextSample();
        }
    }

    /** Brings the rest in line after something stepped the running values
        the way getNextSample() does (the voice bank's lanes): an envelope
        that has ended is silenced as reset() would.
    */
    void afterSteps() noexcept
    {
        if (state() == State::idle)
            reset();
    }

private:
    State state() const noexcept { return (State) (int) *running.stage; }
    void setState (State s) noexcept { *running.stage = (float) s; }

    float rateOver (float distance, float seconds) const noexcept
    {
        return seconds > 0.0f ? (float) (distance / (seconds * shape.sampleRate)) : -1.0f;
    }

    void recalculateRates() noexcept
    {
        *running.attackRate = rateOver (1.0f, shape.attack);
        *running.decayRate = rateOver (1.0f - *running.sustain, shape.decay);
        *running.releaseRate = rateOver (shape.releaseStartLevel, shape.release);
        leaveFinishedStage();
    }

    void leaveFinishedStage() noexcept
    {
        const auto s = state();

        if ((s == State::attack && *running.attackRate <= 0.0f)
            || (s == State::decay && (*running.decayRate <= 0.0f || *running.level <= *running.sustain))
            || (s == State::release && *running.releaseRate <= 0.0f))
        {
            goToNextState();
        }
    }

    void goToNextState() noexcept
    {
        const auto s = state();

        if (s == State::attack)
            setState (*running.decayRate > 0.0f ? State::decay : State::sustain);
        else if (s == State::decay)
            setState (State::sustain);
        else if (s == State::release)
            reset();
    }

    Running running;
    Shape& shape;
};

//==============================================================================
/** An envelope that keeps its values itself (EnvelopeRules). */
class Envelope final
{
public:
    using Parameters = EnvelopeRules::Parameters;
    using State = EnvelopeRules::State;

    Envelope() noexcept { rules().initialise(); }
    Envelope (const Envelope& other) noexcept
        : values (other.values), shape (other.shape) {}
    Envelope& operator= (const Envelope& other) noexcept
    {
        values = other.values;
        shape = other.shape;
        return *this;
    }

    void setSampleRate (double newSampleRate) noexcept { rules().setSampleRate (newSampleRate); }
    void setParameters (const Parameters& p) noexcept { rules().setParameters (p); }
    Parameters getParameters() const noexcept { return rules().getParameters(); }
    void setParametersLike (const Envelope& other) noexcept { rules().setParametersLike (other.rules()); }
    void settle() noexcept { rules().settle(); }
    bool isActive() const noexcept { return rules().isActive(); }
    void reset() noexcept { rules().reset(); }
    void noteOn() noexcept { rules().noteOn(); }
    void noteOff() noexcept { rules().noteOff(); }
    float getNextSample() noexcept { return rules().getNextSample(); }
    void render (float* output, int numSamples) noexcept { rules().render (output, numSamples); }

private:
    struct Values
    {
        float stage = 0.0f, level = 0.0f, attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f, sustain = 1.0f;
    };

    EnvelopeRules rules() const noexcept
    {
        auto& v = const_cast<Values&> (values);
        return { { &v.stage, &v.level, &v.attackRate, &v.decayRate, &v.releaseRate, &v.sustain }, const_cast<EnvelopeRules::Shape&> (shape) };
    }

    Values values;
    EnvelopeRules::Shape shape;
};

} // namespace gloomwick::dsp
