#include "tools/package_check.h"

#include "engine/entry_paths.h"
#include "package/entry_reading.h"
#include "package/utf8_text.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace
{
using Severity = PackageProblem::Severity;
using Kind = PackageProblem::Kind;

void report (PackageCheckResult& result, Severity severity, Kind kind, const juce::String& entry,
             const juce::String& text, int exitCode = 0)
{
    result.problems.push_back ({ severity, kind, entry, text, exitCode });
}

void error (PackageCheckResult& result, Kind kind, const juce::String& entry, const juce::String& text, int exitCode = 0)
{
    report (result, Severity::error, kind, entry, text, exitCode);
}

void warning (PackageCheckResult& result, Kind kind, const juce::String& entry, const juce::String& text)
{
    report (result, Severity::warning, kind, entry, text);
}

//==============================================================================
// The archive as the central directory describes it. juce::ZipFile reads the
// same records but keeps the CRC-32, the compressed size, the compression
// method and the flags to itself, so they are read here a second time,
// record by record as ZipFile::init() walks them.

constexpr juce::uint32 endRecordSignature = 0x06054b50;
constexpr juce::uint32 centralRecordSignature = 0x02014b50;
constexpr juce::uint32 localHeaderSignature = 0x04034b50;
constexpr juce::uint32 zip64Marker = 0xffffffff;

juce::uint16 read16 (const char* p) { return juce::ByteOrder::littleEndianShort (p); }
juce::uint32 read32 (const char* p) { return juce::ByteOrder::littleEndianInt (p); }

struct Entry
{
    juce::String name;      // always valid UTF-8: U+FFFD where the stored bytes were not
    std::string rawName;    // the stored bytes, as the installer's reader builds its name from them
    bool validName = true;
    juce::uint16 flags = 0, method = 0;
    juce::uint32 crc = 0, compressedSize = 0, uncompressedSize = 0;
    juce::uint32 externalAttributes = 0, localHeaderOffset = 0;

    // What the installer reads from the entry: its size, and the bytes
    // themselves for the entries whose content it interprets.
    juce::int64 dataSize = -1;
    juce::MemoryBlock data;

    bool isFolder() const { return name.endsWithChar ('/') || name.endsWithChar ('\\'); }
    // The link type in the Unix mode bits, as juce::ZipFile decides it.
    bool isLink() const { return (externalAttributes >> 28) == 0xA; }
    // Empty as stored and as read; a damaged entry is reported as such.
    bool isEmptyFile() const { return ! isFolder() && uncompressedSize == 0 && dataSize == 0; }
    juce::String dataAsText() const { return textFromPackageBytes (data.getData(), data.getSize()); }
};

// Names the installer cannot use as they are. The framework's string
// functions overrun on malformed UTF-8, so the installer refuses such a
// name; code page 437, which older Windows tools write without setting the
// UTF-8 flag (bit 11), is the usual source.
void reportNameEncoding (const Entry& e, const char* bytes, size_t length, PackageCheckResult& result)
{
    const bool utf8Flag = (e.flags & 0x800) != 0;
    const bool ascii = std::all_of (bytes, bytes + length, [] (char c) { return (unsigned char) c < 0x80; });
    const auto remake = juce::String (" Re-make the package with a tool that stores UTF-8 names and sets their flag (plugwright_make_package --from does).");

    if (! e.validName && ! utf8Flag)
        error (result, Kind::badNameEncoding, e.name,
               e.name + " has a name in a legacy code page (probably 437), stored without the UTF-8 flag: the installer reads names as UTF-8, "
                        "would write a mangled name and refuses it." + remake);
    else if (! e.validName)
        error (result, Kind::badNameEncoding, e.name,
               e.name + " has a name that is not valid UTF-8 although its UTF-8 flag is set: the installer refuses it." + remake);
    else if (! ascii && ! utf8Flag)
        warning (result, Kind::badNameEncoding, e.name,
                 e.name + " has a non-ASCII name without the UTF-8 flag: the installer reads it as UTF-8, "
                          "which is right only if the tool that made the package wrote UTF-8." + remake);
}

}

