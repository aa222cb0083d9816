#include "UserPresetSlot.h"

namespace gloomwick
{

void UserPresetSlot::set (const UserPreset& preset, const juce::String& fileName, juce::uint32 presetChangeCount)
{
    const juce::ScopedLock sl (lock);
    loaded = Loaded { preset, fileName };
    changeCount = presetChangeCount;
}

void UserPresetSlot::clear()
{
    const juce::ScopedLock sl (lock);
    loaded.reset();
}

std::optional<UserPresetSlot::Loaded> UserPresetSlot::get (juce::uint32 presetChangeCount) const
{
    const juce::ScopedLock sl (lock);

    if (presetChangeCount != changeCount)
        return {};

    return loaded;
}

juce::ValueTree UserPresetSlot::createState (juce::uint32 presetChangeCount) const
{
    const auto current = get (presetChangeCount);

    if (! current.has_value())
        return {};

    juce::ValueTree state (stateType);
    state.setProperty ("name", current->preset.name, nullptr);
    state.setProperty ("file", current->fileName, nullptr);

    // The note is the file's business, not the sound's.
    auto values = current->preset;
    values.note.clear();
    state.appendChild (juce::ValueTree::fromXml (*UserPresetFile::toXml (values)), nullptr);
    return state;
}

void UserPresetSlot::restoreState (const juce::ValueTree& saved, juce::uint32 presetChangeCount)
{
    const juce::ScopedLock sl (lock);
    loaded.reset();
    changeCount = presetChangeCount;

    if (! saved.hasType (stateType) || saved.getNumChildren() == 0)
        return;

    const auto xml = saved.getChild (0).createXml();
    UserPreset preset;

    if (xml == nullptr || UserPresetFile::fromXml (*xml, preset).failed())
        return;

    auto fileName = saved.getProperty ("file").toString();

    if (fileName.containsAnyOf ("/\\") || fileName.startsWithChar ('.') || ! fileName.endsWith (UserPresetFile::extension))
        fileName.clear();

    loaded = Loaded { std::move (preset), fileName };
}

} // namespace gloomwick
