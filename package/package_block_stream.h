#pragma once

#include "package/package_source.h"

#include <juce_core/juce_core.h>

#include <memory>

// The package blocks as one run of bytes, read where they lie: no block is
// copied, and only the pages a read reaches are touched. A read that spans
// blocks is split at their ends.
class PackageBlockList
{
public:
    explicit PackageBlockList (const PackageSource& package);

    juce::int64 getTotalLength() const noexcept { return totalLength; }

    // Copies up to `numBytes` bytes from `position` on into `destination`;
    // returns how many were copied (fewer at the end of the package). Every
    // block the read leaves behind through its end is released (see
    // PackageSource::releaseBlock): the package is read in passes from
    // start to end, so what was read will not be needed again soon.
    size_t read (juce::int64 position, void* destination, size_t numBytes) const;

private:
    const PackageSource& package;
    std::vector<PackageBlock> blocks;
    std::vector<juce::int64> blockStarts;   // package offset of each block
    juce::int64 totalLength = 0;
};

// A stream over the block list; each entry stream of the archive has its own.
class PackageBlockInputStream : public juce::InputStream
{
public:
    explicit PackageBlockInputStream (std::shared_ptr<const PackageBlockList> blocks);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::shared_ptr<const PackageBlockList> blocks;
    juce::int64 position = 0;
};

// Hands the ZIP reader a fresh stream per entry, so entry streams never share
// a position and need no lock.
class PackageBlockInputSource : public juce::InputSource
{
public:
    explicit PackageBlockInputSource (const PackageSource& package);

    juce::InputStream* createInputStream() override;
    juce::InputStream* createInputStreamFor (const juce::String&) override { return nullptr; }
    juce::int64 hashCode() const override;

private:
    std::shared_ptr<const PackageBlockList> blocks;
};
