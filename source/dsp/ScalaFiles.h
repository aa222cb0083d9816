#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gloomwick::dsp
{

//==============================================================================
/** A scale as a Scala `.scl` file gives it: the pitches of degrees 1..n in
    cents above degree 0 (the implied 1/1); the last one is the period after
    which the scale repeats.
*/
struct Scale
{
    std::string description;
    std::vector<double> cents;

    /** The period in cents (the last pitch). */
    double period() const noexcept { return cents.empty() ? 1200.0 : cents.back(); }

    /** Cents of any degree, negative ones included, above degree 0. */
    double centsOfDegree (long long degree) const noexcept;

    /** Twelve equal steps of 100 cents: the keyboard's own tuning. */
    static Scale twelveToneEqual();
};

//==============================================================================
/** A keyboard mapping as a Scala `.kbm` file gives it. */
struct KeyboardMapping
{
    /** Entry of `degrees` for a key that plays nothing. */
    static constexpr int unmapped = -1;

    int size = 0; ///< keys in one repetition of the pattern; 0 is the linear mapping
    int firstKey = 0; ///< lowest key that is retuned
    int lastKey = 127; ///< highest key that is retuned
    int middleKey = 60; ///< the key that plays the pattern's first entry
    int referenceKey = 69; ///< the key whose frequency is given
    double referenceHz = 440.0;
    int octaveDegree = 0; ///< scale degree one repetition of the pattern spans; 0 means the scale's size
    std::vector<int> degrees; ///< one entry per key of the pattern, `unmapped` for "x"

    /** The scale degree a key plays (whatever the first..last range says), or
        false for a key on an "x" entry or past the entries given.
    */
    bool degreeOfKey (int key, int scaleSize, long long& degree) const noexcept;

    /** Linear mapping with degree 0 on key 60 at middle C (261.6256 Hz). */
    static KeyboardMapping linearFromMiddleC();

    /** Linear mapping with degree 0 on key 60 and key 69 at 440 Hz. */
    static KeyboardMapping standard();
};

//==============================================================================
/** Why a file was refused: the line (1-based; the line after the last one when
    the file ends too early) and the reason.
*/
struct ParseError
{
    int line = 0;
    std::string reason;

    /** "line 7: ..." */
    std::string toString() const;
};

template <typename Value>
struct ParseResult
{
    std::optional<Value> value;
    ParseError error;

    explicit operator bool() const noexcept { return value.has_value(); }
};

/** Longest file the readers take, in bytes; a scale or mapping is a few kB. */
inline constexpr std::size_t maxTuningFileBytes = 1 << 20;

/** Reads a `.scl` text. Comment lines start with '!'; the first other line is
    the description, the next the number of pitches, then one pitch per line:
    cents when it holds a '.', otherwise a ratio "n/d" or a whole number "n".
    Anything after a pitch on its line is a label and ignored.
*/
ParseResult<Scale> parseScale (std::string_view text);

/** Reads a `.kbm` text: map size, first and last key, middle key, reference key,
    reference frequency, formal-octave degree, then the map, one entry per line,
    "x" for a key that plays nothing. Entries missing at the end are unmapped.
*/
ParseResult<KeyboardMapping> parseKeyboardMapping (std::string_view text);

} // namespace gloomwick::dsp
