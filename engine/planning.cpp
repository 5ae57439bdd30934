// The main window's buttons: preparing the rows after the licence, planning
// and confirming an installation or a removal.
#include "app/dialogs.h"
#include "app/quit.h"
#include "package/entry_reading.h"
#include "platform/platform.h"
#include "services/file_search.h"
#include "targets/install_target.h"

namespace
{
// A 64-bit target is left out of every plan unless the platform reports 64-bit Windows.
bool isSkippedOnThisSystem (const MainContentComponent::PluginLocationInstaller& target)
{
    return target.is64Bit() && ! getPlatform().isWindows64Bit();
}

// The bytes that removing the earlier item frees. A link frees nothing: it
// goes, and what it points to stays.
juce::int64 getFreedSize (const juce::File& item)
{
    if (item.isSymbolicLink())
        return 0;
    if (item.existsAsFile())
        return item.getSize();

    // For a folder, the sizes of the files the search returns under it are summed; links among
    // them add nothing, as for the item itself.
    juce::Array<juce::File> files;
    searchForFiles (item, juce::File::findFiles, true, "*", files);
    juce::int64 total = 0;
    for (const auto& file : files)
        if (! file.isSymbolicLink())
            total += file.getSize();
    return total;
}
}

// Runs each row's prepare step while the overlay shows progress. It then makes a plan without
// sizes only to learn whether any selected target already exists, and only then enables the
// uninstall button. With four rows the bar shows 0, 25, 50 and 75 percent, and 1.0 hides it.
void MainContentComponent::prepareTargets()
{
    const int n = installers.size();
    for (int i = 0; i < n; ++i)
    {
        setProgress ((float) i / (float) n);
        installers[i]->prepare();
    }
    setProgress (1.0f);

    DriveSpaceMap driveSpace;
    juce::Array<juce::File> directoriesToCreate, filesToCreate, filesToReplace;
    planInstallation (driveSpace, directoriesToCreate, filesToCreate, filesToReplace, false);

    uninstallButton.setVisible (true);
    if (! filesToReplace.isEmpty())
        uninstallButton.setEnabled (true);
}

// Collects into the caller's lists and map the plan of every selected row that is not skipped.
// Progress uses the row's index among all rows, so skipped rows leave steps out of the bar.
void MainContentComponent::planInstallation (DriveSpaceMap& driveSpace, juce::Array<juce::File>& directoriesToCreate,
                                             juce::Array<juce::File>& filesToCreate,
                                             juce::Array<juce::File>& filesToReplace, bool withSizes)
{
    const int n = installers.size();
    for (int i = 0; i < n; ++i)
    {
        auto* target = installers[i];
        if (isSkippedOnThisSystem (*target))
            continue;

        setProgress ((float) i / (float) n);
        if (target->selectToggle.getToggleState())
            target->addToPlan (directoriesToCreate, filesToCreate, filesToReplace, withSizes, driveSpace);
    }
    setProgress (1.0f);
}

void MainContentComponent::PluginLocationInstaller::addToPlan (juce::Array<juce::File>& directoriesToCreate,
                                                               juce::Array<juce::File>& filesToCreate,
                                                               juce::Array<juce::File>& filesToReplace,
                                                               bool withSizes, DriveSpaceMap& driveSpace)
{
    if (! selectToggle.getToggleState())
        return;

    const auto folder = folderChooser.getCurrentFile();
    if (! folder.isDirectory())
        directoriesToCreate.add (folder);

    const auto target = getTargetFile();
    const auto key = getPlatform().getDriveKey (target);
    // The drive's entry is worked on as a copy and written back at the end, so rows on one drive
    // add up.
    auto space = driveSpace[key];

    // -1 marks a drive not yet asked. The free space is read once per drive, less the reserve and
    // never below zero: 10,000 free with a 4,000 reserve gives 6,000.
    if (withSizes && space.bytesAvailable == -1)
        space.bytesAvailable = juce::jmax ((juce::int64) 0, getPlatform().getBytesFreeOnVolume (target) - driveSpaceReserve);

    if (target.exists() || target.isSymbolicLink())
    {
        filesToReplace.add (target);
        // Replacing needs only the growth: a 300-byte payload over a 500-byte item adds -200,
        // which offsets other rows on the same drive.
        if (withSizes)
            space.bytesRequired += getPayloadSize() - getFreedSize (target);
    }
    else
    {
        filesToCreate.add (target);
        if (withSizes)
            space.bytesRequired += getPayloadSize();
    }

    driveSpace[key] = space;
}

// Zero for an unselected row or a missing entry. A folder item totals the data of all entries
// under its archive path; a single entry is measured by reading it through.
juce::int64 MainContentComponent::PluginLocationInstaller::getPayloadSize()
{
    if (! selectToggle.getToggleState())
        return 0;
    if (isFolderItem())
        return owner->getDataSizeOfEntriesWithPrefix (getArchivePath());

    std::unique_ptr<juce::InputStream> stream (owner->createStreamForEntry (getArchivePath()));
    if (stream == nullptr)
        return 0;
    return countEntryBytes (*stream);
}

void MainContentComponent::startInstallation()
{
    DriveSpaceMap driveSpace;
    juce::Array<juce::File> directoriesToCreate, filesToCreate, filesToReplace;
    planInstallation (driveSpace, directoriesToCreate, filesToCreate, filesToReplace, true);

    const auto lists = describePlannedFiles (directoriesToCreate, filesToCreate, filesToReplace);
    bool notEnoughSpace = false;
    // notEnoughSpace is passed by reference to describeDriveSpace; when it comes back true, the
    // lists are shown with the space lines and nothing is installed.
    const auto spaceLines = describeDriveSpace (driveSpace, notEnoughSpace);

    if (notEnoughSpace)
    {
        getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Not Enough Space!",
                                     spaceLines + "\n" + lists);
        return;
    }

    // The installation runs only when the user presses the confirming button.
    if (getDialogs().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon,
                                      "Please confirm the installation settings:",
                                      lists + "\n" + spaceLines + "\n", "Install Now!", "Cancel"))
        runInstallation();
}

void MainContentComponent::startUninstallation()
{
    DriveSpaceMap driveSpace;
    juce::Array<juce::File> directoriesToCreate, filesToCreate, filesToReplace;
    // No sizes are needed: the targets that exist now are those in filesToReplace, listed as what
    // will be removed. With none, the box still asks, with empty text.
    planInstallation (driveSpace, directoriesToCreate, filesToCreate, filesToReplace, false);

    const auto text = filesToReplace.isEmpty() ? juce::String()
                                               : "The following files will be removed:\n" + joinPaths (filesToReplace) + "\n";
    if (getDialogs().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Uninstalling: ", text,
                                      "Uninstall Now!", "Cancel"))
        runUninstallation();
}
