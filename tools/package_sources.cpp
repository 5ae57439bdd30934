// Gathering a package's entries: from files and folder trees on disk, or from
// an existing ZIP whose central directory is read raw, so that names stored
// in code page 437 are converted before any juce::String sees their bytes
// (the framework's UTF-8 functions read past the end of malformed text).
#include "tools/package_maker.h"

#include "package/entry_reading.h"
#include "package/utf8_text.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
// The whole of `bytes` converted from `charset` to UTF-8 by the C library's
// iconv; nothing when a byte sequence is invalid in `charset`.
std::optional<std::string> toUtf8 (const void* bytes, size_t size, const char* charset)
{
    // When iconv has no conversion from `charset` to UTF-8, the result is nothing, the same as for
    // invalid bytes.
    auto cd = iconv_open ("UTF-8", charset);
    if (cd == (iconv_t) -1)
        return {};
    // The buffer allows four UTF-8 bytes per input byte, plus four. For a one-byte-per-character
    // charset such as CP437, a 10-byte name gets 44 bytes, so a single iconv call converts
    // everything.
    std::string in (static_cast<const char*> (bytes), size), out (size * 4 + 4, '\0');
    auto* inPtr = in.data();
    auto* outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const auto converted = iconv (cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close (cd);
    // A failed call or unconverted input left over (such as an incomplete sequence at the end)
    // gives nothing rather than a partial name.
    if (converted == (size_t) -1 || inLeft != 0)
        return {};
    // outLeft counts the unused bytes at the end of the buffer, so this trims `out` to the bytes
    // iconv wrote.
    out.resize (out.size() - outLeft);
    return out;
}

// Info-ZIP's Unicode path extra field (0x7075): version 1, the CRC-32 of the
// stored name it stands for, then the name in UTF-8.
std::optional<juce::String> unicodePathField (const ZipDirectoryRecord& record)
{
    const auto* extra = static_cast<const juce::uint8*> (record.extraField.getData());
    const auto size = record.extraField.getSize();
    // Each extra-field block is a 2-byte id and a 2-byte length, followed by that many bytes. The
    // loop stops when fewer than 4 bytes remain for a block header.
    for (size_t pos = 0; pos + 4 <= size;)
    {
        const auto id = juce::ByteOrder::littleEndianShort (extra + pos);
        const size_t length = juce::ByteOrder::littleEndianShort (extra + pos + 2);
        // A block whose length runs past the end stops the scan, because no later block can be
        // located.
        if (pos + 4 + length > size)
            break;
        // Five bytes is the minimum: one version byte and the 4-byte CRC. The name itself may be
        // empty.
        if (id == 0x7075 && length >= 5 && extra[pos + 4] == 1)
        {
            // The field applies only when its CRC matches that of the stored raw name. A path left
            // over from before the entry was renamed is therefore ignored.
            const auto nameCrc = (juce::uint32) crc32 (0, static_cast<const Bytef*> (record.rawName.getData()),
                                                        (uInt) record.rawName.getSize());
            // The name starts 9 bytes into the block (4 header, 1 version, 4 CRC) and runs for
            // length - 5 bytes.
            if (juce::ByteOrder::littleEndianInt (extra + pos + 5) == nameCrc)
                return validUtf8 (extra + pos + 9, length - 5);
        }
        pos += 4 + length;
    }
    return {};
}

// The entry's bytes as the installer reads them, checked against the record.
std::optional<juce::MemoryBlock> readEntryData (const juce::MemoryBlock& zip, const ZipDirectoryRecord& record,
                                                const juce::String& name, juce::StringArray& problems)
{
    const auto* bytes = static_cast<const char*> (zip.getData());
    const auto size = (juce::int64) zip.getSize();
    const juce::int64 header = record.localHeaderOffset;

    // Bit 0 of the general purpose flags marks an encrypted entry.
    if ((record.flags & 1) != 0)
        return problems.add (name + " is encrypted: the maker cannot read it"), std::nullopt;
    if (record.method != 0 && record.method != 8)
        return problems.add (name + " uses compression method " + juce::String (record.method)
                             + ": the maker reads only stored (0) and deflated (8) entries"), std::nullopt;
    // The local header has a 30-byte fixed part that begins with the local file header signature.
    // It is checked at the offset the central directory gives.
    if (header + 30 > size || juce::ByteOrder::littleEndianInt (bytes + header) != 0x04034b50)
        return problems.add (name + " has no local header at offset " + juce::String (header)), std::nullopt;
    // The name and extra lengths are read from the local header, not the central record, because
    // the two may differ. For example, a header at offset 100 with a 12-byte name and an 8-byte
    // extra field puts the data at 150.
    const auto start = header + 30 + juce::ByteOrder::littleEndianShort (bytes + header + 26)
                     + juce::ByteOrder::littleEndianShort (bytes + header + 28);
    if (start + (juce::int64) record.compressedSize > size)
        return problems.add (name + "'s data runs past the end of the file"), std::nullopt;

    juce::MemoryBlock data;
    if (record.method == 0)
    {
        // For a stored entry, the compressed size is the data's size.
        data.append (bytes + start, record.compressedSize);
    }
    else
    {
        // The stream reads `zip`'s bytes in place. The deflate format is raw, with no zlib or gzip
        // header, which is how ZIP stores it.
        juce::MemoryInputStream compressed (bytes + start, record.compressedSize, false);
        juce::GZIPDecompressorInputStream inflater (&compressed, false, juce::GZIPDecompressorInputStream::deflateFormat,
                                                    record.uncompressedSize);
        readWholeEntry (inflater, data);
    }

    // Comparing both size and CRC catches truncated or corrupt deflate streams as well as damaged
    // stored data.
    const auto crc = (juce::uint32) crc32 (0, static_cast<const Bytef*> (data.getData()), (uInt) data.getSize());
    if (data.getSize() != record.uncompressedSize || crc != record.crc)
        return problems.add (name + " is damaged: its data does not match its stored size and CRC-32"), std::nullopt;
    return data;
}

bool containsNul (const void* bytes, size_t size)
{
    // Empty input holds no NUL, and memchr is never called on the possibly null data of an empty
    // block.
    return size != 0 && std::memchr (bytes, '\0', size) != nullptr;
}

bool isUnixLink (const ZipDirectoryRecord& record)
{
    // The top four bits of the external attributes hold the Unix file type. For example, the mode
    // 0120777 written for links sits in the high 16 bits as 0xA1FF0000, and shifting right by 28
    // leaves 0xA.
    return (record.externalAttributes >> 28) == 0xA;
}

// The file system's names are bytes. They are listed with readdir and
// checked before the framework sees them: it builds names as if they were
// UTF-8, and the text of one that is not overruns its string functions.
struct FolderChild
{
    std::string name;
    bool isLink = false, isFolder = false;
};

std::vector<FolderChild> listFolder (const std::string& path)
{
    std::vector<FolderChild> children;
    // The deleter closes the directory on every return path.
    std::unique_ptr<DIR, int (*) (DIR*)> dir (::opendir (path.c_str()), ::closedir);
    // A folder that cannot be opened yields no children and records no problem.
    if (dir == nullptr)
        return children;
    while (const auto* entry = ::readdir (dir.get()))
    {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;   // ".", ".." and hidden files (.DS_Store, .git)
        // lstat rather than stat, so a link to a folder is listed as a link and not descended
        // into. A child that vanishes before lstat is skipped.
        struct stat info {};
        if (::lstat ((path + "/" + name).c_str(), &info) != 0)
            continue;
        children.push_back ({ name, S_ISLNK (info.st_mode), S_ISDIR (info.st_mode) });
    }
    // Byte order of the names, the same on every machine.
    std::sort (children.begin(), children.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });
    return children;
}

