// The main window's buttons: preparing the rows after the licence, planning
// and confirming an installation or a removal.
#include "app/dialogs.h"
#include "app/quit.h"
#include "platform/platform.h"
#include "services/file_search.h"
#include "targets/install_target.h"

namespace
{
bool isSkippedOnThisSystem (const MainContentComponent::PluginLocationInstaller& target)
{
    return target.is64Bit() && ! getPlatform().isWindows64Bit();
}
}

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
    auto space = driveSpace[key];

    if (withSizes && space.bytesAvailable == -1)
        space.bytesAvailable = juce::jmax ((juce::int64) 0, getPlatform().getBytesFreeOnVolume (target) - driveSpaceReserve);

    if (target.exists())
    {
        filesToReplace.add (target);
        if (withSizes)
        {
            space.bytesRequired += getPayloadSize();
            if (target.existsAsFile())
            {
                space.bytesRequired -= target.getSize();
            }
            else
            {
                juce::Array<juce::File> files;
                searchForFiles (target, juce::File::findFiles, true, "*", files);
                for (const auto& file : files)
                    space.bytesRequired -= file.getSize();
            }
        }
    }
    else
    {
        filesToCreate.add (target);
        if (withSizes)
            space.bytesRequired += getPayloadSize();
    }

    driveSpace[key] = space;
}

juce::int64 MainContentComponent::PluginLocationInstaller::getPayloadSize()
{
    if (! selectToggle.getToggleState())
        return 0;
    if (isFolderItem())
        return owner->getDataSizeOfEntriesWithPrefix (getArchivePath());

    std::unique_ptr<juce::InputStream> stream (owner->createStreamForEntry (getArchivePath()));
    if (stream == nullptr)
        return 0;
    juce::MemoryBlock data;
    return (juce::int64) stream->readIntoMemoryBlock (data);
}

void MainContentComponent::startInstallation()
{
    DriveSpaceMap driveSpace;
    juce::Array<juce::File> directoriesToCreate, filesToCreate, filesToReplace;
    planInstallation (driveSpace, directoriesToCreate, filesToCreate, filesToReplace, true);

    const auto lists = describePlannedFiles (directoriesToCreate, filesToCreate, filesToReplace);
    bool notEnoughSpace = false;
    const auto spaceLines = describeDriveSpace (driveSpace, notEnoughSpace);

    if (notEnoughSpace)
    {
        getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Not Enough Space!",
                                     spaceLines + "\n" + lists);
        return;
    }

    if (getDialogs().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon,
                                      "Please confirm the installation settings:",
                                      lists + "\n" + spaceLines + "\n", "Install Now!", "Cancel"))
        runInstallation();
}

void MainContentComponent::startUninstallation()
{
    DriveSpaceMap driveSpace;
    juce::Array<juce::File> directoriesToCreate, filesToCreate, filesToReplace;
    planInstallation (driveSpace, directoriesToCreate, filesToCreate, filesToReplace, false);

    const auto text = filesToReplace.isEmpty() ? juce::String()
                                               : "The following files will be removed:\n" + joinPaths (filesToReplace) + "\n";
    if (getDialogs().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Uninstalling: ", text,
                                      "Uninstall Now!", "Cancel"))
        runUninstallation();
}
