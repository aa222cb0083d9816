#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GloomwickAudioProcessor;

namespace gloomwick::ui
{

//==============================================================================
/** The panel at the left of the editor: six category tabs above a list of the
    factory presets in the chosen category.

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
    explicit PresetBrowser (GloomwickAudioProcessor& processorToControl);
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
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    juce::String getNameForRow (int rowNumber) override;

    void buttonClicked (juce::Button*) override;

    //==============================================================================
    GloomwickAudioProcessor& processor;

    /** The category tabs, in the order of the factory categories. */
    juce::OwnedArray<juce::TextButton> categoryButtons;

    /** The list of the filtered presets. */
    juce::ListBox presetList;

    /** The category filter; empty would mean every preset. */
    juce::String selectedCategory;

    /** Factory table indices shown: row r shows preset rows[r]. */
    juce::Array<int> rows;

    /** Set while the browser itself moves the list's selection, so that moving
        it does not choose a preset a second time.
    */
    bool updatingSelection = false;

    /** Theme flag; the editor writes it and repaints the browser. */
    bool isDark = true;

private:
    /** Scrolls as a freshly opened list would: to the top, or just far enough to
        show the selected row whole.
    */
    void scrollToShowSelection();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};

} // namespace gloomwick::ui
