#include "targets/library_target.h"

#include "platform/platform.h"

// The folder the settings file's rule gives for a "Tessarine/<product>"
// folder shared by all users.
juce::File LibraryInstaller::getDefaultLocation()
{
    auto options = PlugwrightProperties::getStorageParameters();
    options.folderName = "Tessarine/" + owner->productName;
    options.commonToAllUsers = true;
    return getPlatform().getPropertiesFile (options).getParentDirectory();
}
