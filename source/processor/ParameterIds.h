#pragma once

#include <cstddef>
#include <iterator>

/** The eleven parameter IDs, declared once and shared by the processor, the
    editor and the preset code. Hosts store automation and projects by these
    strings: never rename one.
*/
namespace ParameterIds
{
inline constexpr const char* groove = "groove";
inline constexpr const char* fright = "fright";
inline constexpr const char* neon = "neon";
inline constexpr const char* punch = "punch";
inline constexpr const char* space = "space";
inline constexpr const char* age = "age";
inline constexpr const char* outputGain = "output_gain";
inline constexpr const char* tempoSync = "tempo_sync";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* theme = "theme";
inline constexpr const char* uiSize = "ui_size";

/** The six macros, in the order the host and the presets use. */
inline constexpr const char* macros[] = { groove, fright, neon, punch, space, age };

/** How many macros there are: the length of every array kept per macro. */
inline constexpr std::size_t numMacros = std::size (macros);

/** Version hint given to every parameter. */
inline constexpr int versionHint = 1;
} // namespace ParameterIds
