/*
 * Checks extractEntries, which writes the package entries under an archive prefix into a
 * destination folder with the prefix stripped. It returns an empty string on success, or a message
 * for the first entry it could not write. Each test builds a package from TestPackage::demo() plus
 * extra entries, starts the fixture on it, then inspects the temporary prefix. The cases cover
 * case-sensitive prefixes, archive order, blocked folders, link entries, names that would leave
 * the destination, destinations reached through links, and names that are not valid UTF-8.
 */
#include "support/installer_fixture.h"

using Extraction = InstallerFixture;

namespace
{
// makeFolder works below drive C, as the check on Other shows, so the tests extract into Dest/Item
// there; the link test uses its sibling Dest/Linked.
juce::File destinationIn (const TempWinePrefix& prefix)
{
    return prefix.makeFolder ("Dest/Item");
}
}

TEST_F (Extraction, WritesFoldersFilesAndRelocatedEntriesInArchiveOrder)
{
    auto package = TestPackage::demo();
    auto c = start (package);
    const auto dest = destinationIn (prefix);
    dest.getChildFile ("Contents").createDirectory();   // an existing folder is accepted

    // The prefix is stripped, so the bundle's Contents/x64 entry lands at dest/Contents/x64 and no
    // folder named after the bundle is made.
    EXPECT_EQ (c->extractEntries ("AAX/Lumbra.aaxplugin/", dest), "");
    EXPECT_EQ (dest.getChildFile ("Contents/x64/Lumbra.aaxplugin").loadFileAsString(), "aax 64 binary");
    EXPECT_TRUE (dest.getChildFile ("Contents/Resources").isDirectory());
    EXPECT_EQ (dest.getChildFile ("desktop.ini").loadFileAsString(), "[.ShellClassInfo]");
    EXPECT_FALSE (dest.getChildFile ("Lumbra.aaxplugin").exists());

    const auto library = prefix.makeFolder ("Lib");
    EXPECT_EQ (c->extractEntries ("ContentLibrary/", library), "");
    // An entry with the _relocated suffix becomes an ordinary file whose text is the name
    // Hall.lumbra, not a link.
    EXPECT_EQ (library.getChildFile ("Old Hall.lumbra_relocated").loadFileAsString(), "Hall.lumbra");
    EXPECT_FALSE (library.getChildFile ("Old Hall.lumbra_relocated").isSymbolicLink());
    // Entries whose names share the prefix only in another case are not part of the item.
    EXPECT_EQ (c->extractEntries ("contentlibrary/", prefix.makeFolder ("Other")), "");
    EXPECT_EQ (prefix.driveC().getChildFile ("Other").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (Extraction, AFileBeforeItsFolderStopsTheExtraction)
{
    // The file entry comes before the entry for its folder Kit/Sub/, and extraction does not make
    // the missing parent for it. It stops at that failure, so Kit/b.txt after it is never reached.
    auto c = start (TestPackage::demo()
                        .file ("Kit/Sub/a.txt", "a")
                        .folder ("Kit/Sub/")
                        .file ("Kit/b.txt", "b"));
    const auto dest = destinationIn (prefix);

    EXPECT_EQ (c->extractEntries ("Kit/", dest), "Could not create:\n" + dest.getChildFile ("Sub/a.txt").getFullPathName());
    EXPECT_FALSE (dest.getChildFile ("b.txt").exists()) << "entries after the failure are not written";
}

TEST_F (Extraction, AFolderThatCannotBeCreatedReportsItsPathAndReason)
{
    auto c = start (TestPackage::demo().folder ("Kit/Sub/"));
    const auto dest = destinationIn (prefix);
    dest.getChildFile ("Sub").replaceWithText ("a file in the way");

    const auto error = c->extractEntries ("Kit/", dest);
    EXPECT_TRUE (error.startsWith (dest.getChildFile ("Sub").getFullPathName() + "\n")) << error;
    // At least one character must follow the path and newline, so the reason part of the message
    // is not empty.
    EXPECT_GT (error.length(), dest.getChildFile ("Sub").getFullPathName().length() + 1);
}

TEST_F (Extraction, LinkEntriesBecomeLinksToAFileBesideThem)
{
    auto c = start (TestPackage::demo()
                        .folder ("Kit/")
                        .file ("Kit/Hall.lumbra", "impulse")
                        .symlink ("Kit/Alias.lumbra", "Hall.lumbra")
                        .symlink ("Kit/Later.lumbra", "NotYetThere.lumbra"));
    const auto dest = destinationIn (prefix);

    EXPECT_EQ (c->extractEntries ("Kit/", dest), "");
    const auto alias = dest.getChildFile ("Alias.lumbra");
    EXPECT_TRUE (alias.isSymbolicLink());
    // A link's target is resolved relative to the folder holding the link, so Alias.lumbra points
    // at dest/Hall.lumbra and reads give that file's text.
    EXPECT_EQ (alias.getLinkedTarget(), dest.getChildFile ("Hall.lumbra"));
    EXPECT_EQ (alias.loadFileAsString(), "impulse");
    // A link to a file that does not exist yet is still made.
    EXPECT_TRUE (dest.getChildFile ("Later.lumbra").isSymbolicLink());

    // Running again replaces the links it made.
    EXPECT_EQ (c->extractEntries ("Kit/", dest), "");
}

TEST_F (Extraction, ALinkWhereAnOrdinaryFileStandsFails)
{
    auto c = start (TestPackage::demo().folder ("Kit/").symlink ("Kit/Alias.lumbra", "Hall.lumbra"));
    const auto dest = destinationIn (prefix);
    dest.getChildFile ("Alias.lumbra").replaceWithText ("user data");

    // Unlike a link left by an earlier run, an ordinary file at the link's path is neither
    // replaced nor removed, and the message names that path.
    EXPECT_EQ (c->extractEntries ("Kit/", dest),
               "Failed to create symbolic link: " + dest.getChildFile ("Alias.lumbra").getFullPathName());
    EXPECT_EQ (dest.getChildFile ("Alias.lumbra").loadFileAsString(), "user data");
}

TEST_F (Extraction, HostileEntryNamesWriteNothingOutsideTheDestination)
{
    // link selects a symbolic link entry pointing at linkTarget instead of a file holding the text
    // payload.
    struct Case { const char* entry; bool link; const char* linkTarget; };
    const Case cases[] = {
        { "Kit/../x", false, "" },
        { "Kit/a/../../x", false, "" },
        { "Kit/..", false, "" },
        { "Kit//abs/x", false, "" },
        { "Kit/C:\\x", false, "" },
        { "Kit/..\\..\\x", false, "" },
        { "Kit/../evil/", false, "" },
        { "Kit/link", true, "../../x" },
        { "Kit/link2", true, "/etc/passwd" },
        { "Kit/link3", true, "sub/x" },
        { "Kit/link4", true, ".." },
        { "Kit/~/x", false, "" },
        { "Kit/~/", false, "" },
        { "Kit/link5", true, "~" },
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.entry);
        // Each case gets its own sandbox, so nothing left by one case can show up in another's
        // check.
        TempWinePrefix sandbox;
        auto package = TestPackage::demo().folder ("Kit/");
        if (tc.link)
            package.symlink (tc.entry, tc.linkTarget);
        else
            package.file (tc.entry, "payload");
        auto c = start (package);
        // The destination lies two folders deep, so a name that climbs one or two levels still
        // lands inside the sandbox, where the walk below finds it.
        const auto dest = sandbox.makeFolder ("a/b/Dest");

        const auto error = c->extractEntries ("Kit/", dest);

        // Every case must be refused, including the link to sub/x, which stays inside the
        // destination but does not point at a file beside the link.
        EXPECT_TRUE (error.isNotEmpty());
        juce::Array<juce::File> everything;
        // The whole sandbox: the home folder ("~") lies in it too.
        for (const auto& e : juce::RangedDirectoryIterator (sandbox.root, true, "*", juce::File::findFilesAndDirectories))
            everything.add (e.getFile());
        for (const auto& f : everything)
            EXPECT_TRUE (f == dest || f.isAChildOf (dest) || dest.isAChildOf (f)) << f.getFullPathName();
        EXPECT_EQ (dest.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST_F (Extraction, NothingIsWrittenThroughALinkedFolder)
{
    auto c = start (TestPackage::demo().folder ("Kit/").folder ("Kit/Sub/").file ("Kit/Sub/x.txt", "payload"));
    const auto outside = prefix.makeFolder ("Outside");
    const auto dest = destinationIn (prefix);
    // dest/Sub becomes a link to Outside before extraction, so the folder entry Kit/Sub/ meets an
    // existing link.
    outside.createSymbolicLink (dest.getChildFile ("Sub"), false);

    // The message names the archive entry rather than a disk path. The error comes at
    // Kit/Sub/x.txt, the first file that would go through the link.
    EXPECT_EQ (c->extractEntries ("Kit/", dest), "Refused entry through a symbolic link:\nKit/Sub/x.txt");
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // The item's own folder as a link: refused at its first entry.
    const auto linkedItem = prefix.driveC().getChildFile ("Dest/Linked");
    outside.createSymbolicLink (linkedItem, false);
    EXPECT_EQ (c->extractEntries ("Kit/", linkedItem), "Refused entry through a symbolic link:\nKit/Sub/");
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (Extraction, ANameThatIsNotUtf8IsRefusedAndNothingIsWritten)
{
    // patchBytes swaps the five bytes SubXa in the built package for an equally long name
    // containing a byte that makes it invalid UTF-8.
    auto c = start (TestPackage::demo().folder ("Kit/").file ("Kit/SubXa.wav", "x").patchBytes ("SubXa", "Sub\xaf" "a"));
    const auto dest = destinationIn (prefix);

    EXPECT_EQ (c->extractEntries ("Kit/", dest),
               "Refused entry whose name is not valid UTF-8:\n" + juce::String (juce::CharPointer_UTF8 ("Kit/Sub\xef\xbf\xbd" "a.wav")));
    EXPECT_EQ (dest.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // The start-up log shows the name with a replacement character.
    EXPECT_TRUE (c->setupLog.contains (juce::CharPointer_UTF8 ("Kit/Sub\xef\xbf\xbd" "a.wav")));
}
