#include "PluginEditor.h"

#include "FirstLaunch.h"
#include "HelpDialogs.h"
#include "HelpMenu.h"
#include "MidiLearnMenu.h"
#include "ReadOutPlaces.h"
#include "WebPages.h"
#include "WindowSizeMemory.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetSelection.h"

#if GLOOMWICK_HAS_BINARY_DATA
#include "BinaryData.h"
#endif

#include <cmath>
#include <utility>

namespace
{
constexpr float designWidth = 1024.0f;
constexpr float designHeight = 421.0f;

constexpr int timerIntervalMs = 33;

constexpr int minimumWidth = 768, minimumHeight = 315, maximumWidth = 1536, maximumHeight = 631;

/** Nearest integer, ties to even, as every design-space conversion rounds. */
int roundHalfEven (float value) noexcept
{
    return static_cast<int> (std::nearbyint (value));
}

/** The window height that keeps the panel's proportions at a width. */
int heightForWidth (int width) noexcept
{
    return juce::jlimit (minimumHeight, maximumHeight, roundHalfEven (static_cast<float> (width) * designHeight / designWidth));
}

bool hasNavigationModifier (const juce::ModifierKeys& mods) noexcept
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown();
}

/** A rectangle moved by (d, d) and shrunk by 2d in both directions, never below 0. */
juce::Rectangle<float> insetTopLeft (juce::Rectangle<float> r, float d) noexcept
{
    return { r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2.0f * d, 0.0f), juce::jmax (r.getHeight() - 2.0f * d, 0.0f) };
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

struct KnobDescription
{
    const char* paramID;
    const char* title;
    const char* caption;
    const char* tooltip;   // what the knob moves, in the quick tour's words
};

constexpr KnobDescription knobDescriptions[] = {
    { ParameterIds::groove, "GROOVE", "RHYTHM & MOVEMENT", "GROOVE: rhythm and movement" },
    { ParameterIds::fright, "FRIGHT", "HORROR & TENSION", "FRIGHT: horror and tension (detune + wobble)" },
    { ParameterIds::neon, "NEON", "CHORUS & SHINE", "NEON: chorus and shine" },
    { ParameterIds::punch, "PUNCH", "ATTACK & IMPACT", "PUNCH: attack and impact" },
    { ParameterIds::space, "SPACE", "REVERB & DELAY", "SPACE: reverb and delay" },
    { ParameterIds::age, "AGE", "TAPE & VINYL", "AGE: tape and vinyl" },
};

constexpr const char* volumeTooltip = "VOLUME: master volume";
constexpr const char* syncTooltip = "SYNC: lock to your DAW tempo";
constexpr const char* bypassTooltip = "BYPASS: A/B the whole thing";
constexpr const char* themeTooltip = "THEME: dark or light";

/** The master volume's name in its read-out: the knob is labelled VOLUME. */
constexpr const char* volumeReadOutName = "Volume";

constexpr double macroResetValue = 50.0;
constexpr double outputResetValue = 0.0;
} // namespace

