#include "PluginEditor.h"

#include "DesignSpace.h"
#include "ReadOutPlaces.h"
#include "WindowSizeMemory.h"
#include "ZoomPreference.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetSelection.h"

#if GLOOMWICK_HAS_BINARY_DATA
#include "BinaryData.h"
#endif

#include <cmath>
#include <utility>

using gloomwick::ui::DesignSpace;
using gloomwick::ui::Zoom;

namespace
{
constexpr int timerIntervalMs = 33;

/** About once a second the presets folder's listing is compared with the one
    the browser shows, to catch files added, changed or removed outside.
*/
constexpr int ticksPerFolderCheck = 30;

/** The window goes from 75 to 200 % of the design size. */
constexpr int minimumWidth = 768, minimumHeight = 315, maximumWidth = 2048, maximumHeight = 842;

/** A resized window is kept as the zoom for new instances once it has rested this long. */
constexpr int ticksBeforeKeepingZoom = 15;

/** The window height that keeps the panel's proportions at a width. */
int heightForWidth (int width) noexcept
{
    return juce::jlimit (minimumHeight, maximumHeight, Zoom::heightForWidth (width));
}

#if GLOOMWICK_HAS_BINARY_DATA
/** One embedded PNG through the image cache, so a reopened editor reuses the
        decoded image; an image missing from the build gives an invalid image.
    */
juce::Image loadEmbeddedImage (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}
#endif
} // namespace

//==============================================================================
GloomwickAudioProcessorEditor::GloomwickAudioProcessorEditor (GloomwickAudioProcessor& processorToEdit, gloomwick::ui::KeyboardStripSetup keyboardSetup)
    : juce::AudioProcessorEditor (processorToEdit)
    , processor (processorToEdit)
    , presetBrowser (processorToEdit, userPresets)
    , optionsBar (processorToEdit.getParameterState())
    , macroDeck (processorToEdit.getParameterState())
    , volumeSection (processorToEdit.getParameterState())
    , midiLearnControls (processorToEdit.getMidiLearn())
    , help (processorToEdit)
{
#if GLOOMWICK_HAS_BINARY_DATA
    backgroundDark = loadEmbeddedImage ("gloomwick_dark_full_png");
    backgroundLight = loadEmbeddedImage ("gloomwick_light_full_png");
    logoLight = loadEmbeddedImage ("kelvorin_logo_light_png");
    logoDark = loadEmbeddedImage ("kelvorin_logo_dark_png");
#endif

    // A choice made earlier wins over the first start's default.
    if (keyboardSetup.available)
    {
        keyboardStrip = std::make_unique<gloomwick::ui::KeyboardStrip> (processor.getOnScreenNotes());
        const auto& state = processor.getParameterState().state;
        keyboardShown = state.hasProperty (gloomwick::ui::KeyboardStrip::shownKey) ? static_cast<bool> (state[gloomwick::ui::KeyboardStrip::shownKey])
                                                                                   : keyboardSetup.shownByDefault;
    }

    // The window keeps the panel art's proportions whatever the host does with it.
    setResizable (true, true);
    applySizeLimits();

    // Tooltips go where they hide no control and no legend of the panel.
    lookAndFeel.tooltipPlacer = &gloomwick::ui::ReadOutPlaces::placeTooltip;
    setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);
    setTitle ("Gloomwick");

    addAndMakeVisible (zoomed);

    for (auto* part : std::initializer_list<juce::Component*> { &browserPanel, &presetBrowser, &outputMeter, &presetBar, &optionsBar, &macroDeck, &volumeSection })
        zoomed.addAndMakeVisible (part);

    zoomed.addChildComponent (audioOutputNotice);
    zoomed.addAndMakeVisible (readOutOverlay);

    // The keyboard strip sits under the panel, at the window's own scale.
    if (keyboardStrip != nullptr)
        addChildComponent (*keyboardStrip);

    // Tab walks the parts in the order they are laid out: preset bar, top-right
    // buttons, browser, knobs, volume and bypass; each part walks its own controls.
    {
        int order = 0;

        for (auto* part : std::initializer_list<juce::Component*> { &presetBar, &optionsBar, &presetBrowser, &macroDeck, &volumeSection })
            part->setExplicitFocusOrder (++order);

        // The keyboard strip comes last, as it sits under the panel.
        if (keyboardStrip != nullptr)
            keyboardStrip->setExplicitFocusOrder (++order);
    }

    presetBar.onStep = [this] (bool forwards)
    { stepPreset (forwards); };
    presetBar.onOpenMenu = [this]
    { presetActions.showMenu (presetBar.nameLabel); };
    presetBrowser.onShowMenu = [this] (juce::Component& clicked)
    { presetActions.showMenu (clicked); };
    presetActions.onChange = [this]
    {
        lastPresetChange = processor.getPresetSelection().getChangeCount();
        presetBrowser.showCurrentPreset();
        refreshLabels();
    };

    // The browser is shown with the editor: it lists what is in the folder now.
    userPresets.rescan();
    optionsBar.onToggleTheme = [this]
    { toggleTheme(); };
    optionsBar.onHelp = [this]
    { showHelpMenu(); };
    help.zoomShown = [this]
    { return getZoomShown(); };
    help.onZoom = [this] (int percent)
    { setZoom (percent); };

    connectKeyboard();
    connectMidiLearn();
    connectReadOut();

    if (keyboardStrip != nullptr)
        keyboardStrip->setVisible (keyboardShown);

    applyUiSize();
    applyTheme();
    refreshLabels();

    if (const auto width = openingWidth())
        setSizeFromSetting (*width, heightForWidth (*width));

    // The state keeps the size from now on, so the project opens at it again.
    gloomwick::ui::WindowSizeMemory::remember (processor.getParameterState().state, getWidth(), lastUiSize);
    rememberDraggedSize = true;

    // The browser opens on the current preset, whichever was restored before.
    lastPresetChange = processor.getPresetSelection().getChangeCount();
    presetBrowser.showCurrentPreset();

    midiLearnControls.refreshTooltips();
    refreshTuningTooltip();

    // Once the host has shown the window, the editor takes the keys; by then it may
    // already be gone, which the safe pointer notices.
    auto grabFocusLater = [safeThis = juce::Component::SafePointer<GloomwickAudioProcessorEditor> (this)]
    {
        if (safeThis != nullptr)
            safeThis->grabKeyboardFocus();
    };

    juce::MessageManager::callAsync (std::move (grabFocusLater));

    startTimer (timerIntervalMs);

    runFirstLaunchChecks();
}

