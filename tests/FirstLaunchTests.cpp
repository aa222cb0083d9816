/*
 * Tests when the editor shows its first-launch dialogs: the quick tour on the first opening, and
 * the donation prompt on the fifth opening only if it has not been asked already.
 * FirstLaunch::recordOpening reads three keys on the processor's parameter state tree (tour seen,
 * launch count, donation asked), picks the dialog, and writes the keys back.
 * describeFirstLaunchKeys reports the keys as "seen/count/asked", with "-" for a missing key. The
 * editor posts its dialog instead of showing it during construction, so the fixture opens an
 * editor, pumps the message loop, records the alert titles that appeared and closes them before
 * destroying the editor. The keys are written when the opening is recorded, even if the dialog
 * never gets to run.
 */
#include "helpers/DialogTestHelpers.h"
#include "helpers/UiTestHelpers.h"
#include "processor/PluginProcessor.h"
#include "ui/FirstLaunch.h"
#include "ui/HelpDialogs.h"
#include "ui/PluginEditor.h"

#include <memory>
#include <vector>

using gloomwick::test::alertTitlesOnDesktop;
using gloomwick::test::alertWindowsOnDesktop;
using gloomwick::test::closeAllDialogs;
using gloomwick::test::describeFirstLaunchKeys;
using gloomwick::test::pumpMessages;
using gloomwick::test::pumpUntil;
using gloomwick::test::WebPageRecorder;
using gloomwick::ui::FirstLaunch;
using gloomwick::ui::HelpDialogs;

namespace
{
const juce::String tour = HelpDialogs::quickTourTitle;
const juce::String prompt = HelpDialogs::donationPromptTitle;

// Turns a dialog value into text so a failed comparison prints readable names.
const char* nameOf (FirstLaunch::Dialog dialog)
{
    switch (dialog)
    {
        case FirstLaunch::Dialog::quickTour:
            return "quick tour";
        case FirstLaunch::Dialog::donationPrompt:
            return "donation prompt";
        case FirstLaunch::Dialog::none:
            break;
    }

    return "none";
}

//==============================================================================
/** A processor whose editor is opened and closed as a user would, one opening at
    a time, noting which dialog each opening brought up.
*/
class FirstLaunchTest : public ::testing::Test
{
protected:
    void SetUp() override { gloomwick::test::tolerateXErrors(); }

    // Closes any dialog still open and checks that none is left, so one test's dialog cannot show
    // up in the next.
    void TearDown() override
    {
        closeAllDialogs();
        EXPECT_TRUE (alertWindowsOnDesktop().empty());
    }

    juce::ValueTree& state() { return processor.parameters.state; }

    /** Opens the editor, lets its posted calls run, and returns the titles of
        the dialogs that came up (closing them again before the editor closes).
    */
    juce::String openEditorOnce()
    {
        // Dialog titles are read from the desktop's alert windows, so any dialog still showing
        // would be miscounted as coming from this opening.
        auto editor = std::make_unique<GloomwickAudioProcessorEditor> (processor);

        // Nothing opens while the constructor runs: the dialogs are posted.
        EXPECT_EQ (alertTitlesOnDesktop(), "") << "during construction";

        // Lets the message loop run the calls the editor posted, which is when a dialog actually
        // appears.
        pumpMessages (60);
        const auto shown = alertTitlesOnDesktop();
        closeAllDialogs();
        editor.reset();
        return shown;
    }

    // Returns one entry per opening, an empty string when nothing appeared.
    std::vector<juce::String> openEditor (int times)
    {
        std::vector<juce::String> shown;

        for (int i = 0; i < times; ++i)
            shown.push_back (openEditorOnce());

        return shown;
    }

    // Records web pages the dialogs try to open; closing the dialogs without a choice is expected
    // to open none.
    WebPageRecorder pages;
    GloomwickAudioProcessor processor;
};

} // namespace

