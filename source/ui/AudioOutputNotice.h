#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** What the editor may ask about the sound's way out. Only the stand-alone app,
    which owns the audio device, supplies one; in a host both stay empty and the
    editor never shows the notice.
*/
struct AudioOutputStatus
{
    /** true while an output device is open and playing. */
    std::function<bool()> isWorking;

    /** Opens the app's audio/MIDI settings. */
    std::function<void()> openSettings;
};

//==============================================================================
/** A short notice over the panel art while no audio output works, with a button
    that opens the audio settings. It covers no control.

    It asks its status on every update(): a setting changed elsewhere, or a
    device that comes back, takes the notice away by itself.
*/
class AudioOutputNotice final : public juce::Component
{
public:
    AudioOutputNotice();

    static constexpr const char* message = "No audio output: Gloomwick cannot be heard.";
    static constexpr const char* settingsButtonText = "Audio settings...";

    /** Takes what to ask about the output; the button opens its settings. */
    void setStatus (AudioOutputStatus);

    /** Shows the notice while the output does not work, hides it once it does. */
    void update();

    juce::TextButton settingsButton { settingsButtonText };

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    AudioOutputStatus status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioOutputNotice)
};

} // namespace gloomwick::ui
