// Symbolic links met by the removal, the reinstallation and the plan: the
// program runs with administrator rights, and a link that a standard user
// planted in a folder it empties must never lead it elsewhere.
#include "platform/platform.h"
#include "support/installer_fixture.h"

#include <sys/stat.h>

using Links = InstallerFixture;

namespace
{
// Reads the whole file; an unreadable file gives an empty block.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

const char* libraryPath = "ProgramData/Tessarine/Lumbra/Library.Lumbra";
const char* bundlePath = "Program Files/Common Files/Avid/Audio/Plug-Ins/Tessarine/Lumbra.aaxplugin";

// Somebody else's files, named like the ones the library's filter and the
// "*" searches pick.
juce::File makeOutsideFolder (const TempWinePrefix& prefix)
{
    // Names match the library filter's extensions, including one in a subfolder for recursive
    // searches.
    prefix.makeFile ("Users/Admin/Private/notes.txt", "keep");
    prefix.makeFile ("Users/Admin/Private/impulse.lumbra", "keep");
    prefix.makeFile ("Users/Admin/Private/deep/older.lumbra_relocated", "keep");
    return prefix.driveC().getChildFile ("Users/Admin/Private");
}

void expectOutsideUntouched (const juce::File& outside)
{
    // Each outside file must still read "keep".
    for (const auto* name : { "notes.txt", "impulse.lumbra", "deep/older.lumbra_relocated" })
        EXPECT_EQ (outside.getChildFile (name).loadFileAsString(), "keep") << name;
}

// The owner's write bit (root may write whatever the bits say).
bool ownerMayWrite (const juce::File& f)
{
    struct stat info {};
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}

enum class Step { uninstall, reinstall };

// Removes the target's item or installs over it, as the two runs do.
bool runStep (MainContentComponent& c, const juce::String& targetId, Step step)
{
    // Returns the row's own result, or false when no row has the id.
    for (auto* t : c.installers)
        if (t->getTargetId() == targetId)
            return step == Step::uninstall ? t->uninstallTarget() : t->installTarget();
    return false;
}
}

TEST_F (Links, ALinkInsideTheLibraryGoesAndWhatItPointsToStays)
{
    // Each test runs removal and reinstallation alike.
    for (const auto step : { Step::uninstall, Step::reinstall })
    {
        SCOPED_TRACE (step == Step::uninstall ? "uninstall" : "reinstall");
        // Each step gets its own temporary prefix.
        TempWinePrefix sandbox;
        const auto outside = makeOutsideFolder (sandbox);
        const auto library = sandbox.makeFolder (libraryPath);
        library.getChildFile ("Hall.lumbra").replaceWithText ("old");
        const auto link = library.getChildFile ("Presets");
        // Creates the link inside the library, pointing at the outside folder; false means it
        // fails if the link path already exists.
        ASSERT_TRUE (outside.createSymbolicLink (link, false));
        auto c = startPrepared (TestPackage::demo());

        EXPECT_TRUE (runStep (*c, "ContentLibrary", step));

        expectOutsideUntouched (outside);
        // The link itself is gone, not followed into the outside folder.
        EXPECT_FALSE (link.isSymbolicLink());
        EXPECT_FALSE (link.exists());
        if (step == Step::reinstall)
        {
            // Reinstalling writes the package's bytes into the library's file.
            EXPECT_EQ (contentOf (library.getChildFile ("Hall.lumbra")), current.contentOf ("ContentLibrary/Hall.lumbra"));
        }
    }
}

TEST_F (Links, ALibraryFolderThatIsALinkIsReplacedByARealFolder)
{
    for (const auto step : { Step::uninstall, Step::reinstall })
    {
        SCOPED_TRACE (step == Step::uninstall ? "uninstall" : "reinstall");
        TempWinePrefix sandbox;
        const auto outside = makeOutsideFolder (sandbox);
        // Here the library path itself is the link.
        const auto library = sandbox.driveC().getChildFile (libraryPath);
        library.getParentDirectory().createDirectory();
        ASSERT_TRUE (outside.createSymbolicLink (library, false));
        auto c = startPrepared (TestPackage::demo());

        EXPECT_TRUE (runStep (*c, "ContentLibrary", step));

        expectOutsideUntouched (outside);
        EXPECT_FALSE (library.isSymbolicLink());
        // Removal leaves nothing at that path; reinstallation puts a real folder there.
        EXPECT_EQ (library.isDirectory(), step == Step::reinstall);
        EXPECT_FALSE (outside.getChildFile ("Hall.lumbra").exists()) << "nothing written behind the link";
    }
}

