#pragma once

#include "GloomwickLookAndFeel.h"
#include "OutputMeter.h"
#include "PresetBrowser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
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

    /** Follows the size and theme parameters, refreshes the labels and feeds the meter. */
    void timerCallback() override;

    //==============================================================================
    /** Sizes the window from the "ui_size" parameter (75 to 150 per cent). */
    void applyUiSize();

    /** Applies the "theme" parameter to every part of the editor, if it has changed. */
    void applyTheme();

    /** Refreshes the preset name and the value texts, without change notifications. */
    void refreshLabels();

    /** Arrow-key navigation: Left and Right step presets, Down goes to the preset
        list. Returns true when the key was used; keys with Shift, Ctrl or Alt
        held never are.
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

    /** Opens the donation prompt. */
    void showDonationPrompt();

    /** Opens the About box. */
    void showAboutBox();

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
        juce::Slider slider;
        juce::Label valueLabel;
    };

    void drawPanel (juce::Graphics&, juce::Rectangle<float> designArea, float cornerSize) const;
    void styleLabel (juce::Label&, bool large);
    void setUpKnob (MacroKnob&, const juce::String& paramID, const juce::String& title, const juce::String& caption);
    void setUpRotary (juce::Slider&, const juce::String& accessibleTitle);
    void stepPreset (bool forwards);
    bool isDarkThemeParameter() const;

    //==============================================================================
    GloomwickAudioProcessor& processor;

    gloomwick::ui::GloomwickLookAndFeel lookAndFeel;
    gloomwick::ui::PresetBrowser presetBrowser;
    gloomwick::ui::OutputMeter outputMeter;

    juce::Image backgroundDark, backgroundLight, logoLight, logoDark;

    std::array<MacroKnob, 6> knobs;
    juce::Slider outputSlider;

    juce::Label presetNameLabel;
    juce::Label outputValueLabel;

    juce::TextButton prevPresetButton { "<" };
    juce::TextButton nextPresetButton { ">" };
    juce::TextButton themeButton { "THEME" };
    juce::TextButton syncButton { "SYNC" };
    juce::TextButton bypassButton { "BYPASS" };
    juce::TextButton helpButton { "?" };

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    /** The help dialogs this editor opened; those still open close with it. */
    juce::Array<juce::Component::SafePointer<juce::Component>> openDialogs;
    void keepTrackOf (juce::Component* dialog);

    int lastThemeIndex = -1;
    float lastUiSize = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GloomwickAudioProcessorEditor)
};
