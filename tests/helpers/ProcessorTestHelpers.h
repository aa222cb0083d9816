#pragma once

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/UserPreset.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace gloomwick::test
{

//==============================================================================
/** Sets a parameter from a value in its own units, as a host would. */
inline void setPlain (GloomwickAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

//==============================================================================
/** A user preset of the given name: its factory preset, knob positions (host
    order) and volume, with tempo sync off, so that a load that drops the
    switch leaves it at its default (on) and shows.
*/
inline UserPreset makePreset (const juce::String& name,
                              int factoryIndex = 10,
                              const std::array<float, ParameterIds::numMacros>& macros = { 52.5f, 18.0f, 35.0f, 68.0f, 12.0f, 22.0f },
                              float volume = -3.5f)
{
    UserPreset p;
    p.name = name;
    p.factoryIndex = factoryIndex;
    p.macros = macros;
    p.volume = volume;
    p.tempoSync = false;
    return p;
}

//==============================================================================
/** A folder of its own under the temporary directory, not yet created, that
    goes with everything in it when this does, even where a test took away its
    write permission.
*/
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const juce::String& prefix = "gw-user-presets")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, ""))
    {
    }

    ~TemporaryFolder()
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        folder.deleteRecursively();
    }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File folder;
};

/** Points XDG_DATA_HOME, under which the user presets live, at a folder of the
    test's own for as long as this lives, then puts back what was there.
*/
class ScopedDataHome
{
public:
    explicit ScopedDataHome (const juce::File& dataHome)
    {
        if (const auto* previous = std::getenv ("XDG_DATA_HOME"))
            previousDataHome = juce::String (previous);

        ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedDataHome()
    {
        if (previousDataHome.has_value())
            ::setenv ("XDG_DATA_HOME", previousDataHome->toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
    }

    ScopedDataHome (const ScopedDataHome&) = delete;
    ScopedDataHome& operator= (const ScopedDataHome&) = delete;

private:
    std::optional<juce::String> previousDataHome;
};

} // namespace gloomwick::test
