#pragma once

#include "Panel.h"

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
class OptionsBar final : public Panel
{
public:
    explicit OptionsBar (juce::AudioProcessorValueTreeState&);
    ~OptionsBar() override;

    /** Tells a screen reader which theme "THEME" left on. */
    void lookAndFeelChanged() override;

    /** Called by a click on "THEME". */
    std::function<void()> onToggleTheme;

    /** Called by a click on "?". */
    std::function<void()> onHelp;

    /** What the "SYNC" button's tooltip says. */
    static constexpr const char* syncTooltip = "SYNC: lock to your DAW tempo";

    juce::TextButton themeButton { "THEME" };
    ContextMenuButton syncButton { "SYNC" };
    juce::TextButton helpButton { "?" };

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsBar)
};

} // namespace gloomwick::ui
