#include "engine/entry_paths.h"

bool isEntryPathSeparator (juce::juce_wchar c)
{
    return c == '/' || c == '\\';
}

juce::String getRelativeEntryPath (const juce::String& entryName, const juce::String& prefix, bool& isFolder)
{
    auto relative = entryName.substring (prefix.length());
    isFolder = relative.isNotEmpty() && isEntryPathSeparator (relative.getLastCharacter());
    if (isFolder)
        relative = relative.dropLastCharacters (1);
    if (isEntryPathSeparator (relative[0]))
        relative = relative.substring (1);
    return relative;
}

bool isSafeRelativePath (const juce::String& path)
{
    if (path.isEmpty() || isEntryPathSeparator (path[0]) || path.containsChar (':'))
        return false;
    for (const auto& segment : juce::StringArray::fromTokens (path, "/\\", {}))
        if (segment == "..")
            return false;
    return true;
}

bool isPlainSiblingName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\:");
}
