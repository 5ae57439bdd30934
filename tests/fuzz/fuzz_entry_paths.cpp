// The entry-path and link rules (engine/entry_paths) on arbitrary names.
//
// Input: byte 0 picks the item prefix (value % 4: 0 "ContentLibrary/",
// 1 "AAX/Product.aaxplugin/", 2 "AAX/ Product .aaxplugin/", 3 the link text
// doubles as the prefix, since the AAX prefix carries the product name from
// the package); the rest is split at its first 0x00 byte into the entry name
// below the prefix and a link text. Names are made with String::fromUTF8, as
// juce::ZipFile makes them.
//
// The target is then worked out and accepted the way the extraction
// (engine/extraction.cpp) does it. Whatever the
// rules accept must stay inside the destination: lexically (a byte-level
// normalisation of the full path, independent of the framework's path code)
// and after resolving (folders made on disk, the kernel's real path). A link
// the rules accept must name a file in the link's own folder.
#include "engine/entry_paths.h"
#include "sandbox.h"

#include <cstdint>

namespace
{
fuzz::Sandbox* sandbox = nullptr;

std::string bytesOf (const juce::String& s)
{
    return std::string (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

std::string parentOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr (0, slash);
}

void checkInside (const std::string& fullPath, const std::string& what, const std::string& context)
{
    if (! fuzz::isLexicallyInside (sandbox->destination, fullPath))
        fuzz::fail (what + " outside the destination: " + fuzz::escape (fullPath) + " (" + context + ")");

    // The folders the extraction would create, made for real; the kernel
    // then says where the path leads.
    const auto parent = parentOf (fullPath);
    if (fuzz::makeFolders (parent))
    {
        const auto resolved = fuzz::resolveExistingPart (fullPath);
        if (! fuzz::isLexicallyInside (sandbox->resolvedDestination, resolved))
            fuzz::fail (what + " resolves outside the destination: " + fuzz::escape (resolved) + " (" + context + ")");
    }
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    sandbox = new fuzz::Sandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const std::string rest (reinterpret_cast<const char*> (data) + 1, size - 1);
    const auto zero = rest.find ('\0');
    const auto nameBytes = rest.substr (0, zero);
    const auto linkBytes = zero == std::string::npos ? std::string() : rest.substr (zero + 1);

    static const char* const prefixes[] = { "ContentLibrary/", "AAX/Product.aaxplugin/", "AAX/ Product .aaxplugin/" };
    const auto choice = data[0] % 4;
    const auto prefixBytes = choice < 3 ? std::string (prefixes[choice]) : linkBytes;

    const auto prefix = juce::String::fromUTF8 (prefixBytes.data(), (int) prefixBytes.size());
    const auto entryName = juce::String::fromUTF8 ((prefixBytes + nameBytes).data(), (int) (prefixBytes.size() + nameBytes.size()));
    // A link's text is read as the extraction reads it: the whole entry as a string.
    const auto linkText = juce::String::createStringFromData (linkBytes.data(), (int) linkBytes.size());
    const auto context = "prefix " + fuzz::escape (prefixBytes) + ", name " + fuzz::escape (nameBytes) + ", link "
                       + fuzz::escape (linkBytes);

    // The entry's name starts with the prefix by construction; what the
    // extraction accepts: the lexical rule and the framework's own reading
    // of where the name lands.
    bool isFolder = false;
    const auto relative = getRelativeEntryPath (entryName, prefix, isFolder);
    const juce::File destination (juce::String::fromUTF8 (sandbox->destination.data(), (int) sandbox->destination.size()));
    const auto target = destination.getChildFile (relative);
    if (! isSafeRelativePath (relative) || ! target.isAChildOf (destination))
        return 0;
    const auto targetPath = bytesOf (target.getFullPathName());
    checkInside (targetPath, "accepted entry " + fuzz::escape (bytesOf (relative)), context);

    if (! isFolder && isPlainSiblingName (linkText))
    {
        const auto linkTarget = bytesOf (target.getParentDirectory().getChildFile (linkText).getFullPathName());
        checkInside (linkTarget, "accepted link target " + fuzz::escape (linkBytes), context);
        bool escaped = false;
        if (fuzz::normaliseLexically (parentOf (linkTarget), escaped) != fuzz::normaliseLexically (parentOf (targetPath), escaped))
            fuzz::fail ("accepted link target " + fuzz::escape (linkTarget) + " is not beside the link " + fuzz::escape (targetPath)
                        + " (" + context + ")");
    }

    sandbox->clearDestination();
    return 0;
}
