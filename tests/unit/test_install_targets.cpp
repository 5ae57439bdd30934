/*
 * Tests how the main component turns the package archive into install-target rows and prepares
 * them. The tests cover which rows appear and in what order, the words and settings keys each row
 * carries, and how 64-bit rows behave on a 32-bit system. They also cover how a stored folder is
 * read back, how an item missing from the archive ends the program, and how preparation behaves
 * when it is asked for again or a quit arrives meanwhile. Each test starts a component from the
 * fixture and reads the rows through `c->installers`. Results are checked against the fixture's
 * recorded dialog boxes and quit requests.
 */
#include "support/fake_platform.h"
#include "support/installer_fixture.h"

using InstallTargets = InstallerFixture;

TEST_F (InstallTargets, ShippedPackageGivesSixRowsInOrderWithTheirWords)
{
    // `startPrepared` gives rows that are ready to check. The tests below that use `start` send
    // command message 1 themselves to prepare the rows.
    auto c = startPrepared (TestPackage::demo());

    // One expected row: target id, toggle text, archive entry path, installed item name, and
    // whether the item is a folder. Folder entries end in "/", single files do not.
    struct Expected { const char* id; const char* label; const char* archivePath; const char* item; bool folderItem; };
    const Expected rows[] = {
        { "ContentLibrary", "Lumbra Content Library", "ContentLibrary/", "Library.Lumbra", true },
        { "VST_32", "VST 32bit", "VST 32bit/Lumbra.dll", "Lumbra.dll", false },
        { "VST_64", "VST 64bit", "VST 64bit/Lumbra.dll", "Lumbra.dll", false },
        { "VST3_32", "VST3 32bit", "VST3 32bit/Lumbra.vst3", "Lumbra.vst3", false },
        { "VST3_64", "VST3 64bit", "VST3 64bit/Lumbra.vst3", "Lumbra.vst3", false },
        { "AAX_64", "AAX 64bit", "AAX/Lumbra.aaxplugin/", "Lumbra.aaxplugin", true },
    };
    // This is an ASSERT, so the loop below never indexes past the rows that exist.
    ASSERT_EQ (c->installers.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        auto* t = c->installers[i];
        // Tags every failure in this pass with the row id, so a mismatch shows which row broke.
        SCOPED_TRACE (rows[i].id);
        EXPECT_EQ (t->getTargetId(), rows[i].id);
        EXPECT_EQ (t->selectToggle.getButtonText(), rows[i].label);
        EXPECT_EQ (t->getArchivePath(), rows[i].archivePath);
        EXPECT_EQ (t->getItemName(), rows[i].item);
        EXPECT_EQ (t->isFolderItem(), rows[i].folderItem);
        // Each row has two keys: the current key adds a product segment before the id, and the
        // legacy key is "InstallLocation_" plus the id alone, e.g. "InstallLocation_VST_64".
        EXPECT_EQ (t->getLocationKey(), juce::String ("InstallLocation_Lumbra_") + rows[i].id);
        EXPECT_EQ (t->getLegacyLocationKey(), juce::String ("InstallLocation_") + rows[i].id);
        EXPECT_TRUE (t->isEnabled());
    }
    // Only the first row, the content library, is checked for a file filter; it takes three
    // extensions.
    EXPECT_EQ (c->installers[0]->getFileFilter(), "*.lumbra;*.lumbra_relocated;*.txt");
    EXPECT_EQ (c->installers[0]->folderChooser.getCurrentFile(),
               prefix.driveC().getChildFile ("ProgramData/Tessarine/Lumbra"));
    // `hideSettings` is visible on the content-library row and hidden on the first plug-in row.
    // The layout tests show it shares the chooser's bounds.
    EXPECT_TRUE (c->installers[0]->hideSettings.isVisible());
    EXPECT_FALSE (c->installers[1]->hideSettings.isVisible());
    // A clean preparation opens no box and requests no exit.
    EXPECT_TRUE (dialogs.boxes.empty());
    EXPECT_FALSE (quits.exitCode.has_value());
}

TEST_F (InstallTargets, OnThirtyTwoBitWindowsTheSixtyFourBitRowsAreDisabled)
{
    // This object stays alive for the whole test, so the component started below sees a 32-bit
    // system with only a 32-bit program-files folder.
    FakePlatform platform;
    platform.windows64 = false;
    platform.programFiles32 = prefix.programFiles32();
    auto c = startPrepared (TestPackage::demo());

    // With no 64-bit folder known, its path is empty rather than a guessed default.
    EXPECT_TRUE (c->programFiles64.getFullPathName().isEmpty());
    for (auto* t : c->installers)
    {
        // Every 64-bit row is disabled and gets the " (not enabled)" suffix; every other row stays
        // enabled without it.
        EXPECT_EQ (t->isEnabled(), ! t->is64Bit()) << t->getTargetId();
        EXPECT_EQ (t->selectToggle.getButtonText().endsWith (" (not enabled)"), t->is64Bit()) << t->getTargetId();
    }
}

