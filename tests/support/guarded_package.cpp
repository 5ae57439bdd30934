/*
 * Copies a ZIP into anonymous pages of its own and makes every page that lies wholly within the
 * data of entries outside a readable prefix inaccessible, so reading that data ends the process.
 * The constructor finds the range with findGuardedRange, protects whole pages in it and records
 * their size in guardedBytes. getBlocks hands out one block per page, and the destructor unmaps
 * all of them.
 */
#include "support/guarded_package.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace
{
juce::uint32 readLittleEndian32 (const juce::uint8* p) { return juce::ByteOrder::littleEndianInt (p); }
juce::uint16 readLittleEndian16 (const juce::uint8* p) { return juce::ByteOrder::littleEndianShort (p); }

// The local header offset of the first entry after the readable ones, and
// the offset of the central directory, from the ZIP's directory.
std::pair<size_t, size_t> findGuardedRange (const juce::MemoryBlock& zip, const juce::String& readablePrefix)
{
    const auto* bytes = static_cast<const juce::uint8*> (zip.getData());
    // The end record sits 22 bytes from the end only when the ZIP has no comment; its field at
    // offset 16 holds the central directory's offset.
    const auto* end = bytes + zip.getSize() - 22;
    if (readLittleEndian32 (end) != 0x06054b50)
        throw std::runtime_error ("a ZIP without a comment is expected");
    const size_t directory = readLittleEndian32 (end + 16);

    // Starting at the directory means that when every entry is readable the range is empty and
    // nothing is guarded.
    size_t firstUnreadable = directory;
    for (size_t pos = directory; pos + 46 <= zip.getSize() && readLittleEndian32 (bytes + pos) == 0x02014b50;)
    {
        const auto nameLength = readLittleEndian16 (bytes + pos + 28);
        const juce::String name (juce::CharPointer_UTF8 ((const char*) bytes + pos + 46), nameLength);
        // Readable entries come first, so the lowest local header offset among the other entries
        // is where the guarded data begins.
        if (! name.startsWith (readablePrefix))
            firstUnreadable = juce::jmin (firstUnreadable, (size_t) readLittleEndian32 (bytes + pos + 42));
        // Each directory header is 46 fixed bytes followed by the name, the extra field and the
        // comment.
        pos += 46u + nameLength + readLittleEndian16 (bytes + pos + 30) + readLittleEndian16 (bytes + pos + 32);
    }
    return { firstUnreadable, directory };
}
}

GuardedPackage::GuardedPackage (const juce::MemoryBlock& zip, const juce::String& readablePrefix)
    : pageSize ((size_t) sysconf (_SC_PAGESIZE)), zipSize (zip.getSize())
{
    numPages = (zipSize + pageSize - 1) / pageSize;
    pages = static_cast<char*> (mmap (nullptr, numPages * pageSize, PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (pages == MAP_FAILED)
        throw std::runtime_error ("mmap failed");
    memcpy (pages, zip.getData(), zipSize);

    // Blocks are pages; guard those that lie wholly inside the range.
    const auto [from, to] = findGuardedRange (zip, readablePrefix);
    // The start rounds up and the end rounds down, so a page shared with readable data or the
    // directory stays readable. For example, with 4096-byte pages, from 5000 and to 13000 give
    // pages 2 to 3, which guards only bytes 8192 to 12287.
    const auto firstPage = (from + pageSize - 1) / pageSize;
    const auto endPage = to / pageSize;
    if (endPage > firstPage)
    {
        mprotect (pages + firstPage * pageSize, (endPage - firstPage) * pageSize, PROT_NONE);
        guardedBytes = (endPage - firstPage) * pageSize;
    }
}

GuardedPackage::~GuardedPackage()
{
    munmap (pages, numPages * pageSize);
}

std::vector<PackageBlock> GuardedPackage::getBlocks() const
{
    std::vector<PackageBlock> blocks;
    for (size_t i = 0; i < numPages; ++i)
        blocks.push_back ({ pages + i * pageSize, juce::jmin (pageSize, zipSize - i * pageSize) });
    return blocks;
}
