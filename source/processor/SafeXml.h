#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace gloomwick
{

/** Parses XML text that came from outside: a host, a project file, a preset
    file someone sent. The framework's parser assumes well-formed input in
    places, so text it does not survive is refused before it gets there: text
    that is not strict UTF-8 or holds a NUL (the parser reads past the end of
    one that stops inside a multi-byte character), absurd nesting (its
    recursion exhausts the stack) and text that does not end with '>' (it reads
    past the end of one that stops right after a '<'), any document type
    declaration (its entities can recurse without end) and any processing
    instruction but the leading XML declaration (one followed by text inside an
    element makes it loop for ever).

    Returns nothing for refused or unparsable text.
*/
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* text, size_t length);

} // namespace gloomwick
