/*
 * Checks how installed items are removed. The fixture's startPrepared builds an installer whose
 * rows point at files made in the Wine prefix. Each test then drives a row's removeInstalledItem
 * or uninstallTarget, or the whole run through buttonClicked on the uninstall button. The results
 * are read from the files left behind, the log lines, the scripted dialogs and the quit recorder.
 * The cases cover a single file, a missing item, a library with the user's own files, the 150-file
 * limit, read-only items, and declined or cancelled runs.
 */
#include "support/fake_platform.h"
#include "support/installer_fixture.h"

#include <sys/stat.h>

using Removal = InstallerFixture;

namespace
{
// Writes count files named f0, f1 and so on with the given extension, each holding "x".
void fillFolder (const juce::File& folder, int count, const juce::String& extension)
{
    for (int i = 0; i < count; ++i)
        folder.getChildFile ("f" + juce::String (i) + extension).replaceWithText ("x");
}
}

// Removing a file logs the target first, then the single-file deletion, in that order.
TEST_F (Removal, ASingleFileIsDeletedAndLogged)
{
    const auto dll = prefix.makeFile ("Program Files/VSTPlugins/Tessarine/Lumbra.dll");
    auto c = startPrepared (TestPackage::demo());

    EXPECT_TRUE (row (*c, "VST_64")->removeInstalledItem());
    EXPECT_FALSE (dll.exists());
    EXPECT_TRUE (logLines (*c).joinIntoString ("|").contains (
        "Remove File: " + dll.getFullPathName() + "|Remove Single File: " + dll.getFullPathName()));
}

// With nothing at the target, removal still succeeds. It marks the row "finished" and logs only
// the target line.
TEST_F (Removal, NothingThereIsOnlyLogged)
{
    auto c = startPrepared (TestPackage::demo());
    auto* target = row (*c, "VST_64");
    EXPECT_TRUE (target->uninstallTarget());
    EXPECT_EQ (target->statusText, "finished");
    EXPECT_EQ (logLines (*c).joinIntoString ("|"), "Remove File: " + target->getTargetFile().getFullPathName());
}

