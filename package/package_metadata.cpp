// The product's identity read from the package's metaData/ folder, and the
// program-files folders of this computer.
#include "screens/main_component.h"

#include "app/dialogs.h"
#include "app/look_and_feel.h"
#include "app/quit.h"
#include "engine/entry_paths.h"
#include "package/entry_reading.h"
#include "package/program_files.h"
#include "platform/platform.h"

// The 64-bit folder stays empty when isWindows64Bit is false or the 32-bit path has no "(x86)".
// For example, "C:\Program Files (x86)" gives "C:\Program Files" if that folder exists.
ProgramFilesFolders findProgramFilesFolders (const Platform& platform)
{
    ProgramFilesFolders folders;
    folders.programFiles32 = platform.getProgramFiles32Folder();
    if (! platform.isWindows64Bit())
        return folders;

    const auto path = folders.programFiles32.getFullPathName();
    if (path.contains ("(x86)"))
    {
        // The marker is removed ignoring case.
        const juce::File withoutMarker (path.replace (" (x86)", "", true));
        folders.programFiles64 = withoutMarker.isDirectory() ? withoutMarker
                                                             : platform.getDefaultProgramFiles64Folder();
    }
    return folders;
}

void MainContentComponent::findProgramFilesFolders()
{
    const auto folders = ::findProgramFilesFolders (getPlatform());
    programFiles32 = folders.programFiles32;
    programFiles64 = folders.programFiles64;
}

// Shows the message, then asks quitWithExitCode to end the program with the given code.
void MainContentComponent::showStartupMessage (const juce::String& message, int exitCode)
{
    getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Something went wrong", message);
    quitWithExitCode (exitCode);
}

// Reads each text entry through readEntryAsText, which gives an empty string for a missing entry;
// an empty required value leads to the startup message with its own exit code.
void MainContentComponent::readProductMetadata()
{
    productName = readEntryAsText ("metaData/productName.txt");
    if (productName.isEmpty())
    {
        showStartupMessage ("missing productName", 2000);
    }
    else if (! isSafeProductName (productName))
    {
        // The name becomes folder and file names: it must not be able to
        // name another place.
        showStartupMessage ("invalid productName: it may not hold path separators, ':', control characters, "
                            "bytes that are not UTF-8, or leading or trailing spaces or dots", 2000);
        // The rejected name is not kept.
        productName = {};
    }

    // An absent FullName is not an error: the product name stands in.
    fullName = readEntryAsText ("metaData/FullName.txt");
    if (fullName.isEmpty())
        fullName = productName;

    productNameAdd = readEntryAsText ("metaData/productNameAdd.txt");
    if (productNameAdd.isEmpty())
        showStartupMessage ("missing productNameAdd", 2001);

    version = readEntryAsText ("metaData/version.txt");
    if (version.isEmpty())
        showStartupMessage ("missing version", 2002);

    setupLog << "username:'" << logonName << "'\n"
             << "Version: " << version << "\n"
             << "ProductName: " << productName << "\n"
             << "FullName: " << fullName << "\n"
             << "ProductNameAdd: " << productNameAdd << "\n";
}

void MainContentComponent::readLicenseText()
{
    licenseText = readEntryAsText ("metaData/license.txt");
    if (licenseText.isEmpty())
        showStartupMessage ("missing licenseTxt", 2003);
}

void MainContentComponent::buildLogo()
{
    std::unique_ptr<juce::InputStream> stream (createStreamForEntry ("metaData/logo.svg"));
    if (stream != nullptr)
    {
        juce::MemoryBlock data;
        readWholeEntry (*stream, data);
        // Data the framework cannot read as an image leaves the logo null and falls through to the
        // drawn name.
        logo = juce::Drawable::createFromImageData (data.getData(), data.getSize());
    }

    if (logo == nullptr)
    {
        juce::GlyphArrangement glyphs;
        // The fallback draws the full name in the bold italic face, 30 units high, as a white
        // path.
        glyphs.addLineOfText (juce::Font (lookAndFeel->boldItalicTypeface).withHeight (30.0f), fullName, 0.0f, 30.0f);
        juce::Path path;
        glyphs.createPath (path);
        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (path);
        drawable->setFill (juce::Colour (0xFFFFFFFF));
        logo = std::move (drawable);
    }

    // Only a missing entry is reported; an entry that is present but unreadable just gets the
    // drawn name.
    if (stream == nullptr)
        showStartupMessage ("missing logo", 2004);
}
