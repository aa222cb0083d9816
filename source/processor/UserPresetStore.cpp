#include "UserPresetStore.h"

#include "FactoryPresets.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace gloomwick
{

namespace
{
    /** Longest file name stem in bytes before the hash of a cut name is added;
        file systems allow 255 for the whole name.
    */
    constexpr size_t maxStemBytes = 180;

    bool mustBeEscaped (juce::juce_wchar c, bool first, bool last)
    {
        if (c < 0x20 || c == 0x7f || c == '%')
            return true;

        if (juce::String ("/\\:*?\"<>|").containsChar (c))
            return true;

        return (first && c == '.') || (last && (c == '.' || c == ' '));
    }

    juce::String escapeCharacter (juce::juce_wchar c)
    {
        char utf8[8] = {};
        const auto numBytes = juce::CharPointer_UTF8 (utf8).getBytesRequiredFor (c);
        juce::CharPointer_UTF8 (utf8).write (c);

        juce::String escaped;
        for (size_t i = 0; i < numBytes; ++i)
            escaped << '%' << juce::String::toHexString (static_cast<unsigned char> (utf8[i])).paddedLeft ('0', 2).toUpperCase();

        return escaped;
    }

    juce::String errorText (int error)
    {
        return juce::String (std::strerror (error));
    }

    juce::Result failWithFile (const juce::String& what, const juce::File& file, int error)
    {
        return juce::Result::fail (what + " " + UserPresetFile::quoted (file.getFullPathName(), 1000) + ": " + errorText (error) + ".");
    }

    /** "Name (3)" gives "Name" and 3; any other name gives itself and 1. */
    std::pair<juce::String, int> splitNumber (const juce::String& name)
    {
        if (name.endsWithChar (')'))
        {
            const auto open = name.lastIndexOf (" (");
            const auto digits = name.substring (open + 2, name.length() - 1);

            if (open > 0 && digits.isNotEmpty() && digits.length() < 6 && digits.containsOnly ("0123456789") && ! digits.startsWithChar ('0'))
                return { name.substring (0, open), digits.getIntValue() };
        }

        return { name, 1 };
    }
} // namespace

//==============================================================================
UserPresetStore::UserPresetStore (juce::File folderToUse)
    : folder (std::move (folderToUse))
{
}

juce::File UserPresetStore::getDefaultFolder()
{
    return getDefaultFolder (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}),
                             juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

juce::File UserPresetStore::getDefaultFolder (const juce::String& xdgDataHome, const juce::File& home)
{
    // XDG_DATA_HOME counts only when it is an absolute path; anything else falls back to ~/.local/share.
    const auto base = juce::File::isAbsolutePath (xdgDataHome) ? juce::File (xdgDataHome)
                                                               : home.getChildFile (".local/share");
    return base.getChildFile ("Gloomwick").getChildFile ("Presets");
}

juce::String UserPresetStore::fileNameForName (const juce::String& name)
{
    juce::String stem;
    size_t stemBytes = 0;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto first = p == name.getCharPointer();
        const auto c = p.getAndAdvance();
        const auto piece = mustBeEscaped (c, first, p.isEmpty()) ? escapeCharacter (c) : juce::String::charToString (c);
        const auto pieceBytes = piece.getNumBytesAsUTF8();

        if (stemBytes + pieceBytes > maxStemBytes)
        {
            // Cut between characters, and told apart from other long names
            // that start alike by a hash of the whole name (which also keeps a
            // dot or a space, which some file systems drop, off the end).
            stem << "~" << juce::String::toHexString (name.hashCode64()).paddedLeft ('0', 16);
            break;
        }

        stem << piece;
        stemBytes += pieceBytes;
    }

    return stem + UserPresetFile::extension;
}

bool UserPresetStore::holds (const juce::File& file) const
{
    return file.getParentDirectory() == folder && file.hasFileExtension (UserPresetFile::extension)
           && ! file.getFileName().startsWithChar ('.');
}

