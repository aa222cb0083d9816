#include "PresetBrowser.h"

#include "GloomwickLookAndFeel.h"

#include "processor/EditorConnection.h"
#include "processor/FactoryPresets.h"
#include "processor/PresetSelection.h"
#include "processor/UserPresetLoader.h"

namespace gloomwick::ui
{

namespace
{
    bool hasNavigationModifier (const juce::ModifierKeys& mods) noexcept
    {
        return mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown();
    }

    int numFactoryPresets()
    {
        return static_cast<int> (getFactoryPresets().size());
    }

    /** The narrowest slot the last tab may be left with before the strip switches
        to equal, compact tabs (at the design size it gets 34).
    */
    constexpr int minimumLastTabSlot = 28;

    /** Tab height in the compact strip; the button text is then at its smallest size. */
    constexpr int compactTabHeight = 25;

    /** Height of the line under the list that tells of unreadable preset files. */
    constexpr int warningLineHeight = 16;

    juce::String categoryOf (int factoryIndex)
    {
        return juce::isPositiveAndBelow (factoryIndex, numFactoryPresets()) ? getFactoryPresets()[static_cast<size_t> (factoryIndex)].category
                                                                            : juce::String();
    }
} // namespace

//==============================================================================
PresetBrowser::PresetBrowser (gloomwick::EditorConnection& processorToControl, UserPresetLibrary& userPresetsToShow)
    : processor (processorToControl), presetList ("Factory Presets", this), selectedCategory ("Bass"), userPresets (userPresetsToShow)
{
    for (const auto& category : getPresetCategories())
    {
        auto* button = categoryButtons.add (new juce::TextButton (category));

        // The browser decides which tab is on; a click only reports itself.
        button->setToggleable (true);
        button->setTitle (category + " presets");
        button->addListener (this);
        addAndMakeVisible (button);
    }

    presetList.setRowHeight (24);
    presetList.setOutlineThickness (0);
    presetList.setMultipleSelectionEnabled (false);
    presetList.setWantsKeyboardFocus (true);
    presetList.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000u));
    presetList.setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000u));
    presetList.setTitle ("Factory Presets");
    presetList.addKeyListener (&listKeys);
    addAndMakeVisible (presetList);

    warningLine.setFont (juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain)));
    warningLine.setJustificationType (juce::Justification::centredLeft);
    warningLine.setColour (juce::Label::textColourId, juce::Colour (0xffd08a3cu));
    addChildComponent (warningLine);

    rebuildList();
}

PresetBrowser::~PresetBrowser()
{
    presetList.removeKeyListener (&listKeys);

    for (auto* button : categoryButtons)
        button->removeListener (this);
}

//==============================================================================
void PresetBrowser::showCurrentPreset()
{
    const auto current = processor.getPresetSelection().getCurrentIndex();

    if (juce::isPositiveAndBelow (current, numFactoryPresets()))
        selectedCategory = getFactoryPresets()[static_cast<size_t> (current)].category;

    rebuildList();
}

