/*
 * Reads or counts the rest of an archive entry stream in 64 KiB chunks. The buffer grows with the
 * bytes that actually arrive, not with the length the stream claims.
 */
#include "package/entry_reading.h"

namespace
{
constexpr size_t chunkSize = 65536;
constexpr juce::int64 largestTrustedClaim = 16 * 1024 * 1024;
}

juce::int64 readWholeEntry (juce::InputStream& stream, juce::MemoryBlock& data)
{
    const auto claimed = stream.getTotalLength() - stream.getPosition();
    // The first buffer is the claim plus one, held between 64 KiB and 16 MiB: a 1,000-byte claim
    // gets 65,536, a 4 GB one 16 MiB.
    size_t capacity = (size_t) juce::jlimit ((juce::int64) chunkSize, largestTrustedClaim, claimed + 1);
    data.setSize (capacity, false);

    size_t size = 0;
    for (;;)
    {
        if (capacity - size < chunkSize)
        {
            capacity *= 2;
            data.setSize (capacity, false);
        }
        const auto bytesRead = stream.read (static_cast<char*> (data.getData()) + size, (int) chunkSize);
        if (bytesRead <= 0)
            break;
        size += (size_t) bytesRead;
    }
    data.setSize (size, false);
    return (juce::int64) size;
}

juce::int64 countEntryBytes (juce::InputStream& stream)
{
    juce::HeapBlock<char> buffer (chunkSize);
    juce::int64 total = 0;
    for (int bytesRead; (bytesRead = stream.read (buffer.get(), (int) chunkSize)) > 0;)
        total += bytesRead;
    return total;
}