TEST_F (InstallTargets, RowsFollowTheFoldersThePackageHas)
{
    // Rows come from the archive's folders. Dropping "VST 32bit/" removes that row, and the
    // unrelated entry "x/y" adds none.
    auto c = start (TestPackage::demoWithout ("VST 32bit/").file ("x/y", "z"));
    juce::StringArray ids;
    for (auto* t : c->installers)
        ids.add (t->getTargetId());
    // The shipped order is kept, with the gap closed.
    EXPECT_EQ (ids.joinIntoString (","), "ContentLibrary,VST_64,VST3_32,VST3_64,AAX_64");
    // The VST 64-bit row moves into the right-hand cell of the first grid row.
    EXPECT_EQ (c->installers[1]->getBounds(), juce::Rectangle<int> (405, 110, 385, 123));
}

TEST_F (InstallTargets, LocationKeyWinsOverLegacyKeyIgnoringCase)
{
    // Two distinct folders, so the expected path shows which key was read.
    const auto a = prefix.makeFolder ("A"), b = prefix.makeFolder ("B");
    struct Case { const char* locationKey; const char* legacyKey; juce::File expected; };
    // Both keys set gives a; legacy key only gives b; a location key spelled in other case still
    // gives a; neither key gives an empty path.
    const Case cases[] = {
        { "InstallLocation_Lumbra_VST3_64", "InstallLocation_VST3_64", a },
        { nullptr, "InstallLocation_VST3_64", b },
        { "INSTALLLOCATION_lumbra_vst3_64", nullptr, a },
        { nullptr, nullptr, {} },
    };
    for (const auto& tc : cases)
    {
        // Each case starts with no settings file, so keys from the previous case cannot leak in.
        prefix.settingsFile().deleteFile();
        {
            // Kept in its own scope so this properties object is gone before the component reads
            // the settings.
            PlugwrightProperties properties;
            if (tc.locationKey != nullptr)
                properties.setValue (tc.locationKey, a.getFullPathName());
            if (tc.legacyKey != nullptr)
                properties.setValue (tc.legacyKey, b.getFullPathName());
        }
        auto c = startPrepared (TestPackage::demo());
        // A default `juce::File` has an empty full path, which is what the last case expects.
        EXPECT_EQ (row (*c, "VST3_64")->storedLocation, tc.expected.getFullPathName());
    }
}

TEST_F (InstallTargets, MissingItemStopsWithTheArchiveListingAndExitCode3000)
{
    // Every entry under "VST3 64bit/" is missing, so the VST3_64 row's item cannot be found.
    auto package = TestPackage::demoWithout ("VST3 64bit/");
    auto c = startPrepared (package);

    ASSERT_EQ (dialogs.boxes.size(), 1u);
    EXPECT_EQ (dialogs.boxes[0].title, "Internal Error");
    juce::String listing;
    // The expected listing is every archive entry name in archive order, each followed by a
    // newline.
    for (int i = 0; i < c->packageArchive->getNumEntries(); ++i)
        listing << c->packageArchive->getEntry (i)->filename << "\n";
    EXPECT_EQ (dialogs.boxes[0].message,
               "Please contact support:\n\npath not found:\nVST3 64bit/Lumbra.vst3\n\nzip content:\n" + listing);
    // The recorder only stores the requested exit code; the test process keeps running.
    EXPECT_EQ (quits.exitCode, 3000);
    // The other rows were still prepared.
    EXPECT_EQ (row (*c, "AAX_64")->selectToggle.getButtonText(), "AAX 64bit");
}

