// The Windows facts as answered on Linux for a Wine prefix.
#include "platform/platform.h"
#include "services/settings_store.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// Reads the permission bits of a path without following a link, and masks off the file-type bits
// so results compare directly with octal modes such as 0644. A failed lstat leaves the zeroed
// struct, so a missing path reads as mode 0.
mode_t modeOf (const juce::File& f)
{
    struct stat info {};
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 07777;
}
}

// Every expected folder is built from prefix.driveC(), so the platform must resolve Windows
// folders inside the same prefix the fixture sets up.
TEST (LinuxPlatform, FoldersLieInTheWinePrefix)
{
    TempWinePrefix prefix;
    const auto& p = getPlatform();
    // The platform reports 64-bit Windows, so both the x86 and the plain Program Files folders are
    // expected.
    EXPECT_TRUE (p.isWindows64Bit());
    EXPECT_EQ (p.getProgramFiles32Folder(), prefix.driveC().getChildFile ("Program Files (x86)"));
    EXPECT_EQ (p.getDefaultProgramFiles64Folder(), prefix.driveC().getChildFile ("Program Files"));
    EXPECT_EQ (p.getCommonAppDataFolder(), prefix.driveC().getChildFile ("ProgramData"));
    EXPECT_EQ (p.getUserAppDataFolder(),
               prefix.driveC().getChildFile ("users/" + juce::SystemStats::getLogonName() + "/AppData/Roaming"));

    // The per-user settings file sits under the roaming AppData folder at
    // Tessarine/Plugwright/Plugwright.settings, compared as a path string. Setting
    // commonToAllUsers switches it to the fixture's settingsFile().
    auto options = PlugwrightProperties::getStorageParameters();
    EXPECT_EQ (p.getPropertiesFile (options).getFullPathName(),
               p.getUserAppDataFolder().getFullPathName() + "/Tessarine/Plugwright/Plugwright.settings");
    options.commonToAllUsers = true;
    EXPECT_EQ (p.getPropertiesFile (options), prefix.settingsFile());
}

TEST (LinuxPlatform, WithoutWinePrefixDriveCIsInTheHomeFolder)
{
    TempWinePrefix prefix;
    ::unsetenv ("WINEPREFIX");
    // With WINEPREFIX unset, the platform falls back to .wine/drive_c below prefix.root, which
    // this test treats as the home folder.
    EXPECT_EQ (getPlatform().getCommonAppDataFolder(), prefix.root.getChildFile (".wine/drive_c/ProgramData"));
}

TEST (LinuxPlatform, OneDriveKeyPerFileSystem)
{
    TempWinePrefix prefix;
    const auto& p = getPlatform();
    const auto a = prefix.makeFile ("a/x.dll");
    // The key ends in a space. A path that does not exist yet must give the same key as an
    // existing file on that file system. /proc, a separate file system on Linux, must give a
    // different key.
    const auto key = p.getDriveKey (a);
    EXPECT_TRUE (key.endsWith (" "));
    EXPECT_EQ (p.getDriveKey (prefix.driveC().getChildFile ("not/there/yet.vst3")), key);
    EXPECT_NE (p.getDriveKey (juce::File ("/proc/self/status")), key);
    // Free space is asked for a folder that does not exist, so the answer has to come from an
    // existing part of the path.
    EXPECT_GT (p.getBytesFreeOnVolume (prefix.driveC().getChildFile ("not/there")), 0);
}

TEST (LinuxPlatform, ClearingReadOnlyGivesBackOnlyTheOwnersWrite)
{
    TempWinePrefix prefix;
    const auto& p = getPlatform();
    const auto folder = prefix.makeFolder ("Item");
    // Starting from a known 0644 lets the test check that clearing read-only restores exactly that
    // mode.
    const auto file = prefix.makeFile ("Item/sub/f.bin");
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);

    // Setting read-only recursively removes every write bit (0222) from the folder and from the
    // file below it.
    EXPECT_TRUE (p.setReadOnly (folder, true, true));
    EXPECT_EQ (modeOf (file) & 0222, 0u);
    EXPECT_EQ (modeOf (folder) & 0222, 0u);

    // Clearing gives back only the owner's write bit: the file returns to 0644, and the folder
    // gains 0200 but never 0020 or 0002.
    EXPECT_TRUE (p.setReadOnly (folder, false, true));
    EXPECT_EQ (modeOf (file), 0644u);
    EXPECT_EQ (modeOf (folder) & 0022, 0u) << "never group- or world-writable";
    EXPECT_NE (modeOf (folder) & 0200, 0u);

    // Not recursive: the contents keep their mode.
    EXPECT_TRUE (p.setReadOnly (folder, true, false));
    EXPECT_EQ (modeOf (file), 0644u);
    // Makes the folder writable again, without checking the result, so its entries can be deleted
    // when the prefix is removed.
    p.setReadOnly (folder, false, false);
}

