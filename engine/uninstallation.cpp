// Removing what lies at a target's place: for the removal run and before an
// installation writes the new item. A folder with more than 150 files is
// never emptied.
#include "app/dialogs.h"
#include "platform/platform.h"
#include "services/file_search.h"
#include "targets/install_target.h"

namespace
{
constexpr int maximumFilesInFolderItem = 150;
}

void MainContentComponent::runUninstallation()
{
    runOverTargets (&PluginLocationInstaller::uninstallTarget, "Uninstallation canceled!", "Uninstallation has finished!");
}

bool MainContentComponent::PluginLocationInstaller::uninstallTarget()
{
    if (! selectToggle.getToggleState())
        return true;

    if (getItemName().length() < 3)
    {
        getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Internal Error",
                                     "Please contact support: Error Number: 28654\n" + getItemName());
        return false;
    }

    if (! removeInstalledItem())
        return false;

    statusText = "finished";
    repaint();
    return true;
}

bool MainContentComponent::PluginLocationInstaller::removeInstalledItem()
{
    const auto item = getTargetFile();
    const auto path = item.getFullPathName();
    owner->appendToLog ("Remove File: " + path);

    if (item.existsAsFile())
    {
        owner->appendToLog ("Remove Single File: " + path);
        while (! item.deleteFile())
        {
            const auto choice = owner->askRetryIgnoreCancel ("Please close all running applications. Could not remove/replace the file:\n" + path);
            if (choice == FailureChoice::ignore)
                return true;
            if (choice == FailureChoice::cancel)
                return false;
        }
        return true;
    }

    if (! item.isDirectory())
        return true;

    owner->appendToLog ("Remove Folder: " + path);
    const auto filter = getFileFilter();

    if (filter.isNotEmpty())
    {
        owner->appendToLog ("Delete/Replace Files");
        juce::Array<juce::File> productFiles;
        const int k = searchForFiles (item, juce::File::findFiles, true, filter, productFiles);
        if (k > maximumFilesInFolderItem)
        {
            getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Internal Error",
                                         "Please contact support: Error Number: 57846\n" + path);
            return false;
        }
        if (k > 0)
            getPlatform().setReadOnly (item, false, true);
        for (const auto& file : productFiles)
            file.deleteFile();
    }

    juce::Array<juce::File> remaining;
    const int m = searchForFiles (item, juce::File::findFiles, true, "*", remaining);

    if (filter.isNotEmpty() && m == 0)
    {
        owner->appendToLog ("Delete Empty Folder " + path);
        getPlatform().setReadOnly (item, false, true);
        item.deleteRecursively();
    }

    if (filter.isEmpty() && m > maximumFilesInFolderItem)
    {
        getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Internal Error",
                                     "Please contact support: Error Number: 82468\n" + path);
        return false;
    }

    getPlatform().setReadOnly (item, false, true);
    if (filter.isNotEmpty())
        return true;

    while (! item.deleteRecursively())
    {
        const auto choice = owner->askRetryIgnoreCancel ("Please close all running applications. Could not remove/replace the directory:\n" + path);
        if (choice == FailureChoice::ignore)
            return true;
        if (choice == FailureChoice::cancel)
            return false;
    }
    return true;
}
