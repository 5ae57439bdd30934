// The installation run: every ticked target in row order, each asking Retry,
// Ignore or Cancel when the disk refuses. Nothing is rolled back. The removal
// run goes over the targets the same way.
#include "app/dialogs.h"
#include "app/quit.h"
#include "package/entry_reading.h"
#include "platform/platform.h"
#include "targets/install_target.h"

// Hands installTarget to the shared loop, which shows the closing dialog and quits whichever way
// the run ends.
void MainContentComponent::runInstallation()
{
    runOverTargets (&PluginLocationInstaller::installTarget, "Installation canceled!", "Installation has finished!");
}

void MainContentComponent::runOverTargets (bool (PluginLocationInstaller::*step)(), const juce::String& canceledTitle,
                                           const juce::String& finishedTitle)
{
    const int n = installers.size();
    for (int i = 0; i < n; ++i)
    {
        auto* target = installers[i];
        // On a system that is not 64-bit Windows a 64-bit target is skipped without touching the
        // progress bar or the log.
        if (target->is64Bit() && ! getPlatform().isWindows64Bit())
            continue;

        // Progress is set before each step, so with 4 targets the bar reads 0, 0.25, 0.5 and 0.75
        // as each starts and reaches 1 only after the loop.
        setProgress ((float) i / (float) n);
        // A false step stops the run at once, leaving earlier targets as they are, and quits after
        // the dialog.
        if (! (target->*step)())
        {
            setProgress (1.0f);
            getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, canceledTitle, {});
            quitApplication();
            return;
        }
        // An empty log line separates the entries of consecutive targets.
        appendToLog ({});
    }

    setProgress (1.0f);
    // The buttons are disabled only on this path; the cancel path quits without touching them.
    installButton.setEnabled (false);
    uninstallButton.setEnabled (false);
    getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, finishedTitle, {});
    quitApplication();
}

bool MainContentComponent::PluginLocationInstaller::installTarget()
{
    // An unticked row counts as success, so the run moves on to the next one.
    if (! selectToggle.getToggleState())
        return true;

    // Returning false here cancels the whole run, not just this row.
    if (getItemName().length() < 3)
    {
        getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Internal Error",
                                     "Please contact support: Error Number: 954256\n" + getItemName());
        return false;
    }

    const auto folder = folderChooser.getCurrentFile();
    // An empty folder choice also counts as success: nothing is written and no location is stored.
    if (folder.getFullPathName().isEmpty())
        return true;

    if (! folder.isDirectory())
    {
        owner->appendToLog ("Create Path: " + folder.getFullPathName());
        // Retries until the folder exists; Ignore leaves the loop with the folder possibly missing
        // and carries on with the row.
        for (auto result = folder.createDirectory(); result.failed(); result = folder.createDirectory())
        {
            const auto choice = owner->askRetryIgnoreCancel ("Please close all running applications. Could not create the directory:\n"
                                                             + folder.getFullPathName() + "\n" + result.getErrorMessage());
            if (choice == FailureChoice::ignore)
                break;
            if (choice == FailureChoice::cancel)
                return false;
        }
    }

    // The earlier item is removed before anything is written; if that fails, the run is cancelled.
    if (! removeInstalledItem())
        return false;

    const auto item = getTargetFile();
    owner->appendToLog ("Create File: " + item.getFullPathName());

    if (! isFolderItem())
    {
        std::unique_ptr<juce::InputStream> stream (owner->createStreamForEntry (getArchivePath()));
        // A missing entry stream only shows an error; the row still returns true and its location
        // is stored.
        if (stream == nullptr)
        {
            getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Internal Error",
                                         "Please contact support: Error Number: 42568\n" + item.getFullPathName());
        }
        else
        {
            juce::MemoryBlock data;
            readWholeEntry (*stream, data);
            // replaceWithData is retried until it succeeds, with the same Ignore and Cancel rules
            // as the folder loop.
            while (! item.replaceWithData (data.getData(), data.getSize()))
            {
                const auto choice = owner->askRetryIgnoreCancel ("Please close all running applications. Could not create the file:\n"
                                                                 + item.getFullPathName());
                if (choice == FailureChoice::ignore)
                    break;
                if (choice == FailureChoice::cancel)
                    return false;
            }
        }
    }
    else
    {
        for (auto result = item.createDirectory(); result.failed(); result = item.createDirectory())
        {
            const auto choice = owner->askRetryIgnoreCancel ("Please close all running applications. Could not create the directory:\n"
                                                             + item.getFullPathName() + "\n" + result.getErrorMessage());
            if (choice == FailureChoice::ignore)
                break;
            if (choice == FailureChoice::cancel)
                return false;
        }

        // extractEntries stops at its first failure, but that text is only shown: the row still
        // counts as installed and its location is stored.
        const auto error = owner->extractEntries (getArchivePath(), item);
        if (error.isNotEmpty())
            getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Error",
                                         "Could not create:\n" + item.getFullPathName() + "\n" + error);

        // Applied to the item folder whether or not the extraction succeeded.
        getPlatform().setReadOnly (item, true, false);
    }

    // The chosen folder is stored under both keys, so later runs can read either one.
    owner->properties.setValue (getLocationKey(), folder.getFullPathName());
    owner->properties.setValue (getLegacyLocationKey(), folder.getFullPathName());

    statusText = "finished";
    repaint();
    return true;
}
