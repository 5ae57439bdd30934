#pragma once

#include "package/package_source.h"

#include <juce_core/juce_core.h>

// A package served from pages of their own, one block per page, where every
// page between the end of the entries whose names start with `readablePrefix`
// (they must come first) and the central directory is made unreadable: a
// read of the data of any later entry ends the process. Linux only.
class GuardedPackage : public PackageSource
{
public:
    GuardedPackage (const juce::MemoryBlock& zip, const juce::String& readablePrefix);
    ~GuardedPackage() override;

    std::vector<PackageBlock> getBlocks() const override;

    size_t guardedBytes = 0;

private:
    char* pages = nullptr;
    size_t pageSize = 0, numPages = 0, zipSize = 0;
};
