#pragma once

#include <juce_core/juce_core.h>

// Exit code of a start-up that ran out of memory.
constexpr int outOfMemoryExitCode = 4000;

// Tells the user that the memory ran out while doing `what` ("opening the
// package") and requests the quit with outOfMemoryExitCode. When even the
// message box cannot be made, the quit is still requested.
void reportOutOfMemory (const juce::String& what);