//==============================================================================
TEST (FirstLaunchRecord, DecidesFromTheStoredKeysAndMarksWhatItShows)
{
    struct Case
    {
        const char* name;
        juce::var seen, count, asked; // void = missing
        FirstLaunch::Dialog expected;
        juce::String keysAfter;
    };

    using D = FirstLaunch::Dialog;
    // A void var means the key is left off the tree altogether.
    const juce::var missing;

    // Traced: count 3 becomes 4 with no dialog, because the tour comes only on the first opening.
    // Count 4 becomes 5, so the prompt shows and asked is set to 1. Count 7 becomes 8, past the
    // fifth opening, so nothing shows. A stored seen flag blocks the tour even at count 0. The
    // text "true" is kept as written while the count advances, and a count that is not a number
    // counts as the first opening.
    const Case cases[] = {
        // clang-format off
        { "fresh state",                   missing, missing, missing, D::quickTour,      "1/1/-" },
        { "tour unseen but count 3",       false,   3,       missing, D::none,           "0/4/-" },
        { "fifth opening",                 true,    4,       missing, D::donationPrompt, "1/5/1" },
        { "fifth opening, already asked",  true,    4,       true,    D::none,           "1/5/1" },
        { "count skipped past 4",          true,    7,       missing, D::none,           "1/8/-" },
        { "asked but never counted",       missing, missing, true,    D::quickTour,      "1/1/1" },
        { "seen with a count of 0",        true,    0,       missing, D::none,           "1/1/-" },
        // A restored state holds the keys as text.
        { "restored text, fifth opening",  "1",     "4",     missing, D::donationPrompt, "1/5/1" },
        { "restored 'true' and a count",   "true",  "2",     "0",     D::none,           "true/3/0" },
        { "count that is not a number",    missing, "lots",  missing, D::quickTour,      "1/1/-" },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        // A fresh tree for each case, so keys from one case never carry over.
        juce::ValueTree state ("PARAMETERS");

        if (! c.seen.isVoid())
            state.setProperty (FirstLaunch::tourSeenKey, c.seen, nullptr);
        if (! c.count.isVoid())
            state.setProperty (FirstLaunch::launchCountKey, c.count, nullptr);
        if (! c.asked.isVoid())
            state.setProperty (FirstLaunch::donateAskedKey, c.asked, nullptr);

        EXPECT_EQ (nameOf (FirstLaunch::recordOpening (state)), nameOf (c.expected)) << c.name;
        EXPECT_EQ (describeFirstLaunchKeys (state), c.keysAfter) << c.name;
    }
}

//==============================================================================
TEST_F (FirstLaunchTest, FreshStateShowsTheTourFirstAndTheDonationPromptAtTheFifthOpeningOnly)
{
    // Eight openings: the tour on the first, the prompt on the fifth, nothing otherwise; the keys
    // end at 1/8/1.
    const std::vector<juce::String> expected { tour, "", "", "", prompt, "", "", "" };
    EXPECT_EQ (openEditor (8), expected);

    EXPECT_EQ (describeFirstLaunchKeys (state()), "1/8/1");
    EXPECT_TRUE (pages.opened.isEmpty());
}

