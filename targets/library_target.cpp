#include "targets/library_target.h"

#include "platform/platform.h"

juce::File LibraryInstaller::getDefaultLocation()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Plugwright";
    options.filenameSuffix = "settings";
    options.folderName = "Tessarine/" + owner->productName;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = 100;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return getPlatform().getPropertiesFile (options).getParentDirectory();
}
