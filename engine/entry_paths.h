#pragma once

#include <juce_core/juce_core.h>

// What an archive entry may name when it is written below a destination
// folder. Shared by the extraction and the package checker, so that a package
// the checker passes is one the installer writes.

bool isEntryPathSeparator (juce::juce_wchar c);

// The part of an entry's name below `prefix`, as the extraction writes it:
// without the prefix, without a trailing separator (which marks a folder
// entry, reported through `isFolder`) and without one leading separator.
// Empty for the prefix's own entry.
juce::String getRelativeEntryPath (const juce::String& entryName, const juce::String& prefix, bool& isFolder);

// A relative path that stays inside its destination: not empty, no leading
// separator, no ".." segment, no drive letter.
bool isSafeRelativePath (const juce::String& path);

// A symbolic link's target that names a file in the link's own folder.
bool isPlainSiblingName (const juce::String& name);