void PresetBrowser::rebuildList()
{
    const auto& presets = getFactoryPresets();

    rows.clearQuick();
    userRows.clearQuick();

    for (int i = 0; i < static_cast<int> (presets.size()); ++i)
        if (selectedCategory.isEmpty() || presets[static_cast<size_t> (i)].category == selectedCategory)
            rows.add (i);

    for (const auto& category : getPresetCategories())
        if (selectedCategory.isEmpty() || category == selectedCategory)
            userRows.addArray (userPresets.getPresetsInCategory (category));

    // A restored preset whose file has gone still shows, under its mark, where it would be.
    if (const auto current = gloomwick::UserPresets::getCurrent (processor);
        current.has_value() && userPresets.findByFileName (current->fileName) < 0
        && (selectedCategory.isEmpty() || categoryOf (current->preset.factoryIndex) == selectedCategory))
        userRows.add (showsCurrentOnly);

    // A shorter list can drop the selection inside updateContent(); that is the
    // browser's own doing too, so it must not count as the user choosing a row.
    const juce::ScopedValueSetter<bool> ownSelection (updatingSelection, true);

    presetList.updateContent();

    const auto position = currentRow();

    if (position >= 0)
        presetList.selectRow (position);
    else
        presetList.deselectAllRows();

    // The list box repaints only the rows whose number or selection changed; a
    // row that now shows another preset under the same number must be redrawn too.
    presetList.repaint();
    scrollToShowSelection();

    presetList.setDescription (selectedCategory.isEmpty() ? juce::String ("All presets")
                                                          : selectedCategory + " presets");

    for (auto* button : categoryButtons)
        button->setToggleState (button->getButtonText() == selectedCategory, juce::dontSendNotification);

    const auto& warnings = userPresets.getWarnings();
    const auto warningText = warnings.isEmpty() ? juce::String()
                                                : (warnings.size() == 1 ? juce::String ("1 preset file could not be read")
                                                                        : juce::String (warnings.size()) + " preset files could not be read");

    if (warningText != warningLine.getText() || warningLine.isVisible() == warnings.isEmpty())
    {
        warningLine.setText (warningText, juce::dontSendNotification);
        warningLine.setTooltip (warnings.joinIntoString ("\n"));
        warningLine.setVisible (! warnings.isEmpty());
        resized();
    }
}

int PresetBrowser::currentRow() const
{
    const auto current = gloomwick::UserPresets::getCurrent (processor);

    if (! current.has_value())
        return rows.indexOf (processor.getPresetSelection().getCurrentIndex());

    const auto user = userPresets.findByFileName (current->fileName);
    const auto position = userRows.indexOf (user >= 0 ? user : showsCurrentOnly);
    return position >= 0 ? rows.size() + position : -1;
}

void PresetBrowser::focusList()
{
    rebuildList();
    presetList.grabKeyboardFocus();
}

void PresetBrowser::chooseRow (int row)
{
    if (juce::isPositiveAndBelow (row, rows.size()))
    {
        processor.selectPreset (rows[row]);
    }
    else if (isUserRow (row))
    {
        const auto user = userRows[row - rows.size()];

        if (user != showsCurrentOnly)
            userPresets.choose (processor, { userPresets.getPresets()[static_cast<size_t> (user)].preset.factoryIndex, user });
        else if (const auto current = gloomwick::UserPresets::getCurrent (processor))
            gloomwick::UserPresets::load (processor, current->preset, current->fileName); // back to the values it was saved with
    }
    else
    {
        return;
    }

    rebuildList();
}

//==============================================================================
bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (hasNavigationModifier (key.getModifiers()))
        return false;

    const auto selected = presetList.getSelectedRow();
    const auto numRows = rows.size();

    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey))
    {
        chooseRow (selected);
        return true;
    }

    if (! key.isKeyCode (juce::KeyPress::upKey))
        return false;

    if (numRows == 0)
        return true;

    auto target = numRows - 1;

    if (selected == 0)
    {
        // Up from the first row carries on backwards through all the presets,
        // as "<" does, into the previous preset's category.
        stepPastEnd (false);
        return true;
    }

    if (selected > 0)
        target = selected - 1;

    presetList.selectRow (target);
    presetList.scrollToEnsureRowIsOnscreen (target);
    return true;
}

void PresetBrowser::stepPastEnd (bool forwards)
{
    userPresets.choose (processor, userPresets.stepFrom (processor, forwards));
    showCurrentPreset();
}

bool PresetBrowser::ListKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Above the first row (or with none selected) the list box would pick its
    // first row; everywhere else the browser's Up does what the list box does.
    if (key.isKeyCode (juce::KeyPress::upKey))
        return browser.keyPressed (key);

    // Down from the last row carries on forwards through all the presets, as
    // ">" does, into the next preset's category; the list box would stay put.
    const auto lastRow = browser.getNumRows() - 1;

    if (key.isKeyCode (juce::KeyPress::downKey) && ! hasNavigationModifier (key.getModifiers())
        && lastRow >= 0 && browser.presetList.getSelectedRow() == lastRow)
    {
        browser.stepPastEnd (true);
        return true;
    }

    return false;
}