GloomwickAudioProcessorEditor::~GloomwickAudioProcessorEditor()
{
    stopTimer();

    if (zoomPreferencePending)
        gloomwick::ui::ZoomPreference::save (zoomed.getZoom() * 100.0f);

    // The parts go with the members, each letting go of what it listens to and
    // its attachments before its controls; the help dialogs still open close.
    setLookAndFeel (nullptr);
}

//==============================================================================
void GloomwickAudioProcessorEditor::connectKeyboard()
{
    // The arrows work whichever of these holds the focus, a knob keeping them
    // for itself; "?" passes its keys on.
    for (auto& knob : macroDeck.knobs)
        keyboard.listenToKnob (knob.slider);

    keyboard.listenToKnob (volumeSection.volumeKnob);

    for (auto* control : std::initializer_list<juce::Component*> { &presetBar.nameLabel, &presetBar.previousButton, &presetBar.nextButton, &optionsBar.themeButton, &optionsBar.syncButton, &volumeSection.bypassButton, &presetBrowser })
        keyboard.listenTo (*control);

    keyboard.onStepPreset = [this] (bool forwards)
    { stepPreset (forwards); };
    keyboard.onOpenPresetList = [this]
    { presetBrowser.focusList(); };
    keyboard.onCancel = [this]
    { return midiLearnControls.cancelLearning(); };
    keyboard.onKeyboardMovesFocus = [this]
    { readOutOverlay.keyboardMovesFocus(); };
}

void GloomwickAudioProcessorEditor::connectMidiLearn()
{
    // A right-click on a control that a MIDI controller can play offers to learn one.
    for (auto& knob : macroDeck.knobs)
        midiLearnControls.add (knob.slider, knob.paramID, knob.tooltip, knob.title);

    midiLearnControls.add (volumeSection.volumeKnob, ParameterIds::outputGain, gloomwick::ui::VolumeSection::volumeTooltip, "VOLUME");
    midiLearnControls.add (optionsBar.syncButton, ParameterIds::tempoSync, gloomwick::ui::OptionsBar::syncTooltip, "SYNC");
    midiLearnControls.add (volumeSection.bypassButton, ParameterIds::bypass, gloomwick::ui::VolumeSection::bypassTooltip, "BYPASS");
    midiLearnControls.onChange = [this]
    { readOutOverlay.updateReadOut(); };
}

