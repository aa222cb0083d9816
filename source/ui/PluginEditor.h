#pragma once

#include "AudioOutputNotice.h"
#include "DesktopScale.h"
#include "GloomwickLookAndFeel.h"
#include "HelpLauncher.h"
#include "KeyboardNavigation.h"
#include "KeyboardStrip.h"
#include "MacroDeck.h"
#include "MidiLearnControls.h"
#include "OptionsBar.h"
#include "OutputMeter.h"
#include "Panel.h"
#include "PresetBar.h"
#include "PresetBrowser.h"
#include "ReadOutOverlay.h"
#include "UserPresetActions.h"
#include "UserPresetLibrary.h"
#include "VolumeSection.h"
#include "Zoom.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

class GloomwickAudioProcessor;

//==============================================================================
/** Gloomwick's window: one scalable panel with a fixed aspect ratio.

    Everything is laid out in a design space of 1024 x 421 units, and the whole
    panel (text, knobs, art and the areas that take clicks) is shown at the zoom
    that fits the window, with bands at the sides when a host or a window
    manager gives the window other proportions; resized() is the one place that
    places the parts. Each
    part draws and handles itself: the preset bar, the top-right buttons, the
    preset browser, the meter, the knob deck, the volume corner and the notice
    of a silent audio output, with the read-out layer over them all. The editor
    paints the panel art behind them, steps presets, follows the theme and
    window-size parameters, keeps the window's size in the state for the next
    opening and the player's zoom for new instances (see openingWidth()), and
    on a 33 ms timer refreshes the labels, copies the meter levels and keeps
    the active tuning in the "?" button's tooltip.

    The stand-alone app's editor can have a keyboard strip under the panel; the
    window is then taller by the strip's height, and the panel keeps its size.
*/
class GloomwickAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                            public juce::Timer
{
public:
    explicit GloomwickAudioProcessorEditor (GloomwickAudioProcessor&, gloomwick::ui::KeyboardStripSetup = {});
    ~GloomwickAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The editor's own keys, as its controls hear them (see KeyboardNavigation). */
    bool keyPressed (const juce::KeyPress&) override;

    /** A host that scales the editor for the desktop itself: the zoom a first
        opening took from the desktop's scale drops that part again.
    */
    void setScaleFactor (float newScale) override;

    /** Follows the size and theme parameters, refreshes the labels and feeds the
        meter; shows a preset made current from anywhere in the browser, and new
        MIDI bindings in the tooltips.
    */
    void timerCallback() override;

    //==============================================================================
    /** Lets the stand-alone app say whether its audio output works; while it does
        not, a notice with a way to the audio settings shows in the window.
    */
    void setAudioOutputStatus (gloomwick::ui::AudioOutputStatus);

    /** Sizes the window from the "ui_size" parameter (75 to 150 per cent). */
    void applyUiSize();

    /** Zooms the window to one of the offered zooms, as the "?" menu's Zoom
        items do. Up to 150 % "ui_size" says the zoom, as hosts know it; past
        150 % "ui_size" stays at 150 and the state's window size says the rest.
        The zoom is also kept for new instances.
    */
    void setZoom (int percent);

    /** The offered zoom the window shows, or 0 between two (a dragged size). */
    int getZoomShown() const noexcept;

    /** Applies the "theme" parameter to every part of the editor, if it has changed. */
    void applyTheme();

    /** Refreshes the preset name and the value texts, without change notifications. */
    void refreshLabels();

    /** Says the active tuning in the "?" button's tooltip again if it has
        changed: a file loaded, a state restored, a MIDI tuning message.
    */
    void refreshTuningTooltip();

    /** The pixels of the window that a rectangle of the 1024 x 421 design
        space covers at the current zoom: the smallest whole-pixel rectangle
        around it (a point stays a point).
    */
    juce::Rectangle<int> toPixels (float x, float y, float w, float h) const;

    //==============================================================================
    /** The keyboard strip, or nullptr in an editor without one (the plug-ins'). */
    gloomwick::ui::KeyboardStrip* getKeyboardStrip() noexcept { return keyboardStrip.get(); }

    /** true while the keyboard strip shows under the panel. */
    bool isKeyboardShown() const noexcept { return keyboardStrip != nullptr && keyboardShown; }

    /** Shows or hides the keyboard strip (if there is one), remembers the choice
        in the saved state, and makes the window taller or shorter by the
        strip's height; the panel keeps its size. Hiding it stops its notes.
    */
    void setKeyboardShown (bool shouldBeShown);

    //==============================================================================
    /** Counts this opening in the saved state and, after construction, shows the
        quick tour at the very first opening or the donation prompt at the fifth.
    */
    void runFirstLaunchChecks();

    /** Opens the help menu of the "?" button; the choice goes to handleHelpMenuResult(). */
    void showHelpMenu();

    /** Acts on a help menu item ID; 0 (a dismissed menu) and unknown IDs do nothing. */
    void handleHelpMenuResult (int itemId);