TEST_F (FirstLaunchTest, StoredKeysDecideWhereTheSequenceContinues)
{
    struct Case
    {
        const char* name;
        int storedCount;
        bool storeUnseenTour;
        std::vector<juce::String> expected;
        juce::String keysAfter;
    };

    const Case cases[] = {
        // Not the very first opening, so no tour; the next one is the fifth.
        { "tour unseen, count 3", 3, true, { "", prompt, "" }, "0/6/1" },
        // The fifth opening already lies behind: never asked.
        { "count 5, never asked", 5, false, { "", "", "", "", "", "" }, "-/11/-" },
    };

    for (const auto& c : cases)
    {
        // The fixture's state is shared across cases, so each case clears the flags and sets its
        // own starting count.
        state().removeProperty (FirstLaunch::tourSeenKey, nullptr);
        state().removeProperty (FirstLaunch::donateAskedKey, nullptr);
        state().setProperty (FirstLaunch::launchCountKey, c.storedCount, nullptr);

        if (c.storeUnseenTour)
            state().setProperty (FirstLaunch::tourSeenKey, false, nullptr);

        EXPECT_EQ (openEditor (static_cast<int> (c.expected.size())), c.expected) << c.name;
        EXPECT_EQ (describeFirstLaunchKeys (state()), c.keysAfter) << c.name;
    }

    // The first of those openings stored 4 before the prompt came.
    state().setProperty (FirstLaunch::tourSeenKey, false, nullptr);
    state().setProperty (FirstLaunch::launchCountKey, 3, nullptr);
    state().removeProperty (FirstLaunch::donateAskedKey, nullptr);
    EXPECT_EQ (openEditorOnce(), "");
    EXPECT_EQ (describeFirstLaunchKeys (state()), "0/4/-");
}

TEST_F (FirstLaunchTest, EditorClosedBeforeItsDialogRunsShowsNothingAndTheDialogStaysUsedUp)
{
    // Count 0 with the tour unseen makes the tour due; count 4 with the tour seen makes the prompt
    // due.
    for (const auto storedCount : { 0, 4 })
    {
        state().removeProperty (FirstLaunch::donateAskedKey, nullptr);
        state().setProperty (FirstLaunch::tourSeenKey, storedCount != 0, nullptr);
        state().setProperty (FirstLaunch::launchCountKey, storedCount, nullptr);

        // Opened and closed again before the message loop ran the posted call.
        std::make_unique<GloomwickAudioProcessorEditor> (processor).reset();
        pumpMessages (80);

        EXPECT_EQ (alertTitlesOnDesktop(), "") << storedCount;
        // The keys were written when the opening was recorded, so they advance even though nothing
        // was shown.
        EXPECT_EQ (describeFirstLaunchKeys (state()), storedCount == 0 ? "1/1/-" : "1/5/1") << storedCount;

        // The flag was written, so the dialog is not offered again.
        EXPECT_EQ (openEditorOnce(), "") << storedCount;
    }
}

TEST_F (FirstLaunchTest, KeysTravelWithTheSavedStateAndAStateWithoutThemStartsAgain)
{
    juce::MemoryBlock untouched;
    // Captured before any editor opens, so this state has none of the first-launch keys.
    processor.getStateInformation (untouched);

    openEditor (3);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // They are attributes of the saved "PARAMETERS" element.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    const auto* parameters = xml->getChildByName ("PARAMETERS");
    ASSERT_NE (parameters, nullptr);
    EXPECT_EQ (parameters->getStringAttribute (FirstLaunch::tourSeenKey), "1");
    EXPECT_EQ (parameters->getStringAttribute (FirstLaunch::launchCountKey), "3");
    EXPECT_FALSE (parameters->hasAttribute (FirstLaunch::donateAskedKey));

    // Restored elsewhere, the sequence continues: openings four and five.
    {
        GloomwickAudioProcessor other;
        other.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_EQ (describeFirstLaunchKeys (other.parameters.state), "1/3/-");

        std::vector<juce::String> shown;

        // Each editor goes out of scope at the end of its iteration, after its dialogs are closed.
        for (int i = 0; i < 2; ++i)
        {
            auto editor = std::make_unique<GloomwickAudioProcessorEditor> (other);
            pumpMessages (60);
            shown.push_back (alertTitlesOnDesktop());
            closeAllDialogs();
        }

        EXPECT_EQ (shown, (std::vector<juce::String> { "", prompt }));
    }

    // A state saved before any editor opened brings the tour back.
    processor.setStateInformation (untouched.getData(), static_cast<int> (untouched.getSize()));
    EXPECT_EQ (describeFirstLaunchKeys (state()), "-/-/-");
    EXPECT_EQ (openEditorOnce(), tour);
}
