// Where each plug-in form proposes to go: the remembered folder when it still
// holds the item, an earlier installation found in the standard folders, or
// the standard folder's maker subfolder.
#include "targets/plugin_targets.h"

#include "platform/platform.h"
#include "services/file_search.h"

namespace
{
// The maker subfolder that is proposed when no earlier installation is found.
const juce::String makerFolder = "Tessarine";

// Program-files folder + a Windows-style relative path, joined as text.
juce::File under (const juce::String& programFiles, const juce::String& relativePath)
{
    // The two parts are joined as plain text, so programFiles must not end in a separator.
    // Example: "C:\Program Files" + "\Common Files\VST3".
    return juce::File (programFiles + toNativeSeparators (relativePath));
}

juce::File firstMatch (const juce::File& folder, int kind, const juce::String& name)
{
    juce::Array<juce::File> found;
    // Searches recursively into a fresh array and gives the first match, or an empty File when
    // there is none; each call may show a search window after a second.
    return searchForFiles (folder, kind, true, name, found) > 0 ? found.getFirst() : juce::File();
}

bool isVst3Bundle (const juce::File& folder)
{
    // A bundle is a folder holding Contents\x86_64-win\<its own name> as a file. Example:
    // Foo.vst3\Contents\x86_64-win\Foo.vst3.
    return folder.isDirectory()
        && folder.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (folder.getFileName()).existsAsFile();
}
}

juce::File MainContentComponent::PluginLocationInstaller::findVst3Location (const juce::String& programFiles)
{
    const auto name = getItemName();
    // An empty stored location yields an empty File, which never counts as a folder.
    const juce::File stored (storedLocation.isNotEmpty() ? juce::File (storedLocation) : juce::File());
    const bool storedIsFolder = storedLocation.isNotEmpty() && stored.isDirectory();
    const auto common = under (programFiles, "\\Common Files\\VST3");

    // The remembered folder is tried first: a direct child before a search below it, a bundle
    // before a single file.
    if (storedIsFolder)
    {
        if (isVst3Bundle (stored.getChildFile (name)))
        {
            logFound ("Package found in old location");
            return stored;
        }
        if (stored.getChildFile (name).existsAsFile())
        {
            logFound ("File found in old location");
            return stored;
        }
        const auto folder = firstMatch (stored, juce::File::findDirectories, name);
        // Only the first folder found by that name is checked; if it is not a bundle, the file
        // search follows.
        if (folder != juce::File() && isVst3Bundle (folder))
        {
            logFound ("Package found after search in old location");
            return folder.getParentDirectory();
        }
        const auto file = firstMatch (stored, juce::File::findFiles, name);
        if (file != juce::File())
        {
            logFound ("File found after search in old location");
            // The parent is returned because the row's target file is the item inside the proposed
            // folder.
            return file.getParentDirectory();
        }
    }

    // Next, the standard VST3 folder of this program-files folder is searched.
    if (common.isDirectory())
    {
        const auto folder = firstMatch (common, juce::File::findDirectories, name);
        if (folder != juce::File() && isVst3Bundle (folder))
        {
            logFound ("Package found after search in preferred location");
            return folder.getParentDirectory();
        }
        const auto file = firstMatch (common, juce::File::findFiles, name);
        if (file != juce::File())
        {
            logFound ("Binary found after search in preferred location");
            return file.getParentDirectory();
        }
    }

    // A remembered folder that still exists wins over the standard default, even without the item
    // in it.
    if (storedIsFolder)
        return stored;
    return under (programFiles, "\\Common Files\\VST3\\" + makerFolder);
}

juce::File MainContentComponent::PluginLocationInstaller::findVstLocation (const juce::String& programFiles)
{
    const auto name = getItemName();
    const juce::File stored (storedLocation.isNotEmpty() ? juce::File (storedLocation) : juce::File());
    const bool storedIsFolder = storedLocation.isNotEmpty() && stored.isDirectory();

    if (storedIsFolder)
    {
        // VST2 items are single files, so only file matches count here.
        if (stored.getChildFile (name).existsAsFile())
        {
            logFound ("File found in old location");
            return stored;
        }
        const auto file = firstMatch (stored, juce::File::findFiles, name);
        if (file != juce::File())
            return file.getParentDirectory();
    }

    // The three standard VST2 folders, searched in this order.
    const juce::File standard[] = { under (programFiles, "\\Steinberg\\VSTPlugins"),
                                    under (programFiles, "\\VSTPlugins"),
                                    under (programFiles, "\\Common Files\\Steinberg\\VST2") };
    for (const auto& folder : standard)
    {
        if (! folder.isDirectory())
            continue;
        const auto file = firstMatch (folder, juce::File::findFiles, name);
        if (file != juce::File())
            return file.getParentDirectory();
    }

    if (storedIsFolder)
        return stored;

    // With nothing found, the order is: a standard folder already holding the maker subfolder,
    // then the first existing standard folder, then the second one. Example: when none exist, the
    // result is programFiles\VSTPlugins\<maker>.
    for (const auto& folder : standard)
        if (folder.getChildFile (makerFolder).exists())
            return folder.getChildFile (makerFolder);

    for (const auto& folder : standard)
        if (folder.exists())
            return folder.getChildFile (makerFolder);

    return standard[1].getChildFile (makerFolder);
}

juce::File PlugLocationInstallerAAX_64::getDefaultLocation()
{
    const auto name = getItemName();
    const juce::File stored (storedLocation.isNotEmpty() ? juce::File (storedLocation) : juce::File());
    const bool storedIsFolder = storedLocation.isNotEmpty() && stored.isDirectory();
    // This always lies under the 64-bit program-files folder.
    const auto avid = under (owner->programFiles64.getFullPathName(), "\\Common Files\\Avid\\Audio\\Plug-Ins");
    const auto avidMaker = avid.getChildFile (makerFolder);

    if (storedIsFolder)
    {
        // AAX items are folders, so only directory matches count here.
        if (stored.getChildFile (name).isDirectory())
        {
            logFound ("File found in old location");
            return stored;
        }
        const auto folder = firstMatch (stored, juce::File::findDirectories, name);
        if (folder != juce::File())
            return folder.getParentDirectory();
    }

    if (avid.isDirectory())
    {
        const auto folder = firstMatch (avid, juce::File::findDirectories, name);
        if (folder != juce::File())
            return folder.getParentDirectory();
    }

    if (storedIsFolder)
        return stored;

    // avidMaker lies below avid, so this unticks the row when the AAX plug-in folder is missing;
    // the maker subfolder is still proposed.
    if (! avidMaker.isDirectory() && ! avid.isDirectory())
        selectToggle.setToggleState (false, juce::dontSendNotification);

    return avidMaker;
}