    /** The help menu's launcher, which also loads tuning files. */
    gloomwick::ui::HelpLauncher& getHelpLauncher() noexcept { return help; }

    /** Opens the quick tour, whatever the first-launch keys say. */
    void showQuickTour();

    /** Opens the donation prompt. */
    void showDonationPrompt();

    /** Opens the About box. */
    void showAboutBox();

    /** Acts on a MIDI learn menu item ID for a parameter: learn (or, while that
        parameter already waits for a controller, stop waiting), forget, or
        nothing (0, a dismissed menu).
    */
    void handleMidiLearnMenuResult (const juce::String& parameterID, int itemId);

    /** The user presets folder as the browser shows it. */
    gloomwick::ui::UserPresetLibrary& getUserPresets() noexcept { return userPresets; }

    /** The preset menu and what its items do. */
    gloomwick::ui::UserPresetActions& getPresetActions() noexcept { return presetActions; }

private:
    //==============================================================================
    void connectKeyboard();
    void connectMidiLearn();
    void connectReadOut();

    void stepPreset (bool forwards);
    void toggleTheme();

    /** Puts a part at a design rectangle, in whichever part it sits. */
    void place (juce::Component&, float x, float y, float w, float h);

    /** A width the state or the player asks the window to open at, if any;
        "ui_size" follows a zoom that a new instance takes.
    */
    std::optional<int> openingWidth();

    /** Sets "ui_size" to a zoom as far as its range and steps go. */
    void setUiSizeForZoom (float percent);

    /** Sizes the window without counting it as the player's resize. */
    void setSizeFromSetting (int width, int panelHeight);

    /** The keyboard strip's height in pixels for a window width, 0 while it is hidden. */
    int keyboardHeightFor (int width) const noexcept;

    /** The window's height less the keyboard strip's. */
    int getPanelHeight() const noexcept;

    /** The size limits and the proportions of the panel, with the strip if it shows. */
    void applySizeLimits();

    //==============================================================================
    /** The editor's face of the processor: all it asks of it. */
    gloomwick::EditorConnection& processor;

    gloomwick::ui::GloomwickLookAndFeel lookAndFeel;

    juce::Image backgroundDark, backgroundLight, logoLight, logoDark;

    /** Read when the editor opens; the browser and the preset menu share it. */
    gloomwick::ui::UserPresetLibrary userPresets;

    /** Holds the parts at design size and shows them at the window's zoom. */
    gloomwick::ui::ZoomedPanel zoomed;

    // The parts, in their drawing order.
    gloomwick::ui::Panel browserPanel { 6.0f };
    gloomwick::ui::PresetBrowser presetBrowser;
    gloomwick::ui::OutputMeter outputMeter;
    gloomwick::ui::PresetBar presetBar;
    gloomwick::ui::OptionsBar optionsBar;
    gloomwick::ui::MacroDeck macroDeck;
    gloomwick::ui::VolumeSection volumeSection;
    gloomwick::ui::AudioOutputNotice audioOutputNotice;
    gloomwick::ui::ReadOutOverlay readOutOverlay;

    /** The stand-alone app's keyboard, under the panel; none in the plug-ins. */
    std::unique_ptr<gloomwick::ui::KeyboardStrip> keyboardStrip;
    bool keyboardShown = false;

    /** Tooltips appear inside the editor, which hosts do not clip. */
    juce::TooltipWindow tooltipWindow { &zoomed, 700 };

    gloomwick::ui::KeyboardNavigation keyboard;
    gloomwick::ui::MidiLearnControls midiLearnControls;
    gloomwick::ui::HelpLauncher help;
    gloomwick::ui::UserPresetActions presetActions { processor, userPresets };

    int lastThemeIndex = -1;
    float lastUiSize = -1.0f;

    /** Set once construction has sized the window: later sizes not made by
        applyUiSize() are remembered in the state.
    */
    bool rememberDraggedSize = false;
    bool applyingUiSize = false;

    /** A size the player dragged to goes to the zoom kept for new instances
        once the window has rested for a moment, or when it closes.
    */
    bool zoomPreferencePending = false;
    int ticksSinceResize = 0;

    /** The size a setting gave the window last. A host's or the stand-alone
        window's constrainer may round it by a pixel, which is no new size.
    */
    juce::Rectangle<int> sizeFromSetting;

    /** What the desktop said when this opening took its zoom from it; gone
        once the player or "ui_size" sets a zoom.
    */
    std::optional<gloomwick::ui::DesktopScale::Reading> desktopZoomReading;

    /** Change count of the current preset last shown. */
    juce::uint32 lastPresetChange = 0;

    /** Timer ticks since the presets folder's listing was last compared. */
    int ticksSinceFolderCheck = 0;

    /** The tuning last shown in the "?" button's tooltip. */
    juce::uint32 lastTuningChange = 0;
    bool lastRetunedByMidi = false;
    bool tuningShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GloomwickAudioProcessorEditor)
};
