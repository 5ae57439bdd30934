/*
 * Tests the install run started by the install button. The run shows a confirmation box, then
 * copies each ticked target's archive entries into its folder and saves that folder in the
 * settings. Reinstalling removes the earlier item first, and failures to create a folder or file
 * prompt with Retry, Ignore or Cancel. The tests also cover skipping 64-bit targets on a 32-bit
 * system and rows ignoring clicks while a run is under way. `dialogs.answers` scripts the reply to
 * each box in the order the boxes appear; results are read from files under the temporary prefix,
 * the dialog record, the log and the saved settings.
 */
#include "support/fake_platform.h"
#include "support/installer_fixture.h"

#include <sys/stat.h>

using Installation = InstallerFixture;

namespace
{
// Loads the whole file; an unreadable file gives an empty block, so the comparison fails instead
// of throwing.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Checks the owner's write bit via POSIX `stat`; returns false when `stat` fails.
bool isWritable (const juce::File& f)
{
    struct stat info {};
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}
}

TEST_F (Installation, InstallsEveryTickedTargetAndRemembersItsFolder)
{
    prefix.makeFolder ("Program Files/Common Files/Avid/Audio/Plug-Ins");
    auto package = TestPackage::demo();
    auto c = startPrepared (package);

    // Answers are consumed one per box, in the order the boxes appear.
    dialogs.answers = { 1 };   // "Install Now!"
    c->buttonClicked (&c->installButton);

    // Exactly two boxes: the confirmation and the finish notice, with no error in between.
    EXPECT_EQ (dialogs.titles().joinIntoString ("|"), "Please confirm the installation settings:|Installation has finished!");
    // A finished run asks to quit once and leaves both action buttons disabled.
    EXPECT_EQ (quits.quitRequests, 1);
    EXPECT_FALSE (c->installButton.isEnabled());
    EXPECT_FALSE (c->uninstallButton.isEnabled());

    // Pairs each installed path under drive C with the archive entry whose bytes it must hold. The
    // content-library entry lands under the item name, and the bundle is checked by a file deep
    // inside it.
    const struct { const char* installed; const char* entry; } files[] = {
        { "Program Files (x86)/VSTPlugins/Tessarine/Lumbra.dll", "VST 32bit/Lumbra.dll" },
        { "Program Files/VSTPlugins/Tessarine/Lumbra.dll", "VST 64bit/Lumbra.dll" },
        { "Program Files (x86)/Common Files/VST3/Tessarine/Lumbra.vst3", "VST3 32bit/Lumbra.vst3" },
        { "Program Files/Common Files/VST3/Tessarine/Lumbra.vst3", "VST3 64bit/Lumbra.vst3" },
        { "Program Files/Common Files/Avid/Audio/Plug-Ins/Tessarine/Lumbra.aaxplugin/Contents/x64/Lumbra.aaxplugin",
          "AAX/Lumbra.aaxplugin/Contents/x64/Lumbra.aaxplugin" },
        { "ProgramData/Tessarine/Lumbra/Library.Lumbra/Hall.lumbra", "ContentLibrary/Hall.lumbra" },
    };
    for (const auto& f : files)
    {
        juce::MemoryBlock installed;
        EXPECT_TRUE (prefix.driveC().getChildFile (f.installed).loadFileAsData (installed)) << f.installed;
        EXPECT_EQ (installed, package.contentOf (f.entry)) << f.installed;
    }

    std::map<juce::String, juce::String> folders;
    for (auto* t : c->installers)
    {
        // Both keys of a row map to the same folder, the one its chooser shows.
        folders[t->getLocationKey()] = folders[t->getLegacyLocationKey()] = t->folderChooser.getCurrentFile().getFullPathName();
        EXPECT_EQ (t->statusText, "finished");
    }

    c.reset();   // ends the program: pending settings are written
    // A fresh properties object reads back what was saved when the component was destroyed.
    PlugwrightProperties properties;
    for (const auto& [key, folder] : folders)
        EXPECT_EQ (properties.getValue (key, {}), folder) << key;

    // Folder items carry the read-only attribute on themselves only.
    const auto bundle = prefix.driveC().getChildFile ("Program Files/Common Files/Avid/Audio/Plug-Ins/Tessarine/Lumbra.aaxplugin");
    // The bundle folder itself loses owner write permission, while a file inside it keeps it.
    EXPECT_FALSE (isWritable (bundle));
    EXPECT_TRUE (isWritable (bundle.getChildFile ("desktop.ini")));
}