//==============================================================================
GloomwickAudioProcessorEditor::GloomwickAudioProcessorEditor (GloomwickAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), processor (processorToEdit), presetBrowser (processorToEdit)
{
#if GLOOMWICK_HAS_BINARY_DATA
    backgroundDark = loadEmbeddedImage ("gloomwick_dark_full_png");
    backgroundLight = loadEmbeddedImage ("gloomwick_light_full_png");
    logoLight = loadEmbeddedImage ("kelvorin_logo_light_png");
    logoDark = loadEmbeddedImage ("kelvorin_logo_dark_png");
#endif

    // The window keeps the panel art's proportions whatever the host does with it.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (designWidth / designHeight));

    // Tooltips go where they hide no control and no legend of the panel.
    lookAndFeel.tooltipPlacer = &gloomwick::ui::ReadOutPlaces::placeTooltip;
    setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    setTitle ("Gloomwick");

    addAndMakeVisible (presetBrowser);
    addAndMakeVisible (outputMeter);
    addAndMakeVisible (outputSlider);
    addAndMakeVisible (presetNameLabel);
    addChildComponent (outputValueLabel);

    for (auto* button : std::initializer_list<juce::TextButton*> { &prevPresetButton, &nextPresetButton, &themeButton, &syncButton, &bypassButton, &helpButton })
        addAndMakeVisible (button);

    for (size_t i = 0; i < knobs.size(); ++i)
        setUpKnob (knobs[i], knobDescriptions[i].paramID, knobDescriptions[i].title, knobDescriptions[i].caption);

    for (auto& knob : knobs)
    {
        addAndMakeVisible (knob.slider);
        knob.slider.addKeyListener (this);
        addChildComponent (knob.valueLabel);
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, knob.paramID, knob.slider));

        // The attachment points double-click at the parameter's default; the knobs reset to the middle.
        knob.slider.setDoubleClickReturnValue (true, macroResetValue, juce::ModifierKeys::altModifier);
    }

    setUpRotary (outputSlider, "Master Volume");
    outputSlider.addKeyListener (this);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, ParameterIds::outputGain, outputSlider));
    outputSlider.setDoubleClickReturnValue (true, outputResetValue, juce::ModifierKeys::altModifier);

    for (auto* button : std::initializer_list<juce::TextButton*> { &prevPresetButton, &nextPresetButton, &themeButton, &syncButton, &bypassButton })
        button->addKeyListener (this);

    presetBrowser.addKeyListener (this);

    styleLabel (presetNameLabel, true);
    presetNameLabel.setJustificationType (juce::Justification::centred);
    styleLabel (outputValueLabel, false);

    syncButton.setClickingTogglesState (true);
    bypassButton.setClickingTogglesState (true);
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, ParameterIds::tempoSync, syncButton));
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, ParameterIds::bypass, bypassButton));

    prevPresetButton.onClick = [this]
    { stepPreset (false); };
    nextPresetButton.onClick = [this]
    { stepPreset (true); };

    themeButton.onClick = [this]
    {
        const auto themeIndex = juce::roundToInt (processor.getParameterValue (ParameterIds::theme));
        setParameterValue (processor.parameters, ParameterIds::theme, themeIndex != 0 ? 0.0f : 1.0f);
        applyTheme();
    };

    helpButton.setTooltip ("Manual, donate, about");
    helpButton.onClick = [this]
    { showHelpMenu(); };

    themeButton.setTooltip (themeTooltip);

    // A right-click on a control that a MIDI controller can play offers to learn one.
    for (const auto& learnable : learnableControls())
    {
        auto openMenu = [this, control = learnable.control, id = learnable.parameterID]
        { showMidiLearnMenu (*control, id); };

        if (auto* slider = dynamic_cast<gloomwick::ui::ContextMenuSlider*> (learnable.control))
            slider->onContextMenu = std::move (openMenu);
        else if (auto* button = dynamic_cast<gloomwick::ui::ContextMenuButton*> (learnable.control))
            button->onContextMenu = std::move (openMenu);
    }

    // The read-out follows a dragged knob at once, not only at the next tick.
    for (auto* rotary : { &knobs[0].slider, &knobs[1].slider, &knobs[2].slider, &knobs[3].slider, &knobs[4].slider, &knobs[5].slider, &outputSlider })
    {
        rotary->onDragStart = [this, rotary]
        {
            draggedKnob = rotary;
            updateValueBubble();
        };
        rotary->onDragEnd = [this]
        {
            draggedKnob = nullptr;
            updateValueBubble();
        };
        rotary->onValueChange = [this]
        { updateValueBubble(); };
    }

    addChildComponent (audioOutputNotice);
    addChildComponent (focusRing);
    addChildComponent (valueBubble);

    addMouseListener (this, true);

    focusWatcher.onChange = [this]
    {
        updateFocusRing();
        updateValueBubble();
    };
    juce::Desktop::getInstance().addFocusChangeListener (&focusWatcher);

    // What a screen reader announces for the controls that have no visible words.
    prevPresetButton.setTitle ("Previous preset");
    nextPresetButton.setTitle ("Next preset");
    themeButton.setTitle ("Theme");
    syncButton.setTitle ("Tempo Sync");
    bypassButton.setTitle ("Bypass");
    helpButton.setTitle ("Help");
    presetNameLabel.setTitle ("Preset");

    // Tab walks the controls in the order they are laid out: preset bar, top-right
    // buttons, browser, knobs, volume, bypass.
    {
        int order = 0;

        for (auto* c : std::initializer_list<juce::Component*> { &prevPresetButton, &nextPresetButton, &themeButton, &syncButton, &helpButton, &presetBrowser })
            c->setExplicitFocusOrder (++order);

        for (auto& knob : knobs)
        {
            knob.slider.setExplicitFocusOrder (++order);
            knob.slider.setWantsKeyboardFocus (true);
        }

        outputSlider.setExplicitFocusOrder (++order);
        outputSlider.setWantsKeyboardFocus (true);
        bypassButton.setExplicitFocusOrder (++order);
    }

    applyUiSize();
    applyTheme();
    refreshLabels();

    // A size the user dragged the window to last time wins over the "ui_size" step.
    if (const auto width = gloomwick::ui::WindowSizeMemory::recall (processor.parameters.state, minimumWidth, maximumWidth, lastUiSize))
        setSize (*width, heightForWidth (*width));

    rememberDraggedSize = true;

    // The browser opens on the current preset, whichever was restored before.
    lastPresetChange = processor.presetSelection.getChangeCount();
    presetBrowser.showCurrentPreset();

    lastMidiLearnChange = processor.midiLearn.getChangeCount();
    refreshTooltips();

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
    juce::Desktop::getInstance().removeFocusChangeListener (&focusWatcher);
    removeMouseListener (this);

    // Dialogs must not outlive the editor: a host may unload the plug-in's code
    // once its editors are gone.
    for (auto& dialog : openDialogs)
        delete dialog.getComponent();

    removeKeyListener (this);

    for (auto& knob : knobs)
        knob.slider.removeKeyListener (this);

    outputSlider.removeKeyListener (this);

    for (auto* button : std::initializer_list<juce::TextButton*> { &prevPresetButton, &nextPresetButton, &themeButton, &syncButton, &bypassButton })
        button->removeKeyListener (this);

    presetBrowser.removeKeyListener (this);

    // Attachments go before the controls they hold on to.
    buttonAttachments.clear();
    sliderAttachments.clear();

    setLookAndFeel (nullptr);
}

