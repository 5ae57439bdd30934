#pragma once

#include "tools/package_check.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Makes a package ZIP from what a plug-in build produces, or from an existing
// package (a ZIP or a folder tree in the package layout) that it normalises:
// names in UTF-8 with the ZIP's UTF-8 flag, '/' separators, no leading "./",
// a folder entry for every folder, listed before the folder's contents.
// Whether the result is a package the installer takes is left to the
// package checker (tools/package_check.h), whose verdict the maker reports.

struct PackageEntry
{
    juce::String name;        // '/' separators, folder entries end in '/'
    juce::MemoryBlock data;   // a file's bytes; a link's target name
    bool isLink = false;

    bool isFolder() const { return name.endsWithChar ('/'); }
};

// Entries in archive order plus what went wrong while gathering them. Every
// problem is one line meant for the maker; any problem means no package.
struct PackageContents
{
    std::vector<PackageEntry> entries;
    juce::StringArray problems;
    int namesFrom437 = 0;    // names read as code page 437 and turned into UTF-8
    int foldersAdded = 0;    // folder entries the normalisation made

    // Adds the entry, or replaces the one of the same name in place.
    void set (PackageEntry entry);
    PackageEntry* find (const juce::String& name);
};

// The name as UTF-8, from the bytes a central directory record stores: names
// flagged UTF-8 must be UTF-8; unflagged ones take the Unicode path extra
// field when it belongs to them, are kept when they already are valid UTF-8
// (what zip tools on Unix systems write) and are read as code page 437
// otherwise. Nothing when the bytes cannot be a name (invalid UTF-8 under
// the flag, a NUL byte); `convertedFrom437` tells whether code page 437 was
// applied. No juce::String is built from bytes that are not valid UTF-8.
std::optional<juce::String> decodeEntryName (const ZipDirectoryRecord& record, bool& convertedFrom437);

// The bytes as UTF-8 when they are well-formed UTF-8 without NUL bytes.
std::optional<juce::String> validUtf8 (const void* bytes, size_t size);

// Reads every entry of a ZIP: names decoded as above, data inflated and
// checked against its CRC-32 and size. Links keep their target as data.
void addZip (PackageContents& contents, const juce::MemoryBlock& zip, const juce::String& sourceName);

// Adds the folder tree below `folder` as entries named `prefix` + the
// relative path (each folder as an entry of its own, then its contents, in
// name order). A symbolic link becomes a link entry with its target's text.
void addTree (PackageContents& contents, const juce::File& folder, const juce::String& prefix);

// Adds one file's bytes (symbolic links followed) as `name`.
void addFile (PackageContents& contents, const juce::File& file, const juce::String& name);

// Names as the installer reads them: '\' becomes '/', leading "./" goes, a
// folder entry is made for every folder that has none, and every folder
// entry comes before the entries inside it (moved up from a later place
// when the archive listed it after them). Names that leave the archive are
// kept as they are for reviewPackage to refuse.
void normaliseEntries (PackageContents& contents);

// The lines that refuse the package: the checker's errors on the written ZIP,
// and names the checker does not look at (outside the install targets' items)
// that leave the archive, and links outside the folder items, whose text the
// installer would write as a file.
juce::StringArray reviewPackage (const std::vector<PackageEntry>& entries, const PackageCheckResult& check);

// How the entry's data goes into the ZIP.
enum class StorageMethod
{
    stored,
    deflated
};

// Deflate unless that saves less than 1 % (data that is already compressed:
// audio, images, archives, packed binaries); the installer then reads such
// an entry without inflating it.
StorageMethod chooseStorage (const juce::MemoryBlock& data, juce::MemoryBlock& deflated);

// Writes the entries to `zipFile` with minizip: UTF-8 flag on every name,
// Unix modes in the external attributes (links 0120777, which the installer
// reads as links), every entry dated `dosDateTime`. False when writing
// fails.
bool writePackageZip (const std::vector<PackageEntry>& entries, const juce::File& zipFile, juce::uint32 dosDateTime);

// The DOS date and time of the entries: SOURCE_DATE_EPOCH (UTC) when it is
// set, else 1980-01-01 00:00, so that the same inputs give the same bytes.
juce::uint32 packageDosDateTime();
