#pragma once

#include "ParameterIds.h"
#include "ParameterLayout.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace gloomwick
{

//==============================================================================
/** A sound the user kept: a factory preset with the knobs where the user left
    them. The patch itself is never stored; it always comes from the factory
    table, so a user preset is as small as the settings that differ.

    The file keeps the factory preset by index and by name: the table never
    changes, so either identifies it, and a person reading the file sees which
    sound it starts from.

    Values are in the parameters' own units and kept to their 0.1 step.
    Bypass, theme and window size are not part of a sound and are not stored.
*/
struct UserPreset
{
    juce::String name; ///< what the browser and the preset bar show; any Unicode, no control characters
    juce::String note; ///< optional free text
    int factoryIndex = 0; ///< 0 to 33
    std::array<float, ParameterIds::numMacros> macros {}; ///< 0 to 100, in the host order groove, fright, neon, punch, space, age
    float volume = 0.0f; ///< master volume in dB, -24 to +12
    bool tempoSync = true;

    /** Same factory preset, knobs, volume and sync (the name and note aside). */
    bool soundsLike (const UserPreset& other) const noexcept;

    bool operator== (const UserPreset& other) const noexcept;
    bool operator!= (const UserPreset& other) const noexcept { return ! operator== (other); }
};

//==============================================================================
/** The preset file: one small XML document per preset, UTF-8.

    @code
    <?xml version="1.0" encoding="UTF-8"?>

    <GloomwickPreset formatVersion="1" name="Night Crawl">
      <Note>Darker, for the verse.</Note>
      <Factory index="10" name="Midnight Bassline"/>
      <Macros groove="52.5" fright="18.0" neon="35.0" punch="68.0" space="12.0" age="22.0"/>
      <Master volume="-3.5" tempoSync="on"/>
    </GloomwickPreset>
    @endcode

    Reading is strict about what would change the sound and lenient about
    what would not:
    - refused: a file that is empty, larger than maxFileBytes, not UTF-8 XML,
      not a preset, from a newer format, without a usable name, naming no
      factory preset, or with a value that is missing, not a number or not
      finite; there is no value it could stand for;
    - clamped: a finite value outside its range (a hand edit, or a future build
      with wider ranges), since the knob would stop at its end anyway;
    - the factory preset: by name when the name is one of the table's (it is
      what a person reads and edits), else by index;
    - elements and attributes this version does not know are ignored, so a
      later version 1 file with additions still loads.
*/
namespace UserPresetFile
{
    inline constexpr int formatVersion = 1;
    inline constexpr const char* extension = ".gwpreset";
    inline constexpr const char* rootTag = "GloomwickPreset";

    /** Nothing this program writes comes near it; a bigger file is not a preset. */
    inline constexpr juce::int64 maxFileBytes = 64 * 1024;

    /** Longest name, in characters; a name is a label, not a paragraph. */
    inline constexpr int maxNameLength = 100;

    /** The parameter ranges the values are held to (the processor's tests check
        that they match its parameters).
    */
    inline constexpr float macroMin = 0.0f, macroMax = 100.0f;
    inline constexpr float volumeMin = OutputGainRange::minDb, volumeMax = OutputGainRange::maxDb;

    /** Whether a name can be given to a preset; the reason when it cannot. */
    juce::Result checkName (const juce::String& name);

    /** Text from a file or a file name inside a message: in quotes, cut after
        maxLength characters, and on one line whatever it holds.
    */
    juce::String quoted (const juce::String& text, int maxLength = 40);

    /** The whole document, as written to a preset file. */
    juce::String toText (const UserPreset& preset);

    /** The preset's element, for a saved plug-in state to carry. */
    std::unique_ptr<juce::XmlElement> toXml (const UserPreset& preset);

    /** Reads a preset from the bytes of a file. On failure the result holds one
        line saying why ("is empty", "is not a Gloomwick preset", ...), meant to
        follow the file's name, and `result` is unchanged.
    */
    juce::Result parse (const void* data, size_t size, UserPreset& result);

    /** Reads a preset from an element (a parsed file, or a saved state's copy). */
    juce::Result fromXml (const juce::XmlElement& element, UserPreset& result);

    /** Reads a preset file. The size is checked before anything is read. */
    juce::Result read (const juce::File& file, UserPreset& result);
} // namespace UserPresetFile

} // namespace gloomwick