//==============================================================================
juce::Rectangle<int> GloomwickAudioProcessorEditor::toPixels (float x, float y, float w, float h) const
{
    const auto scaleX = static_cast<float> (getWidth()) * (1.0f / designWidth);
    const auto scaleY = static_cast<float> (getHeight()) / designHeight;

    return { roundHalfEven (x * scaleX), roundHalfEven (y * scaleY), roundHalfEven (w * scaleX), roundHalfEven (h * scaleY) };
}

void GloomwickAudioProcessorEditor::resized()
{
    presetBrowser.setBounds (toPixels (16.0f, 94.0f, 236.0f, 300.0f));
    presetNameLabel.setBounds (toPixels (254.0f, 26.0f, 128.0f, 22.0f));
    prevPresetButton.setBounds (toPixels (394.0f, 25.0f, 24.0f, 24.0f));
    nextPresetButton.setBounds (toPixels (423.0f, 25.0f, 24.0f, 24.0f));
    themeButton.setBounds (toPixels (850.0f, 26.0f, 50.0f, 24.0f));
    syncButton.setBounds (toPixels (908.0f, 26.0f, 48.0f, 24.0f));
    helpButton.setBounds (toPixels (964.0f, 26.0f, 36.0f, 24.0f));
    bypassButton.setBounds (toPixels (936.0f, 385.0f, 64.0f, 22.0f));
    outputMeter.setBounds (toPixels (936.0f, 102.0f, 57.0f, 147.0f));
    outputSlider.setBounds (toPixels (930.0f, 321.0f, 60.0f, 60.0f));
    outputValueLabel.setBounds (toPixels (930.0f, 386.0f, 60.0f, 16.0f));

    // Over the painted sky, clear of the title and of every control.
    audioOutputNotice.setBounds (toPixels (332.0f, 100.0f, 518.0f, 36.0f));

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto x = static_cast<float> (i) * 99.0f + 300.0f;
        knobs[i].slider.setBounds (toPixels (x, 316.0f, 58.0f, 58.0f));
        knobs[i].valueLabel.setBounds (toPixels (x, 376.0f, 58.0f, 16.0f));
    }

    updateValueBubble();
    updateFocusRing();

    // A size set from outside the "ui_size" steps (the window's corner, or a host)
    // is kept for the next opening.
    if (rememberDraggedSize && ! applyingUiSize)
        gloomwick::ui::WindowSizeMemory::remember (processor.parameters.state, getWidth(), lastUiSize);
}

