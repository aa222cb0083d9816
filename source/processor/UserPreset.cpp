#include "UserPreset.h"

#include "FactoryPresets.h"
#include "SafeXml.h"

#include <algorithm>
#include <cmath>

namespace gloomwick
{

namespace
{
    constexpr const char* macroAttributes[] = { "groove", "fright", "neon", "punch", "space", "age" };

    /** Values are kept to the parameters' step, so that what is written is what
        the knob will show and a file reads back exactly as it was saved.
    */
    float toStep (float value) noexcept
    {
        return static_cast<float> (std::round (static_cast<double> (value) * 10.0) / 10.0);
    }

    juce::String formatValue (float value)
    {
        return juce::String (toStep (value), 1);
    }

    /** A decimal number and nothing else: optional sign, digits with an optional
        fraction, an optional exponent. The framework's conversion would read
        "5xyz" as 5 and "nan" as 0; neither is a value anyone wrote on purpose.
    */
    bool isPlainNumber (const juce::String& text)
    {
        auto p = text.getCharPointer();
        auto digits = 0;

        if (*p == '+' || *p == '-')
            ++p;

        for (; juce::CharacterFunctions::isDigit (*p); ++p)
            ++digits;

        if (*p == '.')
            for (++p; juce::CharacterFunctions::isDigit (*p); ++p)
                ++digits;

        if (digits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            if (! juce::CharacterFunctions::isDigit (*p))
                return false;

            while (juce::CharacterFunctions::isDigit (*p))
                ++p;
        }

        return p.isEmpty();
    }

    juce::Result readValue (const juce::XmlElement* element,
                            const char* elementName,
                            const char* attribute,
                            float minimum,
                            float maximum,
                            float& result)
    {
        const auto where = juce::String ("<") + elementName + "> " + attribute;

        if (element == nullptr || ! element->hasAttribute (attribute))
            return juce::Result::fail ("is damaged: " + where + " is missing");

        const auto text = element->getStringAttribute (attribute).trim();
        const auto value = text.getDoubleValue();

        if (! isPlainNumber (text) || ! std::isfinite (value))
            return juce::Result::fail ("is damaged: " + where + " is " + UserPresetFile::quoted (text) + ", not a number");

        result = toStep (juce::jlimit (minimum, maximum, static_cast<float> (value)));
        return juce::Result::ok();
    }

    juce::Result readSwitch (const juce::XmlElement* element, const char* attribute, bool& result)
    {
        const auto text = element != nullptr ? element->getStringAttribute (attribute).trim() : juce::String();

        if (text == "on" || text == "1" || text == "true")
            result = true;
        else if (text == "off" || text == "0" || text == "false")
            result = false;
        else
            return juce::Result::fail (juce::String ("is damaged: <Master> ") + attribute + " is neither on nor off");

        return juce::Result::ok();
    }

