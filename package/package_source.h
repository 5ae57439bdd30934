#pragma once

#include <cstddef>
#include <vector>

// One read-only block of the package archive: 1,000,000 bytes, the last one
// of a package shorter.
struct PackageBlock
{
    const void* data;
    size_t size;
};

// Where the package blocks come from: the blocks built into the program, or
// a package a test made.
class PackageSource
{
public:
    virtual ~PackageSource() = default;
    virtual std::vector<PackageBlock> getBlocks() const = 0;
};

// The package built into this executable.
const PackageSource& getEmbeddedPackage();