//==============================================================================
void GloomwickAudioProcessorEditor::applyUiSize()
{
    const auto uiSize = processor.getParameterValue (ParameterIds::uiSize);
    lastUiSize = uiSize;

    const auto scale = juce::jlimit (0.75f, 1.5f, uiSize * 0.01f);
    const juce::ScopedValueSetter<bool> fromParameter (applyingUiSize, true);
    setSize (roundHalfEven (designWidth * scale), roundHalfEven (designHeight * scale));

    // The parameter has the last word; a dragged size is forgotten.
    if (rememberDraggedSize)
        gloomwick::ui::WindowSizeMemory::forget (processor.parameters.state);
}

void GloomwickAudioProcessorEditor::setAudioOutputStatus (gloomwick::ui::AudioOutputStatus status)
{
    audioOutputStatus = std::move (status);
    audioOutputNotice.onOpenSettings = audioOutputStatus.openSettings;
}

void GloomwickAudioProcessorEditor::applyTheme()
{
    const auto themeIndex = juce::roundToInt (processor.getParameterValue (ParameterIds::theme));

    if (themeIndex == lastThemeIndex)
        return;

    lastThemeIndex = themeIndex;
    const auto dark = (themeIndex == 0);

    lookAndFeel.setDark (dark);

    presetBrowser.isDark = dark;

    for (auto* button : presetBrowser.categoryButtons)
        button->repaint();

    presetBrowser.presetList.repaint();
    presetBrowser.repaint();

    outputMeter.isDark = dark;
    outputMeter.repaint();

    valueBubble.isDark = dark;
    valueBubble.repaint();
    audioOutputNotice.isDark = dark;
    audioOutputNotice.repaint();
    focusRing.isDark = dark;
    focusRing.repaint();

    // The stock tooltip drawing takes its colours from the look-and-feel.
    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (dark ? 0xf0080a11u : 0xf8fffaf3u));
    lookAndFeel.setColour (juce::TooltipWindow::textColourId, juce::Colour (dark ? 0xffedf4d8u : 0xff18131au));
    lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, lookAndFeel.accentColour().withAlpha (static_cast<juce::uint8> (204)));
    tooltipWindow.repaint();

    presetNameLabel.setColour (juce::Label::textColourId, juce::Colour (dark ? 0xffedf4d8u : 0xff18131au));

    const auto valueColour = juce::Colour (dark ? 0xffa6aa9au : 0xff6c626bu);
    outputValueLabel.setColour (juce::Label::textColourId, valueColour);

    for (auto& knob : knobs)
        knob.valueLabel.setColour (juce::Label::textColourId, valueColour);

    themeButton.setDescription (dark ? "Dark" : "Light");

    for (auto& knob : knobs)
    {
        knob.slider.repaint();
        knob.valueLabel.repaint();
    }

    outputSlider.repaint();
    presetNameLabel.repaint();
    outputValueLabel.repaint();

    for (auto* button : std::initializer_list<juce::TextButton*> { &prevPresetButton, &nextPresetButton, &themeButton, &syncButton, &bypassButton })
        button->repaint();

    repaint();
}

void GloomwickAudioProcessorEditor::refreshLabels()
{
    const auto presetName = processor.presetSelection.getCurrentPreset().name;
    presetNameLabel.setText (presetName, juce::dontSendNotification);

    // The step buttons tell a screen reader where they start from.
    if (prevPresetButton.getDescription() != presetName)
    {
        prevPresetButton.setDescription (presetName);
        nextPresetButton.setDescription (presetName);
    }

    for (auto& knob : knobs)
        if (auto* parameter = processor.parameters.getParameter (knob.paramID))
            knob.valueLabel.setText (parameter->getCurrentValueAsText(), juce::dontSendNotification);

    if (auto* parameter = processor.parameters.getParameter (ParameterIds::outputGain))
        outputValueLabel.setText (parameter->getCurrentValueAsText(), juce::dontSendNotification);
}