// The central directory as stored, for the checks below and for the package
// maker, which needs the names' raw bytes and the records' other fields.
std::vector<ZipDirectoryRecord> readZipDirectory (const juce::MemoryBlock& zip, PackageCheckResult& result)
{
    const auto* bytes = static_cast<const char*> (zip.getData());
    const auto size = (juce::int64) zip.getSize();

    // The end record closes the file, followed only by its comment (at most 65535 bytes).
    juce::int64 end = -1;
    for (auto pos = size - 22; pos >= juce::jmax ((juce::int64) 0, size - 22 - 65535) && end < 0; --pos)
        if (read32 (bytes + pos) == endRecordSignature)
            end = pos;

    if (end < 0)
    {
        error (result, Kind::notAZip, {}, "package is not a ZIP archive (no end-of-central-directory record): "
                                          "the installer finds no entries in it");
        return {};
    }

    const int declared = read16 (bytes + end + 10);
    const juce::int64 start = read32 (bytes + end + 16);
    if (declared == 0xffff || start == zip64Marker)
    {
        error (result, Kind::unsupportedEntry, {}, "package is a ZIP64 archive: the installer's ZIP reader does not read those");
        return {};
    }
    if (start > end)
    {
        error (result, Kind::notAZip, {}, "package's end record puts the central directory at offset " + juce::String (start)
                                              + ", past the end record at " + juce::String (end)
                                              + ": the installer finds no entries in it");
        return {};
    }

    std::vector<ZipDirectoryRecord> entries;
    auto pos = start;
    for (int i = 0; i < declared; ++i)
    {
        const auto* record = bytes + pos;
        if (pos + 46 > end || read32 (record) != centralRecordSignature || pos + 46 + read16 (record + 28) > end)
        {
            error (result, Kind::damagedDirectory, {}, "package's central directory breaks off at offset " + juce::String (pos)
                                                           + " after " + juce::String (i) + " of "
                                                           + juce::String (declared) + " entries");
            break;
        }

        ZipDirectoryRecord e;
        e.versionMadeBy = read16 (record + 4);
        e.flags = read16 (record + 8);
        e.method = read16 (record + 10);
        e.modificationTime = read16 (record + 12);
        e.modificationDate = read16 (record + 14);
        e.crc = read32 (record + 16);
        e.compressedSize = read32 (record + 20);
        e.uncompressedSize = read32 (record + 24);
        e.externalAttributes = read32 (record + 38);
        e.localHeaderOffset = read32 (record + 42);
        e.rawName.append (record + 46, read16 (record + 28));
        if (pos + 46 + read16 (record + 28) + read16 (record + 30) <= end)
            e.extraField.append (record + 46 + read16 (record + 28), read16 (record + 30));
        entries.push_back (std::move (e));

        pos += 46 + read16 (record + 28) + read16 (record + 30) + read16 (record + 32);
    }
    return entries;
}

