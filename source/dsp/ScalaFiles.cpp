#include "ScalaFiles.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace gloomwick::dsp
{

namespace
{
    /** Pitches beyond this many cents (about 83 octaves) are refused. */
    constexpr double maxAbsCents = 100000.0;
    constexpr int maxScaleSize = 4096;
    constexpr int maxMapSize = 1024;

    /** Splits a text into lines (LF or CRLF), keeping their 1-based numbers. */
    class LineReader
    {
    public:
        explicit LineReader (std::string_view textToRead)
            : text (textToRead) {}

        /** The next line that is not a comment; blank lines too when wanted.
            Returns false at the end of the text.
        */
        bool next (std::string_view& line, bool skipBlank)
        {
            while (position <= text.size())
            {
                if (position == text.size())
                {
                    ++lineNumber;
                    position = text.size() + 1;
                    return false;
                }

                const auto end = text.find ('\n', position);
                auto raw = text.substr (position, end == std::string_view::npos ? std::string_view::npos : end - position);
                position = end == std::string_view::npos ? text.size() + 1 : end + 1;
                ++lineNumber;

                if (! raw.empty() && raw.back() == '\r')
                    raw.remove_suffix (1);

                const auto trimmed = trimLeft (raw);
                if (! trimmed.empty() && trimmed.front() == '!')
                    continue;
                if (skipBlank && trimmed.empty())
                    continue;

                line = raw;
                return true;
            }

            return false;
        }

        int line() const noexcept { return lineNumber; }

        static std::string_view trimLeft (std::string_view s)
        {
            while (! s.empty() && (s.front() == ' ' || s.front() == '\t'))
                s.remove_prefix (1);
            return s;
        }

    private:
        std::string_view text;
        std::size_t position = 0;
        int lineNumber = 0;
    };

    /** The first whitespace-separated word of a line. */
    std::string_view firstWord (std::string_view line)
    {
        line = LineReader::trimLeft (line);
        std::size_t end = 0;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        return line.substr (0, end);
    }

    template <typename Number>
    bool parseWhole (std::string_view word, Number& out)
    {
        if (! word.empty() && word.front() == '+')
            word.remove_prefix (1);
        if (word.empty())
            return false;
        const auto [ptr, ec] = std::from_chars (word.data(), word.data() + word.size(), out);
        return ec == std::errc() && ptr == word.data() + word.size();
    }

    bool parseDecimal (std::string_view word, double& out)
    {
        if (! word.empty() && word.front() == '+')
            word.remove_prefix (1);
        if (word.empty() || word.front() == '+')
            return false;
        const auto [ptr, ec] = std::from_chars (word.data(), word.data() + word.size(), out, std::chars_format::fixed);
        return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite (out);
    }

    template <typename Value>
    ParseResult<Value> refuse (int line, std::string reason)
    {
        ParseResult<Value> result;
        result.error = { line, std::move (reason) };
        return result;
    }

    /** A pitch word: cents with a decimal point, a ratio n/d, or a whole number n (n/1). */
    bool parsePitch (std::string_view word, double& cents, std::string& reason)
    {
        if (word.empty())
        {
            reason = "a pitch is missing";
            return false;
        }

        if (word.find ('.') != std::string_view::npos)
        {
            if (! parseDecimal (word, cents))
            {
                reason = "\"" + std::string (word) + "\" is not a number of cents";
                return false;
            }
        }
        else
        {
            const auto slash = word.find ('/');
            unsigned long long numerator = 0, denominator = 1;
            const auto numeratorWord = word.substr (0, slash);
            const bool numeratorOk = ! numeratorWord.empty() && numeratorWord.front() != '-' && parseWhole (numeratorWord, numerator);
            const bool denominatorOk = slash == std::string_view::npos
                                       || (slash + 1 < word.size() && word[slash + 1] != '-' && parseWhole (word.substr (slash + 1), denominator));
            if (! numeratorOk || ! denominatorOk)
            {
                reason = "\"" + std::string (word) + "\" is neither cents (with a decimal point) nor a ratio";
                return false;
            }
            if (numerator == 0 || denominator == 0)
            {
                reason = "the ratio " + std::string (word) + " is not positive";
                return false;
            }
            cents = 1200.0 * (std::log2 ((double) numerator) - std::log2 ((double) denominator));
        }

        if (std::abs (cents) > maxAbsCents)
        {
            reason = "the pitch " + std::string (word) + " is out of range";
            return false;
        }
        return true;
    }

    template <typename Number>
    bool readField (LineReader& reader, const char* what, Number low, Number high, Number& out, ParseError& error)
    {
        std::string_view line;
        if (! reader.next (line, true))
        {
            error = { reader.line(), std::string ("the file ends before the ") + what };
            return false;
        }

        const auto word = firstWord (line);
        if (! parseWhole (word, out) || out < low || out > high)
        {
            error = { reader.line(),
                      std::string ("the ") + what + " must be a whole number from " + std::to_string (low) + " to " + std::to_string (high)
                          + ", not \"" + std::string (word) + "\"" };
            return false;
        }
        return true;
    }

    long long floorDivide (long long a, long long b) noexcept
    {
        const auto q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }
} // namespace

//==============================================================================
double Scale::centsOfDegree (long long degree) const noexcept
{
    if (cents.empty())
        return 100.0 * (double) degree;

    const auto n = (long long) cents.size();
    const auto octave = floorDivide (degree, n);
    const auto step = degree - octave * n;
    return (step == 0 ? 0.0 : cents[(std::size_t) step - 1]) + (double) octave * period();
}

bool KeyboardMapping::degreeOfKey (int key, int scaleSize, long long& degree) const noexcept
{
    const long long offset = (long long) key - middleKey;
    if (size == 0)
    {
        degree = offset;
        return true;
    }

    const auto repeat = floorDivide (offset, size);
    const auto index = (std::size_t) (offset - repeat * size);
    if (index >= degrees.size() || degrees[index] == unmapped)
        return false;

    degree = degrees[index] + repeat * (octaveDegree > 0 ? octaveDegree : scaleSize);
    return true;
}

Scale Scale::twelveToneEqual()
{
    Scale s;
    s.description = "12-tone equal temperament";
    for (int i = 1; i <= 12; ++i)
        s.cents.push_back (100.0 * i);
    return s;
}

KeyboardMapping KeyboardMapping::linearFromMiddleC()
{
    KeyboardMapping m;
    m.referenceKey = 60;
    m.referenceHz = 440.0 * std::exp2 (-9.0 / 12.0);
    return m;
}

KeyboardMapping KeyboardMapping::standard()
{
    return {};
}

std::string ParseError::toString() const
{
    return "line " + std::to_string (line) + ": " + reason;
}

//==============================================================================
ParseResult<Scale> parseScale (std::string_view text)
{
    if (text.size() > maxTuningFileBytes)
        return refuse<Scale> (1, "the file is larger than a scale can be");

    LineReader reader (text);
    std::string_view line;
    Scale scale;

    if (! reader.next (line, false))
        return refuse<Scale> (reader.line(), "the file is empty: a description line is missing");
    scale.description = std::string (LineReader::trimLeft (line));

    int count = 0;
    if (! reader.next (line, true))
        return refuse<Scale> (reader.line(), "the file ends before the number of notes");
    if (const auto word = firstWord (line); ! parseWhole (word, count) || count < 1 || count > maxScaleSize)
        return refuse<Scale> (reader.line(), "the number of notes must be a whole number from 1 to " + std::to_string (maxScaleSize) + ", not \"" + std::string (word) + "\"");

    for (int i = 0; i < count; ++i)
    {
        if (! reader.next (line, true))
            return refuse<Scale> (reader.line(), "the file ends after " + std::to_string (i) + " of " + std::to_string (count) + " pitches");

        double cents = 0.0;
        std::string reason;
        if (! parsePitch (firstWord (line), cents, reason))
            return refuse<Scale> (reader.line(), reason);
        scale.cents.push_back (cents);
    }

    if (scale.period() <= 0.0)
        return refuse<Scale> (reader.line(), "the last pitch is the period and must lie above the 1/1");

    ParseResult<Scale> result;
    result.value = std::move (scale);
    return result;
}

ParseResult<KeyboardMapping> parseKeyboardMapping (std::string_view text)
{
    if (text.size() > maxTuningFileBytes)
        return refuse<KeyboardMapping> (1, "the file is larger than a keyboard mapping can be");

    LineReader reader (text);
    KeyboardMapping m;
    ParseError error;

    if (! readField (reader, "map size", 0, maxMapSize, m.size, error)
        || ! readField (reader, "first key", 0, 127, m.firstKey, error)
        || ! readField (reader, "last key", 0, 127, m.lastKey, error))
        return refuse<KeyboardMapping> (error.line, error.reason);

    if (m.lastKey < m.firstKey)
        return refuse<KeyboardMapping> (reader.line(), "the last key lies below the first key");

    if (! readField (reader, "middle key", 0, 127, m.middleKey, error)
        || ! readField (reader, "reference key", 0, 127, m.referenceKey, error))
        return refuse<KeyboardMapping> (error.line, error.reason);
    const int referenceKeyLine = reader.line();

    std::string_view line;
    if (! reader.next (line, true))
        return refuse<KeyboardMapping> (reader.line(), "the file ends before the reference frequency");
    if (const auto word = firstWord (line); ! parseDecimal (word, m.referenceHz))
        return refuse<KeyboardMapping> (reader.line(), "the reference frequency \"" + std::string (word) + "\" is not a number");
    if (! (m.referenceHz > 0.0 && m.referenceHz <= 100000.0))
        return refuse<KeyboardMapping> (reader.line(), "the reference frequency must lie above 0 Hz and at most 100000 Hz");

    if (! readField (reader, "formal-octave degree", 0, maxScaleSize, m.octaveDegree, error))
        return refuse<KeyboardMapping> (error.line, error.reason);

    // Entries left out at the end of the map are keys that play nothing.
    for (int i = 0; i < m.size; ++i)
    {
        if (! reader.next (line, true))
            break;

        const auto word = firstWord (line);
        int degree = 0;
        if (word == "x" || word == "X")
            m.degrees.push_back (KeyboardMapping::unmapped);
        else if (parseWhole (word, degree) && degree >= 0)
            m.degrees.push_back (degree);
        else
            return refuse<KeyboardMapping> (reader.line(), "a map entry must be a scale degree (0 or more) or x, not \"" + std::string (word) + "\"");
    }

    if (long long degree = 0; ! m.degreeOfKey (m.referenceKey, 1, degree))
        return refuse<KeyboardMapping> (referenceKeyLine, "the reference key " + std::to_string (m.referenceKey) + " falls on an unmapped entry of the map");

    ParseResult<KeyboardMapping> result;
    result.value = std::move (m);
    return result;
}

} // namespace gloomwick::dsp
