#include "platform/platform.h"

namespace
{
const Platform* overridePlatform = nullptr;
}

const Platform& getSystemPlatform();   // defined by the system's own layer

const Platform& getPlatform()
{
    return overridePlatform != nullptr ? *overridePlatform : getSystemPlatform();
}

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
    return folder.getChildFile (toNativeSeparators (options.folderName)).getChildFile (name);
}

void Platform::walkFolder (const juce::File& folder, bool recursive, int typesToFind,
                           const std::function<bool (const juce::String&, const juce::String&)>& visit) const
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*", typesToFind))
    {
        const auto file = entry.getFile();
        if (! visit (file.getParentDirectory().getFullPathName(), file.getFileName()))
            return;
    }
}

juce::String toNativeSeparators (const juce::String& windowsPath)
{
    return windowsPath.replaceCharacter ('\\', juce::File::getSeparatorChar())
                      .replaceCharacter ('/', juce::File::getSeparatorChar());
}