juce::Rectangle<int> PresetBrowser::getHeadingArea() const
{
    // Where the panel art prints it, which the browser's own panel covers: in the
    // gap between the tabs and the list, over the list's left edge.
    return { presetList.getX(), presetList.getY() - 18, presetList.getWidth(), 10 };
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto area = getHeadingArea();

    if (area.getY() < 0)
        return;

    const auto accent = findColour (GloomwickLookAndFeel::accentColourId);
    const auto font = juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), 8.5f, juce::Font::bold)).withExtraKerningFactor (0.19f);
    const juce::String heading ("PRESETS");

    g.setColour (accent);
    g.setFont (font);
    g.drawText (heading, area, juce::Justification::centredLeft, false);

    // The rule the heading sits on, as the art draws it, from after the word to the list's right edge.
    const auto ruleStart = static_cast<float> (area.getX()) + juce::GlyphArrangement::getStringWidth (font, heading) + 5.0f;
    const auto ruleY = static_cast<float> (area.getCentreY()) + 0.5f;

    if (ruleStart < static_cast<float> (area.getRight()))
    {
        g.setColour (findColour (GloomwickLookAndFeel::headingRuleColourId));
        g.drawLine (ruleStart, ruleY, static_cast<float> (area.getRight()), ruleY, 1.0f);
    }
}

void PresetBrowser::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    const auto stripHeight = juce::jmin (height, 58);
    const auto rest = height - stripHeight;

    const auto numButtons = juce::jmax (categoryButtons.size(), 1);
    const auto available = juce::jmax (width - 12, 0);
    auto slot = juce::jmax (available / numButtons, 38);
    auto tabHeight = juce::jmax (stripHeight - 20, 0);
    auto tabY = 10;
    auto margin = 3;

    // In a window smaller than the design size, slots of the minimum width would
    // leave the last tabs clipped or gone. Share the width out instead, with lower
    // tabs, whose text the look-and-feel then sets in a smaller font.
    if (available - slot * (numButtons - 1) < minimumLastTabSlot)
    {
        slot = available / numButtons;
        margin = 2;
        const auto compactHeight = juce::jmin (tabHeight, compactTabHeight);
        tabY += (tabHeight - compactHeight) / 2;
        tabHeight = compactHeight;
    }

    auto x = 6;
    auto remaining = available;

    for (auto* button : categoryButtons)
    {
        const auto w = juce::jmin (remaining, slot);
        button->setBounds (x + margin, tabY, juce::jmax (w - 2 * margin, 0), tabHeight);
        x += w;
        remaining -= w;
    }

    const auto gap = juce::jmin (rest, 12);
    const auto warningSpace = warningLine.isVisible() ? warningLineHeight : 0;
    presetList.setBounds (10, stripHeight + gap + 4, juce::jmax (width - 20, 0), juce::jmax (rest - gap - 8 - warningSpace, 0));
    warningLine.setBounds (10, presetList.getBottom(), juce::jmax (width - 20, 0), warningSpace);

    // A smaller window shows fewer rows: the current one stays in sight.
    scrollToShowSelection();
}

void PresetBrowser::scrollToShowSelection()
{
    // The same position whatever the list showed before, so the browser looks
    // the same however its preset was reached: the top of the list, or just
    // far enough down that the selected row is whole at the bottom.
    auto* viewport = presetList.getViewport();

    if (viewport == nullptr)
        return;

    const auto selected = presetList.getSelectedRow();
    const auto rowHeight = presetList.getRowHeight();
    const auto belowView = (selected + 1) * rowHeight - viewport->getMaximumVisibleHeight();

    viewport->setViewPosition (0, selected >= 0 ? juce::jmax (0, belowView) : 0);
}

