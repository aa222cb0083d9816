#include "UserPresetLoader.h"

#include "ParameterIds.h"
#include "PresetSelection.h"

#include <cmath>

namespace gloomwick
{

void UserPresets::load (EditorConnection& processor, const UserPreset& preset, const juce::String& fileName)
{
    // The factory change silences the voices first, so nothing sounds with a
    // mix of the factory positions and the saved ones.
    processor.selectPreset (preset.factoryIndex);

    for (size_t i = 0; i < preset.macros.size(); ++i)
        setParameterValue (processor.getParameterState(), ParameterIds::macros[i], preset.macros[i]);

    setParameterValue (processor.getParameterState(), ParameterIds::outputGain, preset.volume);
    setParameterValue (processor.getParameterState(), ParameterIds::tempoSync, preset.tempoSync ? 1.0f : 0.0f);

    markCurrent (processor, preset, fileName);
}

UserPreset UserPresets::capture (const EditorConnection& processor, const juce::String& name, const juce::String& note)
{
    UserPreset preset;
    preset.name = name;
    preset.note = note;
    preset.factoryIndex = processor.getPresetSelection().getCurrentIndex();

    for (size_t i = 0; i < preset.macros.size(); ++i)
        preset.macros[i] = processor.getParameterValue (ParameterIds::macros[i]);

    preset.volume = processor.getParameterValue (ParameterIds::outputGain);
    preset.tempoSync = processor.getParameterValue (ParameterIds::tempoSync) > 0.5f;
    return preset;
}

void UserPresets::markCurrent (EditorConnection& processor, const UserPreset& preset, const juce::String& fileName)
{
    processor.getUserPresetSlot().set (preset, fileName, processor.getPresetSelection().getChangeCount());
}

std::optional<UserPresetSlot::Loaded> UserPresets::getCurrent (const EditorConnection& processor)
{
    return processor.getUserPresetSlot().get (processor.getPresetSelection().getChangeCount());
}

bool UserPresets::isEdited (const EditorConnection& processor, const UserPreset& preset)
{
    const auto now = capture (processor, preset.name);

    // Both sides sit on the parameters' 0.1 step; anything closer than a
    // fraction of it is the same knob position.
    const auto differs = [] (float a, float b)
    { return std::abs (a - b) > 0.01f; };

    if (now.factoryIndex != preset.factoryIndex || now.tempoSync != preset.tempoSync || differs (now.volume, preset.volume))
        return true;

    for (size_t i = 0; i < preset.macros.size(); ++i)
        if (differs (now.macros[i], preset.macros[i]))
            return true;

    return false;
}

UserPresets::FileState UserPresets::checkFile (const UserPresetStore& store, const UserPresetSlot::Loaded& loaded)
{
    if (loaded.fileName.isEmpty())
        return FileState::missing;

    const auto file = store.getFolder().getChildFile (loaded.fileName);

    if (! file.existsAsFile())
        return FileState::missing;

    UserPreset onDisk;

    if (UserPresetFile::read (file, onDisk).failed())
        return FileState::changed;

    return onDisk.name == loaded.preset.name && onDisk.soundsLike (loaded.preset) ? FileState::intact : FileState::changed;
}

} // namespace gloomwick
