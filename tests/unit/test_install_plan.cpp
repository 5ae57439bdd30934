/*
 * Tests the texts that describe an installation plan, and planInstallation itself.
 * formatMegabytes, joinPaths, describeDriveSpace and describePlannedFiles are checked on fixed
 * inputs. planInstallation runs on a started installer and fills a per-drive space map plus lists
 * of folders to create, files to create and files to replace, measuring sizes only when asked. The
 * last test clicks Install with nothing ticked and checks the confirmation box.
 */
#include "support/installer_fixture.h"

TEST (PlanTexts, MegabytesAndGigabytes)
{
    // Amounts are in megabytes. Below 1000 they print whole; from 1000 on they print as gigabytes
    // with two decimals, so 12345 gives 12.35 GB; negatives stay in MB.
    EXPECT_EQ (formatMegabytes (0), "0 MB");
    EXPECT_EQ (formatMegabytes (999), "999 MB");
    EXPECT_EQ (formatMegabytes (1000), "1.00 GB");
    EXPECT_EQ (formatMegabytes (12345), "12.35 GB");
    EXPECT_EQ (formatMegabytes (-2), "-2 MB");
    EXPECT_EQ (joinPaths ({}), "");
    EXPECT_EQ (joinPaths ({ juce::File ("/a/b"), juce::File ("/c") }), "/a/b\n/c\n");
}

TEST (PlanTexts, SpaceLinesPerDrive)
{
    struct Case { juce::int64 required, available; const char* line; bool refused; };
    // Positive byte counts are shown rounded up to whole megabytes: 25,300,000 gives 26 MB and
    // 1,000,001 gives 2 MB. The Freed line appears only when a negative amount still shows as
    // negative: -3,500,000 gives -2 MB, while -1,999,998 shows 0 MB on the ordinary line.
    const Case cases[] = {
        { 12000000, 25300000, "Required additional space on 'K': 12 MB   Free space on disk: 26 MB\n", false },
        { 0, 5, "Required additional space on 'K': 0 MB   Free space on disk: 1 MB\n", false },
        { -1999998, 0, "Required additional space on 'K': 0 MB   Free space on disk: 0 MB\n", false },
        { -3500000, 0, "Freed hard disk space on 'K': -2 MB\n", false },
        { 999000000, 2000000000, "Required additional space on 'K': 999 MB   Free space on disk: 2.00 GB\n", false },
        { 1000000000, 1000000000, "Required additional space on 'K': 1.00 GB   Free space on disk: 1.00 GB\n", false },
        { 1000000001, 1000000000, "Warning!:Required additional space on 'K': 1.00 GB   Free space on disk: 1.00 GB\n", true },
        { 1000001, 1000000, "Warning!:Required additional space on 'K': 2 MB   Free space on disk: 1 MB\n", true },
        { 1, 0, "Warning!:Required additional space on 'K': 1 MB   Free space on disk: 0 MB\n", true },
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.line);
        bool refused = false;
        EXPECT_EQ (describeDriveSpace ({ { "K", { tc.required, tc.available } } }, refused), tc.line);
        // Refusal comes when required bytes exceed available bytes by even one, as with
        // 1,000,000,001 against 1,000,000,000; equal amounts pass.
        EXPECT_EQ (refused, tc.refused);
    }

    bool refused = false;
    // Lines come out ordered by drive name, not in the order given, and one short drive is enough
    // to refuse.
    EXPECT_EQ (describeDriveSpace ({ { "D:\\ Data", { 1, 0 } }, { "C:\\ OS", { 0, 10 } } }, refused),
               "Required additional space on 'C:\\ OS': 0 MB   Free space on disk: 1 MB\n"
               "Warning!:Required additional space on 'D:\\ Data': 1 MB   Free space on disk: 0 MB\n");
    EXPECT_TRUE (refused);
}

TEST (PlanTexts, ListsSectionsEachEndWithAnEmptyLine)
{
    // Each non-empty list gets its heading, its paths and a blank line, in the order folders,
    // created files, replaced files; empty lists add nothing.
    EXPECT_EQ (describePlannedFiles ({}, {}, {}), "");
    EXPECT_EQ (describePlannedFiles ({}, { juce::File ("/p/Lumbra.dll"), juce::File ("/p/Lumbra.vst3") }, {}),
               "The following files will be created:\n/p/Lumbra.dll\n/p/Lumbra.vst3\n\n");
    EXPECT_EQ (describePlannedFiles ({ juce::File ("/p") }, {}, { juce::File ("/q/x") }),
               "The following directories will be created:\n/p\n\nThe following files will be replaced:\n/q/x\n\n");
}

using InstallPlan = InstallerFixture;

