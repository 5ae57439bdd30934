// Putting a package's entries in the order and form the installer reads, and
// writing them with minizip. juce::ZipFile::Builder stores links only from
// links on disk (and only when their target exists there), marks no file
// modes and takes no raw, already compressed data; minizip, from Debian,
// writes each record as given.
#include "tools/package_maker.h"

#include "engine/entry_paths.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <ctime>
#include <map>
#include <set>

// Replaces an entry whose name matches exactly, keeping its place in the order, or appends a new
// one. Names are compared as given, so "a\\b" and "a/b" count as different until normaliseEntries
// cleans them.
void PackageContents::set (PackageEntry entry)
{
    if (auto* existing = find (entry.name))
        *existing = std::move (entry);
    else
        entries.push_back (std::move (entry));
}

// This is a linear search by exact name. The returned pointer points into `entries` and is
// invalidated by any later push_back.
PackageEntry* PackageContents::find (const juce::String& name)
{
    for (auto& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

namespace
{
// Turns each backslash into '/' before stripping any number of leading "./" segments. For example,
// ".\\./lib/x" becomes "././lib/x" and then "lib/x".
juce::String cleanName (juce::String name)
{
    name = name.replaceCharacter ('\\', '/');
    while (name.startsWith ("./"))
        name = name.substring (2);
    return name;
}

// A folder name's trailing slash is dropped before the check, so "docs/" is judged as "docs".
bool isSafeName (const juce::String& name)
{
    return isSafeRelativePath (name.endsWithChar ('/') ? name.dropLastCharacters (1) : name);
}
}

void normaliseEntries (PackageContents& contents)
{
    std::vector<PackageEntry> cleaned;
    // emplace keeps the first index when a folder name repeats, so the repeats are later skipped
    // through `emitted`.
    std::map<juce::String, size_t> folderEntries;   // name -> index in `cleaned` of its first entry
    for (auto& e : contents.entries)
    {
        e.name = cleanName (e.name);
        if (e.name.isEmpty() || e.name == ".")
            continue;   // the archive's own root
        if (e.isFolder())
            folderEntries.emplace (e.name, cleaned.size());
        cleaned.push_back (std::move (e));
    }

    std::vector<PackageEntry> ordered;
    std::set<juce::String> emitted;   // folder entries already in `ordered`
    for (auto& e : cleaned)
    {
        // A folder already in `ordered` is skipped, so each folder appears once and before
        // everything inside it.
        if (e.isFolder() && emitted.count (e.name) != 0)
            continue;   // moved up before its contents, or a repeat

        // A name that leaves the archive gets no folders made for it; the
        // review below refuses it.
        if (isSafeName (e.name))
        {
            // Visits every slash except a trailing one. "a/b/c.txt" yields the folders "a/" and
            // "a/b/", while "a/b/" yields only "a/".
            for (int slash = e.name.indexOfChar ('/'); slash >= 0 && slash < e.name.length() - 1;
                 slash = e.name.indexOfChar (slash + 1, '/'))
            {
                const auto folder = e.name.substring (0, slash + 1);
                if (! emitted.insert (folder).second)
                    continue;
                const auto explicitEntry = folderEntries.find (folder);
                if (explicitEntry != folderEntries.end())
                    ordered.push_back (cleaned[explicitEntry->second]);
                else
                {
                    // No entry names this folder, so one is made and counted in foldersAdded.
                    ordered.push_back ({ folder, {}, false });
                    ++contents.foldersAdded;
                }
            }
        }
        // Marking the folder as emitted here drops any later duplicate of it.
        if (e.isFolder())
            emitted.insert (e.name);
        ordered.push_back (std::move (e));
    }
    contents.entries = std::move (ordered);
}

// Every error-severity problem from the check becomes a refusal line. Entries already named by one
// of those problems are not reported twice. Any other entry is then refused for an unsafe name, or
// for being a link outside every folder item. An empty result means nothing is refused.
juce::StringArray reviewPackage (const std::vector<PackageEntry>& entries, const PackageCheckResult& check)
{
    juce::StringArray refusals;
    std::set<juce::String> reported;
    for (const auto& problem : check.problems)
        if (problem.severity == PackageProblem::Severity::error)
        {
            refusals.add (problem.toLine());
            reported.insert (problem.entry);
        }

    // A name counts as inside a folder item when it starts with that item's path. For example,
    // "ContentLibrary/" covers "ContentLibrary/a.wav".
    auto inFolderItem = [&check] (const juce::String& name)
    {
        for (const auto& target : check.targets)
            if (target.isFolderItem && name.startsWith (target.itemPath))
                return true;
        return false;
    };

    for (const auto& e : entries)
    {
        if (reported.count (e.name) != 0)
            continue;
        if (! isSafeName (e.name))
            refusals.add ("error: " + e.name + " points outside the package (a \"..\" segment, a leading separator "
                          "or a drive letter): the installer refuses it");
        else if (e.isLink && ! inFolderItem (e.name))
            refusals.add ("error: " + e.name + " is a symbolic link outside the AAX bundle and the content library: "
                          "the installer writes the link's text as the file");
    }
    return refusals;
}

StorageMethod chooseStorage (const juce::MemoryBlock& data, juce::MemoryBlock& deflated)
{
    // Resetting first means the caller finds `deflated` empty whenever the result is stored.
    deflated.reset();
    if (data.isEmpty())
        return StorageMethod::stored;

    // compressBound sizes the buffer so that a single Z_FINISH call can complete. Any status other
    // than Z_STREAM_END falls back to stored.
    uLongf size = compressBound ((uLong) data.getSize());
    deflated.setSize (size);
    z_stream stream {};
    // Raw deflate (negative window bits): the ZIP format's method 8.
    if (deflateInit2 (&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return StorageMethod::stored;
    stream.next_in = static_cast<Bytef*> (const_cast<void*> (data.getData()));
    stream.avail_in = (uInt) data.getSize();
    stream.next_out = static_cast<Bytef*> (deflated.getData());
    stream.avail_out = (uInt) size;
    const auto status = deflate (&stream, Z_FINISH);
    deflated.setSize (stream.total_out);
    deflateEnd (&stream);

    // Deflate is kept only when it saves more than 1% of the size. For 1000 bytes the limit is 10,
    // so 989 bytes are kept and 990 are not. Under 100 bytes the limit is 0, so any shrinkage
    // wins.
    if (status != Z_STREAM_END || deflated.getSize() + data.getSize() / 100 >= data.getSize())
    {
        deflated.reset();
        return StorageMethod::stored;
    }
    return StorageMethod::deflated;
}

bool writePackageZip (const std::vector<PackageEntry>& entries, const juce::File& zipFile, juce::uint32 dosDateTime)
{
    zipFile.deleteFile();
    auto zip = zipOpen64 (zipFile.getFullPathName().toRawUTF8(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        return false;

    // In madeBy, the high byte 3 means Unix and the low byte 20 means ZIP version 2.0.
    constexpr uLong madeByUnix = (3 << 8) | 20;   // Unix, ZIP 2.0: the external attributes hold a mode
    // General-purpose bit 11 marks the entry's name as UTF-8.
    constexpr uLong utf8Flag = 1 << 11;
    bool ok = true;
    for (const auto& e : entries)
    {
        zip_fileinfo info {};
        info.dosDate = dosDateTime;
        // These are octal Unix modes: a link is 0120777, a folder 040755 and a file 0100644. The
        // mode goes in the high 16 bits of the external attributes.
        const juce::uint32 mode = e.isLink ? 0120777 : e.isFolder() ? 040755 : 0100644;
        info.external_fa = (uLong) mode << 16 | (e.isFolder() ? 0x10 : 0);   // 0x10: the DOS folder bit

        juce::MemoryBlock deflated;
        const auto method = e.isLink || e.isFolder() ? StorageMethod::stored : chooseStorage (e.data, deflated);
        const auto& stored = method == StorageMethod::deflated ? deflated : e.data;
        // The CRC covers the uncompressed data. Raw mode hands it to zipCloseFileInZipRaw together
        // with the uncompressed size.
        const auto crc = crc32 (0, static_cast<const Bytef*> (e.data.getData()), (uInt) e.data.getSize());

        // Raw mode (the argument 1) writes the bytes as given, so the method argument only labels
        // the record. An empty entry skips the write call.
        ok = zipOpenNewFileInZip4_64 (zip, e.name.toRawUTF8(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      method == StorageMethod::deflated ? Z_DEFLATED : 0, Z_BEST_COMPRESSION, 1,
                                      -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, madeByUnix, utf8Flag, 0) == ZIP_OK
          && (stored.isEmpty() || zipWriteInFileInZip (zip, stored.getData(), (unsigned) stored.getSize()) == ZIP_OK)
          && zipCloseFileInZipRaw (zip, (uLong) e.data.getSize(), crc) == ZIP_OK;
        if (! ok)
            break;
    }
    // The archive is closed even after an entry has failed, and the result is false if either step
    // failed.
    ok = zipClose (zip, nullptr) == ZIP_OK && ok;
    return ok;
}

juce::uint32 packageDosDateTime()
{
    std::tm t {};
    const juce::String epoch (std::getenv ("SOURCE_DATE_EPOCH"));
    // A value with a sign or any other non-digit is ignored. `t` then stays zeroed, and its
    // tm_year of 0 falls into the 1980 default.
    if (epoch.containsOnly ("0123456789") && epoch.isNotEmpty())
    {
        const auto seconds = (std::time_t) epoch.getLargeIntValue();
        gmtime_r (&seconds, &t);
    }
    if (t.tm_year < 80)   // unset, or before the first date a ZIP can hold: 1980-01-01 00:00
    {
        t = std::tm {};
        t.tm_year = 80;
        t.tm_mday = 1;
    }
    // The DOS fields pack as year minus 1980 in bits 25–31, month in 21–24, day in 16–20, hour in
    // 11–15, minute in 5–10 and seconds/2 in 0–4. For example, 1980-01-01 00:00 gives 1<<21 |
    // 1<<16 = 0x00210000.
    return (juce::uint32) (t.tm_year - 80) << 25 | (juce::uint32) (t.tm_mon + 1) << 21 | (juce::uint32) t.tm_mday << 16
         | (juce::uint32) t.tm_hour << 11 | (juce::uint32) t.tm_min << 5 | (juce::uint32) t.tm_sec / 2;
}
