#pragma once

#include "AudioOutputNotice.h"
#include "ContextMenuControls.h"
#include "FocusRing.h"
#include "GloomwickLookAndFeel.h"
#include "OutputMeter.h"
#include "PresetBrowser.h"
#include "ValueBubble.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class GloomwickAudioProcessor;

//==============================================================================
/** Gloomwick's window: one scalable panel with a fixed aspect ratio.

    Everything is laid out in a design space of 1024 x 421 units and scaled to
    the actual window. Controls are bound to the parameter tree; preset steps go
    through the processor; a 33 ms timer follows the theme and window-size
    parameters, refreshes the labels and copies the meter levels.
*/
class GloomwickAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                            public juce::KeyListener,
                                            public juce::Timer
{
public:
    explicit GloomwickAudioProcessorEditor (GloomwickAudioProcessor&);
    ~GloomwickAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;

    /** Follows the size and theme parameters, refreshes the labels and feeds the
        meter; shows a preset made current from anywhere in the browser, and new
        MIDI bindings in the tooltips.
    */
    void timerCallback() override;

    /** The editor listens to the mouse on all its controls: the value read-out
        follows the knob under the mouse, and a press anywhere hides the focus
        outline until the keyboard moves the focus again.
    */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    //==============================================================================
    /** Lets the stand-alone app say whether its audio output works; while it does
        not, a notice with a way to the audio settings shows in the window.
    */
    void setAudioOutputStatus (gloomwick::ui::AudioOutputStatus);

    /** Sizes the window from the "ui_size" parameter (75 to 150 per cent). */
    void applyUiSize();

    /** Applies the "theme" parameter to every part of the editor, if it has changed. */
    void applyTheme();

    /** Refreshes the preset name and the value texts, without change notifications. */
    void refreshLabels();

    /** Arrow-key navigation: Left and Right step presets, Down goes to the preset
        list; Escape calls off a MIDI learn that waits for a controller. Returns
        true when the key was used; keys with Shift, Ctrl or Alt held never are.
        Tab is never used here, but it tells the editor to show the focus.
    */
    bool handleKey (const juce::KeyPress&);

    /** Maps a rectangle of the 1024 x 421 design space to pixels of the current
        window; each of the four values is scaled and rounded on its own.
    */
    juce::Rectangle<int> toPixels (float x, float y, float w, float h) const;

    //==============================================================================
    /** Counts this opening in the saved state and, after construction, shows the
        quick tour at the very first opening or the donation prompt at the fifth.
    */
    void runFirstLaunchChecks();

    /** Opens the help menu of the "?" button; the choice goes to handleHelpMenuResult(). */
    void showHelpMenu();

    /** Acts on a help menu item ID; 0 (a dismissed menu) and unknown IDs do nothing. */
    void handleHelpMenuResult (int itemId);

    /** Opens the quick tour, whatever the first-launch keys say. */
    void showQuickTour();

    /** Opens the online manual, or says where the installed user guide is when
        no web browser can be started.
    */
    void openManual();

    /** Opens the donation prompt. */
    void showDonationPrompt();

    /** Opens the About box. */
    void showAboutBox();

    //==============================================================================
    /** Opens the MIDI learn menu of a control that plays one of the learnable
        parameters; the choice goes to handleMidiLearnMenuResult().
    */
    void showMidiLearnMenu (juce::Component& control, const juce::String& parameterID);

    /** Acts on a MIDI learn menu item ID for a parameter: learn (or, while that
        parameter already waits for a controller, stop waiting), forget, or
        nothing (0, a dismissed menu).
    */
    void handleMidiLearnMenuResult (const juce::String& parameterID, int itemId);

private:
    //==============================================================================
    /** One macro knob: the parameter it drives, the title painted above it, the
        caption the panel art prints below it, and its (hidden) value label.
    */
    struct MacroKnob
    {
        juce::String paramID;
        juce::String title;
        juce::String caption;
        gloomwick::ui::ContextMenuSlider slider;
        juce::Label valueLabel;
    };

    /** A control that a MIDI controller can play, with the parameter it plays. */
    struct LearnableControl
    {
        juce::Component* control;
        juce::String parameterID;
        juce::String tooltip;
        juce::String name; // as the panel prints it
    };

    void drawPanel (juce::Graphics&, juce::Rectangle<float> designArea, float cornerSize) const;
    void styleLabel (juce::Label&, bool large);
    void setUpKnob (MacroKnob&, const juce::String& paramID, const juce::String& title, const juce::String& caption);
    void setUpRotary (juce::Slider&, const juce::String& accessibleTitle);
    void stepPreset (bool forwards);
    bool isDarkThemeParameter() const;

    std::vector<LearnableControl> learnableControls();
    void refreshTooltips();
    void updateValueBubble();
    void showBubbleFor (const juce::Component& control, const juce::String& text);
    void updateFocusRing();
    juce::String readOutFor (const juce::Slider&) const;

    //==============================================================================
    GloomwickAudioProcessor& processor;

    gloomwick::ui::GloomwickLookAndFeel lookAndFeel;
    gloomwick::ui::PresetBrowser presetBrowser;
    gloomwick::ui::OutputMeter outputMeter;

    juce::Image backgroundDark, backgroundLight, logoLight, logoDark;

    std::array<MacroKnob, 6> knobs;
    gloomwick::ui::ContextMenuSlider outputSlider;

    juce::Label presetNameLabel;
    juce::Label outputValueLabel;

    juce::TextButton prevPresetButton { "<" };
    juce::TextButton nextPresetButton { ">" };
    juce::TextButton themeButton { "THEME" };
    gloomwick::ui::ContextMenuButton syncButton { "SYNC" };
    gloomwick::ui::ContextMenuButton bypassButton { "BYPASS" };
    juce::TextButton helpButton { "?" };

    gloomwick::ui::AudioOutputNotice audioOutputNotice;
    gloomwick::ui::AudioOutputStatus audioOutputStatus;

    // Drawn over every control, in this order.
    gloomwick::ui::FocusRing focusRing;
    gloomwick::ui::ValueBubble valueBubble;

    /** Tooltips appear inside the editor, which hosts do not clip. */
    juce::TooltipWindow tooltipWindow { this, 700 };

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    /** The help dialogs this editor opened; those still open close with it. */
    juce::Array<juce::Component::SafePointer<juce::Component>> openDialogs;
    void keepTrackOf (juce::Component* dialog);

    int lastThemeIndex = -1;
    float lastUiSize = -1.0f;

    /** Set once construction has sized the window: later sizes not made by
        applyUiSize() are remembered in the state.
    */
    bool rememberDraggedSize = false;
    bool applyingUiSize = false;

    /** Change counts of the current preset and of the MIDI map last shown. */
    juce::uint32 lastPresetChange = 0;
    juce::uint32 lastMidiLearnChange = 0;

    /** true while the focus was last moved from the keyboard. */
    bool keyboardFocusVisible = false;

    /** Tells the editor when any component takes the keyboard focus. */
    struct FocusWatcher final : public juce::FocusChangeListener
    {
        std::function<void()> onChange;
        void globalFocusChanged (juce::Component*) override { onChange(); }
    };

    FocusWatcher focusWatcher;

    /** The knob under the mouse and the knob being dragged, if any. */
    juce::Component* hoveredKnob = nullptr;
    juce::Component* draggedKnob = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GloomwickAudioProcessorEditor)
};
