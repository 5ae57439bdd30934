#include "package/package_source.h"

// Emitted by the generated assembler file of the package build step: one
// (start, end) pair per block, in package order.
extern "C" const char* const plugwright_package_blocks[][2];
extern "C" const unsigned int plugwright_package_block_count;

namespace
{
class EmbeddedPackage final : public PackageSource
{
public:
    std::vector<PackageBlock> getBlocks() const override
    {
        std::vector<PackageBlock> blocks;
        blocks.reserve (plugwright_package_block_count);
        for (unsigned int i = 0; i < plugwright_package_block_count; ++i)
            blocks.push_back ({ plugwright_package_blocks[i][0],
                                (size_t) (plugwright_package_blocks[i][1] - plugwright_package_blocks[i][0]) });
        return blocks;
    }
};
}

const PackageSource& getEmbeddedPackage()
{
    static const EmbeddedPackage package;
    return package;
}
