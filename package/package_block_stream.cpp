/*
 * Presents the package blocks as one byte range. The list records where each block starts, finds
 * the block for a position, copies across block ends and releases each block a read finishes.
 * Every stream keeps its own position over a list it shares with the source, so the list lives
 * while any stream of it does.
 */
#include "package/package_block_stream.h"

#include <algorithm>
#include <cstring>

PackageBlockList::PackageBlockList (const PackageSource& source)
    : package (source), blocks (source.getBlocks())
{
    blockStarts.reserve (blocks.size());
    for (const auto& block : blocks)
    {
        blockStarts.push_back (totalLength);
        totalLength += (juce::int64) block.size;
    }
}

size_t PackageBlockList::read (juce::int64 position, void* destination, size_t numBytes) const
{
    // Outside the package nothing is read, which also keeps the search below from landing before
    // the first block.
    if (position < 0 || position >= totalLength)
        return 0;

    // The block holding `position`: the last one starting at or before it. A
    // search over the starts rather than a division by the block size, so
    // that blocks of any size (tests use small ones) are found alike.
    auto index = (size_t) (std::upper_bound (blockStarts.begin(), blockStarts.end(), position) - blockStarts.begin()) - 1;
    auto* out = static_cast<char*> (destination);
    size_t copied = 0;

    // With blocks of 1,000,000, 1,000,000 and 500 bytes, the starts are 0, 1,000,000 and
    // 2,000,000. Reading 20 bytes at 1,999,990 copies 10 from the second block, releases it, then
    // copies 10 from the third.
    while (copied < numBytes && index < blocks.size())
    {
        const auto& block = blocks[index];
        const auto offsetInBlock = (size_t) (position - blockStarts[index]);
        const auto count = std::min (numBytes - copied, block.size - offsetInBlock);
        std::memcpy (out + copied, static_cast<const char*> (block.data) + offsetInBlock, count);
        copied += count;
        position += (juce::int64) count;
        if (offsetInBlock + count == block.size)
            package.releaseBlock (block);
        ++index;
    }
    return copied;
}

PackageBlockInputStream::PackageBlockInputStream (std::shared_ptr<const PackageBlockList> blockList)
    : blocks (std::move (blockList))
{
}

juce::int64 PackageBlockInputStream::getTotalLength() { return blocks->getTotalLength(); }

bool PackageBlockInputStream::isExhausted() { return position >= blocks->getTotalLength(); }

int PackageBlockInputStream::read (void* destination, int maxBytes)
{
    if (maxBytes <= 0)
        return 0;
    const auto count = blocks->read (position, destination, (size_t) maxBytes);
    position += (juce::int64) count;
    return (int) count;
}

juce::int64 PackageBlockInputStream::getPosition() { return position; }

bool PackageBlockInputStream::setPosition (juce::int64 newPosition)
{
    // Seeking is clamped to the package, so it never fails: a position past the end simply reads
    // nothing.
    position = juce::jlimit ((juce::int64) 0, blocks->getTotalLength(), newPosition);
    return true;
}

PackageBlockInputSource::PackageBlockInputSource (const PackageSource& package)
    : blocks (std::make_shared<const PackageBlockList> (package))
{
}

juce::InputStream* PackageBlockInputSource::createInputStream()
{
    return new PackageBlockInputStream (blocks);
}

juce::int64 PackageBlockInputSource::hashCode() const
{
    return (juce::int64) (juce::pointer_sized_int) blocks.get();
}
