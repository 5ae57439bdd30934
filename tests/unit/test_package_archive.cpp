#include "app/out_of_memory.h"
#include "support/guarded_package.h"
#include "support/installer_fixture.h"

using PackageArchive = InstallerFixture;

namespace
{
// Bytes that do not compress, so that an entry spans many blocks.
juce::MemoryBlock randomBytes (juce::int64 seed, size_t size)
{
    juce::MemoryBlock bytes (size);
    juce::Random (seed).fillBitsRandomly (bytes.getData(), size);
    return bytes;
}
}

TEST_F (PackageArchive, ReadsAcrossBlocksAndListsEntriesInArchiveOrder)
{
    const juce::int64 seed = 7;
    auto package = TestPackage::demo().file ("ContentLibrary/Noise.lumbra", randomBytes (seed, 5000));
    package.blockSize = 97;   // many small blocks, the last one shorter; entries span several
    auto c = start (package);

    EXPECT_EQ (c->packageArchive->getNumEntries(), 27);
    EXPECT_TRUE (c->setupLog.startsWith ("metaData/productName.txt\nmetaData/FullName.txt\n"));
    EXPECT_TRUE (dialogs.boxes.empty());
    for (int i = 0; i < c->packageArchive->getNumEntries(); ++i)
    {
        const auto name = c->packageArchive->getEntry (i)->filename;
        std::unique_ptr<juce::InputStream> stream (c->createStreamForEntry (name));
        ASSERT_NE (stream, nullptr) << name;
        juce::MemoryBlock data;
        stream->readIntoMemoryBlock (data);
        EXPECT_EQ (data, package.contentOf (name)) << name;
    }
}

TEST_F (PackageArchive, EntryStreamsOpenAtTheSameTimeKeepTheirOwnPlace)
{
    const juce::int64 seed = 11;
    auto package = TestPackage::demo().file ("ContentLibrary/A.lumbra", randomBytes (seed, 3000))
                                      .file ("ContentLibrary/B.lumbra", randomBytes (seed + 1, 3000));
    package.blockSize = 1000;
    auto c = start (package);

    std::unique_ptr<juce::InputStream> a (c->createStreamForEntry ("ContentLibrary/A.lumbra"));
    std::unique_ptr<juce::InputStream> b (c->createStreamForEntry ("ContentLibrary/B.lumbra"));
    juce::MemoryOutputStream readA, readB;
    char buffer[333];
    for (int n; (n = a->read (buffer, sizeof (buffer))) > 0;)
    {
        readA.write (buffer, (size_t) n);
        if ((n = b->read (buffer, sizeof (buffer))) > 0)
            readB.write (buffer, (size_t) n);
    }
    readB.writeFromInputStream (*b, -1);

    EXPECT_EQ (readA.getMemoryBlock(), package.contentOf ("ContentLibrary/A.lumbra"));
    EXPECT_EQ (readB.getMemoryBlock(), package.contentOf ("ContentLibrary/B.lumbra"));
}

// Start-up reads the end record, the central directory and the metadata
// entries, nothing else: every page between the metadata and the central
// directory is made unreadable, and touching one would end the test.
TEST_F (PackageArchive, StartUpReadsOnlyTheDirectoryAndTheMetadata)
{
    const juce::int64 seed = 3;
    auto package = TestPackage::demo().file ("ContentLibrary/Big.lumbra", randomBytes (seed, 200000));
    GuardedPackage guarded (package.getZip(), "metaData/");
    ASSERT_GT (guarded.guardedBytes, 150000u);   // most of Big.lumbra

    MainContentComponent c ("", &lookAndFeel, guarded);

    EXPECT_TRUE (dialogs.boxes.empty());
    EXPECT_FALSE (quits.exitCode.has_value());
    EXPECT_EQ (c.installers.size(), 6);
    EXPECT_EQ (c.licenseText, "Licence text.\r\nSecond line.");
}

TEST_F (PackageArchive, RunningOutOfMemoryShowsAMessageAndQuitsWithItsCode)
{
    struct ExhaustedSource : PackageSource
    {
        std::vector<PackageBlock> getBlocks() const override { throw std::bad_alloc(); }
    };
    ExhaustedSource exhausted;

    MainContentComponent c ("", &lookAndFeel, exhausted);

    ASSERT_EQ (dialogs.boxes.size(), 1u);
    EXPECT_EQ (dialogs.titles()[0], "Something went wrong");
    EXPECT_EQ (dialogs.boxes[0].message, "out of memory while opening the package");
    EXPECT_EQ (quits.exitCode, outOfMemoryExitCode);
    EXPECT_EQ (quits.quitRequests, 1);
    EXPECT_TRUE (c.installers.isEmpty());
}

TEST_F (PackageArchive, ReadsEntriesByNameIgnoringCaseAndKeepsLineEnds)
{
    auto c = start (TestPackage::demo().file ("notes/crlf.txt", "1.1.042\r\n"));

    EXPECT_EQ (c->readEntryAsText ("METADATA/VERSION.TXT"), "1.1.042");
    EXPECT_EQ (c->readEntryAsText ("notes/crlf.txt"), "1.1.042\r\n");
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
            if (bytes.isEmpty())
                return {};
            return { { bytes.getData(), bytes.getSize() } };
        }
    };

    for (const juce::String& content : { juce::String(), juce::String ("this is not a zip file at all") })
    {
        RawSource raw;
        raw.bytes.append (content.toRawUTF8(), content.getNumBytesAsUTF8());
        ScriptedDialogs boxes;
        ScopedQuitRecorder quit;   // one per case: each must quit on its own

        MainContentComponent c ("", &lookAndFeel, raw);

        EXPECT_EQ (c.packageArchive->getNumEntries(), 0);
        EXPECT_EQ (boxes.titles().size(), 5);
        EXPECT_EQ (quit.exitCode, 2004);
        EXPECT_NE (c.logo, nullptr);
    }
}
