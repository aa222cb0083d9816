#include "UserPresetLibrary.h"

#include "processor/EditorConnection.h"
#include "processor/FactoryPresets.h"
#include "processor/PresetSelection.h"
#include "processor/UserPresetLoader.h"

namespace gloomwick::ui
{

namespace
{
    bool sameEntries (const std::vector<gloomwick::UserPresetStore::Entry>& a,
                      const std::vector<gloomwick::UserPresetStore::Entry>& b)
    {
        if (a.size() != b.size())
            return false;

        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].file != b[i].file || a[i].preset != b[i].preset)
                return false;

        return true;
    }

    juce::String categoryOf (int factoryIndex)
    {
        const auto& table = getFactoryPresets();
        return juce::isPositiveAndBelow (factoryIndex, static_cast<int> (table.size())) ? table[static_cast<size_t> (factoryIndex)].category
                                                                                        : juce::String();
    }
} // namespace

UserPresetLibrary::UserPresetLibrary (juce::File folder)
    : store (std::move (folder))
{
}

//==============================================================================
bool UserPresetLibrary::rescan()
{
    listing = readListing();
    auto result = store.scan();

    if (sameEntries (result.presets, presets) && result.warnings == warnings)
        return false;

    presets = std::move (result.presets);
    warnings = std::move (result.warnings);
    ++changeCount;
    return true;
}

bool UserPresetLibrary::rescanIfFolderChanged()
{
    if (readListing() == listing)
        return false;

    return rescan();
}

juce::String UserPresetLibrary::readListing() const
{
    // Names, sizes and times of the files a scan would read; the hidden files
    // an atomic save writes first do not count until they are renamed.
    const auto& folder = store.getFolder();

    if (! folder.isDirectory())
        return {};

    juce::StringArray lines;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, juce::String ("*") + gloomwick::UserPresetFile::extension))
        lines.add (file.getFileName() + "/" + juce::String (file.getSize()) + "/" + juce::String (file.getLastModificationTime().toMilliseconds()));

    lines.sort (false);
    return lines.joinIntoString ("\n");
}

juce::Array<int> UserPresetLibrary::getPresetsInCategory (const juce::String& category) const
{
    juce::Array<int> indices;

    for (int i = 0; i < static_cast<int> (presets.size()); ++i)
        if (categoryOf (presets[static_cast<size_t> (i)].preset.factoryIndex) == category)
            indices.add (i);

    return indices;
}

int UserPresetLibrary::findByFileName (const juce::String& fileName) const
{
    if (fileName.isEmpty())
        return -1;

    for (int i = 0; i < static_cast<int> (presets.size()); ++i)
        if (presets[static_cast<size_t> (i)].file.getFileName() == fileName)
            return i;

    return -1;
}

//==============================================================================
std::vector<UserPresetLibrary::Place> UserPresetLibrary::getStepOrder() const
{
    const auto& table = getFactoryPresets();
    const auto numFactory = static_cast<int> (table.size());
    std::vector<Place> order;
    order.reserve (table.size() + presets.size());

    for (int i = 0; i < numFactory; ++i)
    {
        order.push_back ({ i, -1 });

        const auto& category = table[static_cast<size_t> (i)].category;
        auto isLastOfCategory = true;

        for (int later = i + 1; later < numFactory && isLastOfCategory; ++later)
            isLastOfCategory = table[static_cast<size_t> (later)].category != category;

        if (isLastOfCategory)
            for (const auto user : getPresetsInCategory (category))
                order.push_back ({ presets[static_cast<size_t> (user)].preset.factoryIndex, user });
    }

    return order;
}

UserPresetLibrary::Place UserPresetLibrary::stepFrom (const gloomwick::EditorConnection& processor, bool forwards) const
{
    const auto order = getStepOrder();
    const auto current = gloomwick::UserPresets::getCurrent (processor);
    const auto userIndex = current.has_value() ? findByFileName (current->fileName) : -1;
    const Place here { processor.getPresetSelection().getCurrentIndex(), userIndex };

    auto position = 0;

    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == here)
            position = static_cast<int> (i);

    const auto size = static_cast<int> (order.size());
    return order[static_cast<size_t> ((position + (forwards ? 1 : size - 1)) % size)];
}

void UserPresetLibrary::choose (gloomwick::EditorConnection& processor, const Place& place) const
{
    if (juce::isPositiveAndBelow (place.userIndex, static_cast<int> (presets.size())))
    {
        const auto& entry = presets[static_cast<size_t> (place.userIndex)];
        gloomwick::UserPresets::load (processor, entry.preset, entry.file.getFileName());
        return;
    }

    processor.selectPreset (place.factoryIndex);
}

//==============================================================================
juce::String UserPresetLibrary::markFor (const gloomwick::UserPresetSlot::Loaded& loaded)
{
    if (lastCheck.has_value() && lastCheck->libraryChange == changeCount
        && lastCheck->loaded.fileName == loaded.fileName && lastCheck->loaded.preset == loaded.preset)
        return lastCheck->mark;

    juce::String mark;

    switch (gloomwick::UserPresets::checkFile (store, loaded))
    {
        case gloomwick::UserPresets::FileState::intact:
            break;
        case gloomwick::UserPresets::FileState::missing:
            mark = missingMark;
            break;
        case gloomwick::UserPresets::FileState::changed:
            mark = changedMark;
            break;
    }

    lastCheck = CheckedFile { loaded, changeCount, mark };
    return mark;
}

} // namespace gloomwick::ui