TEST (LinuxPlatform, LinksReplaceLinksButNothingElse)
{
    TempWinePrefix prefix;
    const auto& p = getPlatform();
    const auto target = prefix.makeFile ("Lib/Hall.lumbra", "impulse");
    const auto link = prefix.driveC().getChildFile ("Lib/Alias.lumbra");

    // The first link is created where nothing exists and must read through to the target's
    // content.
    EXPECT_TRUE (p.createSymbolicLink (link, target.getFullPathName()));
    EXPECT_EQ (link.loadFileAsString(), "impulse");
    // An existing link is replaced, even by a link to a path that was never created.
    EXPECT_TRUE (p.createSymbolicLink (link, prefix.driveC().getChildFile ("Lib/Other").getFullPathName()));
    EXPECT_EQ (link.getLinkedTarget(), prefix.driveC().getChildFile ("Lib/Other"));
    // A regular file at the link's path is never replaced, and its content stays as it was.
    EXPECT_FALSE (p.createSymbolicLink (target, link.getFullPathName()));
    EXPECT_EQ (target.loadFileAsString(), "impulse");
}

TEST (LinuxPlatform, WalkVisitsFoldersBeforeTheirContentsAndSurvivesLinkLoops)
{
    TempWinePrefix prefix;
    const auto root = prefix.makeFolder ("Walk");
    prefix.makeFile ("Walk/a/.hidden");
    prefix.makeFile ("Walk/a/b/deep.bin");
    prefix.makeFile ("Walk/top.bin");
    ::symlink (root.getFullPathName().toRawUTF8(), root.getChildFile ("a/loop").getFullPathName().toRawUTF8());
    const auto outside = prefix.makeFile ("Elsewhere/secret.bin").getParentDirectory();
    ::symlink (outside.getFullPathName().toRawUTF8(), root.getChildFile ("ext").getFullPathName().toRawUTF8());

    juce::StringArray seen;
    getPlatform().walkFolder (root, true, juce::File::findFilesAndDirectories,
                              [&] (const juce::String& folder, const juce::String& name)
                              {
                                  // Names are recorded relative to root, so the checks read as
                                  // paths such as "a/b/deep.bin".
                                  seen.add (juce::File (folder).getChildFile (name).getRelativePathFrom (root));
                                  return true;
                              });

    EXPECT_TRUE (seen.contains ("a/.hidden"));
    EXPECT_TRUE (seen.contains ("top.bin"));
    EXPECT_LT (seen.indexOf ("a"), seen.indexOf ("a/b"));
    EXPECT_LT (seen.indexOf ("a/b"), seen.indexOf ("a/b/deep.bin"));
    // Links are listed, never entered: not the loop, not the folder elsewhere.
    EXPECT_TRUE (seen.contains ("a/loop"));
    EXPECT_TRUE (seen.contains ("ext"));
    // Seven entries: a, a/.hidden, a/b, a/b/deep.bin, top.bin, a/loop and ext. Hidden names are
    // included, and nothing under the two links is.
    EXPECT_EQ (seen.size(), 7) << seen.joinIntoString (", ");

    // Stopping after the first of several entries, at depth too.
    prefix.makeFolder ("Walk/c");
    prefix.makeFolder ("Walk/d");
    // With two more folders, a callback that returns false on its first call must stop the walk in
    // flat and recursive mode alike. Even a first entry that is a folder is then not entered.
    for (const bool recursive : { false, true })
    {
        juce::StringArray visited;
        getPlatform().walkFolder (root, recursive, juce::File::findFilesAndDirectories,
                                  [&] (const juce::String&, const juce::String& name) { visited.add (name); return false; });
        EXPECT_EQ (visited.size(), 1) << "returning false stops the walk: " << visited.joinIntoString (", ");
    }
}
