#pragma once

#include <cstdint>

namespace gloomwick::dsp
{

//==============================================================================
/** The waveform an oscillator or a layer plays. */
enum class Waveform : std::int32_t
{
    saw = 0,
    square = 1, ///< a pulse of fixed 50 % duty
    pulse = 2, ///< a pulse of variable width
    triangle = 3,
    sine = 4,
    silent = -1 ///< plays nothing; its phase still advances
};

/** The waveform a stored code names: the enumerators' values 0 to 4, any other
    code silent. Files keep waveforms as these codes; read them through this.
*/
constexpr Waveform waveformFromCode (std::int32_t code) noexcept
{
    return code >= static_cast<std::int32_t> (Waveform::saw) && code <= static_cast<std::int32_t> (Waveform::sine)
               ? static_cast<Waveform> (code)
               : Waveform::silent;
}

/** The code a file stores for a waveform (silent as -1). */
constexpr std::int32_t codeOf (Waveform waveform) noexcept
{
    return static_cast<std::int32_t> (waveform);
}

} // namespace gloomwick::dsp