TEST_F (InstallPlan, AllTargetsOnOneDriveShareOneAccount)
{
    // The AAX plug-in folder exists, so the AAX target stays ticked and joins the plan.
    prefix.makeFolder ("Program Files/Common Files/Avid/Audio/Plug-Ins");
    auto package = TestPackage::demo();
    auto c = startPrepared (package);

    DriveSpaceMap space;
    juce::Array<juce::File> dirs, create, replace;
    c->planInstallation (space, dirs, create, replace, true);

    EXPECT_EQ (create.size(), 6);
    EXPECT_EQ (dirs.size(), 6);
    EXPECT_TRUE (replace.isEmpty());
    ASSERT_EQ (space.size(), 1u);
    const auto& account = space.begin()->second;
    // The expected total is every new byte: the two extracted items measured by prefix, plus the
    // four plug-in binaries.
    juce::int64 payload = c->getDataSizeOfEntriesWithPrefix ("ContentLibrary/")
                        + c->getDataSizeOfEntriesWithPrefix ("AAX/Lumbra.aaxplugin/");
    for (auto* path : { "VST 32bit/Lumbra.dll", "VST 64bit/Lumbra.dll", "VST3 32bit/Lumbra.vst3", "VST3 64bit/Lumbra.vst3" })
        payload += (juce::int64) package.contentOf (path).getSize();
    EXPECT_EQ (account.bytesRequired, payload);
    EXPECT_GT (account.bytesAvailable, 0);
    EXPECT_FALSE (c->progressComponent.isVisible());
}

TEST_F (InstallPlan, ReplacingSubtractsWhatIsThereNowAndSizeLessPlansMeasureNothing)
{
    auto package = TestPackage::demo();
    prefix.makeFile ("Program Files/Common Files/VST3/Tessarine/Lumbra.vst3", juce::String::repeatedString ("x", 1000));
    prefix.makeFile ("ProgramData/Tessarine/Lumbra/Library.Lumbra/old.lumbra", juce::String::repeatedString ("y", 300));
    prefix.makeFile ("ProgramData/Tessarine/Lumbra/Library.Lumbra/sub/older.lumbra", juce::String::repeatedString ("y", 200));
    auto c = startPrepared (package);
    for (auto* t : c->installers)
        t->selectToggle.setToggleState (t->getTargetId() == "VST3_64" || t->getTargetId() == "ContentLibrary",
                                        juce::dontSendNotification);

    DriveSpaceMap space;
    juce::Array<juce::File> dirs, create, replace;
    c->planInstallation (space, dirs, create, replace, true);

    EXPECT_TRUE (dirs.isEmpty());
    EXPECT_TRUE (create.isEmpty());
    ASSERT_EQ (replace.size(), 2);
    // Required space is the new size minus what is there now. That is the new VST3 file's size
    // minus 1000, plus the library entries minus the 300 + 200 = 500 bytes found recursively in
    // the old library folder.
    const auto expected = (juce::int64) package.contentOf ("VST3 64bit/Lumbra.vst3").getSize() - 1000
                        + c->getDataSizeOfEntriesWithPrefix ("ContentLibrary/") - 500;
    EXPECT_EQ (space.begin()->second.bytesRequired, expected);

    DriveSpaceMap unsized;
    dirs.clear(); create.clear(); replace.clear();
    // With sizes off, the replace list is still filled but nothing is measured: 0 bytes required
    // and -1 for free space.
    c->planInstallation (unsized, dirs, create, replace, false);
    EXPECT_EQ (replace.size(), 2);
    EXPECT_EQ (unsized.begin()->second.bytesRequired, 0);
    EXPECT_EQ (unsized.begin()->second.bytesAvailable, -1);
}

TEST_F (InstallPlan, NothingTickedConfirmsAnEmptyText)
{
    auto c = startPrepared (TestPackage::demo());
    for (auto* t : c->installers)
        t->selectToggle.setToggleState (false, juce::dontSendNotification);

    dialogs.answers = { 0 };   // Cancel
    // Install still asks for confirmation with nothing selected; the message is only two newlines.
    c->buttonClicked (&c->installButton);

    ASSERT_EQ (dialogs.boxes.size(), 1u);
    EXPECT_EQ (dialogs.boxes[0].title, "Please confirm the installation settings:");
    EXPECT_EQ (dialogs.boxes[0].message, "\n\n");
    EXPECT_EQ (dialogs.boxes[0].buttons.joinIntoString ("|"), "Install Now!|Cancel");
    EXPECT_EQ (dialogs.boxes[0].icon, juce::MessageBoxIconType::QuestionIcon);
    // Cancelling the confirmation does not ask the application to quit.
    EXPECT_EQ (quits.quitRequests, 0);
}
