#pragma once

#include "UserPresetLibrary.h"
#include "processor/EditorConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** The panel at the left of the editor: six category tabs and the "PRESETS"
    heading above a list of the factory presets in the chosen category, followed by the user's presets that
    start from one of them, in the accent colour with a small mark. A line under
    the list says when preset files could not be read; its tooltip says which.

    A right-click anywhere in the list opens the preset menu, which acts on the
    sound playing now (the right-click chooses nothing).

    Choosing a row makes that preset current through the processor. The browser
    keeps only its category filter and the table indices the filter yields. It
    does not watch the processor itself: the editor, which polls the processor,
    calls showCurrentPreset() whenever the current preset changes, wherever the
    change came from. Tabs, rows, highlight and scroll position then depend only
    on the current preset and the browser's size, never on what it showed before.
*/
class PresetBrowser final : public juce::Component,
                            public juce::ListBoxModel,
                            public juce::Button::Listener
{
public:
    PresetBrowser (gloomwick::EditorConnection& processorToControl, UserPresetLibrary& userPresetsToShow);
    ~PresetBrowser() override;

    //==============================================================================
    /** Makes the current preset's category the filter and rebuilds the list. */
    void showCurrentPreset();

    /** Recomputes the rows from the filter, reselects the current preset's row
        (without choosing it again) and updates the tabs.
    */
    void rebuildList();

    /** Rebuilds the list, then gives it the keyboard focus. */
    void focusList();

    /** Makes the preset shown in the given row current; rows outside the list are ignored. */
    void chooseRow (int row);

    //==============================================================================
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where the "PRESETS" heading is drawn, between the tabs and the list. */
    juce::Rectangle<int> getHeadingArea() const;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    juce::String getNameForRow (int rowNumber) override;

    void buttonClicked (juce::Button*) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Called by a right-click in the browser, with the component clicked. */
    std::function<void (juce::Component&)> onShowMenu;

    //==============================================================================
    gloomwick::EditorConnection& processor;

    /** The category tabs, in the order of the factory categories. */
    juce::OwnedArray<juce::TextButton> categoryButtons;

    /** The list of the filtered presets. */
    juce::ListBox presetList;

    /** The category filter; empty would mean every preset. */
    juce::String selectedCategory;

    UserPresetLibrary& userPresets;

    /** Factory table indices shown: row r shows preset rows[r]. */
    juce::Array<int> rows;

    /** The user presets after them: row rows.size() + u shows the library's
        preset userRows[u], or, for showsCurrentOnly, the current user preset,
        whose file is no longer in the folder.
    */
    juce::Array<int> userRows;
    static constexpr int showsCurrentOnly = -1;

    /** Under the list while some preset files could not be read. */
    juce::Label warningLine;

    /** Set while the browser itself moves the list's selection, so that moving
        it does not choose a preset a second time.
    */
    bool updatingSelection = false;

private:
    /** Hands Up and Down pressed in the list to the browser first: the list
        box stops at its first and last rows, where the browser steps on to the
        previous or the next preset.
    */
    struct ListKeys final : juce::KeyListener
    {
        explicit ListKeys (PresetBrowser& b)
            : browser (b) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
        PresetBrowser& browser;
    };

    ListKeys listKeys { *this };

    /** Past either end of the list: on to the next or back to the previous
        preset in the order of "<" and ">", and into its category.
    */
    void stepPastEnd (bool forwards);

    /** The row of the sound playing now in this list, or -1. */
    int currentRow() const;

    bool isUserRow (int row) const noexcept { return row >= rows.size() && row < rows.size() + userRows.size(); }

    void showMenuFrom (juce::Component& clicked);

    /** Scrolls as a freshly opened list would: to the top, or just far enough to
        show the selected row whole.
    */
    void scrollToShowSelection();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};

} // namespace gloomwick::ui
