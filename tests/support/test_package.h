#pragma once

#include "package/package_source.h"

#include <juce_core/juce_core.h>

#include <string>
#include <utility>

// A package ZIP built in memory for a test, in the order entries are added,
// served as package blocks of `blockSize` bytes.
class TestPackage : public PackageSource
{
public:
    TestPackage& file (const juce::String& name, const juce::String& content);
    TestPackage& file (const juce::String& name, const juce::MemoryBlock& content);
    TestPackage& folder (const juce::String& name);
    // An entry marked as a symbolic link whose data is `linkTarget`.
    TestPackage& symlink (const juce::String& name, const juce::String& linkTarget);

    // Replaces every occurrence of `from` in the written ZIP by `to` (same
    // length): names with bytes the framework's writer cannot write, such
    // as malformed UTF-8 or code page 437.
    TestPackage& patchBytes (const std::string& from, const std::string& to);

    // The whole layout of the product Lumbra, small.
    static TestPackage demo();
    // demo() without the entries whose names start with `prefix`.
    static TestPackage demoWithout (const juce::String& prefix);

    // The ZIP file's bytes.
    const juce::MemoryBlock& getZip() const;
    size_t blockSize = 1000000;

    std::vector<PackageBlock> getBlocks() const override;

    // The content given for an entry.
    juce::MemoryBlock contentOf (const juce::String& name) const;

private:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock content;
        bool isSymlink = false;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::string>> patches;
    mutable juce::MemoryBlock zip;
    mutable bool built = false;
};
