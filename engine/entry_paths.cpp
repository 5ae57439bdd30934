/*
 * Each check refuses text that fails isValidUtf8 before testing anything else, and both '/' and
 * '\\' count as separators, so a name built with either style is judged the same way.
 * getRelativeEntryPath cuts an entry name down to the part the extraction writes, and the
 * extraction then passes that result to isSafeRelativePath, while link targets and product names
 * get the stricter single-name checks.
 */
#include "engine/entry_paths.h"

#include "package/utf8_text.h"

namespace
{
bool isSpecialSegment (const juce::String& segment)
{
    return segment == ".." || segment == "~";
}
}

bool isEntryPathSeparator (juce::juce_wchar c)
{
    return c == '/' || c == '\\';
}

juce::String getRelativeEntryPath (const juce::String& entryName, const juce::String& prefix, bool& isFolder)
{
    isFolder = false;
    if (! isValidUtf8 (entryName) || ! isValidUtf8 (prefix) || ! startsWithBytes (entryName, prefix))
        return {};

    // For prefix "Synth/" and entry "Synth/Presets/", relative is "Presets/", isFolder becomes
    // true and the result is "Presets".
    auto relative = entryName.substring (prefix.length());
    isFolder = relative.isNotEmpty() && isEntryPathSeparator (relative.getLastCharacter());
    if (isFolder)
        relative = relative.dropLastCharacters (1);
    // Only one leading separator is dropped: for "Synth//x" the result is "/x", which
    // isSafeRelativePath then refuses.
    if (isEntryPathSeparator (relative[0]))
        relative = relative.substring (1);
    return relative;
}

bool isSafeRelativePath (const juce::String& path)
{
    if (! isValidUtf8 (path) || path.isEmpty() || isEntryPathSeparator (path[0]) || path.containsChar (':'))
        return false;
    // Splitting on both separators catches "a\\..\\b" as well as "a/../b".
    for (const auto& segment : juce::StringArray::fromTokens (path, "/\\", {}))
        if (isSpecialSegment (segment))
            return false;
    return true;
}

bool isPlainSiblingName (const juce::String& name)
{
    return isValidUtf8 (name) && name.isNotEmpty() && name != "." && ! isSpecialSegment (name)
        && ! name.containsAnyOf ("/\\:");
}

bool isSafeProductName (const juce::String& name)
{
    if (! isValidUtf8 (name) || name.isEmpty() || name.containsAnyOf ("/\\:"))
        return false;
    // The loop walks decoded code points, not bytes, so U+FFFD, every C0 control and DEL are each
    // refused.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7F || *p == 0xFFFD)
            return false;
    const auto isEdge = [] (juce::juce_wchar c) { return c == ' ' || c == '.'; };
    return ! isEdge (name[0]) && ! isEdge (name.getLastCharacter());
}
