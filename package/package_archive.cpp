// The package archive: the embedded blocks opened where they lie with the
// framework's ZIP reader, and the operations that read its entries.
#include "screens/main_component.h"

#include "package/package_block_stream.h"

void MainContentComponent::openPackageArchive (const PackageSource& package)
{
    // Opening reads the end record and the central directory only; entry
    // data is read from the blocks when an entry stream asks for it.
    packageArchive = std::make_unique<juce::ZipFile> (new PackageBlockInputSource (package));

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

namespace
{
// The bytes a stream yields, read through a small buffer: the count is what
// reading the whole entry into memory would give, without holding it (an
// entry may be hundreds of megabytes, or claim more than it holds).
juce::int64 countBytesToEnd (juce::InputStream& stream)
{
    juce::HeapBlock<char> buffer (65536);
    juce::int64 total = 0;
    for (;;)
    {
        const int count = stream.read (buffer, 65536);
        if (count <= 0)
            return total;
        total += count;
    }
}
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
            total += countBytesToEnd (*stream);
    }
    return total;
}