void GloomwickAudioProcessorEditor::timerCallback()
{
    if (std::abs (processor.getParameterValue (ParameterIds::uiSize) - lastUiSize) > 0.5f)
        applyUiSize();

    applyTheme();
    refreshLabels();

    outputMeter.levelLeft = processor.levels.getLevel (0);
    outputMeter.levelRight = processor.levels.getLevel (1);
    outputMeter.repaint();

    // A preset made current anywhere else (a restored or loaded state, a host's
    // program change) shows in the browser as the editor's own steps do.
    if (const auto presetChange = processor.presetSelection.getChangeCount(); presetChange != lastPresetChange)
    {
        lastPresetChange = presetChange;
        presetBrowser.showCurrentPreset();
    }

    // Shown until a device works: a setting changed elsewhere, or a device that
    // comes back, takes the notice away by itself.
    if (const auto silent = audioOutputStatus.isWorking && ! audioOutputStatus.isWorking(); silent != audioOutputNotice.isVisible())
        audioOutputNotice.setVisible (silent);

    if (const auto learnChange = processor.midiLearn.getChangeCount(); learnChange != lastMidiLearnChange)
    {
        lastMidiLearnChange = learnChange;
        refreshTooltips();
    }

    updateValueBubble();
    updateFocusRing();
}

//==============================================================================
void GloomwickAudioProcessorEditor::mouseDown (const juce::MouseEvent&)
{
    // Whatever the click does to the focus, the mouse is in charge now.
    keyboardFocusVisible = false;
    updateFocusRing();
}

void GloomwickAudioProcessorEditor::updateFocusRing()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (! keyboardFocusVisible || focused == nullptr || focused == this || ! isParentOf (focused) || ! focused->isShowing())
    {
        focusRing.setVisible (false);
        return;
    }

    focusRing.surround (getLocalArea (focused, focused->getLocalBounds()));
}

void GloomwickAudioProcessorEditor::mouseEnter (const juce::MouseEvent& e)
{
    if (dynamic_cast<juce::Slider*> (e.eventComponent) != nullptr)
        hoveredKnob = e.eventComponent;

    updateValueBubble();
}

void GloomwickAudioProcessorEditor::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == hoveredKnob)
        hoveredKnob = nullptr;

    updateValueBubble();
}

juce::String GloomwickAudioProcessorEditor::readOutFor (const juce::Slider& rotary) const
{
    if (&rotary == &outputSlider)
    {
        const auto* parameter = processor.parameters.getParameter (ParameterIds::outputGain);
        return parameter != nullptr ? juce::String (volumeReadOutName) + " " + parameter->getCurrentValueAsText() : juce::String();
    }

    for (const auto& knob : knobs)
        if (&rotary == &knob.slider)
            if (const auto* parameter = processor.parameters.getParameter (knob.paramID))
                return parameter->getName (32) + " " + parameter->getCurrentValueAsText();

    return {};
}

void GloomwickAudioProcessorEditor::updateValueBubble()
{
    // A control waiting for a controller says so, whatever the mouse does.
    if (const auto waiting = processor.midiLearn.getLearningTarget(); waiting != gloomwick::MidiLearn::none)
    {
        for (const auto& learnable : learnableControls())
        {
            if (gloomwick::MidiLearn::findTarget (learnable.parameterID) == waiting)
            {
                showBubbleFor (*learnable.control, "Move a MIDI controller");
                return;
            }
        }
    }

    const juce::Slider* shown = nullptr;

    if (draggedKnob != nullptr)
        shown = dynamic_cast<juce::Slider*> (draggedKnob);
    else if (hoveredKnob != nullptr)
        shown = dynamic_cast<juce::Slider*> (hoveredKnob);
    else if (keyboardFocusVisible)
        shown = dynamic_cast<juce::Slider*> (juce::Component::getCurrentlyFocusedComponent());

    const auto text = (shown != nullptr && shown->getParentComponent() == this) ? readOutFor (*shown) : juce::String();

    if (text.isEmpty())
        valueBubble.setVisible (false);
    else
        showBubbleFor (*shown, text);
}

