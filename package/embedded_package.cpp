#include "package/package_source.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <sys/mman.h>
 #include <unistd.h>
#endif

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

    // The blocks lie in the program's read-only image: their pages can be
    // dropped from the process's resident memory and come back from the
    // program file (or the system's file cache) when read again. Only pages
    // wholly inside the block are dropped.
    void releaseBlock (const PackageBlock& block) const override
    {
        static const auto pageSize = (juce::pointer_sized_uint) getPageSize();
        const auto from = ((juce::pointer_sized_uint) block.data + pageSize - 1) & ~(pageSize - 1);
        const auto to = ((juce::pointer_sized_uint) block.data + block.size) & ~(pageSize - 1);
        if (to <= from)
            return;
       #if JUCE_WINDOWS
        // On pages that are not locked, VirtualUnlock takes them out of the working set.
        VirtualUnlock ((void*) from, (SIZE_T) (to - from));
       #else
        madvise ((void*) from, (size_t) (to - from), MADV_DONTNEED);
       #endif
    }

private:
    static size_t getPageSize()
    {
       #if JUCE_WINDOWS
        SYSTEM_INFO info {};
        GetSystemInfo (&info);
        return (size_t) info.dwPageSize;
       #else
        return (size_t) sysconf (_SC_PAGESIZE);
       #endif
    }
};
}

const PackageSource& getEmbeddedPackage()
{
    static const EmbeddedPackage package;
    return package;
}
