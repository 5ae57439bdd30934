/*
 * Checks how the installer reads a package's metadata when it starts, and how it finds its Program
 * Files folders. Each fixture test builds the installer component from a scripted package with
 * start(). The fixture's dialogs and quits recorders then show which message boxes appeared and
 * which exit code was set. The cases cover the shipped demo package, each required entry missing,
 * refused product names, a package without a metaData folder, texts kept exactly as stored, and an
 * undecodable logo. The last test calls findProgramFilesFolders directly on a FakePlatform, with
 * no installer component.
 */
#include "package/program_files.h"
#include "support/fake_platform.h"
#include "support/installer_fixture.h"

using PackageMetadata = InstallerFixture;

// A complete demo package must start without any box or exit code. The log begins with the first
// entry read and ends with the metadata lines, and the window is 800 by 600.
TEST_F (PackageMetadata, ShippedLayoutStartsQuietlyAndLogsTheMetadataLines)
{
    auto c = start (TestPackage::demo());

    EXPECT_TRUE (dialogs.boxes.empty());
    EXPECT_FALSE (quits.exitCode.has_value());
    EXPECT_EQ (c->fullName, "Lumbra");   // empty FullName.txt falls back
    // The log quotes the logon name and shows FullName as the fallback value, not the empty stored
    // text.
    const auto expected = "username:'" + c->logonName + "'\nVersion: 1.1.042\nProductName: Lumbra\n"
                          "FullName: Lumbra\nProductNameAdd: FullVersion\n";
    EXPECT_TRUE (c->setupLog.endsWith (expected)) << c->setupLog;
    EXPECT_TRUE (c->setupLog.startsWith ("metaData/productName.txt\n"));
    EXPECT_EQ (c->getWidth(), 800);
    EXPECT_EQ (c->getHeight(), 600);
}

TEST_F (PackageMetadata, EachMissingEntryShowsItsMessageAndSetsItsExitCode)
{
    // The exit codes run from 2000 to 2004 in the order the installer reads the five required
    // entries.
    struct Case { const char* entry; const char* message; int exitCode; };
    const Case cases[] = {
        { "metaData/productName.txt", "missing productName", 2000 },
        { "metaData/productNameAdd.txt", "missing productNameAdd", 2001 },
        { "metaData/version.txt", "missing version", 2002 },
        { "metaData/license.txt", "missing licenseTxt", 2003 },
        { "metaData/logo.svg", "missing logo", 2004 },
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.entry);
        // A fresh pair of recorders for each case, so that boxes and an exit code from an earlier
        // case do not carry over.
        ScriptedDialogs boxes;
        ScopedQuitRecorder quit;
        auto c = start (TestPackage::demoWithout (tc.entry));

        ASSERT_EQ (boxes.boxes.size(), 1u);
        EXPECT_EQ (boxes.boxes[0].title, "Something went wrong");
        EXPECT_EQ (boxes.boxes[0].message, tc.message);
        // The box uses the info icon even though it reports a failure.
        EXPECT_EQ (boxes.boxes[0].icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (quit.exitCode, tc.exitCode);
        // The constructor runs on to its end whatever failed.
        EXPECT_NE (c->licenseScreen, nullptr);
        EXPECT_NE (c->logo, nullptr);
    }
}

TEST_F (PackageMetadata, ProductNamesThatCouldNameAnotherPlaceAreRefusedWith2000)
{
    // Each name carries its byte count, so the trailing newline, the leading space, the trailing
    // dot and the non-ASCII bytes are stored exactly as listed.
    const juce::MemoryBlock names[] = { { "../../Windows", 13 }, { "Lu/mbra", 7 }, { "Lu\\mbra", 7 }, { "C:Lumbra", 8 },
                                        { "Lumbra\n", 7 }, { " Lumbra", 7 }, { "Lumbra.", 7 }, { "..", 2 },
                                        { "Lu\xc0\xafmbra", 8 } };
    for (const auto& name : names)
    {
        // The trace is hex because some names hold bytes that would not print readably.
        SCOPED_TRACE (juce::String::toHexString (name.getData(), (int) name.getSize()).toStdString());
        ScriptedDialogs boxes;
        ScopedQuitRecorder quit;
        // The entry is first removed and then added back with the refused bytes as its content.
        auto c = start (TestPackage::demoWithout ("metaData/productName.txt").file ("metaData/productName.txt", name));

        // Only the first box is checked, since further boxes may follow it.
        ASSERT_GE (boxes.boxes.size(), 1u);
        EXPECT_EQ (boxes.boxes[0].title, "Something went wrong");
        EXPECT_TRUE (boxes.boxes[0].message.startsWith ("invalid productName")) << boxes.boxes[0].message;
        EXPECT_EQ (quit.exitCode, 2000);
        // Nothing named after the refused text is left to act on.
        EXPECT_TRUE (c->productName.isEmpty());
    }
}