TEST_F (InstallTargets, ArchiveCheckMatchesFilesExactlyAndFoldersByPrefix)
{
    // Each case gives a folder to remove, an entry to add, and the expected exit code. A code of 0
    // means no quit was requested.
    struct Case { const char* removed; const char* added; int exitCode; };
    const Case cases[] = {
        // A folder item passes on any entry below it, without its own entry.
        { "AAX/Lumbra.aaxplugin/", "AAX/Lumbra.aaxplugin/desktop.ini", 0 },
        // A single file never passes on a prefix.
        { "VST3 64bit/", "VST3 64bit/Lumbra.vst3.old", 3000 },
        // Names are compared with case.
        { "VST3 64bit/", "VST3 64bit/lumbra.vst3", 3000 },
        // A library folder whose name goes on after "ContentLibrary" makes a row that fails.
        { "ContentLibrary/", "ContentLibraryExtra/a.lumbra", 3000 },
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.added);
        // Local recorders give each case its own record of quits and boxes.
        ScopedQuitRecorder quit;
        ScriptedDialogs boxes;
        auto c = startPrepared (TestPackage::demoWithout (tc.removed).file (tc.added, "x"));
        // `value_or (0)` maps "no quit requested" to 0, so passing cases compare against 0.
        EXPECT_EQ (quit.exitCode.value_or (0), tc.exitCode);
    }
}

TEST_F (InstallTargets, UninstallButtonIsShownAndEnabledOnlyWhenAnItemExists)
{
    {
        // The uninstall button stays hidden until preparation. After command message 1 it shows,
        // but stays disabled because nothing is installed yet.
        auto c = start (TestPackage::demo());
        EXPECT_FALSE (c->uninstallButton.isVisible());
        c->handleCommandMessage (1);
        EXPECT_TRUE (c->uninstallButton.isVisible());
        EXPECT_FALSE (c->uninstallButton.isEnabled());
    }
    // A file at the default VST3_64 location counts as an installed item, which enables the
    // button.
    prefix.makeFile ("Program Files/Common Files/VST3/Tessarine/Lumbra.vst3");
    auto c = startPrepared (TestPackage::demo());
    EXPECT_TRUE (c->uninstallButton.isVisible());
    EXPECT_TRUE (c->uninstallButton.isEnabled());
    EXPECT_FALSE (c->progressComponent.isVisible());
}

TEST_F (InstallTargets, ASecondPreparationCannotStartWhileOneRuns)
{
    // With the item in a stored custom folder, the VST_64 row logs "File found in old location"
    // when it is prepared, so that line counts preparations.
    prefix.makeFile ("Mine/Lumbra.dll");
    {
        PlugwrightProperties properties;
        properties.setValue ("InstallLocation_Lumbra_VST_64", prefix.driveC().getChildFile ("Mine").getFullPathName());
    }
    auto c = start (TestPackage::demo());
    int preparations = 0;
    // A command message delivered while the first preparation pumps the
    // message loop must not prepare the rows again inside it.
    struct Counter : juce::Timer
    {
        MainContentComponent* c;
        int* count;
        void timerCallback() override { ++*count; c->handleCommandMessage (1); }
    } counter;
    counter.c = c.get();
    counter.count = &preparations;
    counter.startTimer (10);
    c->handleCommandMessage (1);
    counter.stopTimer();

    // The timer fired at least once, so a nested request really happened.
    EXPECT_GT (preparations, 0);
    // The VST 64-bit row logged its find once: it was prepared once.
    EXPECT_EQ (logLines (*c).joinIntoString ("|").indexOf ("File found in old location"),
               logLines (*c).joinIntoString ("|").lastIndexOf ("File found in old location"));
    EXPECT_TRUE (logLines (*c).contains ("File found in old location"));
    EXPECT_FALSE (c->progressComponent.isVisible());
    EXPECT_TRUE (dialogs.boxes.empty());
}

TEST_F (InstallTargets, AQuitRequestedWhilePreparingWaitsForTheEnd)
{
    auto c = start (TestPackage::demo());
    // Fires once during preparation and clicks Cancel. It records how many quit requests had been
    // made by that moment.
    struct Closer : juce::Timer
    {
        MainContentComponent* c;
        ScopedQuitRecorder* quits;
        int requestsSeenWhileBusy = -1;
        void timerCallback() override
        {
            // Stopped first, so the click happens only once even if the loop is pumped again.
            stopTimer();
            c->buttonClicked (&c->cancelButton);   // as a click on "Cancel" would
            requestsSeenWhileBusy = quits->quitRequests;
        }
    } closer;
    closer.c = c.get();
    closer.quits = &quits;
    closer.startTimer (1);

    c->handleCommandMessage (1);

    // Zero while busy and one afterwards shows the quit was held back until `handleCommandMessage`
    // returned.
    EXPECT_EQ (closer.requestsSeenWhileBusy, 0) << "the quit must wait while the rows are prepared";
    EXPECT_EQ (quits.quitRequests, 1);
    EXPECT_FALSE (c->isBusy());
}
