#pragma once

#include "dsp/LatestValue.h"
#include "dsp/ScalaFiles.h"
#include "dsp/TuningTable.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace gloomwick
{

//==============================================================================
/** The tuning the instrument plays in: a Scala scale and keyboard mapping as
    their texts, so that a project reloads without the files, and the key table
    made from them for the audio thread.

    Without a scale or a mapping the keyboard plays 12-tone equal temperament at
    A4 = 440 Hz, exactly as it always has. A scale alone starts degree 0 on key
    60 at 261.6256 Hz; a mapping alone retunes equal temperament to its own
    reference. A text that is refused leaves the tuning as it was.

    The texts are kept by the message thread (and by whichever thread a host
    restores state on, hence the writer's lock, which the audio thread never
    takes); every change hands a whole new table to the audio thread, which
    takes it at the start of a block. MIDI tuning messages change the audio
    thread's own copy and are not saved: the sequencer that sent them sends them
    again.
*/
class TuningState final
{
public:
    TuningState();

    /** Loads a `.scl` text, keeping the mapping; fails with "line N: reason". */
    juce::Result loadScale (const juce::String& text);

    /** Loads a `.kbm` text, keeping the scale; fails with "line N: reason". */
    juce::Result loadMapping (const juce::String& text);

    /** Reads a file and loads it as a scale or a mapping by its contents' kind. */
    juce::Result loadScaleFile (const juce::File& file);
    juce::Result loadMappingFile (const juce::File& file);

    /** The folder a tuning file was last chosen from, for the next file chooser
        to open in. Message thread; kept while the program runs, never saved, so
        a project does not carry the path of somebody's home folder.
    */
    juce::File lastFileFolder;

    /** Back to 12-tone equal temperament, A4 = 440 Hz. */
    void resetToStandard();

    bool isStandard() const;

    /** What plays, in a line: "Standard tuning (12-TET, A4 = 440 Hz)", or the
        scale's description and the mapping's reference.
    */
    juce::String getDescription() const;

    /** Goes up with every tuning made (a load, a reset, a restored state), so
        that a window can tell cheaply when to say again what plays.
    */
    juce::uint32 getChangeCount() const noexcept { return changeCount.load (std::memory_order_acquire); }

    //==============================================================================
    /** Type of the saved element. */
    static constexpr const char* stateType = "Tuning";

    /** The texts as a "Tuning" element (attributes "scl", "kbm"); an invalid tree
        for the standard tuning, so that an untuned state stays as it always was.
    */
    juce::ValueTree createState() const;

    /** Restores from a saved element; an invalid tree, or texts that no longer
        read, give the standard tuning.
    */
    void restoreState (const juce::ValueTree& element);

    //==============================================================================
    /** Audio thread: true when a new table arrived since the last call; it is
        then in `latestTable()`. Allocates nothing and takes no lock.
    */
    bool fetchForAudio() noexcept { return handover.fetch(); }
    const dsp::TuningTable& latestTable() const noexcept { return handover.current(); }

private:
    juce::Result apply (const juce::String& newScaleText, const juce::String& newMappingText);

    juce::CriticalSection writerLock;
    juce::String scaleText, mappingText;
    std::optional<dsp::Scale> scale;
    std::optional<dsp::KeyboardMapping> mapping;
    dsp::LatestValue<dsp::TuningTable> handover;
    std::atomic<juce::uint32> changeCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (TuningState)
};

} // namespace gloomwick
