// Writes a folder item: every archive entry below a prefix, in archive order,
// folders as folders, link entries as links to a file beside them, the rest
// as files. The first failure stops it and comes back as text.
#include "app/dialogs.h"
#include "engine/entry_paths.h"
#include "package/entry_reading.h"
#include "package/utf8_text.h"
#include "platform/platform.h"
#include "screens/main_component.h"

namespace
{
// True when a folder between `destination` (included) and `target`
// (excluded) is a link: writing there would land wherever the link points.
bool passesThroughLink (const juce::File& destination, const juce::File& target)
{
    for (auto folder = target.getParentDirectory(); ; folder = folder.getParentDirectory())
    {
        if (folder.isSymbolicLink())
            return true;
        if (folder == destination || folder == folder.getParentDirectory())
            return false;
    }
}
}

juce::String MainContentComponent::extractEntries (const juce::String& prefix, const juce::File& destination)
{
    for (int i = 0; i < packageArchive->getNumEntries(); ++i)
    {
        const auto* entry = packageArchive->getEntry (i);
        if (! startsWithBytes (entry->filename, prefix))
            continue;

        if (! isValidUtf8 (entry->filename))
            return "Refused entry whose name is not valid UTF-8:\n" + toValidUtf8 (entry->filename);

        if (entry->filename.length() == prefix.length())
            continue;   // the item's own folder, made by the caller

        bool isFolder = false;
        const auto relative = getRelativeEntryPath (entry->filename, prefix, isFolder);
        const auto target = destination.getChildFile (relative);

        // The lexical rules first, then where the framework really puts the
        // name: no other reading of it may leave the item's folder either.
        if (! isSafeRelativePath (relative) || ! target.isAChildOf (destination))
            return "Refused entry outside the destination folder:\n" + entry->filename;

        if (passesThroughLink (destination, target))
            return "Refused entry through a symbolic link:\n" + entry->filename;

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
        readWholeEntry (*stream, data);
        if (! target.replaceWithData (data.getData(), data.getSize()))
            return "Could not create:\n" + target.getFullPathName();
    }
    return {};
}
