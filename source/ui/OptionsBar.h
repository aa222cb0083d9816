#pragma once

#include "ContextMenuControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace gloomwick::ui
{

//==============================================================================
/** The buttons at the top right, on their own panel: "THEME", which flips the
    colour theme; "SYNC", bound to tempo sync; and "?", which opens the help menu.

    What "THEME" and "?" do is the editor's: the bar only reports the clicks.
*/
class OptionsBar final : public juce::Component
{
public:
    explicit OptionsBar (juce::AudioProcessorValueTreeState&);
    ~OptionsBar() override;

    /** Chooses the Dark (true) or Light (false) colours and repaints. */
    void setDark (bool shouldBeDark);

    /** Called by a click on "THEME". */
    std::function<void()> onToggleTheme;

    /** Called by a click on "?". */
    std::function<void()> onHelp;

    /** What the "SYNC" button's tooltip says. */
    static constexpr const char* syncTooltip = "SYNC: lock to your DAW tempo";

    //==============================================================================
    void paint (juce::Graphics&) override;

    juce::TextButton themeButton { "THEME" };
    ContextMenuButton syncButton { "SYNC" };
    juce::TextButton helpButton { "?" };

    /** Dark theme colours when true. */
    bool isDark = true;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsBar)
};

} // namespace gloomwick::ui
