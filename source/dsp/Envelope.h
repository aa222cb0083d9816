#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace gloomwick::dsp
{

//==============================================================================
/**
    A linear attack-decay-sustain-release envelope with the framework ADSR's
    shapes, whose parameters may be set again at any moment.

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
class Envelope final
{
public:
    /** Times in seconds, sustain as a level 0..1. */
    struct Parameters
    {
        float attack = 0.1f, decay = 0.1f, sustain = 1.0f, release = 0.1f;
    };

    Envelope() noexcept { recalculateRates(); }

    void setSampleRate (double newSampleRate) noexcept
    {
        jassert (newSampleRate > 0.0);
        sampleRate = newSampleRate;
        recalculateRates();
    }

    /** Takes new times and sustain level; the running stage continues with them. */
    void setParameters (const Parameters& newParameters) noexcept
    {
        parameters = newParameters;
        recalculateRates();
    }

    const Parameters& getParameters() const noexcept { return parameters; }

    /** Takes the parameters of another envelope at the same sample rate, and
        the rates it worked out from them, exactly as setParameters() with
        those parameters would.
    */
    void setParametersLike (const Envelope& other) noexcept
    {
        jassert (juce::exactlyEqual (sampleRate, other.sampleRate));
        parameters = other.parameters;
        attackRate = other.attackRate;
        decayRate = other.decayRate;
        releaseRate = rateOver (releaseStartLevel, parameters.release);
        leaveFinishedStage();
    }

    /** Does what setting the same parameters again would: leaves a stage that
        its rates have already finished. The rates themselves stay as they are,
        so a caller that knows its parameters have not changed saves their
        divisions.
    */
    void settle() noexcept { leaveFinishedStage(); }

    bool isActive() const noexcept { return state != State::idle; }

    /** Silences the envelope at once. */
    void reset() noexcept
    {
        level = 0.0f;
        releaseStartLevel = 0.0f;
        releaseRate = parameters.release > 0.0f ? 0.0f : -1.0f; // the rate from a level of zero
        state = State::idle;
    }

    /** Starts the attack from the current level. */
    void noteOn() noexcept
    {
        if (attackRate > 0.0f)
        {
            state = State::attack;
        }
        else if (decayRate > 0.0f)
        {
            level = 1.0f;
            state = State::decay;
        }
        else
        {
            level = parameters.sustain;
            state = State::sustain;
        }
    }

    /** Starts the release from the current level, or silences the envelope
        when the release time is zero.
    */
    void noteOff() noexcept
    {
        if (state == State::idle)
            return;

        if (parameters.release > 0.0f)
        {
            releaseStartLevel = level;
            state = State::release;
            recalculateRates();
        }
        else
        {
            reset();
        }
    }

    float getNextSample() noexcept
    {
        switch (state)
        {
            case State::idle:
                return 0.0f;

            case State::attack:
                level += attackRate;

                if (level >= 1.0f)
                {
                    level = 1.0f;
                    goToNextState();
                }
                break;

            case State::decay:
                level -= decayRate;

                if (level <= parameters.sustain)
                {
                    level = parameters.sustain;
                    goToNextState();
                }
                break;

            case State::sustain:
                level = parameters.sustain;
                break;

            case State::release:
                level -= releaseRate;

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
            if (state == State::sustain || state == State::idle)
            {
                const auto held = state == State::sustain ? parameters.sustain : 0.0f;
                level = state == State::sustain ? held : level;
                std::fill (output + i, output + numSamples, held);
                return;
            }

            output[i] = getNextSample();
        }
    }

    //==============================================================================
    /** The stages, numbered as the voice bank's lanes carry them. */
    enum class State
    {
        idle,
        attack,
        decay,
        sustain,
        release
    };

    /** What the voice bank needs to step the envelope in one of its lanes: the
        running stage and level and the current rates. The bank steps exactly as
        getNextSample() does and hands back the stage and level with setLane().
    */
    struct Lane
    {
        float stage = 0.0f; // a State, as a float for the lanes' comparisons
        float level = 0.0f, attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f, sustain = 0.0f;
    };

    Lane getLane() const noexcept
    {
        return { (float) state, level, attackRate, decayRate, releaseRate, parameters.sustain };
    }

    /** Takes back the stage and level the bank's lanes reached. */
    void setLane (float stage, float newLevel) noexcept
    {
        state = (State) (int) stage;
        level = newLevel;

        if (state == State::idle)
            reset();
    }

private:
    float rateOver (float distance, float seconds) const noexcept
    {
        return seconds > 0.0f ? (float) (distance / (seconds * sampleRate)) : -1.0f;
    }

    void recalculateRates() noexcept
    {
        attackRate = rateOver (1.0f, parameters.attack);
        decayRate = rateOver (1.0f - parameters.sustain, parameters.decay);
        releaseRate = rateOver (releaseStartLevel, parameters.release);
        leaveFinishedStage();
    }

    void leaveFinishedStage() noexcept
    {
        if ((state == State::attack && attackRate <= 0.0f)
            || (state == State::decay && (decayRate <= 0.0f || level <= parameters.sustain))
            || (state == State::release && releaseRate <= 0.0f))
        {
            goToNextState();
        }
    }

    void goToNextState() noexcept
    {
        if (state == State::attack)
            state = decayRate > 0.0f ? State::decay : State::sustain;
        else if (state == State::decay)
            state = State::sustain;
        else if (state == State::release)
            reset();
    }

    //==============================================================================
    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float level = 0.0f, releaseStartLevel = 0.0f;
    float attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};

} // namespace gloomwick::dsp
