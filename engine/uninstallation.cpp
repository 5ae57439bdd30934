// Removing what lies at a target's place: for the removal run and before an
// installation writes the new item. A folder with more than 150 files is
// never emptied.
#include "app/dialogs.h"
#include "platform/platform.h"
#include "services/file_search.h"
#include "targets/install_target.h"

namespace
{
// The most files a folder item may hold, counted by a search, before its removal is refused.
constexpr int maximumFilesInFolderItem = 150;
}

void MainContentComponent::runUninstallation()
{
    runOverTargets (&PluginLocationInstaller::uninstallTarget, "Uninstallation canceled!", "Uninstallation has finished!");
}

bool MainContentComponent::PluginLocationInstaller::uninstallTarget()
{
    // An unselected row counts as done.
    if (! selectToggle.getToggleState())
        return true;

    // A name shorter than three characters stops the row before anything is removed.
    if (getItemName().length() < 3)
    {
        getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Internal Error",
                                     "Please contact support: Error Number: 28654\n" + getItemName());
        return false;
    }

    if (! removeInstalledItem())
        return false;

    // Only reached when the removal succeeded or the user chose Ignore.
    statusText = "finished";
    repaint();
    return true;
}

namespace
{
// Searches for files to remove; a search cut short never leads to a
// deletion, so it refuses the folder like one that holds too many files.
bool searchBeforeRemoving (const juce::File& folder, const juce::String& names, juce::Array<juce::File>& found)
{
    bool cancelled = false;
    searchForFiles (folder, juce::File::findFiles, true, names, found, &cancelled);
    if (cancelled)
        getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Search canceled",
                                     "The search for the files to remove was canceled, so nothing more is removed from:\n"
                                         + folder.getFullPathName());
    return ! cancelled;
}
}

bool MainContentComponent::PluginLocationInstaller::removeInstalledItem()
{
    // Every step is logged, which also updates the overlay's status line.
    const auto item = getTargetFile();
    const auto path = item.getFullPathName();
    owner->appendToLog ("Remove File: " + path);

    // A link in the item's place goes, never what it points to; the
    // installation then puts a real file or folder there.
    if (item.existsAsFile() || item.isSymbolicLink())
    {
        owner->appendToLog ("Remove Single File: " + path);
        // Retries until the delete works. Ignore leaves the file and reports success; Cancel
        // reports failure.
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

    // When neither a file, a link nor a folder is there, there is nothing to remove.
    if (! item.isDirectory())
        return true;

    owner->appendToLog ("Remove Folder: " + path);
    const auto filter = getFileFilter();

    // With a filter, only the matching files go, and the folder goes only if that leaves it empty.
    // Without one, the whole folder goes, up to 150 files.
    if (filter.isNotEmpty())
    {
        owner->appendToLog ("Delete/Replace Files");
        juce::Array<juce::File> productFiles;
        if (! searchBeforeRemoving (item, filter, productFiles))
            return false;
        const int k = productFiles.size();
        // More than 150 matches refuse the row before any file is deleted.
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
    // The second search looks at everything left, matched or not.
    if (! searchBeforeRemoving (item, "*", remaining))
        return false;
    const int m = remaining.size();

    // The folder is deleted when the search finds no file left in it; subfolders without files go
    // with it.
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
    // A filtered removal ends here whether or not the folder went.
    if (filter.isNotEmpty())
        return true;

    // The same retry loop as for a single file, over the whole folder.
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
