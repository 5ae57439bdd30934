// The package archive: the embedded blocks joined in memory and opened with
// the framework's ZIP reader, and the operations that read its entries.
#include "screens/main_component.h"

#include "package/entry_reading.h"
#include "package/package_source.h"
#include "package/utf8_text.h"

#include <cstring>

void MainContentComponent::openPackageArchive (const PackageSource& package)
{
    for (const auto& block : package.getBlocks())
        packageData.write (block.data, block.size);

    auto* input = new juce::MemoryInputStream (packageData.getData(), packageData.getDataSize(), false);
    packageArchive = std::make_unique<juce::ZipFile> (input, true);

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

    juce::MemoryOutputStream data;
    data.writeFromInputStream (*stream, -1);
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = data.getDataSize();

    // UTF-16 with its byte-order mark is the framework's to decode; anything
    // else must be UTF-8, and malformed bytes are shown as U+FFFD instead of
    // reaching the framework's string functions.
    const bool utf16 = size >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    if (utf16)
        return juce::String::createStringFromData (bytes, (int) size);

    const size_t bom = size >= 3 && std::memcmp (bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    return fromUtf8Lossy (bytes + bom, size - bom);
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
