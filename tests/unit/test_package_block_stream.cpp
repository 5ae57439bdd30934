/*
 * Tests reading a package that is split into uneven blocks. PackageBlockList reads a byte range
 * across the blocks and passes each block it reads through to its end to releaseBlock.
 * PackageBlockInputSource creates streams over the same blocks, and each stream keeps its own
 * position. UnevenBlocks serves fixed text in blocks of 5, 1, 7 and 3 bytes and records which
 * blocks were released.
 */
#include "package/package_block_stream.h"

#include <gtest/gtest.h>

namespace
{
// "abcdefghijklmnop" in blocks of 5, 1, 7 and 3 bytes, remembering which
// blocks were released, by index.
struct UnevenBlocks : PackageSource
{
    const std::string bytes = "abcdefghijklmnop";
    const std::vector<size_t> sizes { 5, 1, 7, 3 };
    mutable std::vector<int> released;

    std::vector<PackageBlock> getBlocks() const override
    {
        std::vector<PackageBlock> blocks;
        size_t offset = 0;
        for (auto size : sizes)
        {
            blocks.push_back ({ bytes.data() + offset, size });
            offset += size;
        }
        return blocks;
    }

    void releaseBlock (const PackageBlock& block) const override
    {
        // Finds the index of the released block from its offset; block 2, for example, starts at 5
        // + 1 = 6.
        const auto offset = (size_t) (static_cast<const char*> (block.data) - bytes.data());
        size_t start = 0;
        for (int i = 0; i < (int) sizes.size(); start += sizes[(size_t) i], ++i)
            if (start == offset)
                released.push_back (i);
    }
};
}

TEST (PackageBlockStream, ReadsAcrossBlocksAndReleasesTheBlocksItLeavesThroughTheirEnd)
{
    struct Case { juce::int64 position; int length; std::string expected; std::vector<int> released; };
    // The blocks cover bytes 0–4, 5, 6–12 and 13–15. Reading bytes 3–8 passes through the ends of
    // blocks 0 and 1 but stops inside block 2, so only 0 and 1 are released. A read that ends
    // exactly at byte 4 already releases block 0.
    const Case cases[] = {
        { 0, 3, "abc", {} },
        { 0, 5, "abcde", { 0 } },
        { 3, 6, "defghi", { 0, 1 } },            // ends inside block 2
        { 5, 1, "f", { 1 } },                    // the one-byte block alone
        { 4, 12, "efghijklmnop", { 0, 1, 2, 3 } },
        { 14, 10, "op", { 3 } },                 // cut at the end of the package
        { 16, 4, "", {} },
        { -1, 4, "", {} },
    };
    for (const auto& c : cases)
    {
        // A fresh source for each case keeps each released list separate.
        UnevenBlocks package;
        PackageBlockList list (package);
        ASSERT_EQ (list.getTotalLength(), 16);
        char buffer[32] = {};
        const auto count = list.read (c.position, buffer, (size_t) c.length);
        EXPECT_EQ (std::string (buffer, count), c.expected) << "at " << c.position;
        EXPECT_EQ (package.released, c.released) << "at " << c.position;
    }
}

TEST (PackageBlockStream, StreamsOfOneSourceKeepTheirOwnPositions)
{
    UnevenBlocks package;
    PackageBlockInputSource source (package);
    std::unique_ptr<juce::InputStream> a (source.createInputStream()), b (source.createInputStream());

    EXPECT_EQ (a->getTotalLength(), 16);
    char buffer[8] = {};
    EXPECT_EQ (a->read (buffer, 4), 4);
    EXPECT_TRUE (b->setPosition (10));
    // From position 10 only 6 of the 16 bytes remain, and reading from b does not move a.
    EXPECT_EQ (b->read (buffer, 8), 6);
    EXPECT_EQ (std::string (buffer, 6), "klmnop");
    EXPECT_TRUE (b->isExhausted());
    EXPECT_EQ (a->getPosition(), 4);
    EXPECT_EQ (a->read (buffer, 3), 3);
    EXPECT_EQ (std::string (buffer, 3), "efg");
    EXPECT_FALSE (a->isExhausted());

    // Positions outside the package are clamped to it.
    EXPECT_TRUE (a->setPosition (99));
    EXPECT_EQ (a->getPosition(), 16);
    EXPECT_EQ (a->read (buffer, 8), 0);
    EXPECT_TRUE (a->setPosition (-5));
    EXPECT_EQ (a->getPosition(), 0);
}
