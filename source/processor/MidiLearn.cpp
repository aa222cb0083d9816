/*
 * Lets MIDI control-change messages drive nine of the plugin's parameters, each held in a slot
 * whose index is its target number. startLearning arms one slot, and the next bindable controller
 * that processControllers sees is bound to it. bind clears that controller number from every other
 * slot, so one controller drives at most one slot. Each block reports every matching message to an
 * optional listener, then writes only the last value per slot to the parameter inside a host
 * gesture. Bindings are saved and restored as a ValueTree, and changeCount is bumped after each
 * change so observers can notice.
 */
#include "MidiLearn.h"

#include "ParameterIds.h"
#include "dsp/NoteExpression.h"

namespace gloomwick
{

// A slot's position in this list is the target number the other methods take; saved state stores
// the ID string instead.
const std::array<const char*, MidiLearn::numTargets> MidiLearn::targetIDs {
    ParameterIds::groove,
    ParameterIds::fright,
    ParameterIds::neon,
    ParameterIds::punch,
    ParameterIds::space,
    ParameterIds::age,
    ParameterIds::outputGain,
    ParameterIds::tempoSync,
    ParameterIds::bypass,
};

MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < targetIDs.size(); ++i)
    {
        // A missing ID leaves a null entry, which setParameterFromController and the listener call
        // check for.
        parameters[i] = tree.getParameter (targetIDs[i]);
        controllers[i].store (none);
    }
}

int MidiLearn::findTarget (const juce::String& parameterID) noexcept
{
    for (size_t i = 0; i < targetIDs.size(); ++i)
        if (parameterID == targetIDs[i])
            return static_cast<int> (i);

    return none;
}

//==============================================================================
void MidiLearn::startLearning (int target) noexcept
{
    if (juce::isPositiveAndBelow (target, numTargets))
    {
        learningTarget.store (target);
        changeCount.fetch_add (1);
    }
}

void MidiLearn::stopLearning() noexcept
{
    // The exchange bumps changeCount only when a slot was actually armed.
    if (learningTarget.exchange (none) != none)
        changeCount.fetch_add (1);
}

int MidiLearn::getController (int target) const noexcept
{
    return juce::isPositiveAndBelow (target, numTargets) ? controllers[static_cast<size_t> (target)].load() : none;
}

void MidiLearn::bind (int target, int controller) noexcept
{
    if (! juce::isPositiveAndBelow (target, numTargets) || ! isBindable (controller))
        return;

    // Only a slot already holding this controller is cleared: with CC 20 on groove, binding it to
    // fright sets groove back to none.
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        if (static_cast<int> (i) == target)
            continue;

        auto expected = controller;
        controllers[i].compare_exchange_strong (expected, none);
    }

    controllers[static_cast<size_t> (target)].store (controller);
    changeCount.fetch_add (1);
}

void MidiLearn::forget (int target) noexcept
{
    if (! juce::isPositiveAndBelow (target, numTargets))
        return;

    controllers[static_cast<size_t> (target)].store (none);
    changeCount.fetch_add (1);
}

//==============================================================================
void MidiLearn::processControllers (const juce::MidiBuffer& midi) noexcept
{
    processControllers (midi, nullptr);
}

void MidiLearn::processControllers (const juce::MidiBuffer& midi, Listener& listener) noexcept
{
    processControllers (midi, &listener);
}

