#pragma once

#include "GrooveVoice.h"
#include "NoteExpression.h"
#include "TuningTable.h"
#include "VoiceBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace gloomwick::dsp
{

//==============================================================================
/** The synthesiser that plays the voices.

    It steals voices by the framework's own rules, but without touching the heap:
    the framework's version empties (and so frees) its list of candidates on every
    steal and allocates it again, which has no place on the audio thread.

    The framework allocates notes to voices and splits blocks at MIDI events as
    usual; each piece of a block is then rendered by the voice banks, which
    keep the GrooveVoices' state and run them side by side in vector lanes,
    VoiceBank::maxVoices to a bank. Other kinds of voice render one by one.
*/
class GloomwickSynthesiser final : public juce::Synthesiser
{
public:
    /** The most voices the steal list has room for; more are never stolen. */
    static constexpr int maxVoices = 64;

    GloomwickSynthesiser() = default;

    /** Adds a voice as the framework does; a GrooveVoice also gets its lane,
        in the bank of the 16 voices it belongs to. Not while audio runs.
    */
    juce::SynthesiserVoice* addVoice (juce::SynthesiserVoice* newVoice);

    /** Deletes all voices and their banks. Not while audio runs. */
    void clearVoices();

    /** The lock that guards the voice and sound lists and every note start and stop. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Replaces the tuning all voices play in; sounding notes follow at once.
        Audio thread (or while no audio runs).
    */
    void setTuning (const TuningTable& newTuning) noexcept;

    /** Hands every GrooveVoice the same settings, in the order they were added,
        each alike to the one before (see GrooveVoice::setRenderSettings).
    */
    void setRenderSettings (const RenderSettings& settings, VoiceLanes::SettingsChange change) noexcept;

    /** The tuning as it stands, MIDI tuning messages included. */
    const TuningTable& getTuning() const noexcept { return tuning; }

    /** True once a MIDI tuning message has changed the tuning set last by
        setTuning(); any thread may ask, for example an editor saying what plays.
    */
    bool isRetunedByMidi() const noexcept { return retunedByMidi.load (std::memory_order_relaxed); }

    /** Keys the tuning leaves without a frequency play nothing. A new note
        takes its channel's expression: its pressure and slide, and in an MPE
        zone its bend.
    */
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

    /** As the framework's; in an MPE zone, a member channel whose last key is
        up goes back to rest.
    */
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;

    /** A pitch wheel bends the notes of its channel; in an MPE zone, the
        manager channel's bends every note of the zone.
    */
    void handlePitchWheel (int midiChannel, int wheelValue) override;

    /** Reads MPE configuration and bend ranges, the mod wheel (every note's
        slide) and, on an MPE member channel, CC 74 (the note's slide).
    */
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;

    /** Polyphonic aftertouch: that note's pressure. */
    void handleAftertouch (int midiChannel, int midiNoteNumber, int aftertouchValue) override;

    /** Channel pressure: the pressure of every note of the channel. */
    void handleChannelPressure (int midiChannel, int channelPressureValue) override;

    //==============================================================================
    /** Sets whether MPE plays (see MpeMode). Switching puts every channel's
        bend, pressure and slide back at rest. Audio thread (or while no audio runs).
    */
    void setMpeMode (MpeMode mode) noexcept;
    MpeMode getMpeMode() const noexcept { return expression.getMode(); }

    /** The channels whose notes take their bend, pressure and slide from
        them alone (bit 0 for channel 1); none without MPE. Audio thread.
    */
    juce::uint32 getMemberChannels() const noexcept { return expression.memberChannels(); }

    /** True while an MPE zone is set up; any thread may ask. */
    bool isMpeActive() const noexcept { return mpeActive.load (std::memory_order_relaxed); }

    /** Which macros pressure and slide drive. Audio thread (or while no audio runs). */
    void setExpressionTargets (ExpressionTargets targets) noexcept;
    ExpressionTargets getExpressionTargets() const noexcept { return targets; }

    /** The sample clock at the first sample of the next renderNextBlock()
        call: expression glides are read at control steps counted on it, as
        the processor's macros are. Without a call it runs on by itself.
    */
    void setSampleClock (juce::int64 clockAtNextBlock) noexcept { sampleClock = clockAtNextBlock; }

    /** Samples between two readings of a gliding expression. */
    static constexpr int expressionStep = 32;

    /** What the notes' expression adds to the macros of the shared effects
        chain: for each macro, the largest offset among the sounding notes.
        The value before the last block, and each change in it, at its sample.
    */
    struct ChainStep
    {
        int position = 0;
        MacroOffsets offsets {};
    };

    const MacroOffsets& getChainOffsetsBeforeBlock() const noexcept { return chainBefore; }
    int getNumChainSteps() const noexcept { return numChainSteps; }
    const ChainStep& getChainStep (int index) const noexcept { return chainSteps[(size_t) index]; }

    void setCurrentPlaybackSampleRate (double sampleRate) override;

    /** Where the voices' settings change inside a block: renderNextBlock()
        renders the voices up to each change and has it made there, after the
        MIDI events of that sample.
    */
    class SettingsChanges
    {
    public:
        virtual ~SettingsChanges() = default;

        /** The next sample (counted from the buffer's start) at which the
            settings change; any sample past the block when none is left.
        */
        virtual int nextChange() const noexcept = 0;

        /** Hands the voices the settings due at nextChange(), and moves on. */
        virtual void makeChange() noexcept = 0;
    };

    /** Renders a block as the framework does, split at the MIDI events into
        pieces of at least the minimum rendering subdivision, except that
        system-exclusive messages (MIDI tuning messages among them) are read in
        place: the framework copies every event into a juce::MidiMessage, which
        allocates for any message longer than 8 bytes, on the audio thread. An
        event past the block's end is handled once, after the block.

        With settingsChanges, the voices are also cut at every change it
        tells, which it makes there (the MIDI events split the block as
        before, so a note starts at the same sample either way).
    */
    void renderNextBlock (juce::AudioBuffer<float>& outputAudio,
                          const juce::MidiBuffer& inputMidi,
                          int startSample,
                          int numSamples,
                          SettingsChanges* settingsChanges = nullptr);
    using juce::Synthesiser::renderNextBlock;

    /** As the framework's, and kept here too for renderNextBlock(). */
    void setMinimumRenderingSubdivisionSize (int numSamples, bool shouldBeStrict = false) noexcept;

protected:
    /** MIDI tuning messages retune at their place in the block. */
    void handleMidiEvent (const juce::MidiMessage&) override;

    void renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel,
                                              int midiNoteNumber) const override;

private:
    mutable std::array<juce::SynthesiserVoice*, maxVoices> candidates {};

    /** A bank and the voices whose state is in its lanes, lane by lane. */
    struct BankOfVoices
    {
        std::unique_ptr<VoiceBank> bank = std::make_unique<VoiceBank>();
        std::array<GrooveVoice*, VoiceBank::maxVoices> voices {};
    };

    std::vector<BankOfVoices> banks;
    int numGrooveVoices = 0;

    /** True if voices of another kind were added beside the GrooveVoices. */
    bool hasOtherVoices() const noexcept { return voices.size() > numGrooveVoices; }
    TuningTable tuning = TuningTable::standard();
    std::atomic<bool> retunedByMidi { false };

    int minimumSubBlockSize = 32;
    bool subBlockSubdivisionIsStrict = false;

    SettingsChanges* changes = nullptr;

    // Expression: the channels' state, the mod wheel, the sample clock its
    // glides are read on, and what the chain takes from the notes.
    static constexpr int maxChainSteps = 1024;
    NoteExpression expression;
    ExpressionTargets targets;
    std::atomic<bool> mpeActive { false };
    ExpressionGlide wheel;
    juce::int64 sampleClock = 0, callClock = 0;
    int callStart = 0, eventPosition = 0, renderPosition = 0, glideSamples = 441;
    bool expressionMoving = false;
    MacroOffsets chainNow {}, chainBefore {};
    std::array<ChainStep, maxChainSteps> chainSteps {};
    int numChainSteps = 0;

    /** The voice as a GrooveVoice, or nullptr. */
    static GrooveVoice* asGrooveVoice (juce::SynthesiserVoice* voice) noexcept;

    template <typename Function>
    void forEachLane (Function&& function);

    juce::int64 clockAt (int position) const noexcept { return callClock + (position - callStart); }

    /** The first control step the voices have still to take: at or after
        where they have rendered to.
    */
    juce::int64 nextStepToRead() const noexcept
    {
        const auto rendered = clockAt (renderPosition);
        return (rendered + expressionStep - 1) / expressionStep * expressionStep;
    }
    MacroOffsets offsetsFor (float pressure, float slide) const noexcept;
    MacroOffsets offsetsFor (const VoiceLanes::Record& r) const noexcept { return offsetsFor (r.pressure.held, r.slide.held); }
    void giveChannelExpression (VoiceLanes& lanes, int lane) noexcept;
    void stepExpression (int position) noexcept;
    void expressionChanged() noexcept { expressionMoving = true; }
    void restAllChannels() noexcept;
    void rebendChannel (int channel) noexcept;

    void renderVoicesBetweenChanges (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples);

    /** True while a released note whose expression the chain takes may end. */
    bool anEndingMovesTheChain() const noexcept;
    void retuneVoices() noexcept;
    void handleEventInPlace (const juce::MidiMessageMetadata&);
    void handleSysExBody (const juce::uint8* body, int size) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GloomwickSynthesiser)
};

} // namespace gloomwick::dsp
