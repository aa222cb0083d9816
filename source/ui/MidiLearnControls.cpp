#include "MidiLearnControls.h"

#include "MidiLearnMenu.h"

#include <utility>

namespace gloomwick::ui
{

MidiLearnControls::MidiLearnControls (gloomwick::MidiLearn& midiLearnToShow)
    : midiLearn (midiLearnToShow)
{
}

void MidiLearnControls::showMenu (juce::Component& control, const juce::String& parameterID)
{
    const auto target = gloomwick::MidiLearn::findTarget (parameterID);

    if (target == gloomwick::MidiLearn::none)
        return;

    auto onChoice = [safeThis = juce::WeakReference<MidiLearnControls> (this), parameterID] (int itemId)
    {
        if (safeThis != nullptr)
            safeThis->handleMenuResult (parameterID, itemId);
    };

    juce::String name;

    for (const auto& learnable : learnables)
        if (learnable.parameterID == parameterID)
            name = learnable.name;

    MidiLearnMenu::create (name, midiLearn.getController (target), midiLearn.getLearningTarget() == target)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control), std::move (onChoice));
}

void MidiLearnControls::handleMenuResult (const juce::String& parameterID, int itemId)
{
    const auto target = gloomwick::MidiLearn::findTarget (parameterID);

    // The learn item is ticked while its control waits; choosing it again calls the wait off.
    if (itemId == MidiLearnMenu::learn && midiLearn.getLearningTarget() == target)
        midiLearn.stopLearning();
    else if (itemId == MidiLearnMenu::learn)
        midiLearn.startLearning (target);
    else if (itemId == MidiLearnMenu::forget)
        midiLearn.forget (target);

    changed();
}

bool MidiLearnControls::cancelLearning()
{
    if (midiLearn.getLearningTarget() == gloomwick::MidiLearn::none)
        return false;

    midiLearn.stopLearning();
    changed();
    return true;
}

juce::Component* MidiLearnControls::controlAwaitingController() const
{
    if (const auto waiting = midiLearn.getLearningTarget(); waiting != gloomwick::MidiLearn::none)
        for (const auto& learnable : learnables)
            if (gloomwick::MidiLearn::findTarget (learnable.parameterID) == waiting)
                return learnable.control;

    return nullptr;
}

void MidiLearnControls::refreshTooltips()
{
    lastChange = midiLearn.getChangeCount();

    for (const auto& learnable : learnables)
    {
        const auto controller = midiLearn.getController (gloomwick::MidiLearn::findTarget (learnable.parameterID));
        const auto tip = controller == gloomwick::MidiLearn::none ? learnable.tooltip
                                                                  : learnable.tooltip + " (MIDI CC " + juce::String (controller) + ")";

        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (learnable.control))
            client->setTooltip (tip);
    }

    changed();
}

void MidiLearnControls::refreshTooltipsIfChanged()
{
    if (midiLearn.getChangeCount() != lastChange)
        refreshTooltips();
}

void MidiLearnControls::changed()
{
    if (onChange != nullptr)
        onChange();
}

} // namespace gloomwick::ui