namespace
{
std::vector<Entry> readCentralDirectory (const juce::MemoryBlock& zip, PackageCheckResult& result)
{
    std::vector<Entry> entries;
    for (const auto& record : readZipDirectory (zip, result))
    {
        Entry e;
        e.flags = record.flags;
        e.method = record.method;
        e.crc = record.crc;
        e.compressedSize = record.compressedSize;
        e.uncompressedSize = record.uncompressedSize;
        e.externalAttributes = record.externalAttributes;
        e.localHeaderOffset = record.localHeaderOffset;
        const auto* nameBytes = static_cast<const char*> (record.rawName.getData());
        const size_t nameLength = record.rawName.getSize();
        e.rawName.assign (nameBytes, nameLength);
        e.validName = isValidUtf8 (nameBytes, nameLength);
        e.name = e.validName ? juce::String::fromUTF8 (nameBytes, (int) nameLength) : fromUtf8Lossy (nameBytes, nameLength);
        reportNameEncoding (e, nameBytes, nameLength, result);
        entries.push_back (std::move (e));
    }
    return entries;
}

// Whether the installer's reader names the entry as it is stored, compared
// byte for byte (up to a zero byte, where both names end).
bool isReadAs (const juce::ZipFile::ZipEntry& readerEntry, const Entry& e)
{
    return std::strcmp (readerEntry.filename.toRawUTF8(), e.rawName.c_str()) == 0;
}

// The installer's reader must see the same entries, or every later check
// talks about an archive the installer does not see.
void compareWithInstallerReader (const std::vector<Entry>& entries, const juce::ZipFile& reader, PackageCheckResult& result)
{
    if (reader.getNumEntries() != (int) entries.size())
    {
        error (result, Kind::damagedDirectory, {}, "package's central directory holds " + juce::String ((int) entries.size())
                                                       + " entries, the installer's ZIP reader sees "
                                                       + juce::String (reader.getNumEntries()));
        return;
    }
    for (int i = 0; i < reader.getNumEntries(); ++i)
        if (! isReadAs (*reader.getEntry (i), entries[(size_t) i]))
        {
            error (result, Kind::damagedDirectory, entries[(size_t) i].name,
                   entries[(size_t) i].name + " is read as " + toValidUtf8 (reader.getEntry (i)->filename) + " by the installer's ZIP reader");
            return;
        }
}

// The bytes the installer gets from the entry, through the framework's reader.
void readAsInstaller (juce::ZipFile& reader, int index, Entry& e)
{
    if (index < reader.getNumEntries() && isReadAs (*reader.getEntry (index), e))
        if (std::unique_ptr<juce::InputStream> stream { reader.createStreamForEntry (index) })
            e.dataSize = readWholeEntry (*stream, e.data);
}

// Whether the installer reads what the ZIP holds: plain stored or deflated
// data at a proper local header, of the stored size and CRC-32.
void verifyEntryData (const juce::MemoryBlock& zip, const Entry& e, PackageCheckResult& result)
{
    if ((e.flags & 1) != 0)
        return error (result, Kind::unsupportedEntry, e.name, e.name + " is encrypted: the installer cannot read it");
    if (e.method != 0 && e.method != 8)
        return error (result, Kind::unsupportedEntry, e.name, e.name + " uses compression method " + juce::String (e.method)
                                                                + ": the installer reads only stored (0) and deflated (8) entries");
    if (e.compressedSize == zip64Marker || e.uncompressedSize == zip64Marker || e.localHeaderOffset == zip64Marker)
        return error (result, Kind::unsupportedEntry, e.name, e.name + " has ZIP64 sizes: the installer's ZIP reader does not read those");

    const auto* bytes = static_cast<const char*> (zip.getData());
    const auto size = (juce::int64) zip.getSize();
    const juce::int64 header = e.localHeaderOffset;
    if (header + 30 > size || read32 (bytes + header) != localHeaderSignature)
        return error (result, Kind::badLocalHeader, e.name, e.name + " has no local header at offset " + juce::String (header)
                                                              + ": the installer reads nothing from it");
    const auto dataEnd = header + 30 + read16 (bytes + header + 26) + read16 (bytes + header + 28) + (juce::int64) e.compressedSize;
    if (dataEnd > size)
        return error (result, Kind::badLocalHeader, e.name, e.name + "'s data runs past the end of the file (to offset "
                                                              + juce::String (dataEnd) + " of " + juce::String (size)
                                                              + "): the installer reads it cut short");

    if (e.dataSize < 0)
        return;   // the installer's reader lists other entries, reported above
    const auto crc = (juce::uint32) crc32 (0, static_cast<const Bytef*> (e.data.getData()), (uInt) e.data.getSize());
    if (e.dataSize != (juce::int64) e.uncompressedSize)
        return error (result, Kind::sizeMismatch, e.name,
                      e.name + " holds " + juce::String (e.dataSize) + " bytes where its stored size says "
                          + juce::String (e.uncompressedSize) + (crc == e.crc ? " (the data matches its CRC-32)" : "")
                          + ": the archive is damaged and the installer installs whatever it reads");
    if (crc != e.crc)
        error (result, Kind::crcMismatch, e.name,
               e.name + " does not match its CRC-32 (stored " + juce::String::toHexString ((juce::int64) e.crc).paddedLeft ('0', 8)
                   + ", data " + juce::String::toHexString ((juce::int64) crc).paddedLeft ('0', 8)
                   + "): the installer installs the damaged data unchecked");
}

//==============================================================================
// Entry names, looked up as the installer looks them up.

// juce::ZipFile::getIndexOfFileName (name, true): the first entry, ignoring case.
const Entry* findIgnoringCase (const std::vector<Entry>& entries, const juce::String& name)
{
    for (const auto& e : entries)
        if (e.validName && e.name.equalsIgnoreCase (name))
            return &e;
    return nullptr;
}

const Entry* findFirstWithPrefix (const std::vector<Entry>& entries, const juce::String& prefix)
{
    for (const auto& e : entries)
        if (e.name.startsWith (prefix))
            return &e;
    return nullptr;
}

bool isMetadata (const juce::String& name)
{
    return name.startsWithIgnoreCase ("metaData/");
}

//==============================================================================
// Start-up: the reads of metaData/ in the installer's order. Each missing or
// empty text shows a message and sets the exit code (the last one wins).

juce::String checkMetadata (const std::vector<Entry>& entries, PackageCheckResult& result)
{
    struct Text
    {
        const char* entry;
        const char* installerMessage;
        int exitCode;   // 0: may be missing or empty
    };
    const Text texts[] = { { "metaData/productName.txt", "missing productName", 2000 },
                           { "metaData/FullName.txt", nullptr, 0 },
                           { "metaData/productNameAdd.txt", "missing productNameAdd", 2001 },
                           { "metaData/version.txt", "missing version", 2002 },
                           { "metaData/license.txt", "missing licenseTxt", 2003 } };

    juce::String productName;
    for (const auto& text : texts)
    {
        const auto* e = findIgnoringCase (entries, text.entry);
        const auto content = e != nullptr ? e->dataAsText() : juce::String();
        if (juce::String (text.entry) == "metaData/productName.txt")
            productName = content;

        if (text.exitCode == 0 || content.isNotEmpty())
            continue;
        const juce::String outcome = ": the installer reports \"" + juce::String (text.installerMessage)
                                   + "\" and quits with exit code " + juce::String (text.exitCode);
        if (e == nullptr)
            error (result, Kind::missingMetadata, text.entry, juce::String (text.entry) + " missing" + outcome, text.exitCode);
        else
            error (result, Kind::emptyMetadata, e->name, e->name + " is empty" + outcome, text.exitCode);
    }

    if (productName.isNotEmpty() && ! isSafeProductName (productName))
    {
        error (result, Kind::unsafeProductName, "metaData/productName.txt",
               "metaData/productName.txt holds \"" + productName + "\", which cannot be part of a folder or file name "
               "(a path separator, ':', a control character, bytes that are not UTF-8, or a leading or trailing space or dot): "
               "the installer reports \"invalid productName\" and quits with exit code 2000", 2000);
        productName = {};
    }

    const juce::String logoName = "metaData/logo.svg";
    if (const auto* logo = findIgnoringCase (entries, logoName))
    {
        if (juce::Drawable::createFromImageData (logo->data.getData(), logo->data.getSize()) == nullptr)
            warning (result, Kind::undecodableLogo, logo->name,
                     logo->name + " is not an image the installer can draw: it shows the product's full name as the logo instead");
    }
    else
    {
        error (result, Kind::missingMetadata, logoName,
               logoName + " missing: the installer reports \"missing logo\" and quits with exit code 2004", 2004);
    }
    return productName;
}

//==============================================================================
// The rows of the installer's window (screens/install_targets.cpp) and the
// check of each row's item after "I Agree" (targets/install_target.cpp).

struct TargetRule
{
    const char* name;
    const char* rowPrefix;   // the row exists when an entry name starts with this; nullptr: always
    const char* itemFolder;
    bool namedAfterProduct;
    const char* itemSuffix;
    bool isFolderItem;       // found when an entry starts with the item path, not only when one equals it
};

const TargetRule targetRules[] = { { "Content Library", "ContentLibrary", "ContentLibrary/", false, "", true },
                                   { "VST 32bit", "VST 32bit", "VST 32bit/", true, ".dll", false },
                                   { "VST 64bit", "VST 64bit", "VST 64bit/", true, ".dll", false },
                                   { "VST3 32bit", "VST3 32bit", "VST3 32bit/", true, ".vst3", false },
                                   { "VST3 64bit", nullptr, "VST3 64bit/", true, ".vst3", false },
                                   { "AAX 64bit", nullptr, "AAX/", true, ".aaxplugin/", true } };

void reportMissingItem (const std::vector<Entry>& entries, const TargetRule& rule, const PackageTarget& target,
                        PackageCheckResult& result)
{
    auto text = target.itemPath + " missing: after \"I Agree\" the " + target.name + " row finds no "
              + (target.isFolderItem ? "entry starting with it" : "entry of that name")
              + " and the installer quits with exit code 3000";

    // A row made by a neighbouring folder ("ContentLibraryX/...") is a trap.
    if (rule.rowPrefix != nullptr && findFirstWithPrefix (entries, rule.itemFolder) == nullptr)
        if (const auto* cause = findFirstWithPrefix (entries, rule.rowPrefix))
            text << " (the row is there because " << cause->name << " starts with \"" << rule.rowPrefix << "\")";
    if (! target.isFolderItem)
        if (const auto* nearMiss = findIgnoringCase (entries, target.itemPath))
            text << " (" << nearMiss->name << " differs in case, and the check compares case)";

    error (result, Kind::missingItem, target.itemPath, text, 3000);
}

void checkTargets (const std::vector<Entry>& entries, PackageCheckResult& result)
{
    for (const auto& rule : targetRules)
    {
        if (rule.rowPrefix != nullptr && findFirstWithPrefix (entries, rule.rowPrefix) == nullptr)
            continue;

        PackageTarget target;
        target.name = rule.name;
        target.itemPath = juce::String (rule.itemFolder) + (rule.namedAfterProduct ? result.productName : juce::String())
                        + rule.itemSuffix;
        target.isFolderItem = rule.isFolderItem;

        const Entry* item = nullptr;
        for (const auto& e : entries)
            if (item == nullptr && (rule.isFolderItem ? e.name.startsWith (target.itemPath) : e.name == target.itemPath))
                item = &e;
        target.itemFound = item != nullptr;

        // Without a product name the installer has already quit; its item
        // paths would only repeat that.
        const bool pathKnown = ! rule.namedAfterProduct || result.productName.isNotEmpty();
        if (! target.itemFound && pathKnown)
            reportMissingItem (entries, rule, target, result);
        if (target.itemFound && ! rule.isFolderItem && item->isEmptyFile())
            warning (result, Kind::emptyFile, item->name, item->name + " is empty: the installer writes no file for it");

        result.targets.push_back (target);
    }
}

//==============================================================================
// The extraction of a folder item (engine/extraction.cpp): every entry below
// the item path in archive order, the same path rules, the same refusals.

// The folder part of a relative path, in the form Windows compares: '/'
// separators, case ignored.
juce::String folderKey (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/').toLowerCase();
}

juce::String parentKey (const juce::String& key)
{
    return key.substring (0, juce::jmax (0, key.lastIndexOfChar ('/')));
}

void checkFolderItem (const std::vector<Entry>& entries, const juce::String& prefix, PackageCheckResult& result)
{
    const auto andStops = " and stops extracting " + prefix + " there: none of its later entries are installed";

    // Folders that exist while the entries are written: a folder entry makes
    // its whole path (File::createDirectory), a file or link needs its parent.
    std::set<juce::String> folders;

    for (const auto& e : entries)
    {
        if (! e.validName || ! e.name.startsWith (prefix))
            continue;   // a name that is not UTF-8 is reported on its own

        if (e.name.length() == prefix.length())
            continue;

        bool isFolder = false;
        const auto relative = getRelativeEntryPath (e.name, prefix, isFolder);

        if (! isSafeRelativePath (relative))
        {
            error (result, Kind::unsafePath, e.name,
                   e.name + " points outside " + prefix + " (a \"..\" or \"~\" segment, a leading separator or a drive letter): "
                            "the installer refuses it" + andStops);
            continue;
        }

        const auto key = folderKey (relative);
        if (isFolder)
        {
            for (auto folder = key; folder.isNotEmpty(); folder = parentKey (folder))
                folders.insert (folder);
            continue;
        }

        const auto parent = parentKey (key);
        if (parent.isNotEmpty() && folders.count (parent) == 0)
            error (result, Kind::missingParentFolder, e.name,
                   e.name + " comes before any folder entry for " + prefix + relative.substring (0, relative.lastIndexOfAnyOf ("/\\") + 1)
                       + ": the installer creates no folders for files, cannot write it" + andStops);

        if (e.isLink())
        {
            const auto linkTarget = e.dataAsText();
            if (! isPlainSiblingName (linkTarget))
                error (result, Kind::unsafeLink, e.name,
                       e.name + " is a link to \"" + linkTarget + "\", not to a file beside it: the installer refuses the link" + andStops);
        }
        else if (e.isEmptyFile())
        {
            warning (result, Kind::emptyFile, e.name, e.name + " is empty: the installer writes no file for it");
        }
    }
}

//==============================================================================
// Names the ZIP format or Windows treat differently from what the maker saw.

void checkNames (const std::vector<Entry>& entries, PackageCheckResult& result)
{
    std::map<juce::String, juce::String> seen;   // lower-case name -> first entry of that name
    for (const auto& e : entries)
    {
        if (! e.validName)
            continue;
        if (e.name.containsChar ('\\'))
            error (result, Kind::backslashPath, e.name,
                   e.name + " separates folders with '\\': ZIP paths use '/', and the installer's prefix and name "
                            "checks do not see the folders in it");

        const auto [first, isNew] = seen.emplace (e.name.toLowerCase(), e.name);
        if (! isNew)
            error (result, Kind::duplicateName, e.name,
                   e.name + (first->second == e.name ? " appears twice" : " differs only in case from " + first->second)
                       + ": the installer reads the first by name and Windows writes both to one file");
    }
}
}