void GloomwickAudioProcessorEditor::showBubbleFor (const juce::Component& control, const juce::String& text)
{
    const auto scale = static_cast<float> (getWidth()) / designWidth;

    // Above the volume knob is the VOLUME legend: its read-out goes in the deck's
    // top strip instead, level with the macros' read-outs, as near as it gets.
    if (&control == &outputSlider)
    {
        const auto level = control.getBounds().withY (knobs.front().slider.getY());
        valueBubble.showAbove (level, text, scale, gloomwick::ui::ReadOutPlaces::volumeReadOutLimits (getLocalBounds()));
        return;
    }

    valueBubble.showAbove (control.getBounds(), text, scale);
}

//==============================================================================
bool GloomwickAudioProcessorEditor::isDarkThemeParameter() const
{
    return processor.getParameterValue (ParameterIds::theme) < 0.5f;
}

void GloomwickAudioProcessorEditor::paint (juce::Graphics& g)
{
    // A theme changed by the host shows at once, not only at the next tick.
    applyTheme();

    const auto dark = isDarkThemeParameter();
    const auto accent = lookAndFeel.accentColour();

    g.fillAll (juce::Colour (dark ? 0xff07070bu : 0xfff4eee7u));

    if (const auto& art = dark ? backgroundDark : backgroundLight; art.isValid())
        g.drawImageWithin (art, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::stretchToFit);

    const auto logoBox = toPixels (15.0f, 18.0f, 150.0f, 64.0f);
    g.setColour (juce::Colour (dark ? 0xff080a11u : 0xfff8f1ecu));
    g.fillRoundedRectangle (logoBox.toFloat(), 5.0f);

    if (const auto& logo = dark ? logoDark : logoLight; logo.isValid())
    {
        const auto area = logoBox.reduced (4);
        g.drawImageWithin (logo, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }

    drawPanel (g, { 14.0f, 102.0f, 244.0f, 300.0f }, 6.0f);
    drawPanel (g, { 247.0f, 20.0f, 210.0f, 36.0f }, 5.0f);
    drawPanel (g, { 840.0f, 20.0f, 170.0f, 36.0f }, 5.0f);
    drawPanel (g, { 918.0f, 306.0f, 84.0f, 104.0f }, 6.0f);

    const auto deck = toPixels (272.0f, 254.0f, 638.0f, 148.0f).toFloat();

    g.setColour (juce::Colour (dark ? 0xff080b12u : 0xfffffbf7u));
    g.fillRoundedRectangle (deck, 6.0f);

    g.setColour ((dark ? juce::Colours::white : juce::Colours::black).withAlpha (static_cast<juce::uint8> (10)));
    g.fillRoundedRectangle (insetTopLeft (deck, 1.0f), 5.0f);

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (dark ? 107 : 71)));
    g.drawRoundedRectangle (insetTopLeft (deck, 0.5f), 6.0f, 1.0f);

    g.setColour (accent);
    g.setFont (gloomwick::ui::GloomwickLookAndFeel::boldFont (10.5f));

    for (const auto& knob : knobs)
    {
        const auto bounds = knob.slider.getBounds();
        g.drawFittedText (knob.title,
                          juce::Rectangle<int> (bounds.getX() - 18, bounds.getY() - 24, juce::jmax (0, bounds.getWidth() + 36), 18),
                          juce::Justification::centred,
                          1,
                          0.92f);
    }
}

void GloomwickAudioProcessorEditor::drawPanel (juce::Graphics& g, juce::Rectangle<float> designArea, float cornerSize) const
{
    const auto dark = isDarkThemeParameter();
    const auto panel = toPixels (designArea.getX(), designArea.getY(), designArea.getWidth(), designArea.getHeight()).toFloat();

    g.setColour (juce::Colour (dark ? 0xf0060710u : 0xf8f6eee7u));
    g.fillRoundedRectangle (panel, cornerSize);

    g.setColour (dark ? juce::Colour (0x161b24u).withAlpha (static_cast<juce::uint8> (87))
                      : juce::Colour (0xfffbf5u).withAlpha (static_cast<juce::uint8> (148)));
    g.fillRoundedRectangle (insetTopLeft (panel, 1.0f), juce::jmax (cornerSize - 1.0f, 1.0f));

    g.setColour (lookAndFeel.accentColour().withAlpha (static_cast<juce::uint8> (dark ? 71 : 61)));
    g.drawRoundedRectangle (insetTopLeft (panel, 0.5f), cornerSize, 1.0f);
}

