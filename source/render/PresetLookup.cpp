/*
 * Turns the text given for a preset into a factory index or a user preset, and builds a one-line
 * error naming the closest names when nothing matches. findPreset first takes a whole number as an
 * index. Otherwise it looks for an exact factory name. The overload taking a store reads the user
 * folder only after both of those fail. Suggestions come from findClosestPresetNames, which ranks
 * factory names (and any extra names passed in) by a containment test and an edit distance.
 * listPresets prints the factory presets in the same order the indices refer to.
 */
#include "PresetLookup.h"

#include "processor/FactoryPresets.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace gloomwick::render
{

namespace
{
    // Levenshtein distance kept in two rolling rows, where each insertion, deletion or
    // substitution costs 1. Example: "glum" to "gloom" is 2 (substitute u with o, insert o).
    int editDistance (const juce::String& a, const juce::String& b)
    {
        const auto n = a.length();
        const auto m = b.length();
        // previous holds row i-1 of the table and current holds row i, so memory grows only with
        // b's length.
        std::vector<int> previous ((size_t) m + 1), current ((size_t) m + 1);

        // Row 0: turning the empty prefix of a into the first j characters of b takes j
        // insertions.
        for (int j = 0; j <= m; ++j)
            previous[(size_t) j] = j;

        for (int i = 1; i <= n; ++i)
        {
            // Column 0: turning the first i characters of a into nothing takes i deletions.
            current[0] = i;

            for (int j = 1; j <= m; ++j)
            {
                // Characters are compared exactly; findClosestPresetNames lowercases both strings
                // first.
                const auto substitution = previous[(size_t) j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
                current[(size_t) j] = std::min ({ previous[(size_t) j] + 1, current[(size_t) j - 1] + 1, substitution });
            }

            // After the swap the finished row is in previous, which is why the result is read from
            // previous. For an empty a the loop never runs and the result is m.
            std::swap (previous, current);
        }

        return previous[(size_t) m];
    }
} // namespace

// Only one leading sign is stripped. " 7 " and "-3" count, while "3.5", "+", "--3" and an empty
// string do not. A negative number still counts, so findPreset reports it as out of range instead
// of as an unknown name.
bool isPresetNumber (const juce::String& text)
{
    const auto t = text.trim();
    const auto digits = t.startsWithChar ('-') || t.startsWithChar ('+') ? t.substring (1) : t;
    return digits.isNotEmpty() && digits.containsOnly ("0123456789");
}

juce::StringArray findClosestPresetNames (const juce::String& text, int maxNames, const juce::StringArray& extraNames)
{
    juce::StringArray candidates;

    for (const auto& preset : getFactoryPresets())
        candidates.add (preset.name);

    candidates.addArray (extraNames);

    const auto wanted = text.trim().toLowerCase();

    std::vector<std::pair<int, juce::String>> scored;

    for (const auto& candidate : candidates)
    {
        const auto name = candidate.toLowerCase();

        // A name that contains what was typed (or the other way round) is a
        // better guess than any spelling distance. Otherwise the name's start
        // counts as much as the whole, so a misspelt beginning still finds it.
        const auto score = name.contains (wanted) || wanted.contains (name)
                               ? 0
                               : std::min (editDistance (wanted, name), editDistance (wanted, name.substring (0, wanted.length())));
        scored.emplace_back (score, candidate);
    }

    // stable_sort keeps equal scores in the order they were added: factory presets by index, then
    // the extra names.
    std::stable_sort (scored.begin(), scored.end(), [] (const auto& x, const auto& y)
                      { return x.first < y.first; });

    juce::StringArray names;

    // A maxNames of zero or less gives an empty list.
    for (size_t i = 0; i < scored.size() && names.size() < maxNames; ++i)
        names.add (scored[i].second);

    return names;
}

PresetLookup findPreset (const juce::String& indexOrName)
{
    const auto& presets = getFactoryPresets();
    const auto count = static_cast<int> (presets.size());
    PresetLookup result;

    if (isPresetNumber (indexOrName))
    {
        // Anything too long for a 64-bit number is out of range as well.
        errno = 0;
        // strtoll sets ERANGE when the digits overflow; isPresetNumber has already limited the
        // text to an optional sign and digits.
        const auto index = std::strtoll (indexOrName.trim().toRawUTF8(), nullptr, 10);

        if (errno != 0 || index < 0 || index >= count)
            result.error = "preset index " + indexOrName.trim() + " is outside 0 to " + juce::String (count - 1);
        else
            result.index = static_cast<int> (index);

        return result;
    }

    for (int i = 0; i < count; ++i)
    {
        // The comparison is exact and case-sensitive, and the text is not trimmed, so "x " or a
        // differently cased name falls through to the suggestions.
        if (presets[(size_t) i].name == indexOrName)
        {
            result.index = i;
            return result;
        }
    }

    juce::StringArray quoted;

    for (const auto& name : findClosestPresetNames (indexOrName, 3))
        quoted.add (name.quoted());

    result.error = "unknown preset " + indexOrName.quoted() + "; closest: " + quoted.joinIntoString (", ");
    return result;
}

PresetLookup findPreset (const juce::String& indexOrName, const UserPresetStore& userPresets)
{
    auto result = findPreset (indexOrName);

    // An out-of-range number returns its factory error unchanged. The user folder is never scanned
    // for a number.
    if (result.ok() || isPresetNumber (indexOrName))
        return result;

    const auto scan = userPresets.scan();

    for (const auto& entry : scan.presets)
    {
        // The first entry in scan order with exactly this name wins.
        if (entry.preset.name == indexOrName)
        {
            PresetLookup found;
            // index is set to the factory preset the user preset starts from, and error stays
            // empty, so ok() is true.
            found.index = entry.preset.factoryIndex;
            found.userPreset = entry.preset;
            return found;
        }
    }

    juce::StringArray userNames, quoted;

    for (const auto& entry : scan.presets)
        userNames.add (entry.preset.name);

    for (const auto& name : findClosestPresetNames (indexOrName, 3, userNames))
        quoted.add (name.quoted());

    // The factory-only message is replaced, so the suggestions can now include user names.
    result.error = "unknown preset " + indexOrName.quoted() + "; closest: " + quoted.joinIntoString (", ");

    // The one that was meant may be in a file that did not read.
    if (! scan.warnings.isEmpty())
        result.error << " (" << scan.warnings.size() << (scan.warnings.size() == 1 ? " preset file" : " preset files")
                     << " could not be read; --list-presets says why)";

    return result;
}

juce::String listPresets (const std::vector<UserPresetStore::Entry>& userPresets)
{
    const auto& presets = getFactoryPresets();
    juce::String text;
    int index = 0;

    // index++ numbers the lines in vector order, which is the order findPreset's indices use.
    for (const auto& preset : presets)
        text << index++ << '\t' << preset.name << '\t' << preset.category << '\n';

    // Names cannot hold tabs or line breaks (UserPresetFile::checkName), so
    // every line keeps its columns.
    for (const auto& entry : userPresets)
        text << "-\t" << entry.preset.name << '\t' << presets[(size_t) entry.preset.factoryIndex].category << "\t[user]\n";

    return text;
}

} // namespace gloomwick::render