//==============================================================================
juce::String PackageProblem::toLine() const
{
    const auto printable = text.replace ("\r", "\\r").replace ("\n", "\\n").replace ("\t", "\\t");
    return (severity == Severity::error ? "error: " : "warning: ") + printable;
}

bool PackageCheckResult::hasErrors() const
{
    return count (PackageProblem::Severity::error) > 0;
}

int PackageCheckResult::count (PackageProblem::Severity severity) const
{
    return (int) std::count_if (problems.begin(), problems.end(), [severity] (const auto& p) { return p.severity == severity; });
}

PackageCheckResult checkPackage (const juce::MemoryBlock& zip)
{
    PackageCheckResult result;
    result.archiveBytes = (juce::int64) zip.getSize();
    result.numBlocks = (int) ((result.archiveBytes + packageBlockSize - 1) / packageBlockSize);

    auto entries = readCentralDirectory (zip, result);
    juce::MemoryInputStream input (zip, false);
    juce::ZipFile reader (input);
    compareWithInstallerReader (entries, reader, result);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& e = entries[i];
        readAsInstaller (reader, (int) i, e);
        verifyEntryData (zip, e, result);
        // Only the texts the installer interprets are needed from here on.
        if (! isMetadata (e.name) && ! e.isLink())
            e.data.reset();
        result.compressedBytes += e.compressedSize;
        result.uncompressedBytes += e.uncompressedSize;
    }
    result.numEntries = (int) entries.size();

    checkNames (entries, result);
    result.productName = checkMetadata (entries, result);
    checkTargets (entries, result);
    for (const auto& target : result.targets)
        if (target.isFolderItem)
            checkFolderItem (entries, target.itemPath, result);

    return result;
}
