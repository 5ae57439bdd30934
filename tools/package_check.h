#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Checks a package ZIP before it is embedded, by the rules the installer
// applies to it: the start-up reads of metaData/, the install targets and
// their items, the rules of the folder extraction, and every entry's data
// against its stored CRC-32 and size.

struct PackageProblem
{
    enum class Severity
    {
        warning,   // the installer copes, but not as the maker probably meant
        error      // the installer stops, refuses or installs something broken
    };

    enum class Kind
    {
        notAZip,                 // no usable end record or central directory
        damagedDirectory,        // central directory records missing or malformed
        unsupportedEntry,        // encrypted, ZIP64 or not stored/deflated
        badLocalHeader,          // the entry's data cannot be located
        crcMismatch,             // the data read does not match the stored CRC-32
        sizeMismatch,            // the data read does not match the stored size
        missingMetadata,         // a metaData/ entry the start-up needs is absent
        emptyMetadata,           // ... or present but empty
        unsafeProductName,       // the product name cannot be part of a folder or file name
        undecodableLogo,         // metaData/logo.svg present but not an image
        missingItem,             // a target's item is not in the package
        emptyFile,               // a file the installer would not create
        unsafePath,              // the extraction refuses the entry's path
        unsafeLink,              // the extraction refuses the link's target
        backslashPath,           // folders separated by '\'
        duplicateName,           // two entries whose names differ only in case
        missingParentFolder,     // a file listed before the folder entry that makes its folder
        badNameEncoding          // a name that is not UTF-8, or not flagged as UTF-8
    };

    Severity severity;
    Kind kind;
    juce::String entry;   // the entry or item path concerned, empty for the archive as a whole
    juce::String text;    // the whole message, starting with the entry
    int exitCode = 0;     // the installer's exit code for this problem, 0 when it does not quit

    // "error: ..." / "warning: ...", control characters escaped.
    juce::String toLine() const;
};

// One row the installer's window would show, and the item it installs.
struct PackageTarget
{
    juce::String name;       // "Content Library", "VST 32bit", ..., "AAX 64bit"
    juce::String itemPath;   // "ContentLibrary/", "VST3 64bit/<product>.vst3", ...
    bool isFolderItem = false;
    bool itemFound = false;
};

struct PackageCheckResult
{
    std::vector<PackageProblem> problems;
    std::vector<PackageTarget> targets;
    juce::String productName;

    int numEntries = 0;
    juce::int64 archiveBytes = 0;
    juce::int64 compressedBytes = 0;     // sum of the entries' stored sizes
    juce::int64 uncompressedBytes = 0;   // sum of the entries' uncompressed sizes
    int numBlocks = 0;                   // blocks of packageBlockSize bytes embedded in the program

    bool hasErrors() const;
    int count (PackageProblem::Severity severity) const;
};

// The size of one block compiled into the installer (package/write_blocks_asm.cmake).
constexpr juce::int64 packageBlockSize = 1000000;

// Checks the package held in `zip`. Decoding the logo builds drawables, so
// the framework's GUI part must be initialised (ScopedJuceInitialiser_GUI).
PackageCheckResult checkPackage (const juce::MemoryBlock& zip);