    /** By name when the name is the table's, else by index: see the header. */
    juce::Result readFactoryPreset (const juce::XmlElement* element, int& result)
    {
        if (element == nullptr)
            return juce::Result::fail ("is damaged: it names no factory preset");

        const auto& presets = getFactoryPresets();
        const auto name = element->getStringAttribute ("name");

        for (size_t i = 0; i < presets.size(); ++i)
        {
            if (presets[i].name == name)
            {
                result = static_cast<int> (i);
                return juce::Result::ok();
            }
        }

        const auto indexText = element->getStringAttribute ("index").trim();

        if (indexText.containsOnly ("0123456789") && indexText.length() > 0 && indexText.length() < 4)
        {
            const auto index = indexText.getIntValue();

            if (juce::isPositiveAndBelow (index, static_cast<int> (presets.size())))
            {
                result = index;
                return juce::Result::ok();
            }
        }

        return juce::Result::fail ("starts from a factory preset this version does not have (" + UserPresetFile::quoted (name) + ")");
    }
    /** The framework's writer turns every character beyond ASCII into a
        numeric reference; a file meant for people keeps "Glöckchen" and "鐘"
        as they are. Only what XML requires is escaped, plus the control
        characters, which a reader would otherwise not see.
    */
    void writeEscaped (juce::String& out, const juce::String& text, bool inAttribute)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            switch (c)
            {
                case '&':
                    out << "&amp;";
                    break;
                case '<':
                    out << "&lt;";
                    break;
                case '>':
                    out << "&gt;";
                    break;
                case '"':
                    out << "&quot;";
                    break;
                default:
                    if ((c < 0x20 && ! (c == '\n' && ! inAttribute)) || c == 0x7f)
                        out << "&#" << static_cast<int> (c) << ';';
                    else
                        out << juce::String::charToString (c);
                    break;
            }
        }
    }

    /** One element per line, two spaces per level; text stays inline. */
    void writeElement (juce::String& out, const juce::XmlElement& element, int depth)
    {
        const auto indent = juce::String::repeatedString (" ", depth * 2);
        out << indent << '<' << element.getTagName();

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            out << ' ' << element.getAttributeName (i) << "=\"";
            writeEscaped (out, element.getAttributeValue (i), true);
            out << '"';
        }

        if (element.getFirstChildElement() == nullptr)
        {
            out << "/>\n";
            return;
        }

        out << '>';

        if (element.getFirstChildElement()->isTextElement())
        {
            writeEscaped (out, element.getAllSubText(), false);
        }
        else
        {
            out << '\n';
            for (auto* child : element.getChildIterator())
                writeElement (out, *child, depth + 1);
            out << indent;
        }

        out << "</" << element.getTagName() << ">\n";
    }
} // namespace

//==============================================================================
bool UserPreset::soundsLike (const UserPreset& other) const noexcept
{
    return factoryIndex == other.factoryIndex && macros == other.macros
           && juce::exactlyEqual (volume, other.volume) && tempoSync == other.tempoSync;
}

bool UserPreset::operator== (const UserPreset& other) const noexcept
{
    return name == other.name && note == other.note && soundsLike (other);
}

//==============================================================================
juce::String UserPresetFile::quoted (const juce::String& text, int maxLength)
{
    juce::String shown;

    for (auto p = text.getCharPointer(); ! p.isEmpty() && shown.length() < maxLength;)
    {
        const auto c = p.getAndAdvance();
        const auto breaksTheLine = c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
        shown << (breaksTheLine ? juce::String (" ") : juce::String::charToString (c));
    }

    return "\"" + shown + (text.length() > maxLength ? "...\"" : "\"");
}

juce::Result UserPresetFile::checkName (const juce::String& name)
{
    if (name.trim().isEmpty())
        return juce::Result::fail ("A preset needs a name.");

    if (name != name.trim())
        return juce::Result::fail ("A preset name cannot begin or end with a space.");

    if (name.length() > maxNameLength)
        return juce::Result::fail ("A preset name can be at most " + juce::String (maxNameLength) + " characters long.");

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // C0 and C1 controls, and the line and paragraph separators: a name is
        // shown on one line and must not be able to fake another.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029)
            return juce::Result::fail ("A preset name cannot contain control characters such as a line break.");
    }

    return juce::Result::ok();
}

std::unique_ptr<juce::XmlElement> UserPresetFile::toXml (const UserPreset& preset)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("formatVersion", formatVersion);
    root->setAttribute ("name", preset.name);

    if (preset.note.isNotEmpty())
        root->createNewChildElement ("Note")->addTextElement (preset.note);

    const auto& presets = getFactoryPresets();
    const auto index = juce::jlimit (0, static_cast<int> (presets.size()) - 1, preset.factoryIndex);
    auto* factory = root->createNewChildElement ("Factory");
    factory->setAttribute ("index", index);
    factory->setAttribute ("name", presets[static_cast<size_t> (index)].name);

    auto* macros = root->createNewChildElement ("Macros");
    for (size_t i = 0; i < preset.macros.size(); ++i)
        macros->setAttribute (macroAttributes[i], formatValue (juce::jlimit (macroMin, macroMax, preset.macros[i])));

    auto* master = root->createNewChildElement ("Master");
    master->setAttribute ("volume", formatValue (juce::jlimit (volumeMin, volumeMax, preset.volume)));
    master->setAttribute ("tempoSync", preset.tempoSync ? "on" : "off");

    return root;
}

