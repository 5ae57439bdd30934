#pragma once

#include <juce_core/juce_core.h>

// A plain-text report about this machine and the running program; every
// line ends with `lineEnd`.
juce::String getSystemReport (const juce::String& lineEnd);