TEST_F (Installation, ReinstallingRemovesTheEarlierItemFirst)
{
    // The earlier item has different content, so the later check proves it was overwritten.
    const auto old = prefix.makeFile ("Program Files/Common Files/VST3/Tessarine/Lumbra.vst3", "old version");
    auto c = startPrepared (TestPackage::demo());
    // Only VST3_64 is ticked, so the log and the plan concern this one file.
    for (auto* t : c->installers)
        t->selectToggle.setToggleState (t->getTargetId() == "VST3_64", juce::dontSendNotification);

    dialogs.answers = { 1 };
    c->buttonClicked (&c->installButton);

    EXPECT_EQ (old.loadFileAsString(), "vst3 64 binary");
    const auto path = old.getFullPathName();
    const auto log = logLines (*c).joinIntoString ("|");
    // In the log, the two removal lines come before creation, and the run ends with an empty line,
    // hence the trailing "||".
    EXPECT_TRUE (log.contains ("|Remove File: " + path + "|Remove Single File: " + path + "|Create File: " + path + "||"))
        << log;
    // The confirmation lists files that will be replaced, one path per line, followed by a blank
    // line.
    EXPECT_TRUE (dialogs.boxes[0].message.contains ("The following files will be replaced:\n" + path + "\n\n"));
}

TEST_F (Installation, FolderCreationFailureAsksRetryIgnoreOrCancel)
{
    auto c = startPrepared (TestPackage::demo());
    for (auto* t : c->installers)
        t->selectToggle.setToggleState (t->getTargetId() == "VST_64" || t->getTargetId() == "VST3_64", juce::dontSendNotification);
    // A plain file where the folder should be: the folder can never be created.
    prefix.makeFile ("Blocked", "not a folder");
    // Set without notification, so only the folder changes and no callback runs.
    row (*c, "VST_64")->folderChooser.setCurrentFile (prefix.driveC().getChildFile ("Blocked/Plugins"), false, juce::dontSendNotification);

    // Retry, then Cancel at the prompt.
    dialogs.answers = { 1, 1, 0 };
    c->buttonClicked (&c->installButton);

    const auto titles = dialogs.titles().joinIntoString ("|");
    // The error box appears twice, the second time after the Retry, before the cancel notice.
    EXPECT_EQ (titles, "Please confirm the installation settings:|An error has occurred|An error has occurred|Installation canceled!");
    const auto& prompt = dialogs.boxes[1];
    EXPECT_TRUE (prompt.message.startsWith ("Please close all running applications. Could not create the directory:\n"
                                            + prefix.driveC().getChildFile ("Blocked/Plugins").getFullPathName() + "\n"));
    EXPECT_EQ (prompt.buttons.joinIntoString ("|"), "Retry|Ignore|Cancel Installation");
    EXPECT_EQ (prompt.icon, juce::MessageBoxIconType::QuestionIcon);
    // A cancelled run still asks to quit, once.
    EXPECT_EQ (quits.quitRequests, 1);
    // The run stopped: the later target was not installed, nothing was remembered.
    EXPECT_FALSE (prefix.programFiles64().getChildFile ("Common Files/VST3/Tessarine/Lumbra.vst3").exists());
    PlugwrightProperties properties;
    // Nothing was saved, not even under the legacy key.
    EXPECT_EQ (properties.getValue ("InstallLocation_VST_64", {}), "");
}

