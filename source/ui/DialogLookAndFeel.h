#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** The look of the editor's own question and warning dialogs: the stock one,
    with the icon drawn whole inside the window. The stock drawing starts the
    icon a tenth of its size beyond the window's top-left corner, which cuts
    off the tip of the warning triangle and the edge of the question disc.
*/
class DialogLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    DialogLookAndFeel() = default;

    /** Where the icon goes in a dialog of the given size: inside the strip the
        window keeps for it at the left, clear of every edge.
    */
    static juce::Rectangle<int> iconArea (juce::Rectangle<int> dialogBounds);

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogLookAndFeel)
};

} // namespace gloomwick::ui