void GloomwickAudioProcessorEditor::connectReadOut()
{
    // The read-out shows the knobs' values, or which control waits for a controller.
    for (auto& knob : macroDeck.knobs)
        readOutOverlay.follow (knob.slider);

    readOutOverlay.follow (volumeSection.volumeKnob);

    // Above the volume knob is the VOLUME legend: its read-out goes in the deck's
    // top strip instead, level with the macros' read-outs, as near as it gets.
    readOutOverlay.showReadOutLevelWith (volumeSection.volumeKnob, macroDeck.knobs.front().slider);
    readOutOverlay.readOutFor = [this] (const juce::Slider& rotary)
    {
        const auto text = macroDeck.readOutFor (rotary);
        return text.isNotEmpty() ? text : volumeSection.readOutFor (rotary);
    };
    readOutOverlay.controlAwaitingController = [this]
    { return midiLearnControls.controlAwaitingController(); };
    readOutOverlay.watch (*this);
}

//==============================================================================
juce::Rectangle<int> GloomwickAudioProcessorEditor::toPixels (float x, float y, float w, float h) const
{
    const auto area = juce::Rectangle<float> (x, y, w, h).transformedBy (zoomed.getTransform());

    if (w <= 0.0f && h <= 0.0f)
        return { DesignSpace::roundHalfEven (area.getX()), DesignSpace::roundHalfEven (area.getY()), 0, 0 };

    return area.getSmallestIntegerContainer();
}

int GloomwickAudioProcessorEditor::keyboardHeightFor (int width) const noexcept
{
    if (! isKeyboardShown())
        return 0;

    return DesignSpace::roundHalfEven (static_cast<float> (width) * gloomwick::ui::KeyboardStrip::designHeight / DesignSpace::width);
}

int GloomwickAudioProcessorEditor::getPanelHeight() const noexcept
{
    return getHeight() - keyboardHeightFor (getWidth());
}

void GloomwickAudioProcessorEditor::applySizeLimits()
{
    // The strip's height grows with the width, as the panel's does, so the
    // window keeps fixed proportions with it too.
    auto* limits = getConstrainer();
    limits->setSizeLimits (minimumWidth, minimumHeight + keyboardHeightFor (minimumWidth), maximumWidth, maximumHeight + keyboardHeightFor (maximumWidth));

    const auto designHeight = DesignSpace::height + (isKeyboardShown() ? gloomwick::ui::KeyboardStrip::designHeight : 0.0f);
    limits->setFixedAspectRatio (static_cast<double> (DesignSpace::width / designHeight));
}

void GloomwickAudioProcessorEditor::setKeyboardShown (bool shouldBeShown)
{
    if (keyboardStrip == nullptr)
        return;

    processor.getParameterState().state.setProperty (gloomwick::ui::KeyboardStrip::shownKey, shouldBeShown, nullptr);

    if (shouldBeShown == keyboardShown)
        return;

    const auto width = getWidth();
    const auto panelHeight = getPanelHeight();

    keyboardShown = shouldBeShown;
    keyboardStrip->setVisible (shouldBeShown);
    applySizeLimits();

    // The window changes by the strip's height only: not a size the player chose.
    setSizeFromSetting (width, panelHeight);
}

void GloomwickAudioProcessorEditor::place (juce::Component& part, float x, float y, float w, float h)
{
    // Design units are the zoomed panel's own pixels; a control inside one of
    // the parts is placed after its part, in the part's coordinates.
    auto* parent = part.getParentComponent();
    const juce::Rectangle<int> area (DesignSpace::roundHalfEven (x), DesignSpace::roundHalfEven (y), DesignSpace::roundHalfEven (w), DesignSpace::roundHalfEven (h));
    part.setBounds (parent != nullptr && parent != &zoomed ? parent->getLocalArea (&zoomed, area) : area);
}

