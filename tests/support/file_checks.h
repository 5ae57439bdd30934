#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

// What a file holds, empty when it cannot be read.
inline juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// The owner's write bit: the read-only attribute as this system keeps it
// (root may write whatever the bits say, so access() cannot tell).
inline bool ownerMayWrite (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}
