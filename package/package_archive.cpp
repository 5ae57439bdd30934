// The package archive: the embedded blocks opened where they lie with the
// framework's ZIP reader, and the operations that read its entries.
#include "screens/main_component.h"

#include "package/entry_reading.h"
#include "package/package_block_stream.h"
#include "package/package_source.h"
#include "package/utf8_text.h"

void MainContentComponent::openPackageArchive (const PackageSource& package)
{
    // Opening reads the end record and the central directory only; entry
    // data is read from the blocks when an entry stream asks for it.
    packageArchive = std::make_unique<juce::ZipFile> (new PackageBlockInputSource (package));

    for (int i = 0; i < packageArchive->getNumEntries(); ++i)
        setupLog << toValidUtf8 (packageArchive->getEntry (i)->filename) << "\n";
}

juce::InputStream* MainContentComponent::createStreamForEntry (const juce::String& entryName)
{
    // The framework's own lookup compares every name, malformed ones too,
    // with functions that overrun on them; those entries cannot be asked for.
    for (int i = 0; i < packageArchive->getNumEntries(); ++i)
    {
        const auto& name = packageArchive->getEntry (i)->filename;
        if (isValidUtf8 (name) && name.equalsIgnoreCase (entryName))
            return packageArchive->createStreamForEntry (i);
    }
    return nullptr;
}

juce::String MainContentComponent::readEntryAsText (const juce::String& entryName)
{
    std::unique_ptr<juce::InputStream> stream (createStreamForEntry (entryName));
    if (stream == nullptr)
        return {};

    juce::MemoryBlock data;
    readWholeEntry (*stream, data);
    return textFromPackageBytes (data.getData(), data.getSize());
}

bool MainContentComponent::hasEntriesWithPrefix (const juce::String& prefix) const
{
    for (int i = 0; i < packageArchive->getNumEntries(); ++i)
        if (startsWithBytes (packageArchive->getEntry (i)->filename, prefix))
            return true;
    return false;
}

juce::int64 MainContentComponent::getDataSizeOfEntriesWithPrefix (const juce::String& prefix)
{
    juce::int64 total = 0;
    for (int i = 0; i < packageArchive->getNumEntries(); ++i)
    {
        const auto* entry = packageArchive->getEntry (i);
        if (! startsWithBytes (entry->filename, prefix) || ! isValidUtf8 (entry->filename))
            continue;

        std::unique_ptr<juce::InputStream> stream (createStreamForEntry (entry->filename));
        if (stream != nullptr && ! entry->isSymbolicLink)
            total += countEntryBytes (*stream);
    }
    return total;
}