void GloomwickAudioProcessorEditor::resized()
{
    // The whole panel at the zoom that fits, centred with bands if the window
    // has other proportions than the panel.
    zoomed.fitInto (getLocalBounds().withHeight (getPanelHeight()));

    if (keyboardStrip != nullptr)
        keyboardStrip->setBounds (getLocalBounds().withTop (getPanelHeight()));

    place (browserPanel, 14.0f, 102.0f, 244.0f, 300.0f);
    place (presetBrowser, 16.0f, 94.0f, 236.0f, 300.0f);
    place (outputMeter, 936.0f, 102.0f, 57.0f, 147.0f);

    place (presetBar, 247.0f, 20.0f, 210.0f, 36.0f);
    place (presetBar.nameLabel, 254.0f, 26.0f, 128.0f, 22.0f);
    place (presetBar.previousButton, 394.0f, 25.0f, 24.0f, 24.0f);
    place (presetBar.nextButton, 423.0f, 25.0f, 24.0f, 24.0f);

    place (optionsBar, 840.0f, 20.0f, 170.0f, 36.0f);
    place (optionsBar.themeButton, 850.0f, 26.0f, 50.0f, 24.0f);
    place (optionsBar.syncButton, 908.0f, 26.0f, 48.0f, 24.0f);
    place (optionsBar.helpButton, 964.0f, 26.0f, 36.0f, 24.0f);

    // Over the painted sky, clear of the title and of every control.
    place (audioOutputNotice, 332.0f, 100.0f, 518.0f, 36.0f);

    place (macroDeck, 272.0f, 254.0f, 638.0f, 148.0f);

    for (size_t i = 0; i < macroDeck.knobs.size(); ++i)
    {
        const auto x = static_cast<float> (i) * 99.0f + 300.0f;
        place (macroDeck.knobs[i].slider, x, 316.0f, 58.0f, 58.0f);
        place (macroDeck.knobs[i].valueLabel, x, 376.0f, 58.0f, 16.0f);
    }

    place (volumeSection, 918.0f, 306.0f, 84.0f, 104.0f);
    place (volumeSection.volumeKnob, 930.0f, 321.0f, 60.0f, 60.0f);
    place (volumeSection.valueLabel, 930.0f, 386.0f, 60.0f, 16.0f);
    place (volumeSection.bypassButton, 936.0f, 385.0f, 64.0f, 22.0f);

    readOutOverlay.setBounds (zoomed.getLocalBounds());
    readOutOverlay.updateReadOut();
    readOutOverlay.updateFocusRing();

    // A size set from outside the "ui_size" steps (the window's corner, or a host)
    // is kept for the next opening, and for new instances once it rests.
    const auto roundedByAConstrainer = std::abs (getWidth() - sizeFromSetting.getWidth()) <= 2 && std::abs (getHeight() - sizeFromSetting.getHeight()) <= 2;

    if (rememberDraggedSize && ! applyingUiSize && ! roundedByAConstrainer)
    {
        gloomwick::ui::WindowSizeMemory::remember (processor.getParameterState().state, getWidth(), lastUiSize);
        zoomPreferencePending = true;
        ticksSinceResize = 0;
        desktopZoomReading.reset();
    }
}

void GloomwickAudioProcessorEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);

    // Without this a host that scales for a 2x desktop would show a 200 % zoom at 4x.
    if (! desktopZoomReading.has_value() || newScale <= 0.0f)
        return;

    auto reading = *desktopZoomReading;
    reading.drawnAt *= static_cast<double> (newScale);

    const auto percent = static_cast<float> (gloomwick::ui::DesktopScale::zoomFor (reading));
    const auto width = Zoom::windowFor (percent).getWidth();
    setUiSizeForZoom (percent);
    setSizeFromSetting (width, heightForWidth (width));
    gloomwick::ui::WindowSizeMemory::remember (processor.getParameterState().state, getWidth(), lastUiSize);
}

std::optional<int> GloomwickAudioProcessorEditor::openingWidth()
{
    // The size this state's window had, unless "ui_size" has moved since.
    const auto& state = processor.getParameterState().state;

    if (const auto width = gloomwick::ui::WindowSizeMemory::recall (state, minimumWidth, maximumWidth, lastUiSize))
        return width;

    // A state with a size of its own opens at "ui_size"; so does one whose
    // "ui_size" someone moved from its default, window or not.
    const auto* uiSize = processor.getParameterState().getParameter (ParameterIds::uiSize);

    if (state.hasProperty (gloomwick::ui::WindowSizeMemory::widthKey) || uiSize == nullptr
        || std::abs (uiSize->convertFrom0to1 (uiSize->getDefaultValue()) - lastUiSize) > 0.5f)
        return std::nullopt;

    // A new instance, or a state from a build that kept no size: the zoom the
    // player chose last, or at the very first start the desktop's scale.
    auto percent = 100.0f;

    if (const auto chosen = gloomwick::ui::ZoomPreference::load())
    {
        percent = *chosen;
    }
    else
    {
        desktopZoomReading = gloomwick::ui::DesktopScale::read();
        percent = static_cast<float> (gloomwick::ui::DesktopScale::zoomFor (*desktopZoomReading));
    }

    // Hosts, and builds without the larger zooms, see the zoom in "ui_size".
    setUiSizeForZoom (percent);

    return juce::jlimit (minimumWidth, maximumWidth, Zoom::windowFor (percent).getWidth());
}