// With the whole folder gone, all five messages appear in read order. Each failure sets its own
// code, so the last one, 2004, is what remains.
TEST_F (PackageMetadata, NoMetadataFolderShowsFiveMessagesInOrderAndEndsWith2004)
{
    auto c = start (TestPackage::demoWithout ("metaData/"));

    juce::StringArray messages;
    for (const auto& box : dialogs.boxes)
        messages.add (box.message);
    EXPECT_EQ (messages.joinIntoString ("|"),
               "missing productName|missing productNameAdd|missing version|missing licenseTxt|missing logo");
    EXPECT_EQ (quits.exitCode, 2004);
}

// A version of a single newline is neither trimmed nor treated as missing. A "FullName.txt.bak"
// entry must not be taken for FullName.txt.
TEST_F (PackageMetadata, TextsAreTakenAsStoredAndOnlyZeroLengthIsEmpty)
{
    auto package = TestPackage::demoWithout ("metaData/version.txt");
    package.file ("metaData/version.txt", "\n");
    package.file ("metaData/FullName.txt.bak", "x");
    auto c = start (package);

    EXPECT_TRUE (dialogs.boxes.empty());
    EXPECT_EQ (c->version, "\n");
}

TEST_F (PackageMetadata, UndecodableLogoFallsBackToTheFullNameWithoutAMessage)
{
    // Every metadata entry is written by hand, so that only the logo is faulty.
    auto package = TestPackage::demoWithout ("metaData/");
    package.file ("metaData/productName.txt", "Lumbra")
           .file ("metaData/FullName.txt", "Lumbra Deluxe")
           .file ("metaData/productNameAdd.txt", "FullVersion")
           .file ("metaData/version.txt", "1")
           .file ("metaData/license.txt", "L")
           .file ("metaData/logo.svg", "definitely not an image");
    auto c = start (package);

    EXPECT_TRUE (dialogs.boxes.empty());
    // The fallback logo is a text path, not an image.
    auto* path = dynamic_cast<juce::DrawablePath*> (c->logo.get());
    ASSERT_NE (path, nullptr);
    // One line of 30-pixel text from x 0 with its baseline at y 30.
    const auto bounds = path->getPath().getBounds();
    // Over 100 pixels wide and ending above y 40, as one line of the full name would.
    EXPECT_GT (bounds.getWidth(), 100.0f);
    EXPECT_LT (bounds.getBottom(), 40.0f);
    EXPECT_GE (bounds.getX(), 0.0f);
}

// On 64-bit Windows, a 32-bit folder containing the lowercase "(x86)" gives back itself with "
// (x86)" removed, when that folder exists. Otherwise it gives the default folder. Without the
// marker, or on 32-bit Windows, no 64-bit folder is expected.
TEST (ProgramFiles, FoldersFollowTheMarkerRule)
{
    TempWinePrefix prefix;
    const auto x86 = prefix.makeFolder ("Program Files (x86)");
    const auto plain = prefix.makeFolder ("Program Files");
    const auto otherDrive = prefix.makeFolder ("D/Apps (x86)");
    const auto upper = prefix.makeFolder ("Program Files (X86)");
    const auto noSpace = prefix.makeFolder ("Programs(x86)");
    // Never created, so the default is returned whether or not it exists.
    const auto fallback = prefix.driveC().getChildFile ("Fallback");

    struct Case { bool windows64; juce::File folder32; juce::File expected64; };
    const Case cases[] = {
        { true, x86, plain },                                   // the usual layout
        { true, upper, {} },                                    // marker with a capital X is not seen
        { true, otherDrive, fallback },                         // no such folder without the marker
        { true, noSpace, noSpace },                             // nothing removed without the space
        { false, x86, {} },                                     // 32-bit Windows
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.folder32.getFullPathName());
        FakePlatform platform;
        platform.windows64 = tc.windows64;
        platform.programFiles32 = tc.folder32;
        platform.defaultProgramFiles64 = fallback;

        // Only the platform values set above feed the lookup.
        const auto folders = findProgramFilesFolders (platform);
        EXPECT_EQ (folders.programFiles32, tc.folder32);
        EXPECT_EQ (folders.programFiles64, tc.expected64);
    }
}
