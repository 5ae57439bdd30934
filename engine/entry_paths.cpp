#include "engine/entry_paths.h"

bool isEntryPathSeparator (juce::juce_wchar c)
{
    return c == '/' || c == '\\';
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