juce::String UserPresetFile::toText (const UserPreset& preset)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n");
    writeElement (text, *toXml (preset), 0);
    return text;
}

juce::Result UserPresetFile::fromXml (const juce::XmlElement& root, UserPreset& result)
{
    if (! root.hasTagName (rootTag))
        return juce::Result::fail ("is not a Gloomwick preset");

    const auto versionText = root.getStringAttribute ("formatVersion").trim();
    if (versionText.isEmpty() || ! versionText.containsOnly ("0123456789") || versionText.length() > 6)
        return juce::Result::fail ("is damaged: its format version is missing or not a whole number");

    const auto version = versionText.getIntValue();
    if (version > formatVersion)
        return juce::Result::fail ("was saved by a newer Gloomwick (preset format " + juce::String (version)
                                   + "; this version reads format " + juce::String (formatVersion) + ")");

    if (version < 1)
        return juce::Result::fail ("is damaged: format version " + juce::String (version) + " does not exist");

    UserPreset preset;
    preset.name = root.getStringAttribute ("name");

    if (const auto nameCheck = checkName (preset.name); nameCheck.failed())
        return juce::Result::fail ("has no usable name: " + nameCheck.getErrorMessage());

    if (auto* note = root.getChildByName ("Note"))
        preset.note = note->getAllSubText();

    if (const auto r = readFactoryPreset (root.getChildByName ("Factory"), preset.factoryIndex); r.failed())
        return r;

    const auto* macros = root.getChildByName ("Macros");
    for (size_t i = 0; i < preset.macros.size(); ++i)
        if (const auto r = readValue (macros, "Macros", macroAttributes[i], macroMin, macroMax, preset.macros[i]); r.failed())
            return r;

    const auto* master = root.getChildByName ("Master");
    if (const auto r = readValue (master, "Master", "volume", volumeMin, volumeMax, preset.volume); r.failed())
        return r;

    if (const auto r = readSwitch (master, "tempoSync", preset.tempoSync); r.failed())
        return r;

    result = std::move (preset);
    return juce::Result::ok();
}

juce::Result UserPresetFile::parse (const void* data, size_t size, UserPreset& result)
{
    if (data == nullptr || size == 0)
        return juce::Result::fail ("is empty");

    if (size > static_cast<size_t> (maxFileBytes))
        return juce::Result::fail ("is too large to be a preset (over " + juce::String (maxFileBytes / 1024) + " kB)");

    const auto xml = parseUntrustedXml (static_cast<const char*> (data), size);

    if (xml == nullptr)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        const auto blank = std::all_of (bytes, bytes + size, [] (unsigned char c)
                                        { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        return juce::Result::fail (blank ? "is empty" : "is damaged or cut short (not readable XML)");
    }

    return fromXml (*xml, result);
}

juce::Result UserPresetFile::read (const juce::File& file, UserPreset& result)
{
    if (file.isDirectory())
        return juce::Result::fail ("is a folder, not a preset file");

    if (! file.existsAsFile())
        return juce::Result::fail ("does not exist");

    if (file.getSize() > maxFileBytes)
        return juce::Result::fail ("is too large to be a preset (over " + juce::String (maxFileBytes / 1024) + " kB)");

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return juce::Result::fail ("cannot be opened: " + in.getStatus().getErrorMessage());

    // The file may have grown since its size was asked: read at most one byte
    // more than the limit, so that parse() sees it is too large.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maxFileBytes + 1));
    return parse (bytes.getData(), bytes.getSize(), result);
}

} // namespace gloomwick