TEST_F (Links, APluginFileThatIsALinkIsRemovedAsALink)
{
    const auto outside = makeOutsideFolder (prefix);
    const auto dll = prefix.makeFolder ("Program Files/VSTPlugins/Tessarine").getChildFile ("Lumbra.dll");
    // The installed item's path is a link to an outside file.
    ASSERT_TRUE (outside.getChildFile ("notes.txt").createSymbolicLink (dll, false));
    auto c = startPrepared (TestPackage::demo());

    EXPECT_TRUE (runStep (*c, "VST_64", Step::reinstall));

    expectOutsideUntouched (outside);
    EXPECT_FALSE (dll.isSymbolicLink());
    // The link is replaced by a real file holding the package bytes.
    EXPECT_EQ (contentOf (dll), current.contentOf ("VST 64bit/Lumbra.dll"));
}

TEST_F (Links, ALinkedTreeInsideTheBundleCountsForNothing)
{
    // 200 files behind the link: past the 150-file guard, and 200 kB that
    // the plan must not count as freed.
    const auto outside = prefix.makeFolder ("Users/Admin/Samples");
    for (int i = 0; i < 200; ++i)
        outside.getChildFile ("s" + juce::String (i) + ".bin").replaceWithText (juce::String::repeatedString ("z", 1000));
    const auto bundle = prefix.makeFolder (bundlePath);
    bundle.getChildFile ("Contents").createDirectory();
    bundle.getChildFile ("Contents/real.bin").replaceWithText (juce::String::repeatedString ("r", 300));
    // The link sits inside the bundle's Contents folder, next to one real file.
    ASSERT_TRUE (outside.createSymbolicLink (bundle.getChildFile ("Contents/Samples"), false));
    auto c = startPrepared (TestPackage::demo());
    auto* aax = row (*c, "AAX_64");
    // Points the row's chooser at the folder holding this bundle.
    aax->folderChooser.setCurrentFile (bundle.getParentDirectory(), false, juce::dontSendNotification);
    for (auto* t : c->installers)
        t->selectToggle.setToggleState (t == aax, juce::dontSendNotification);

    DriveSpaceMap space;
    juce::Array<juce::File> dirs, create, replace;
    // Fills `space` with one entry per drive; only one drive is used here.
    c->planInstallation (space, dirs, create, replace, true);
    // Required bytes are the bundle's archive size minus the 300 bytes of real.bin it replaces;
    // the 200,000 linked bytes are not subtracted.
    EXPECT_EQ (space.begin()->second.bytesRequired, c->getDataSizeOfEntriesWithPrefix ("AAX/Lumbra.aaxplugin/") - 300);

    EXPECT_TRUE (aax->removeInstalledItem());
    // No box means the file guard was not reached; the linked files were not counted.
    EXPECT_TRUE (dialogs.boxes.empty()) << dialogs.boxes.front().message;
    EXPECT_FALSE (bundle.exists());
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFiles), 200);
}

TEST_F (Links, ClearingReadOnlyLeavesWhatALinkPointsTo)
{
    const auto outside = makeOutsideFolder (prefix);
    // A read-only outside file tells whether clearing read-only followed the link.
    outside.getChildFile ("notes.txt").setReadOnly (true);
    const auto bundle = prefix.makeFolder (bundlePath);
    ASSERT_TRUE (outside.createSymbolicLink (bundle.getChildFile ("Linked"), false));

    ASSERT_FALSE (ownerMayWrite (outside.getChildFile ("notes.txt")));
    bundle.getChildFile ("mine.bin").replaceWithText ("x");
    bundle.getChildFile ("mine.bin").setReadOnly (true);

    // Clearing with the last argument true reaches mine.bin inside the bundle, but not notes.txt
    // behind the link.
    EXPECT_TRUE (getPlatform().setReadOnly (bundle, false, true));
    EXPECT_TRUE (ownerMayWrite (bundle.getChildFile ("mine.bin")));
    EXPECT_FALSE (ownerMayWrite (outside.getChildFile ("notes.txt")));
}
