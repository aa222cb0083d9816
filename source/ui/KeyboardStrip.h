#pragma once

#include "processor/OnScreenNotes.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>

namespace gloomwick::ui
{

//==============================================================================
/** Whether an editor has the keyboard strip (the stand-alone app's editor
    does, the plug-ins' do not), and whether the strip shows on a state that
    holds no choice yet.
*/
struct KeyboardStripSetup
{
    bool available = false;
    bool shownByDefault = false;
};

//==============================================================================
/** The stand-alone app's on-screen keyboard, under the panel: about three
    octaves of keys at a time, scrolled by the buttons at its ends or the mouse
    wheel. Its notes go to the processor's OnScreenNotes.

    The mouse plays as the framework's keyboard does: the velocity follows how
    far down the key is struck, and a drag across the keys plays each in turn.
    While the strip holds the keyboard focus, the computer's keys play too:

        W E   T Y U   O P
       A S D F G H J K L ;     C to the E an octave and a third above
       Z X                     an octave down, an octave up

    and Left and Right scroll the keys by an octave. Keys held with Shift, Ctrl,
    Alt or Command are left to the editor, and so are all the others.

    Every note it plays stops when its key is let go, when the strip loses the
    focus or is hidden, and when the strip goes.
*/
class KeyboardStrip final : public juce::Component,
                            private juce::MidiKeyboardState::Listener
{
public:
    explicit KeyboardStrip (OnScreenNotes&);
    ~KeyboardStrip() override;

    /** Stops every note the strip plays, by mouse or by key. */
    void releaseAllNotes();

    /** The lowest note the computer's keys play (the A key): a C, 60 at first. */
    int getLowestKeyboardNote() const noexcept { return keys.getLowestNote(); }

    /** The keys as drawn; they take the mouse and the keyboard focus. */
    juce::MidiKeyboardComponent& getKeys() noexcept { return keys; }

    //==============================================================================
    void resized() override;
    void visibilityChanged() override;

    /** Where the editor remembers whether the strip shows: a property of the
        parameter tree's state, which builds that do not know it ignore.
    */
    static constexpr const char* shownKey = "gwShowKeyboard";

    /** The strip's height in the editor's design space (the panel is 421 high). */
    static constexpr float designHeight = 96.0f;

private:
    //==============================================================================
    /** The framework's keyboard, with the computer's keys mapped as above. */
    class Keys final : public juce::MidiKeyboardComponent
    {
    public:
        explicit Keys (juce::MidiKeyboardState&);

        int getLowestNote() const noexcept { return 12 * octave; }
        void releaseComputerKeys();

        bool keyPressed (const juce::KeyPress&) override;
        bool keyStateChanged (bool isKeyDown) override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        juce::String getWhiteNoteText (int midiNoteNumber) override;

    private:
        void shiftOctave (int octaves);

        juce::MidiKeyboardState& state;
        int octave = 5;

        /** The note each key plays while it is held (the octave may move meanwhile), or -1. */
        std::array<int, 17> heldNotes;
    };

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    OnScreenNotes& notes;
    juce::MidiKeyboardState state;
    Keys keys { state };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardStrip)
};

} // namespace gloomwick::ui
