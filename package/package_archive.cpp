// The package archive: the embedded blocks joined in memory and opened with
// the framework's ZIP reader, and the operations that read its entries.
#include "screens/main_component.h"

#include "package/package_source.h"

void MainContentComponent::openPackageArchive (const PackageSource& package)
{
    for (const auto& block : package.getBlocks())
        packageData.write (block.data, block.size);

    auto* input = new juce::MemoryInputStream (packageData.getData(), packageData.getDataSize(), false);
    packageArchive = std::make_unique<juce::ZipFile> (input, true);

    for (int i = 0; i < packageArchive->getNumEntries(); ++i)
        setupLog << packageArchive->getEntry (i)->filename << "\n";
}

juce::InputStream* MainContentComponent::createStreamForEntry (const juce::String& entryName)
{
    const int index = packageArchive->getIndexOfFileName (entryName, true);
    return index >= 0 ? packageArchive->createStreamForEntry (index) : nullptr;
}

juce::String MainContentComponent::readEntryAsText (const juce::String& entryName)
{
    std::unique_ptr<juce::InputStream> stream (createStreamForEntry (entryName));
    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
}

bool MainContentComponent::hasEntriesWithPrefix (const juce::String& prefix) const
{
    for (int i = 0; i < packageArchive->getNumEntries(); ++i)
        if (packageArchive->getEntry (i)->filename.startsWith (prefix))
            return true;
    return false;
}

juce::int64 MainContentComponent::getDataSizeOfEntriesWithPrefix (const juce::String& prefix)
{
    juce::int64 total = 0;
    for (int i = 0; i < packageArchive->getNumEntries(); ++i)
    {
        const auto* entry = packageArchive->getEntry (i);
        if (! entry->filename.startsWith (prefix))
            continue;

        std::unique_ptr<juce::InputStream> stream (createStreamForEntry (entry->filename));
        if (stream != nullptr && ! entry->isSymbolicLink)
        {
            juce::MemoryBlock data;
            total += (juce::int64) stream->readIntoMemoryBlock (data);
        }
    }
    return total;
}