void GloomwickAudioProcessorEditor::setSizeFromSetting (int width, int panelHeight)
{
    // The keyboard strip, where it shows, comes on top of the panel's height.
    const auto height = panelHeight + keyboardHeightFor (width);
    const juce::ScopedValueSetter<bool> fromSetting (applyingUiSize, true);
    sizeFromSetting = { width, height };
    setSize (width, height);
}

//==============================================================================
void GloomwickAudioProcessorEditor::applyUiSize()
{
    const auto uiSize = processor.getParameterValue (ParameterIds::uiSize);
    lastUiSize = uiSize;

    const auto window = Zoom::windowFor (juce::jlimit (75.0f, 150.0f, uiSize));
    setSizeFromSetting (window.getWidth(), window.getHeight());

    // The parameter has the last word over a dragged size.
    if (rememberDraggedSize)
    {
        gloomwick::ui::WindowSizeMemory::remember (processor.getParameterState().state, getWidth(), lastUiSize);
        zoomPreferencePending = false;
        desktopZoomReading.reset();
    }
}

void GloomwickAudioProcessorEditor::setZoom (int percent)
{
    percent = juce::jlimit (Zoom::smallestPercent, Zoom::largestPercent, percent);

    // Hosts know the zoom as "ui_size" as far as it goes.
    setUiSizeForZoom (static_cast<float> (percent));

    const auto window = Zoom::windowFor (static_cast<float> (percent));
    setSizeFromSetting (window.getWidth(), window.getHeight());

    gloomwick::ui::WindowSizeMemory::remember (processor.getParameterState().state, getWidth(), lastUiSize);
    gloomwick::ui::ZoomPreference::save (static_cast<float> (percent));
    zoomPreferencePending = false;
    desktopZoomReading.reset();
}

void GloomwickAudioProcessorEditor::setUiSizeForZoom (float percent)
{
    if (auto* uiSize = processor.getParameterState().getParameter (ParameterIds::uiSize))
    {
        const auto value = uiSize->convertFrom0to1 (uiSize->convertTo0to1 (percent));

        if (std::abs (processor.getParameterValue (ParameterIds::uiSize) - value) > 0.5f)
            setParameterValue (processor.getParameterState(), ParameterIds::uiSize, value);
    }

    // Set here, the timer does not take it for a change from the host.
    lastUiSize = processor.getParameterValue (ParameterIds::uiSize);
}

int GloomwickAudioProcessorEditor::getZoomShown() const noexcept
{
    return Zoom::stepShown (getWidth(), getPanelHeight());
}

void GloomwickAudioProcessorEditor::setAudioOutputStatus (gloomwick::ui::AudioOutputStatus status)
{
    audioOutputNotice.setStatus (std::move (status));
}

void GloomwickAudioProcessorEditor::applyTheme()
{
    const auto themeIndex = juce::roundToInt (processor.getParameterValue (ParameterIds::theme));

    if (themeIndex == lastThemeIndex)
        return;

    lastThemeIndex = themeIndex;

    // Every part asks the look-and-feel for its colours: one change reaches
    // them all and repaints them.
    lookAndFeel.setTheme (themeIndex == 0);
    sendLookAndFeelChange();
}

void GloomwickAudioProcessorEditor::toggleTheme()
{
    const auto themeIndex = juce::roundToInt (processor.getParameterValue (ParameterIds::theme));
    setParameterValue (processor.getParameterState(), ParameterIds::theme, themeIndex != 0 ? 0.0f : 1.0f);
    applyTheme();
}

void GloomwickAudioProcessorEditor::refreshLabels()
{
    presetBar.showPreset (presetActions.describeCurrentSound());
    macroDeck.refreshLabels();
    volumeSection.refreshLabels();
}

