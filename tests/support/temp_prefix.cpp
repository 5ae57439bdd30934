/*
 * Gives each test a fresh temporary folder, pointing WINEPREFIX at its wine subfolder and HOME at
 * the folder itself, and restores both on destruction. The constructor records whether each
 * variable existed, so the destructor can unset it instead of setting it empty. makeFolder and
 * makeFile create paths below the prefix's drive_c.
 */
#include "support/temp_prefix.h"

#include <cstdlib>

TempWinePrefix::TempWinePrefix()
    : root (juce::File::createTempFile ("plugwright-test"))
{
    root.createDirectory();
    driveC().createDirectory();

    hadPrefix = std::getenv ("WINEPREFIX") != nullptr;
    hadHome = std::getenv ("HOME") != nullptr;
    // The values are copied into Strings now because the setenv calls below may overwrite the
    // memory that getenv returned.
    previousPrefix = hadPrefix ? std::getenv ("WINEPREFIX") : "";
    previousHome = hadHome ? std::getenv ("HOME") : "";

    ::setenv ("WINEPREFIX", root.getChildFile ("wine").getFullPathName().toRawUTF8(), 1);
    ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
}

TempWinePrefix::~TempWinePrefix()
{
    hadPrefix ? (void) ::setenv ("WINEPREFIX", previousPrefix.toRawUTF8(), 1) : (void) ::unsetenv ("WINEPREFIX");
    hadHome ? (void) ::setenv ("HOME", previousHome.toRawUTF8(), 1) : (void) ::unsetenv ("HOME");

    // Tests leave read-only folders behind; make everything removable first.
    ::system (("chmod -R u+rwX '" + root.getFullPathName() + "' 2>/dev/null").toRawUTF8());
    root.deleteRecursively();
}

juce::File TempWinePrefix::makeFolder (const juce::String& relativePath) const
{
    auto folder = driveC().getChildFile (relativePath);
    folder.createDirectory();
    return folder;
}

juce::File TempWinePrefix::makeFile (const juce::String& relativePath, const juce::String& content) const
{
    auto file = driveC().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content);
    return file;
}
