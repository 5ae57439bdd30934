/*
 * Chooses which Platform answers the program's questions and holds the parts of Platform that
 * every system shares. getPlatform returns the override a test installed, or else the single
 * instance from the system's own layer. ScopedPlatformOverride installs an override and puts back
 * the previous one when it is destroyed, so overrides nest in stack order. The shared parts build
 * the properties file path from a subclass's folders and walk a folder tree with the framework's
 * iterator.
 */
#include "platform/platform.h"

namespace
{
// Null while no test override is active. It is one global pointer read by every call, with no
// per-thread copy.
const Platform* overridePlatform = nullptr;
}

const Platform& getSystemPlatform();   // defined by the system's own layer

const Platform& getPlatform()
{
    return overridePlatform != nullptr ? *overridePlatform : getSystemPlatform();
}

// The constructor keeps the current override so that the destructor can restore it. Nested
// overrides must therefore end in the reverse order of their creation.
ScopedPlatformOverride::ScopedPlatformOverride (const Platform& replacement)
    : previous (overridePlatform)
{
    overridePlatform = &replacement;
}

ScopedPlatformOverride::~ScopedPlatformOverride()
{
    overridePlatform = previous;
}

juce::File Platform::getPropertiesFile (const juce::PropertiesFile::Options& options) const
{
    const auto folder = options.commonToAllUsers ? getCommonAppDataFolder() : getUserAppDataFolder();
    auto name = options.applicationName;
    if (options.filenameSuffix.isNotEmpty())
        name << "." << options.filenameSuffix.trimCharactersAtStart (".");
    // folderName is written with Windows backslashes and converted here, so the same options give
    // a valid path under a Wine prefix.
    return folder.getChildFile (toNativeSeparators (options.folderName)).getChildFile (name);
}

namespace
{
// One folder's entries, then (when recursive) each subfolder's right after
// it. Links are listed but not entered: the framework's own recursion would
// follow them (on Windows: any reparse point, junctions included).
bool walkOneFolder (const juce::File& folder, bool recursive, int typesToFind,
                    const std::function<bool (const juce::String&, const juce::String&)>& visit)
{
    const auto folderPath = folder.getFullPathName();
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();
        const bool isFolder = entry.isDirectory();
        const int kind = isFolder ? juce::File::findDirectories : juce::File::findFiles;
        if ((typesToFind & kind) != 0 && ! visit (folderPath, file.getFileName()))
            return false;
        // The symbolic-link check keeps the walk from entering a link that the iterator reports as
        // a directory.
        if (isFolder && recursive && ! file.isSymbolicLink() && ! walkOneFolder (file, true, typesToFind, visit))
            return false;
    }
    return true;
}
}

void Platform::walkFolder (const juce::File& folder, bool recursive, int typesToFind,
                           const std::function<bool (const juce::String&, const juce::String&)>& visit) const
{
    walkOneFolder (folder, recursive, typesToFind, visit);
}

juce::String toNativeSeparators (const juce::String& windowsPath)
{
    // Both separators are replaced, so mixed input such as "a/b\\c" comes out with the native
    // separator throughout.
    return windowsPath.replaceCharacter ('\\', juce::File::getSeparatorChar())
                      .replaceCharacter ('/', juce::File::getSeparatorChar());
}