//==============================================================================
int PresetBrowser::getNumRows()
{
    return rows.size() + userRows.size();
}

void PresetBrowser::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (rowNumber, getNumRows()))
        return;

    const auto isUser = isUserRow (rowNumber);

    const auto accent = findColour (GloomwickLookAndFeel::accentColourId);
    const auto rowBackground = findColour (GloomwickLookAndFeel::listRowColourId);
    const auto highlightFill = findColour (GloomwickLookAndFeel::listHighlightColourId);
    const auto highlightOutline = accent.withAlpha (static_cast<juce::uint8> (204));
    const auto nameColour = findColour (GloomwickLookAndFeel::listNameColourId);

    const juce::Rectangle<float> area (2.0f, 2.0f, static_cast<float> (juce::jmax (width - 4, 0)), static_cast<float> (juce::jmax (height - 4, 0)));

    g.setColour (rowBackground);
    g.fillRoundedRectangle (area, 3.0f);

    if (rowIsSelected || rowNumber == currentRow())
    {
        g.setColour (highlightFill);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (highlightOutline);
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
    }

    auto textArea = juce::Rectangle<int> (8, 0, width - 14, height);

    // The user's own presets: the name in the accent colour, after a small
    // diamond, so they stand apart from the factory ones in either theme.
    if (isUser)
    {
        const auto centre = juce::Point<float> (11.0f, static_cast<float> (height) * 0.5f);
        juce::Path diamond;
        diamond.addQuadrilateral (centre.x, centre.y - 3.5f, centre.x + 3.5f, centre.y, centre.x, centre.y + 3.5f, centre.x - 3.5f, centre.y);
        g.setColour (accent);
        g.fillPath (diamond);
        textArea.removeFromLeft (10);
    }

    g.setColour (rowIsSelected || isUser ? accent : nameColour);
    g.setFont (juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), 11.0f, rowIsSelected ? juce::Font::bold : juce::Font::plain)));
    g.drawFittedText (getNameForRow (rowNumber), textArea, juce::Justification::centredLeft, 1);
}

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showMenuFrom (*e.eventComponent);
        return;
    }

    chooseRow (row);
}

void PresetBrowser::backgroundClicked (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showMenuFrom (presetList);
}

void PresetBrowser::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showMenuFrom (*this);
}

void PresetBrowser::showMenuFrom (juce::Component& clicked)
{
    // The menu acts on the sound playing now: the row keeps showing it.
    rebuildList();

    if (onShowMenu != nullptr)
        onShowMenu (clicked);
}

void PresetBrowser::selectedRowsChanged (int lastRowSelected)
{
    // A right-click on a row selects it on the way to the menu; it chooses nothing.
    if (! updatingSelection && ! juce::ModifierKeys::currentModifiers.isPopupMenu())
        chooseRow (lastRowSelected);
}

void PresetBrowser::returnKeyPressed (int lastRowSelected)
{
    chooseRow (lastRowSelected);
}

juce::String PresetBrowser::getNameForRow (int rowNumber)
{
    // Screen readers announce the preset's name rather than a row number.
    if (juce::isPositiveAndBelow (rowNumber, rows.size()))
        return getFactoryPresets()[static_cast<size_t> (rows[rowNumber])].name;

    if (! isUserRow (rowNumber))
        return {};

    const auto user = userRows[rowNumber - rows.size()];
    const auto current = gloomwick::UserPresets::getCurrent (processor);
    const auto isCurrent = current.has_value() && (user == showsCurrentOnly || userPresets.findByFileName (current->fileName) == user);

    if (isCurrent)
        return current->preset.name + userPresets.markFor (*current);

    return user == showsCurrentOnly ? juce::String() : userPresets.getPresets()[static_cast<size_t> (user)].preset.name;
}

//==============================================================================
void PresetBrowser::buttonClicked (juce::Button* button)
{
    selectedCategory = button->getButtonText();
    rebuildList();
}

} // namespace gloomwick::ui
