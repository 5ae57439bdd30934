/*
 * Tests how the installer component reads a package. The fixture's start() builds the component
 * from a TestPackage, whose bytes arrive in blocks that are joined into packageData and opened as
 * packageArchive. Lookups of an entry by its full name ignore case and give empty text or a null
 * stream when nothing matches. Prefix queries compare case-sensitively, as plain string prefixes.
 * The last test builds the component straight from raw bytes and checks that an unreadable package
 * still ends with messages and an exit code.
 */
#include "support/installer_fixture.h"

using PackageArchive = InstallerFixture;

TEST_F (PackageArchive, JoinsBlocksAndListsEntriesInArchiveOrder)
{
    auto package = TestPackage::demo();
    package.blockSize = 97;   // many small blocks, the last one shorter
    auto c = start (package);

    // With 97-byte blocks the joined data must still match the zip byte for byte.
    EXPECT_EQ (c->packageData.getDataSize(), package.getZip().getSize());
    EXPECT_EQ (c->packageArchive->getNumEntries(), 26);
    // setupLog lists the entry names one per line, in archive order.
    EXPECT_TRUE (c->setupLog.startsWith ("metaData/productName.txt\nmetaData/FullName.txt\n"));
    EXPECT_TRUE (dialogs.boxes.empty());
}

TEST_F (PackageArchive, ReadsEntriesByNameIgnoringCaseAndKeepsLineEnds)
{
    auto c = start (TestPackage::demo().file ("notes/crlf.txt", "1.1.042\r\n"));

    EXPECT_EQ (c->readEntryAsText ("METADATA/VERSION.TXT"), "1.1.042");
    EXPECT_EQ (c->readEntryAsText ("notes/crlf.txt"), "1.1.042\r\n");
    // An existing but empty entry, a folder entry and an unknown name all read as empty text.
    EXPECT_EQ (c->readEntryAsText ("metaData/FullName.txt"), "");
    EXPECT_EQ (c->readEntryAsText ("ContentLibrary/"), "");
    EXPECT_EQ (c->readEntryAsText ("no/such/entry"), "");
    EXPECT_EQ (c->createStreamForEntry ("no/such/entry"), nullptr);
}

TEST_F (PackageArchive, PrefixesAreComparedWithCase)
{
    auto c = start (TestPackage::demo().file ("VST 32bit extra/readme.txt", "x"));

    EXPECT_TRUE (c->hasEntriesWithPrefix ("VST 32bit"));
    EXPECT_TRUE (c->hasEntriesWithPrefix ("ContentLibrary"));
    EXPECT_FALSE (c->hasEntriesWithPrefix ("contentlibrary"));
    // Without the slash the prefix also reaches a neighbouring folder.
    EXPECT_TRUE (c->hasEntriesWithPrefix ("VST 32bit e"));
}

TEST_F (PackageArchive, SizesFolderItemsByDecompressingTheirFiles)
{
    const auto big = juce::String::repeatedString ("impulse ", 5000);
    auto c = start (TestPackage::demo().file ("ContentLibrary/Big.lumbra", big));

    const juce::int64 bundleFiles = juce::String ("aax 32 binary").length() + juce::String ("aax 64 binary").length()
                                  + juce::String ("[.ShellClassInfo]").length() + juce::String ("icon").length();
    // The AAX bundle's four files decompress to 13 + 13 + 17 + 4 = 47 bytes, and the library file
    // to 8 × 5000 = 40000 bytes; the prefix "ContentLibrary/Big" reaches only that one file.
    EXPECT_EQ (c->getDataSizeOfEntriesWithPrefix ("AAX/Lumbra.aaxplugin/"), bundleFiles);
    EXPECT_EQ (c->getDataSizeOfEntriesWithPrefix ("ContentLibrary/Big"), big.length());
    EXPECT_EQ (c->getDataSizeOfEntriesWithPrefix ("Nothing/"), 0);
}

TEST_F (PackageArchive, NotAZipOrEmptyGivesNoEntriesAndFiveMessages)
{
    struct RawSource : PackageSource
    {
        juce::MemoryBlock bytes;
        std::vector<PackageBlock> getBlocks() const override
        {
            // Empty content yields no blocks at all, not one empty block.
            if (bytes.isEmpty())
                return {};
            return { { bytes.getData(), bytes.getSize() } };
        }
    };

    // An empty package and bytes that are not a zip must both end the same way.
    for (const juce::String& content : { juce::String(), juce::String ("this is not a zip file at all") })
    {
        RawSource raw;
        raw.bytes.append (content.toRawUTF8(), content.getNumBytesAsUTF8());
        ScriptedDialogs boxes;
        ScopedQuitRecorder quit;   // one per case: each must quit on its own

        MainContentComponent c ("", &lookAndFeel, raw);

        EXPECT_EQ (c.packageArchive->getNumEntries(), 0);
        EXPECT_EQ (boxes.titles().size(), 5);
        // 2004 is the exit code that the package check gives for a missing metaData/logo.svg; the
        // logo pointer is still set.
        EXPECT_EQ (quit.exitCode, 2004);
        EXPECT_NE (c.logo, nullptr);
    }
}