//==============================================================================
UserPresetStore::ScanResult UserPresetStore::scan() const
{
    ScanResult result;

    if (! folder.isDirectory())
        return result;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + UserPresetFile::extension, juce::File::findFiles))
    {
        const auto file = entry.getFile();

        // Hidden files are this store's temporary files, or someone else's.
        if (file.getFileName().startsWithChar ('.'))
            continue;

        UserPreset preset;
        const auto read = UserPresetFile::read (file, preset);

        if (read.wasOk())
            result.presets.push_back ({ std::move (preset), file });
        else
            result.warnings.add ("Skipped " + UserPresetFile::quoted (file.getFileName(), 1000) + ": it " + read.getErrorMessage() + ".");
    }

    std::sort (result.presets.begin(), result.presets.end(), [] (const Entry& a, const Entry& b)
               {
        const auto byName = a.preset.name.compareNatural (b.preset.name, false);
        return byName != 0 ? byName < 0 : a.file.getFileName() < b.file.getFileName(); });

    result.warnings.sortNatural();
    return result;
}

bool UserPresetStore::isFactoryName (const juce::String& name)
{
    const auto& presets = getFactoryPresets();
    return std::any_of (presets.begin(), presets.end(), [&name] (const FactoryPreset& factory)
                        { return factory.name.equalsIgnoreCase (name); });
}

juce::String UserPresetStore::nextFreeName (const juce::String& name) const
{
    return makeUnique (name, scan());
}

bool UserPresetStore::nameIsTaken (const juce::String& name, const ScanResult& existing, const juce::File& ignore) const
{
    if (isFactoryName (name))
        return true;

    for (const auto& entry : existing.presets)
        if (entry.file != ignore && entry.preset.name.equalsIgnoreCase (name))
            return true;

    const auto file = folder.getChildFile (fileNameForName (name));
    return file != ignore && file.exists();
}

juce::String UserPresetStore::makeUnique (const juce::String& name, const ScanResult& existing) const
{
    if (! nameIsTaken (name, existing, {}))
        return name;

    const auto [base, number] = splitNumber (name);

    for (auto n = juce::jmax (2, number + 1);; ++n)
    {
        const auto candidate = base + " (" + juce::String (n) + ")";

        if (! nameIsTaken (candidate, existing, {}))
            return candidate;
    }
}

juce::Result UserPresetStore::createFolder() const
{
    if (folder.isDirectory())
        return juce::Result::ok();

    const auto created = folder.createDirectory();

    if (created.failed() || ! folder.isDirectory())
        return juce::Result::fail ("Cannot create the presets folder " + UserPresetFile::quoted (folder.getFullPathName(), 1000)
                                   + (created.failed() ? ": " + created.getErrorMessage() : juce::String()) + ".");

    return juce::Result::ok();
}

//==============================================================================
juce::Result UserPresetStore::writeAtomically (const juce::File& target, const juce::String& text)
{
    const auto folderOfTarget = target.getParentDirectory();

    if (! folderOfTarget.isDirectory())
        return juce::Result::fail ("The folder " + UserPresetFile::quoted (folderOfTarget.getFullPathName(), 1000) + " does not exist.");

    // Hidden, in the same folder (a rename is atomic only within one file
    // system), and never an existing file.
    juce::File temporary;
    int fd = -1;
    auto error = 0;

    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt)
    {
        temporary = folderOfTarget.getChildFile ("." + target.getFileName() + "."
                                                 + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        error = errno;

        if (fd < 0 && error != EEXIST)
            break;
    }

    if (fd < 0)
        return failWithFile ("Cannot write in the folder", folderOfTarget, error);

    const auto* bytes = text.toRawUTF8();
    auto remaining = text.getNumBytesAsUTF8();
    error = 0;

    while (remaining > 0)
    {
        const auto written = ::write (fd, bytes, remaining);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            error = written < 0 ? errno : EIO;
            break;
        }

        bytes += written;
        remaining -= static_cast<size_t> (written);
    }

    // Flushed to the disk before the rename, so that after a crash the name
    // never points at a file whose contents were not written yet.
    if (error == 0 && ::fsync (fd) != 0)
        error = errno;

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error == 0 && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failWithFile ("Could not save", target, error);
    }

    // The rename itself reaches the disk with the folder's own entry.
    if (const auto dirFd = ::open (folderOfTarget.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }

    return juce::Result::ok();
}