void GloomwickAudioProcessorEditor::timerCallback()
{
    // "ui_size" belongs to the project: moved by the host, it sizes this window only.
    if (std::abs (processor.getParameterValue (ParameterIds::uiSize) - lastUiSize) > 0.5f)
        applyUiSize();

    if (zoomPreferencePending && ++ticksSinceResize >= ticksBeforeKeepingZoom)
    {
        zoomPreferencePending = false;
        gloomwick::ui::ZoomPreference::save (zoomed.getZoom() * 100.0f);
    }

    applyTheme();
    refreshLabels();

    outputMeter.levelLeft = processor.getOutputLevelDb (0);
    outputMeter.levelRight = processor.getOutputLevelDb (1);
    outputMeter.repaint();

    // A preset made current anywhere else (a restored or loaded state, a host's
    // program change) shows in the browser as the editor's own steps do.
    if (const auto presetChange = processor.getPresetSelection().getChangeCount(); presetChange != lastPresetChange)
    {
        lastPresetChange = presetChange;
        presetBrowser.showCurrentPreset();
    }

    if (++ticksSinceFolderCheck >= ticksPerFolderCheck)
    {
        ticksSinceFolderCheck = 0;

        if (userPresets.rescanIfFolderChanged())
        {
            presetBrowser.rebuildList();
            refreshLabels();
        }
    }

    audioOutputNotice.update();
    midiLearnControls.refreshTooltipsIfChanged();
    refreshTuningTooltip();

    readOutOverlay.updateReadOut();
    readOutOverlay.updateFocusRing();
}

void GloomwickAudioProcessorEditor::refreshTuningTooltip()
{
    // Two atomic reads per tick; the description is only built when they move.
    const auto change = processor.getTuning().getChangeCount();
    const auto retunedByMidi = processor.isRetunedByMidi();

    if (tuningShown && change == lastTuningChange && retunedByMidi == lastRetunedByMidi)
        return;

    tuningShown = true;
    lastTuningChange = change;
    lastRetunedByMidi = retunedByMidi;
    optionsBar.helpButton.setTooltip (gloomwick::ui::HelpMenu::buttonTooltip (help.getTuningSummary().description));
}

//==============================================================================
void GloomwickAudioProcessorEditor::paint (juce::Graphics& g)
{
    // A theme changed by the host shows at once, not only at the next tick.
    applyTheme();

    const auto dark = lookAndFeel.isDarkTheme();

    // The fill is also the bands beside a panel that the window's proportions leave.
    g.fillAll (lookAndFeel.backgroundColour());

    // The art is drawn in design units, at the zoom the parts are shown at.
    g.addTransform (zoomed.getTransform());

    if (const auto& art = dark ? backgroundDark : backgroundLight; art.isValid())
        g.drawImageWithin (art, 0, 0, zoomed.getWidth(), zoomed.getHeight(), juce::RectanglePlacement::stretchToFit);

    const juce::Rectangle<int> logoBox (15, 18, 150, 64);
    g.setColour (lookAndFeel.findColour (gloomwick::ui::GloomwickLookAndFeel::logoBoxColourId));
    g.fillRoundedRectangle (logoBox.toFloat(), 5.0f);

    if (const auto& logo = dark ? logoDark : logoLight; logo.isValid())
    {
        const auto area = logoBox.reduced (4);
        g.drawImageWithin (logo, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
}

//==============================================================================
bool GloomwickAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return keyboard.handleKey (key);
}

void GloomwickAudioProcessorEditor::stepPreset (bool forwards)
{
    // The factory presets in their order, each category's user presets after
    // its last one; host program changes still reach the factory presets only.
    userPresets.choose (processor, userPresets.stepFrom (processor, forwards));

    // Shown here and now; the next tick must not show it again over a tab
    // the player has clicked since.
    lastPresetChange = processor.getPresetSelection().getChangeCount();
    presetBrowser.showCurrentPreset();
    refreshLabels();
}

//==============================================================================
void GloomwickAudioProcessorEditor::runFirstLaunchChecks()
{
    help.runFirstLaunchChecks (processor.getParameterState().state);
}

void GloomwickAudioProcessorEditor::showHelpMenu()
{
    help.showHelpMenu (optionsBar.helpButton);
}

void GloomwickAudioProcessorEditor::handleHelpMenuResult (int itemId)
{
    help.handleHelpMenuResult (itemId);
}

void GloomwickAudioProcessorEditor::showQuickTour()
{
    help.showQuickTour();
}

void GloomwickAudioProcessorEditor::showDonationPrompt()
{
    help.showDonationPrompt();
}

void GloomwickAudioProcessorEditor::showAboutBox()
{
    help.showAboutBox();
}

void GloomwickAudioProcessorEditor::handleMidiLearnMenuResult (const juce::String& parameterID, int itemId)
{
    midiLearnControls.handleMenuResult (parameterID, itemId);
}
