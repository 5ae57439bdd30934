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

    // Called once a read has gone past the end of a block: the source may
    // hand the block's memory back to the system, provided that it reads
    // the same bytes again when it is next touched.
    virtual void releaseBlock (const PackageBlock&) const {}
};

// The package built into this executable.
const PackageSource& getEmbeddedPackage();
