#include "KeyboardStrip.h"

#include <string_view>
#include <tuple>

namespace gloomwick::ui
{

namespace
{
    /** The computer's keys, from the lowest note up by semitones. */
    constexpr std::string_view noteKeys { "awsedftgyhujkolp;" };

    /** The computer's keys cannot say how hard they are struck. */
    constexpr float computerKeyVelocity = 100.0f / 127.0f;

    /** About three octaves: the 21 white keys of C to B, and a little more. */
    constexpr float whiteKeysInView = 22.0f;

    constexpr int highestOctave = (127 - static_cast<int> (noteKeys.size()) + 1) / 12;

    /** A key's character, lower case whatever the window system reports. */
    juce::juce_wchar lowerCaseKey (const juce::KeyPress& key) noexcept
    {
        return juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    }

    int noteKeyIndex (juce::juce_wchar character) noexcept
    {
        const auto index = character < 128 ? noteKeys.find (static_cast<char> (character)) : std::string_view::npos;
        return index == std::string_view::npos ? -1 : static_cast<int> (index);
    }
} // namespace

//==============================================================================
KeyboardStrip::Keys::Keys (juce::MidiKeyboardState& stateToPlay)
    : juce::MidiKeyboardComponent (stateToPlay, horizontalKeyboard)
    , state (stateToPlay)
{
    static_assert (std::tuple_size_v<decltype (heldNotes)> == noteKeys.size());
    heldNotes.fill (-1);

    // The computer's keys are handled here, so that the octave keys and the
    // arrows fit in with them.
    clearKeyMappings();

    setMidiChannel (OnScreenNotes::channel);
    setVelocity (1.0f, true);
    setOctaveForMiddleC (4);
    setLowestVisibleKey (getLowestNote() - 12);
    setTitle ("Keyboard");

    // The scroll buttons are for the mouse: Tab goes past them.
    for (auto* child : getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
    }
}

bool KeyboardStrip::Keys::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey))
    {
        setLowestVisibleKey (juce::jlimit (0, 127, getLowestVisibleKey() + (key.isKeyCode (juce::KeyPress::leftKey) ? -12 : 12)));
        return true;
    }

    const auto character = lowerCaseKey (key);

    if (character == 'z' || character == 'x')
    {
        shiftOctave (character == 'z' ? -1 : 1);
        return true;
    }

    const auto index = noteKeyIndex (character);

    if (index < 0)
        return false;

    // A held key repeats its press; the note is already playing.
    auto& held = heldNotes[static_cast<size_t> (index)];

    if (held < 0)
    {
        held = getLowestNote() + index;
        state.noteOn (OnScreenNotes::channel, held, computerKeyVelocity);
    }

    return true;
}

bool KeyboardStrip::Keys::keyStateChanged (bool isKeyDown)
{
    // The window says that some key came up, not which: every held key that is
    // no longer down lets its note go.
    if (isKeyDown)
        return false;

    auto released = false;

    for (size_t i = 0; i < heldNotes.size(); ++i)
    {
        if (heldNotes[i] >= 0 && ! juce::KeyPress::isKeyCurrentlyDown (static_cast<int> (noteKeys[i])))
        {
            state.noteOff (OnScreenNotes::channel, heldNotes[i], 0.0f);
            heldNotes[i] = -1;
            released = true;
        }
    }

    return released;
}

void KeyboardStrip::Keys::releaseComputerKeys()
{
    for (auto& note : heldNotes)
    {
        if (note >= 0)
            state.noteOff (OnScreenNotes::channel, note, 0.0f);

        note = -1;
    }
}

void KeyboardStrip::Keys::shiftOctave (int octaves)
{
    octave = juce::jlimit (0, highestOctave, octave + octaves);

    // The keys the computer plays come into view, with an octave below them.
    setLowestVisibleKey (juce::jmax (0, getLowestNote() - 12));
    repaint();
}

void KeyboardStrip::Keys::focusGained (FocusChangeType)
{
    // The keys show their letters while they listen to the computer's keys.
    repaint();
}

void KeyboardStrip::Keys::focusLost (FocusChangeType cause)
{
    releaseComputerKeys();
    juce::MidiKeyboardComponent::focusLost (cause);
    repaint();
}

juce::String KeyboardStrip::Keys::getWhiteNoteText (int midiNoteNumber)
{
    const auto index = midiNoteNumber - getLowestNote();

    if (hasKeyboardFocus (false) && juce::isPositiveAndBelow (index, static_cast<int> (noteKeys.size())))
        return juce::String::charToString (static_cast<juce::juce_wchar> (noteKeys[static_cast<size_t> (index)])).toUpperCase();

    return juce::MidiKeyboardComponent::getWhiteNoteText (midiNoteNumber);
}

//==============================================================================
KeyboardStrip::KeyboardStrip (OnScreenNotes& notesToPlay)
    : notes (notesToPlay)
{
    state.addListener (this);
    addAndMakeVisible (keys);
}

KeyboardStrip::~KeyboardStrip()
{
    // Closing the window lets go of whatever is still held.
    releaseAllNotes();
    state.removeListener (this);
}

void KeyboardStrip::releaseAllNotes()
{
    keys.releaseComputerKeys();
    state.allNotesOff (OnScreenNotes::channel);
}

void KeyboardStrip::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float velocity)
{
    notes.noteOn (midiNoteNumber, velocity);
}

void KeyboardStrip::handleNoteOff (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    notes.noteOff (midiNoteNumber);
}

void KeyboardStrip::visibilityChanged()
{
    if (! isVisible())
        releaseAllNotes();
}

void KeyboardStrip::resized()
{
    // The keys take their new width before the strip's: the old keys in a wider
    // strip could fit the whole range, and the keyboard would scroll to its lowest key.
    const auto lowestInView = keys.getLowestVisibleKey();
    const auto keyWidth = static_cast<float> (getWidth()) / whiteKeysInView;
    keys.setKeyWidth (keyWidth);
    keys.setScrollButtonWidth (juce::roundToInt (keyWidth * 0.5f));
    keys.setBounds (getLocalBounds());
    keys.setLowestVisibleKey (lowestInView);
}

} // namespace gloomwick::ui
