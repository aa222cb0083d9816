#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

struct PresetSelection;

namespace gloomwick
{
class ExpressionSettings;
class MidiLearn;
class OnScreenNotes;
class TuningState;
class UserPresetSlot;

//==============================================================================
/** What the editor asks of the processor, and all it may ask: the parameter
    tree, the preset and tuning state it shows and changes, the notes of the
    on-screen keyboard and two readings from the audio thread. The processor
    implements it; the editor and its parts hold this face of it, not the
    processor with its synthesiser and effects. Whatever drives the processor
    as the editor does (the user preset files, the render tool) goes through
    the same calls.

    Message thread, except where a call says otherwise.
*/
class EditorConnection
{
public:
    virtual ~EditorConnection() = default;

    /** The parameters, for attachments, gestures and the editor's own keys in
        the tree's state.
    */
    virtual juce::AudioProcessorValueTreeState& getParameterState() noexcept = 0;

    /** A parameter's value in its own units; 0 for an ID that is not in the tree. */
    virtual float getParameterValue (const juce::String& parameterID) const = 0;

    /** Stops every note at once, clears the effect tails and makes the (clamped)
        preset current with its macro positions.
    */
    virtual void selectPreset (int index) = 0;

    virtual ::PresetSelection& getPresetSelection() noexcept = 0;
    virtual const ::PresetSelection& getPresetSelection() const noexcept = 0;

    /** The user preset playing, if any. */
    virtual UserPresetSlot& getUserPresetSlot() noexcept = 0;
    virtual const UserPresetSlot& getUserPresetSlot() const noexcept = 0;

    virtual TuningState& getTuning() noexcept = 0;
    virtual MidiLearn& getMidiLearn() noexcept = 0;
    virtual OnScreenNotes& getOnScreenNotes() noexcept = 0;

    /** Whether MPE plays, and which macros pressure and slide drive. */
    virtual ExpressionSettings& getExpressionSettings() noexcept = 0;

    /** True while MPE plays: switched on, or set up by a controller's MPE
        configuration message. Any thread; no lock.
    */
    virtual bool isMpeActive() const noexcept = 0;

    /** The output meter's level of a channel (0 left, 1 right) in dB, as the
        last block left it. Any thread; no lock.
    */
    virtual float getOutputLevelDb (int channel) const noexcept = 0;

    /** True while MIDI tuning messages have retuned the keys away from the
        tuning that getTuning() describes. Any thread; no lock.
    */
    virtual bool isRetunedByMidi() const noexcept = 0;
};

} // namespace gloomwick
