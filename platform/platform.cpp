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

juce::String toNativeSeparators (const juce::String& windowsPath)
{
    return windowsPath.replaceCharacter ('\\', juce::File::getSeparatorChar())
                      .replaceCharacter ('/', juce::File::getSeparatorChar());
}
