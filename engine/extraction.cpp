// Writes a folder item: every archive entry below a prefix, in archive order,
// folders as folders, link entries as links to a file beside them, the rest
// as files. The first failure stops it and comes back as text.
#include "app/dialogs.h"
#include "engine/entry_paths.h"
#include "platform/platform.h"
#include "screens/main_component.h"

juce::String MainContentComponent::extractEntries (const juce::String& prefix, const juce::File& destination)
{
    for (int i = 0; i < packageArchive->getNumEntries(); ++i)
    {
        const auto* entry = packageArchive->getEntry (i);
        if (! entry->filename.startsWith (prefix))
            continue;

        if (entry->filename.length() == prefix.length())
            continue;   // the item's own folder, made by the caller

        bool isFolder = false;
        const auto relative = getRelativeEntryPath (entry->filename, prefix, isFolder);

        if (! isSafeRelativePath (relative))
            return "Refused entry outside the destination folder:\n" + entry->filename;

        const auto target = destination.getChildFile (relative);

        if (isFolder)
        {
            const auto result = target.createDirectory();
            if (result.failed())
                return target.getFullPathName() + "\n" + result.getErrorMessage();
            continue;
        }

        std::unique_ptr<juce::InputStream> stream (createStreamForEntry (entry->filename));
        if (stream == nullptr)
        {
            getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Internal Error",
                                         "Please contact support: Error Number: 553565732");
            continue;
        }

        if (entry->isSymbolicLink)
        {
            const auto linkTarget = stream->readEntireStreamAsString();
            if (! isPlainSiblingName (linkTarget))
                return "Refused symbolic link outside its folder: " + target.getFullPathName();

            const auto linkTargetPath = target.getParentDirectory().getChildFile (linkTarget).getFullPathName();
            if (! getPlatform().createSymbolicLink (target, linkTargetPath))
                return "Failed to create symbolic link: " + target.getFullPathName();
            continue;
        }

        juce::MemoryBlock data;
        stream->readIntoMemoryBlock (data);
        if (! target.replaceWithData (data.getData(), data.getSize()))
            return "Could not create:\n" + target.getFullPathName();
    }
    return {};
}