TEST_F (Installation, IgnoringAFailedWriteStillRecordsTheTarget)
{
    auto c = startPrepared (TestPackage::demo());
    for (auto* t : c->installers)
        t->selectToggle.setToggleState (t->getTargetId() == "VST_64", juce::dontSendNotification);
    // A folder nobody can create files in, root included (and which reports
    // no free space, so the plan's account is faked).
    FakePlatform platform;
    // Gives the plan enough free space for the install to proceed.
    platform.bytesFree = 1000000000;
    const juce::File unwritable ("/proc/self");
    row (*c, "VST_64")->folderChooser.setCurrentFile (unwritable, false, juce::dontSendNotification);

    dialogs.answers = { 1, 2 };   // install, then Ignore
    c->buttonClicked (&c->installButton);

    EXPECT_EQ (dialogs.titles().joinIntoString ("|"), "Please confirm the installation settings:|An error has occurred|Installation has finished!");
    // The message ends with the full path of the file that could not be created.
    EXPECT_EQ (dialogs.boxes[1].message, "Please close all running applications. Could not create the file:\n"
                                         + unwritable.getChildFile ("Lumbra.dll").getFullPathName());
    // Ignoring the failure still marks the row finished and saves its folder under the current
    // key.
    EXPECT_EQ (row (*c, "VST_64")->statusText, "finished");
    PlugwrightProperties properties;
    EXPECT_EQ (properties.getValue ("InstallLocation_Lumbra_VST_64", {}), unwritable.getFullPathName());
}

TEST_F (Installation, ASixtyFourBitTargetIsSkippedOnThirtyTwoBitWindows)
{
    // Kept alive for the whole test, so the run sees a 32-bit system.
    FakePlatform thirtyTwoBit;
    thirtyTwoBit.windows64 = false;

    auto c = startPrepared (TestPackage::demo());
    dialogs.answers = { 1 };
    c->buttonClicked (&c->installButton);

    ASSERT_FALSE (dialogs.boxes.empty());
    const auto confirmation = dialogs.boxes[0].message;
    for (auto* t : c->installers)
    {
        // 64-bit rows keep an empty status; all other rows finish.
        EXPECT_EQ (t->statusText, t->is64Bit() ? "" : "finished") << t->getTargetId();
        // The plan lists the 32-bit items only.
        EXPECT_EQ (juce::StringArray::fromLines (confirmation).contains (t->getTargetFile().getFullPathName()), ! t->is64Bit())
            << t->getTargetId() << ": " << t->getTargetFile().getFullPathName();
    }
}

TEST_F (Installation, ClicksOnTheRowsDuringARunChangeNothingAndOpenNothing)
{
    auto package = TestPackage::demo();
    auto c = startPrepared (package);
    auto* vst = row (*c, "VST_64");
    // The last `Button` child of the chooser is taken as its browse button.
    juce::Button* browse = nullptr;   // the chooser's "..." button
    for (auto* child : vst->folderChooser.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            browse = b;
    ASSERT_NE (browse, nullptr);
    // Counts top-level windows, so a folder dialog opened later would change the number.
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();

    // Declined: the rows take input again afterwards.
    dialogs.whileShown = [&] { EXPECT_FALSE (vst->selectToggle.isEnabled()); EXPECT_FALSE (browse->isEnabled()); };
    // Answer 0 declines, ending the run before anything is installed.
    dialogs.answers = { 0 };
    c->buttonClicked (&c->installButton);
    EXPECT_TRUE (vst->selectToggle.isEnabled());
    EXPECT_TRUE (browse->isEnabled());

    // Clicks made while the confirmation is open reach the rows in the
    // run's pauses, after the user confirmed what the rows said.
    dialogs.whileShown = [&]
    {
        if (dialogs.boxes.back().title == "Please confirm the installation settings:")
        {
            vst->selectToggle.triggerClick();
            browse->triggerClick();
        }
    };
    dialogs.answers = { 1 };
    c->buttonClicked (&c->installButton);

    // The click that would untick the row had no effect, so the confirmed choice was installed as
    // shown.
    EXPECT_TRUE (vst->selectToggle.getToggleState());
    EXPECT_EQ (vst->statusText, "finished");
    EXPECT_EQ (contentOf (vst->getTargetFile()), package.contentOf ("VST 64bit/Lumbra.dll"));
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "no folder dialog opened";
}
