#pragma once

#include <juce_core/juce_core.h>

class Platform;

struct ProgramFilesFolders
{
    juce::File programFiles32;
    juce::File programFiles64;   // empty on 32-bit Windows
};

// The folders for 32-bit and 64-bit programs. The 64-bit folder is the 32-bit
// one without its " (x86)" marker when that folder exists, else the standard
// "C:\Program Files".
ProgramFilesFolders findProgramFilesFolders (const Platform&);
