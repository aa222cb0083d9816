#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace gloomwick
{

//==============================================================================
/** Which MIDI controller (CC number) plays which of the nine parameters a hand
    on hardware wants: the six macros, the master volume, tempo sync and bypass.

    Each parameter holds at most one controller and each controller plays at
    most one parameter; binding a controller that is in use elsewhere moves it.
    Controllers are taken on every MIDI channel. The channel-mode controllers
    (120 to 127) are never bound.

    The map is written by the message thread (forget, restore) and by the audio
    thread (learning), and read by the audio thread in every block, so every
    entry is an atomic. Learning is a request the audio thread consumes with the
    next controller message it receives.
*/
class MidiLearn final
{
public:
    static constexpr int numTargets = 9;
    static constexpr int none = -1;

    /** The parameters that can be played, in the order of their slots. */
    static const std::array<const char*, numTargets> targetIDs;

    /** Looks the parameters up once, so the audio thread never searches by name. */
    explicit MidiLearn (juce::AudioProcessorValueTreeState& parameters);

    /** The slot of a parameter ID, or none when that parameter cannot be played. */
    static int findTarget (const juce::String& parameterID) noexcept;

    //==============================================================================
    /** Binds the next controller message received to this slot (it replaces an
        earlier request for another slot).
    */
    void startLearning (int target) noexcept;

    /** Drops a pending request. */
    void stopLearning() noexcept;

    /** The slot waiting for a controller, or none. */
    int getLearningTarget() const noexcept { return learningTarget.load(); }

    /** The controller bound to a slot, or none. */
    int getController (int target) const noexcept;

    /** Binds a controller to a slot, taking it from any other slot; the slot's
        earlier controller is let go. Out-of-range slots or controllers are ignored.
    */
    void bind (int target, int controller) noexcept;

    /** Lets go of a slot's controller. */
    void forget (int target) noexcept;

    /** Counts every change of the map; the editor compares it with the count it
        last saw to know when to show new bindings.
    */
    juce::uint32 getChangeCount() const noexcept { return changeCount.load(); }

    //==============================================================================
    /** Audio thread, at the start of a block: consumes a learning request with
        the block's first controller message, then moves every parameter whose
        controller arrived to the last value it sent, as one host gesture per
        parameter and block. Switches are on from controller value 64 up.
        Allocates nothing and takes no lock of its own.
    */
    void processControllers (const juce::MidiBuffer& midi) noexcept;

    /** Told of every bound controller message of a block, in time order. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A slot's controller sent a value at a sample of the block; value is
            what the parameter takes from it, in the parameter's own units.
        */
        virtual void controllerMoved (int target, int samplePosition, float value) noexcept = 0;
    };

    /** As processControllers (midi), telling the listener of each message first. */
    void processControllers (const juce::MidiBuffer& midi, Listener& listener) noexcept;

    /** The channels (bit 0 for channel 1) on which CC 74 is an MPE note's
        slide: there it is the note's alone, so no binding hears it and
        learning does not take it. Audio thread, before processControllers().
    */
    void setSlideChannels (juce::uint32 channelMask) noexcept { slideChannels = channelMask; }

    //==============================================================================
    /** The map as a "MidiLearn" element with one "Binding" child per bound slot
        (attributes "id", the parameter ID, and "cc"); an invalid tree when
        nothing is bound, so that a state without bindings stays as it always was.
    */
    juce::ValueTree createState() const;

    /** Takes the map from a saved "MidiLearn" element; an invalid tree (a state
        saved without bindings) leaves nothing bound. Unknown IDs and controllers
        out of range are skipped.
    */
    void restoreState (const juce::ValueTree& saved);

    /** Type of the saved element. */
    static constexpr const char* stateType = "MidiLearn";

private:
    void processControllers (const juce::MidiBuffer& midi, Listener* listener) noexcept;
    float normalisedFromController (int target, int controllerValue) const noexcept;
    void setParameterFromController (int target, int controllerValue) noexcept;
    static bool isBindable (int controller) noexcept { return juce::isPositiveAndBelow (controller, 120); }

    std::array<juce::RangedAudioParameter*, numTargets> parameters {};
    std::array<std::atomic<int>, numTargets> controllers;
    std::atomic<int> learningTarget { none };
    std::atomic<juce::uint32> changeCount { 0 };
    juce::uint32 slideChannels = 0; // audio thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearn)
};

} // namespace gloomwick
