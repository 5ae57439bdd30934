#pragma once

#include <juce_core/juce_core.h>

// What an archive entry may name when it is written below a destination
// folder. Shared by the extraction and the package checker, so that a package
// the checker passes is one the installer writes. Every rule refuses text
// that is not valid UTF-8 before looking at it.

bool isEntryPathSeparator (juce::juce_wchar c);

// The part of an entry's name below `prefix`, as the extraction writes it:
// without the prefix, without a trailing separator (which marks a folder
// entry, reported through `isFolder`) and without one leading separator.
// Empty for the prefix's own entry, and for a name or prefix that is not
// valid UTF-8.
juce::String getRelativeEntryPath (const juce::String& entryName, const juce::String& prefix, bool& isFolder);

// A relative path that stays inside its destination: valid UTF-8, not empty,
// no leading separator, no ".." segment, no "~" segment (the framework reads
// a leading "~" as the home folder), no drive letter.
bool isSafeRelativePath (const juce::String& path);

// A symbolic link's target that names a file in the link's own folder.
bool isPlainSiblingName (const juce::String& name);

// A product name that can stand in folder and file names: valid UTF-8 (and
// no U+FFFD, which stands for bytes that were not), not empty, no path
// separator, no ':', no control character, no leading or trailing space or
// dot (which also rules out "." and "..").
bool isSafeProductName (const juce::String& name);
