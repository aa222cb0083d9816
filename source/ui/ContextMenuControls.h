#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** A control whose right-click (or Ctrl-click) opens a menu instead of acting:
    a right-drag must not turn a knob, a right-click must not flip a switch,
    and two right-clicks in quick succession must not reset a knob as a
    double-click does. Without an onContextMenu handler the control behaves as
    the plain one.
*/
template <typename ControlType>
class ContextMenuControl final : public ControlType
{
public:
    using ControlType::ControlType;

    /** Called on the press of a right-click. */
    std::function<void()> onContextMenu;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (isForMenu (e))
            onContextMenu();
        else
            ControlType::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! isForMenu (e))
            ControlType::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! isForMenu (e))
            ControlType::mouseUp (e);
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (! isForMenu (e))
            ControlType::mouseDoubleClick (e);
    }

private:
    bool isForMenu (const juce::MouseEvent& e) const { return onContextMenu != nullptr && e.mods.isPopupMenu(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextMenuControl)
};

using ContextMenuSlider = ContextMenuControl<juce::Slider>;
using ContextMenuButton = ContextMenuControl<juce::TextButton>;

} // namespace gloomwick::ui