// Gives the name, or records a problem against the whole path (shown lossily) and gives nothing,
// so the child is left out.
std::optional<juce::String> usableName (const std::string& bytes, const std::string& path, PackageContents& contents)
{
    if (auto name = validUtf8 (bytes.data(), bytes.size()))
        return name;
    contents.problems.add (fromUtf8Lossy (path.data(), path.size())
                           + " has a name or link target that is not valid UTF-8 (a legacy code page?): rename it");
    return {};
}

void addTreeAt (PackageContents& contents, const std::string& path, const juce::String& prefix)
{
    // The folder's own entry goes in before its contents, in the order normalisation requires. The
    // top-level call with an empty prefix makes none.
    if (prefix.isNotEmpty())
        contents.set ({ prefix, {}, false });

    for (const auto& child : listFolder (path))
    {
        const auto childPath = path + "/" + child.name;
        const auto name = usableName (child.name, childPath, contents);
        if (! name)
            continue;
        if (child.isLink)
        {
            // readlink does not NUL-terminate and returns the length it wrote. A failure (-1)
            // leaves an empty target.
            std::string target (4096, '\0');
            const auto length = ::readlink (childPath.c_str(), target.data(), target.size());
            target.resize (length > 0 ? (size_t) length : 0);
            // The target text passes the same UTF-8 check as names and becomes the link entry's
            // data.
            if (const auto text = usableName (target, childPath, contents))
                contents.set ({ prefix + *name, juce::MemoryBlock (text->toRawUTF8(), text->getNumBytesAsUTF8()), true });
        }
        else if (child.isFolder)
        {
            // Depth-first recursion on the byte path keeps each subfolder's entries directly after
            // its folder entry.
            addTreeAt (contents, childPath, prefix + *name + "/");
        }
        else
        {
            // The path is built only from the folder's path and names that passed the UTF-8 check.
            // addFile follows links, which matters only for the root case, since links here are
            // handled above.
            addFile (contents, juce::File (juce::String::fromUTF8 (childPath.data(), (int) childPath.size())), prefix + *name);
        }
    }
}
}

