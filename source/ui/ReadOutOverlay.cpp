/*
 * Draws the focus outline and the value bubble over the window, driven by events it only listens
 * to. Mouse events from the watched window's whole tree, knob drag and value callbacks, and focus
 * changes anywhere all end in updateReadOut or updateFocusRing. Those two work out what to show
 * from the current state rather than from the event. Without a watched window, no focus outline or
 * knob read-out appears.
 */
#include "ReadOutOverlay.h"

#include "DesignSpace.h"
#include "ReadOutPlaces.h"

namespace gloomwick::ui
{

ReadOutOverlay::ReadOutOverlay()
{
    // Clicks fall through to the controls below; mouse events reach this overlay only through the
    // listener added in watch.
    setInterceptsMouseClicks (false, false);

    // Added hidden; the updates show them when there is something to draw, and the bubble is
    // painted above the ring.
    addChildComponent (focusRing);
    addChildComponent (valueBubble);

    // Focus changes anywhere in the app now reach globalFocusChanged, so the destructor must
    // unregister.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ReadOutOverlay::~ReadOutOverlay()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // A window that was already deleted leaves the safe pointer null and is skipped.
    if (watched != nullptr)
        watched->removeMouseListener (this);
}

void ReadOutOverlay::watch (juce::Component& window)
{
    watched = &window;
    // Passing true also delivers the events of every child of the window, which is how mouseEnter
    // sees each knob.
    window.addMouseListener (this, true);
}

void ReadOutOverlay::follow (juce::Slider& rotary)
{
    // The read-out follows a dragged knob at once, not only at the next tick.
    rotary.onDragStart = [this, &rotary]
    {
        draggedKnob = &rotary;
        updateReadOut();
    };
    rotary.onDragEnd = [this]
    {
        draggedKnob = nullptr;
        updateReadOut();
    };
    rotary.onValueChange = [this]
    { updateReadOut(); };
}

void ReadOutOverlay::showReadOutLevelWith (juce::Component& knob, juce::Component& levelWith)
{
    levelledKnob = &knob;
    levelledWith = &levelWith;
}

//==============================================================================
void ReadOutOverlay::mouseDown (const juce::MouseEvent&)
{
    // Whatever the click does to the focus, the mouse is in charge now.
    keyboardFocusVisible = false;
    updateFocusRing();
}

void ReadOutOverlay::mouseEnter (const juce::MouseEvent& e)
{
    // Only sliders count as knobs; entering any other component keeps the current hoveredKnob.
    if (dynamic_cast<juce::Slider*> (e.eventComponent) != nullptr)
        hoveredKnob = e.eventComponent;

    updateReadOut();
}

void ReadOutOverlay::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == hoveredKnob)
        hoveredKnob = nullptr;

    updateReadOut();
}

void ReadOutOverlay::globalFocusChanged (juce::Component*)
{
    updateFocusRing();
    updateReadOut();
}

//==============================================================================
juce::Rectangle<int> ReadOutOverlay::areaOf (juce::Component& control) const
{
    return getLocalArea (&control, control.getLocalBounds());
}

void ReadOutOverlay::updateFocusRing()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Hidden unless the keyboard moved the focus onto a showing control inside the watched window,
    // other than the window itself.
    if (! keyboardFocusVisible || watched == nullptr || focused == nullptr || focused == watched.getComponent()
        || ! watched->isParentOf (focused) || ! focused->isShowing())
    {
        focusRing.setVisible (false);
        return;
    }

    focusRing.surround (areaOf (*focused));
}

void ReadOutOverlay::updateReadOut()
{
    // A control waiting for a controller says so, whatever the mouse does.
    if (auto* waiting = controlAwaitingController != nullptr ? controlAwaitingController() : nullptr)
    {
        showBubbleFor (*waiting, "Move a MIDI controller");
        return;
    }

    juce::Slider* shown = nullptr;

    // Priority: the dragged knob, then the hovered one, then a keyboard-focused slider.
    if (draggedKnob != nullptr)
        shown = dynamic_cast<juce::Slider*> (draggedKnob);
    else if (hoveredKnob != nullptr)
        shown = dynamic_cast<juce::Slider*> (hoveredKnob);
    else if (keyboardFocusVisible)
        shown = dynamic_cast<juce::Slider*> (juce::Component::getCurrentlyFocusedComponent());

    // A focused slider outside the watched window is not read out.
    const auto isOurs = shown != nullptr && watched != nullptr && watched->isParentOf (shown);
    const auto text = (isOurs && readOutFor != nullptr) ? readOutFor (*shown) : juce::String();

    if (text.isEmpty())
        valueBubble.setVisible (false);
    else
        showBubbleFor (*shown, text);
}

void ReadOutOverlay::showBubbleFor (juce::Component& control, const juce::String& text)
{
    // A window twice the design width gives scale 2.
    const auto scale = static_cast<float> (getWidth()) / DesignSpace::width;

    if (&control == levelledKnob && levelledWith != nullptr)
    {
        // Keeps the knob's x, width and height but takes the other control's top, then holds the
        // bubble inside the volume limits.
        const auto level = areaOf (control).withY (areaOf (*levelledWith).getY());
        valueBubble.showAbove (level, text, scale, ReadOutPlaces::volumeReadOutLimits (getLocalBounds()));
        return;
    }

    valueBubble.showAbove (areaOf (control), text, scale);
}

std::unique_ptr<juce::AccessibilityHandler> ReadOutOverlay::createAccessibilityHandler()
{
    // The controls tell a screen reader their names and values themselves.
    return createIgnoredAccessibilityHandler (*this);
}

} // namespace gloomwick::ui
