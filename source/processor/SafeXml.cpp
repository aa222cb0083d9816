#include "SafeXml.h"

#include <cstdint>
#include <cstring>

namespace gloomwick
{

namespace
{
    /** Strict UTF-8: every lead byte followed by exactly its continuation bytes, no
        overlong forms, no surrogates, nothing above U+10FFFF and no NUL. The
        framework's own check accepts a lead byte followed by another lead byte,
        after which its character iterator steps over the string's end.
    */
    bool isStrictUtf8 (const char* text, size_t length)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (text);

        for (size_t i = 0; i < length;)
        {
            const auto lead = bytes[i];

            if (lead == 0)
                return false;

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t extra;
            std::uint32_t codePoint;

            if (lead >= 0xc2 && lead <= 0xdf)
                extra = 1, codePoint = lead & 0x1fu;
            else if (lead >= 0xe0 && lead <= 0xef)
                extra = 2, codePoint = lead & 0x0fu;
            else if (lead >= 0xf0 && lead <= 0xf4)
                extra = 3, codePoint = lead & 0x07u;
            else
                return false;

            if (i + extra >= length)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                const auto next = bytes[i + k];
                if ((next & 0xc0u) != 0x80u)
                    return false;
                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if ((extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000)
                || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += extra + 1;
        }

        return true;
    }

    /** Nesting far beyond anything this program writes (three levels) is refused
        before the parser's recursion can exhaust the stack.
    */
    bool nestingIsReasonable (const char* text, size_t length)
    {
        constexpr int maxDepth = 64;
        auto depth = 0;

        for (size_t i = 0; i + 1 < length; ++i)
        {
            if (text[i] == '<')
            {
                const auto next = text[i + 1];

                if (next == '/')
                    --depth;
                else if (next != '?' && next != '!' && ++depth > maxDepth)
                    return false;
            }
            else if (text[i] == '/' && text[i + 1] == '>')
            {
                --depth;
            }
        }

        return true;
    }

    /** Markup beyond what this program writes is refused, where the framework's
        parser does not survive it:
        - a document type declaration: an entity that names itself recurses
          until the stack is gone, and entities that name others grow without
          bound; so any "<!" other than a comment or a CDATA section goes;
        - a processing instruction after the leading XML declaration: one
          followed by text inside an element makes the parser step back before
          it and read it again, for ever.
    */
    bool hasOnlyPlainMarkup (const char* text, size_t length)
    {
        const auto startsWith = [&] (size_t i, const char* prefix)
        {
            const auto n = std::strlen (prefix);
            return i + n <= length && std::memcmp (text + i, prefix, n) == 0;
        };

        size_t start = 0;
        while (start < length && juce::CharacterFunctions::isWhitespace (text[start]))
            ++start;

        for (size_t i = 0; i + 1 < length; ++i)
        {
            if (text[i] != '<')
                continue;

            if (text[i + 1] == '!' && ! startsWith (i, "<!--") && ! startsWith (i, "<![CDATA["))
                return false;

            if (text[i + 1] == '?' && ! (i == start && startsWith (i, "<?xml ")))
                return false;
        }

        return true;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* text, size_t length)
{
    // A byte order mark, as some text editors write, is not part of the text.
    if (text != nullptr && length >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
        text += 3, length -= 3;

    if (text == nullptr || length == 0
        || length > static_cast<size_t> (std::numeric_limits<int>::max())
        || ! isStrictUtf8 (text, length)
        || ! nestingIsReasonable (text, length)
        || ! hasOnlyPlainMarkup (text, length))
        return {};

    // Every document ends with '>'. The parser peeks up to three characters
    // past a '<' and would read beyond a text that stops right after one.
    const auto xmlText = juce::String::fromUTF8 (text, static_cast<int> (length)).trimEnd();
    if (! xmlText.endsWithChar ('>'))
        return {};

    return juce::parseXML (xmlText);
}

} // namespace gloomwick