void MidiLearn::processControllers (const juce::MidiBuffer& midi, Listener* listener) noexcept
{
    // The last value each slot's controller sent in this block, or none.
    std::array<int, numTargets> latest;
    latest.fill (none);
    auto anyArrived = false;

    for (const auto metadata : midi)
    {
        // Only three-byte control-change messages (status 0xB0 to 0xBF) are considered.
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0xb0)
            continue;

        const int controller = metadata.data[1];
        const int value = metadata.data[2] & 0x7f;
        // The low nibble is the channel 0 to 15, turned into a bit to test against slideChannels.
        const auto channelBit = 1u << (metadata.data[0] & 0x0f);

        // On channels where it carries slide expression, the slide controller is never learned or
        // applied.
        if (! isBindable (controller) || (controller == dsp::slideControllerNumber && (slideChannels & channelBit) != 0))
            continue;

        // The compare-exchange lets only one message claim the armed slot; that same message then
        // falls through and moves the newly bound parameter.
        if (auto waiting = learningTarget.load(); waiting != none && learningTarget.compare_exchange_strong (waiting, none))
            bind (waiting, controller);

        for (size_t i = 0; i < controllers.size(); ++i)
        {
            if (controllers[i].load() == controller)
            {
                // A later message on the same slot overwrites this, so only the block's last value
                // reaches the parameter.
                latest[i] = value;
                anyArrived = true;

                if (listener != nullptr && parameters[i] != nullptr)
                {
                    const auto target = static_cast<int> (i);
                    const auto& range = parameters[i]->getNormalisableRange();
                    // The listener hears every message, with its sample position and a snapped
                    // plain value, not just the last one.
                    listener->controllerMoved (target, metadata.samplePosition, range.snapToLegalValue (range.convertFrom0to1 (normalisedFromController (target, value))));
                }
            }
        }
    }

    if (! anyArrived)
        return;

    for (size_t i = 0; i < latest.size(); ++i)
        if (latest[i] != none)
            setParameterFromController (static_cast<int> (i), latest[i]);
}

float MidiLearn::normalisedFromController (int target, int controllerValue) const noexcept
{
    const auto* parameter = parameters[static_cast<size_t> (target)];

    // Values 0 to 63 switch off and 64 to 127 switch on.
    if (parameter->isBoolean())
        return controllerValue >= 64 ? 1.0f : 0.0f;

    // The controller's 128 steps span the whole range; the result lands on
    // one of the parameter's own steps, as a value typed by hand would.
    const auto& range = parameter->getNormalisableRange();
    // For example, 127 gives 1.0, the top of the range, and 64 gives about 0.504 before snapping.
    const auto plain = range.snapToLegalValue (range.convertFrom0to1 (static_cast<float> (controllerValue) / 127.0f));
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (plain));
}

void MidiLearn::setParameterFromController (int target, int controllerValue) noexcept
{
    auto* parameter = parameters[static_cast<size_t> (target)];

    if (parameter == nullptr)
        return;

    const auto normalised = normalisedFromController (target, controllerValue);

    // An unchanged value sends the host nothing.
    if (juce::approximatelyEqual (parameter->getValue(), normalised))
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

//==============================================================================
juce::ValueTree MidiLearn::createState() const
{
    // With no bindings, an invalid tree is returned.
    juce::ValueTree state;

    for (size_t i = 0; i < controllers.size(); ++i)
    {
        const auto controller = controllers[i].load();

        if (controller == none)
            continue;

        if (! state.isValid())
            state = juce::ValueTree (stateType);

        state.appendChild (juce::ValueTree ("Binding", { { "id", targetIDs[i] }, { "cc", controller } }), nullptr);
    }

    return state;
}

void MidiLearn::restoreState (const juce::ValueTree& saved)
{
    // Slots are cleared first, so a slot missing from the saved tree, or a tree of the wrong type,
    // ends up unbound.
    for (auto& controller : controllers)
        controller.store (none);

    if (saved.hasType (stateType))
    {
        for (const auto& binding : saved)
        {
            const auto target = findTarget (binding.getProperty ("id").toString());
            const auto cc = binding.getProperty ("cc").toString().trim();

            // Only whole numbers count; text or a fraction in a hand-edited file is skipped.
            if (target != none && cc.isNotEmpty() && cc.length() <= 3 && cc.containsOnly ("0123456789"))
                bind (target, cc.getIntValue());
        }
    }

    // Bumped unconditionally so watchers refresh after any restore.
    changeCount.fetch_add (1);
}

} // namespace gloomwick