std::optional<juce::String> validUtf8 (const void* bytes, size_t size)
{
    if (containsNul (bytes, size))
        return {};
    // No juce::String is built until both the NUL check and the UTF-8 check pass.
    if (! isValidUtf8 (static_cast<const char*> (bytes), size))
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (bytes), (int) size);
}

// The order matters. The UTF-8 flag admits no fallback; an unflagged name then tries the Unicode
// path field, valid UTF-8, and only then code page 437.
std::optional<juce::String> decodeEntryName (const ZipDirectoryRecord& record, bool& convertedFrom437)
{
    convertedFrom437 = false;
    const auto* raw = record.rawName.getData();
    const auto size = record.rawName.getSize();
    // Bit 11 of the general purpose flags is the ZIP language-encoding (UTF-8) flag.
    constexpr juce::uint16 utf8Flag = 1 << 11;

    if ((record.flags & utf8Flag) != 0)
        return validUtf8 (raw, size);
    if (auto unicode = unicodePathField (record))
        return unicode;
    if (auto utf8 = validUtf8 (raw, size))
        return utf8;
    // CP437 conversion would keep a NUL byte, so such names are refused before converting.
    if (containsNul (raw, size))
        return {};
    if (const auto converted = toUtf8 (raw, size, "CP437"))
    {
        convertedFrom437 = true;
        return juce::String::fromUTF8 (converted->data(), (int) converted->size());
    }
    return {};
}

void addZip (PackageContents& contents, const juce::MemoryBlock& zip, const juce::String& sourceName)
{
    // Directory problems are copied with the source name in front. Whatever records were read are
    // still processed.
    PackageCheckResult directoryProblems;
    const auto records = readZipDirectory (zip, directoryProblems);
    for (const auto& problem : directoryProblems.problems)
        contents.problems.add (sourceName + ": " + problem.text);

    // The entry is named by its 1-based position, because its name could not be decoded.
    int index = 0;
    for (const auto& record : records)
    {
        ++index;
        bool converted = false;
        const auto name = decodeEntryName (record, converted);
        if (! name)
        {
            contents.problems.add (sourceName + ": the name of entry " + juce::String (index)
                                   + ((record.flags & (1 << 11)) != 0 ? " is flagged UTF-8 but is not valid UTF-8"
                                                                      : " holds a NUL byte"));
            continue;
        }
        contents.namesFrom437 += converted ? 1 : 0;
        // push_back rather than set, so duplicate names from the ZIP are all kept. An entry whose
        // data fails to read is dropped, and its problem is recorded.
        if (auto data = readEntryData (zip, record, *name, contents.problems))
            contents.entries.push_back ({ *name, std::move (*data), isUnixLink (record) });
    }
}

void addTree (PackageContents& contents, const juce::File& folder, const juce::String& prefix)
{
    if (! folder.isDirectory())
        return contents.problems.add (folder.getFullPathName() + " is not a folder");
    // toStdString gives the path's UTF-8 bytes, which listFolder and lstat use directly.
    addTreeAt (contents, folder.getFullPathName().toStdString(), prefix);
}

void addFile (PackageContents& contents, const juce::File& file, const juce::String& name)
{
    juce::MemoryBlock data;
    // existsAsFile and loadFileAsData both follow symbolic links, so a link contributes its
    // target's bytes.
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return contents.problems.add ("cannot read " + file.getFullPathName());
    // set replaces an entry of the same name in place. A file added after a ZIP or tree therefore
    // overrides the earlier entry without moving it.
    contents.set ({ name, std::move (data), false });
}