//==============================================================================
bool GloomwickAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return handleKey (key);
}

bool GloomwickAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return handleKey (key);
}

bool GloomwickAudioProcessorEditor::handleKey (const juce::KeyPress& key)
{
    // Tab and Shift-Tab pass on to move the focus; from now on, show where it is.
    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        keyboardFocusVisible = true;
        return false;
    }

    if (hasNavigationModifier (key.getModifiers()))
        return false;

    // Escape calls off a MIDI learn that is waiting for a controller.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && processor.midiLearn.getLearningTarget() != gloomwick::MidiLearn::none)
    {
        processor.midiLearn.stopLearning();
        updateValueBubble();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        stepPreset (false);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        stepPreset (true);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        keyboardFocusVisible = true;
        presetBrowser.focusList();
        return true;
    }

    return false;
}

void GloomwickAudioProcessorEditor::stepPreset (bool forwards)
{
    if (forwards)
        processor.nextPreset();
    else
        processor.previousPreset();

    presetBrowser.showCurrentPreset();
    refreshLabels();
}

//==============================================================================
void GloomwickAudioProcessorEditor::styleLabel (juce::Label& label, bool large)
{
    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (large ? juce::Justification::centredLeft : juce::Justification::centred);
    label.setFont (juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), large ? 11.0f : 8.5f, juce::Font::bold)));
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
}

void GloomwickAudioProcessorEditor::setUpKnob (MacroKnob& knob, const juce::String& paramID, const juce::String& title, const juce::String& caption)
{
    knob.paramID = paramID;
    knob.title = title;
    knob.caption = caption;

    const auto* parameter = processor.parameters.getParameter (paramID);
    setUpRotary (knob.slider, parameter != nullptr ? parameter->getName (64) : title);
    knob.slider.setDoubleClickReturnValue (true, macroResetValue, juce::ModifierKeys::altModifier);

    styleLabel (knob.valueLabel, false);
    knob.valueLabel.setJustificationType (juce::Justification::centred);
}

void GloomwickAudioProcessorEditor::setUpRotary (juce::Slider& slider, const juce::String& accessibleTitle)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRotaryParameters (1.18f * juce::MathConstants<float>::pi, 2.82f * juce::MathConstants<float>::pi, true);
    slider.setTitle (accessibleTitle);
}

//==============================================================================
void GloomwickAudioProcessorEditor::runFirstLaunchChecks()
{
    using gloomwick::ui::FirstLaunch;

    const auto dialog = FirstLaunch::recordOpening (processor.parameters.state);

    if (dialog == FirstLaunch::Dialog::none)
        return;

    // Shown once the window is built, sized and themed; a host may close the
    // editor first, and the flag written above then keeps the dialog unshown.
    auto showLater = [safeThis = juce::Component::SafePointer<GloomwickAudioProcessorEditor> (this), dialog]
    {
        if (safeThis == nullptr)
            return;

        if (dialog == FirstLaunch::Dialog::quickTour)
            safeThis->showQuickTour();
        else
            safeThis->showDonationPrompt();
    };

    juce::MessageManager::callAsync (std::move (showLater));
}

void GloomwickAudioProcessorEditor::showHelpMenu()
{
    auto onChoice = [safeThis = juce::Component::SafePointer<GloomwickAudioProcessorEditor> (this)] (int itemId)
    {
        if (safeThis != nullptr)
            safeThis->handleHelpMenuResult (itemId);
    };

    gloomwick::ui::HelpMenu::create().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&helpButton), std::move (onChoice));
}

void GloomwickAudioProcessorEditor::handleHelpMenuResult (int itemId)
{
    using gloomwick::ui::HelpMenu;
    using gloomwick::ui::WebPage;
    using gloomwick::ui::WebPages;

    switch (itemId)
    {
        case HelpMenu::quickTour:
            showQuickTour();
            break;
        case HelpMenu::openManual:
            openManual();
            break;
        case HelpMenu::donate:
            WebPages::open (WebPage::donation);
            break;
        case HelpMenu::visitSite:
            WebPages::open (WebPage::home);
            break;
        case HelpMenu::about:
            showAboutBox();
            break;
        default:
            break;
    }
}

