#pragma once

#include <juce_core/juce_core.h>

// Reading a whole archive entry. The framework's readIntoMemoryBlock reserves
// the length that the entry's header claims before it reads a byte, and a
// damaged or hostile header can claim gigabytes; these grow with the bytes
// that really come.

// Replaces `data` with the rest of `stream`; returns the number of bytes.
juce::int64 readWholeEntry (juce::InputStream& stream, juce::MemoryBlock& data);

// The number of bytes left in `stream`, read and dropped.
juce::int64 countEntryBytes (juce::InputStream& stream);