// The library holds three product files, the folder note and a user's WAV file. Afterwards only
// the WAV file remains, so the note is removed too, and the folder itself stays.
TEST_F (Removal, LibraryKeepsTheUsersOwnFilesAndItsFolder)
{
    const auto library = prefix.makeFolder ("ProgramData/Tessarine/Lumbra/Library.Lumbra");
    fillFolder (library, 3, ".lumbra");
    library.getChildFile ("Important information about this folder.txt").replaceWithText ("n");
    library.getChildFile ("mine.wav").replaceWithText ("the user's own");
    auto c = startPrepared (TestPackage::demo());

    EXPECT_TRUE (row (*c, "ContentLibrary")->removeInstalledItem());
    EXPECT_TRUE (library.getChildFile ("mine.wav").existsAsFile());
    // Exactly one file is left: the user's own.
    EXPECT_EQ (library.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_FALSE (logLines (*c).joinIntoString ("|").contains ("Delete Empty Folder"));
}

// Both .lumbra and .lumbra_relocated count as product files, so an emptied library folder is
// deleted. The log shows the full sequence of steps.
TEST_F (Removal, LibraryWithOnlyProductFilesGoesAway)
{
    const auto library = prefix.makeFolder ("ProgramData/Tessarine/Lumbra/Library.Lumbra");
    fillFolder (library, 2, ".lumbra");
    fillFolder (library, 1, ".lumbra_relocated");
    auto c = startPrepared (TestPackage::demo());

    EXPECT_TRUE (row (*c, "ContentLibrary")->removeInstalledItem());
    EXPECT_FALSE (library.exists());
    const auto p = library.getFullPathName();
    EXPECT_EQ (logLines (*c).joinIntoString ("|"),
               "Remove File: " + p + "|Remove Folder: " + p + "|Delete/Replace Files|Delete Empty Folder " + p);
}

// Exactly 150 files are removed. 151 files leave the folder untouched and show an internal error
// whose number depends on the target.
TEST_F (Removal, AFolderIsNeverEmptiedPastOneHundredAndFiftyFiles)
{
    struct Case { const char* target; const char* item; const char* extension; int files; const char* error; };
    const Case cases[] = {
        { "ContentLibrary", "ProgramData/Tessarine/Lumbra/Library.Lumbra", ".lumbra", 150, nullptr },
        { "ContentLibrary", "ProgramData/Tessarine/Lumbra/Library.Lumbra", ".lumbra", 151, "57846" },
        { "AAX_64", "Program Files/Common Files/Avid/Audio/Plug-Ins/Tessarine/Lumbra.aaxplugin", ".bin", 150, nullptr },
        { "AAX_64", "Program Files/Common Files/Avid/Audio/Plug-Ins/Tessarine/Lumbra.aaxplugin", ".bin", 151, "82468" },
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (juce::String (tc.target) + " " + juce::String (tc.files));
        ScriptedDialogs boxes;
        // Created fresh for each case and deleted at its end, so the counts of one case do not
        // leak into the next.
        const auto item = prefix.makeFolder (tc.item);
        fillFolder (item, tc.files, tc.extension);
        auto c = startPrepared (TestPackage::demo());
        // Points the AAX_64 row's chooser at the item's parent, so that row's target is the folder
        // just made.
        row (*c, "AAX_64")->folderChooser.setCurrentFile (item.getParentDirectory(), false, juce::dontSendNotification);

        const bool removed = row (*c, tc.target)->removeInstalledItem();

        if (tc.error == nullptr)
        {
            EXPECT_TRUE (removed);
            EXPECT_FALSE (item.exists());
            EXPECT_TRUE (boxes.boxes.empty());
        }
        else
        {
            EXPECT_FALSE (removed);
            // On refusal not a single file is deleted, not just fewer files.
            EXPECT_EQ (item.getNumberOfChildFiles (juce::File::findFiles), tc.files) << "nothing deleted";
            ASSERT_EQ (boxes.boxes.size(), 1u);
            EXPECT_EQ (boxes.boxes[0].title, "Internal Error");
            EXPECT_EQ (boxes.boxes[0].message, juce::String ("Please contact support: Error Number: ") + tc.error
                                                   + "\n" + item.getFullPathName());
        }
        item.deleteRecursively();
    }
}

// Root may delete read-only things anyway, so the clearing shows in the mode
// bits of what stays: the library keeps the user's own file and its folder.
TEST_F (Removal, AReadOnlyFolderItemIsMadeWritableBeforeItsFilesGo)
{
    const auto library = prefix.makeFolder ("ProgramData/Tessarine/Lumbra/Library.Lumbra");
    const auto sub = library.getChildFile ("Sub");
    sub.createDirectory();
    sub.getChildFile ("a.lumbra").replaceWithText ("x");
    sub.getChildFile ("mine.wav").replaceWithText ("the user's own");
    // Files become read-only (0444) and folders read-only and listable (0555).
    for (const auto& [file, mode] : { std::pair { sub.getChildFile ("mine.wav"), 0444 }, { sub.getChildFile ("a.lumbra"), 0444 },
                                      { sub, 0555 }, { library, 0555 } })
        ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode);
    auto c = startPrepared (TestPackage::demo());

    EXPECT_TRUE (row (*c, "ContentLibrary")->removeInstalledItem());

    EXPECT_FALSE (sub.getChildFile ("a.lumbra").exists());
    // Every kept item must have its user-write bit set again.
    for (const auto& kept : { library, sub, sub.getChildFile ("mine.wav") })
    {
        struct stat info {};
        ASSERT_EQ (::stat (kept.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_NE (info.st_mode & S_IWUSR, 0u) << kept.getFullPathName();
    }
}

// With VST_64 unticked, the confirmation lists only the ticked target found on disk. Only that
// target is removed, then the run requests one quit.
TEST_F (Removal, TheRemovalRunVisitsTickedTargetsAndQuits)
{
    const auto vst3 = prefix.makeFile ("Program Files/Common Files/VST3/Tessarine/Lumbra.vst3");
    const auto dll = prefix.makeFile ("Program Files/VSTPlugins/Tessarine/Lumbra.dll");
    auto c = startPrepared (TestPackage::demo());
    // Enabled because at least one target's item exists.
    EXPECT_TRUE (c->uninstallButton.isEnabled());
    row (*c, "VST_64")->selectToggle.setToggleState (false, juce::dontSendNotification);

    // Answer 1 picks "Uninstall Now!"; the second box needs no scripted answer.
    dialogs.answers = { 1 };
    c->buttonClicked (&c->uninstallButton);

    ASSERT_EQ (dialogs.boxes.size(), 2u);
    EXPECT_EQ (dialogs.boxes[0].title, "Uninstalling: ");
    EXPECT_EQ (dialogs.boxes[0].message, "The following files will be removed:\n" + vst3.getFullPathName() + "\n\n");
    EXPECT_EQ (dialogs.boxes[0].buttons.joinIntoString ("|"), "Uninstall Now!|Cancel");
    EXPECT_EQ (dialogs.boxes[1].title, "Uninstallation has finished!");
    EXPECT_FALSE (vst3.exists());
    EXPECT_TRUE (dll.exists());
    EXPECT_EQ (quits.quitRequests, 1);
    // A removal run must leave no settings file behind.
    EXPECT_FALSE (prefix.settingsFile().exists()) << "removal writes no settings";
}

TEST_F (Removal, DecliningTheRemovalChangesNothing)
{
    const auto vst3 = prefix.makeFile ("Program Files/Common Files/VST3/Tessarine/Lumbra.vst3");
    auto c = startPrepared (TestPackage::demo());
    // Answer 0 picks "Cancel", so nothing is removed and no quit is requested.
    dialogs.answers = { 0 };
    c->buttonClicked (&c->uninstallButton);
    EXPECT_TRUE (vst3.exists());
    EXPECT_EQ (quits.quitRequests, 0);
}

TEST_F (Removal, ACancelledSearchDeletesNothingAndStopsTheRun)
{
    const auto library = prefix.makeFolder ("ProgramData/Tessarine/Lumbra/Library.Lumbra");
    fillFolder (library, 3, ".lumbra");
    const auto dll = prefix.makeFile ("Program Files/VSTPlugins/Tessarine/Lumbra.dll");
    auto c = startPrepared (TestPackage::demo());

    // The library's search is slow and its "Cancel" gets clicked.
    FakePlatform platform;
    // Blocks until its thread is asked to exit, so the search cannot finish on its own.
    platform.beforeWalk = [] (const juce::File&)
    {
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (5);
    };
    // Every 50 ms, clicks each visible, enabled button of any alert window on screen.
    struct Canceller : juce::Timer
    {
        void timerCallback() override
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* w = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                    for (auto* child : w->getChildren())
                        if (auto* b = dynamic_cast<juce::Button*> (child))
                            if (b->isVisible() && b->isEnabled())
                                b->triggerClick();
        }
    } canceller;
    canceller.startTimer (50);

    dialogs.answers = { 1 };   // "Uninstall Now!"
    c->buttonClicked (&c->uninstallButton);
    // Stopped once the run has returned.
    canceller.stopTimer();

    // All three library files remain, so nothing was deleted once the search was cancelled.
    EXPECT_EQ (library.getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_TRUE (dll.existsAsFile()) << "the run stopped at the library";
    // The titles show the confirmation, then the canceled search, then the canceled run. The
    // message of the second box ends with the library's path.
    ASSERT_EQ (dialogs.titles().joinIntoString ("|"), "Uninstalling: |Search canceled|Uninstallation canceled!");
    EXPECT_TRUE (dialogs.boxes[1].message.endsWith ("\n" + library.getFullPathName())) << dialogs.boxes[1].message;
}