void GloomwickAudioProcessorEditor::keepTrackOf (juce::Component* dialog)
{
    // Dialogs the user has closed leave empty pointers behind; drop them first.
    openDialogs.removeIf ([] (const auto& open) { return open == nullptr; });
    openDialogs.add (dialog);
}

void GloomwickAudioProcessorEditor::showQuickTour()
{
    keepTrackOf (gloomwick::ui::HelpDialogs::showQuickTour ([safeThis = juce::Component::SafePointer<GloomwickAudioProcessorEditor> (this)]
                                                            {
                                                                if (safeThis != nullptr)
                                                                    safeThis->openManual();
                                                            }));
}

void GloomwickAudioProcessorEditor::openManual()
{
    if (auto* dialog = gloomwick::ui::HelpDialogs::openManual())
        keepTrackOf (dialog);
}

void GloomwickAudioProcessorEditor::showDonationPrompt()
{
    keepTrackOf (gloomwick::ui::HelpDialogs::showDonationPrompt());
}

void GloomwickAudioProcessorEditor::showAboutBox()
{
    keepTrackOf (gloomwick::ui::HelpDialogs::showAboutBox());
}

//==============================================================================
std::vector<GloomwickAudioProcessorEditor::LearnableControl> GloomwickAudioProcessorEditor::learnableControls()
{
    std::vector<LearnableControl> controls;

    for (size_t i = 0; i < knobs.size(); ++i)
        controls.push_back ({ &knobs[i].slider, knobs[i].paramID, knobDescriptions[i].tooltip, knobs[i].title });

    controls.push_back ({ &outputSlider, ParameterIds::outputGain, volumeTooltip, "VOLUME" });
    controls.push_back ({ &syncButton, ParameterIds::tempoSync, syncTooltip, "SYNC" });
    controls.push_back ({ &bypassButton, ParameterIds::bypass, bypassTooltip, "BYPASS" });
    return controls;
}

void GloomwickAudioProcessorEditor::refreshTooltips()
{
    for (const auto& learnable : learnableControls())
    {
        const auto controller = processor.midiLearn.getController (gloomwick::MidiLearn::findTarget (learnable.parameterID));
        const auto tip = controller == gloomwick::MidiLearn::none ? learnable.tooltip
                                                                  : learnable.tooltip + " (MIDI CC " + juce::String (controller) + ")";

        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (learnable.control))
            client->setTooltip (tip);
    }

    updateValueBubble();
}

void GloomwickAudioProcessorEditor::showMidiLearnMenu (juce::Component& control, const juce::String& parameterID)
{
    const auto target = gloomwick::MidiLearn::findTarget (parameterID);

    if (target == gloomwick::MidiLearn::none)
        return;

    auto onChoice = [safeThis = juce::Component::SafePointer<GloomwickAudioProcessorEditor> (this), parameterID] (int itemId)
    {
        if (safeThis != nullptr)
            safeThis->handleMidiLearnMenuResult (parameterID, itemId);
    };

    juce::String name;

    for (const auto& learnable : learnableControls())
        if (learnable.parameterID == parameterID)
            name = learnable.name;

    gloomwick::ui::MidiLearnMenu::create (name, processor.midiLearn.getController (target), processor.midiLearn.getLearningTarget() == target)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control), std::move (onChoice));
}

void GloomwickAudioProcessorEditor::handleMidiLearnMenuResult (const juce::String& parameterID, int itemId)
{
    using gloomwick::ui::MidiLearnMenu;

    const auto target = gloomwick::MidiLearn::findTarget (parameterID);

    // The learn item is ticked while its control waits; choosing it again calls the wait off.
    if (itemId == MidiLearnMenu::learn && processor.midiLearn.getLearningTarget() == target)
        processor.midiLearn.stopLearning();
    else if (itemId == MidiLearnMenu::learn)
        processor.midiLearn.startLearning (target);
    else if (itemId == MidiLearnMenu::forget)
        processor.midiLearn.forget (target);

    updateValueBubble();
}