juce::Result UserPresetStore::saveAsNew (UserPreset& preset, juce::File& savedFile)
{
    if (const auto r = UserPresetFile::checkName (preset.name); r.failed())
        return r;

    if (const auto r = createFolder(); r.failed())
        return r;

    auto toSave = preset;
    toSave.name = makeUnique (preset.name, scan());
    const auto file = folder.getChildFile (fileNameForName (toSave.name));

    if (const auto r = writeAtomically (file, UserPresetFile::toText (toSave)); r.failed())
        return r;

    preset = toSave;
    savedFile = file;
    return juce::Result::ok();
}

juce::Result UserPresetStore::overwrite (const juce::File& file, const UserPreset& preset)
{
    if (! holds (file))
        return juce::Result::fail (UserPresetFile::quoted (file.getFullPathName(), 1000) + " is not a preset file in " + UserPresetFile::quoted (folder.getFullPathName(), 1000) + ".");

    if (const auto r = UserPresetFile::checkName (preset.name); r.failed())
        return r;

    if (const auto r = createFolder(); r.failed())
        return r;

    return writeAtomically (file, UserPresetFile::toText (preset));
}

juce::Result UserPresetStore::rename (const juce::File& file, const juce::String& newName, juce::File& renamedFile)
{
    if (! holds (file))
        return juce::Result::fail (UserPresetFile::quoted (file.getFullPathName(), 1000) + " is not a preset file in " + UserPresetFile::quoted (folder.getFullPathName(), 1000) + ".");

    if (const auto r = UserPresetFile::checkName (newName); r.failed())
        return r;

    UserPreset preset;
    if (const auto r = UserPresetFile::read (file, preset); r.failed())
        return juce::Result::fail (UserPresetFile::quoted (file.getFileName(), 1000) + " " + r.getErrorMessage() + ".");

    if (isFactoryName (newName))
        return juce::Result::fail (UserPresetFile::quoted (newName, 1000) + " is the name of a factory preset; choose another.");

    if (nameIsTaken (newName, scan(), file))
        return juce::Result::fail ("A preset called " + UserPresetFile::quoted (newName, 1000) + " already exists.");

    preset.name = newName;
    const auto target = folder.getChildFile (fileNameForName (newName));

    // The new file is complete before the old one goes, so a failure on the
    // way leaves the preset under one name or the other.
    if (const auto r = writeAtomically (target, UserPresetFile::toText (preset)); r.failed())
        return r;

    if (target != file && ! file.deleteFile())
        return juce::Result::fail ("Saved as " + UserPresetFile::quoted (target.getFileName(), 1000) + ", but the old file " + UserPresetFile::quoted (file.getFileName(), 1000) + " could not be removed.");

    renamedFile = target;
    return juce::Result::ok();
}

juce::Result UserPresetStore::remove (const juce::File& file)
{
    if (! holds (file))
        return juce::Result::fail (UserPresetFile::quoted (file.getFullPathName(), 1000) + " is not a preset file in " + UserPresetFile::quoted (folder.getFullPathName(), 1000) + ".");

    if (! file.existsAsFile())
        return juce::Result::fail ("The preset file " + UserPresetFile::quoted (file.getFileName(), 1000) + " no longer exists.");

    if (::unlink (file.getFullPathName().toRawUTF8()) != 0)
        return failWithFile ("Cannot delete", file, errno);

    return juce::Result::ok();
}

juce::Result UserPresetStore::importFile (const juce::File& source, UserPreset& imported, juce::File& importedFile)
{
    UserPreset preset;
    if (const auto r = UserPresetFile::read (source, preset); r.failed())
        return juce::Result::fail (UserPresetFile::quoted (source.getFileName(), 1000) + " " + r.getErrorMessage() + ".");

    // Written afresh rather than copied byte for byte: what lands in the
    // folder is exactly what was read and checked.
    if (const auto r = saveAsNew (preset, importedFile); r.failed())
        return r;

    imported = preset;
    return juce::Result::ok();
}

juce::Result UserPresetStore::exportTo (const UserPreset& preset, const juce::File& destination)
{
    if (destination.isDirectory())
        return juce::Result::fail (UserPresetFile::quoted (destination.getFullPathName(), 1000) + " is a folder.");

    return writeAtomically (destination, UserPresetFile::toText (preset));
}

} // namespace gloomwick
