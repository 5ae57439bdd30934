// The Windows facts answered for a Wine prefix: drive C is
// $WINEPREFIX/drive_c (default ~/.wine/drive_c), laid out the way Wine lays
// it out for a Windows program.
#include "platform/platform.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace
{
juce::File getDriveC()
{
    const auto prefix = juce::SystemStats::getEnvironmentVariable ("WINEPREFIX", {});
    const auto root = prefix.isNotEmpty() ? juce::File (prefix)
                                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".wine");
    return root.getChildFile ("drive_c");
}

juce::File nearestExistingAncestor (juce::File file)
{
    while (! file.exists() && file.getParentDirectory() != file)
        file = file.getParentDirectory();
    return file;
}

// The mount point of the file system holding `file`: the highest ancestor
// that is still on the same device.
juce::String getMountPoint (const juce::File& file)
{
    auto current = nearestExistingAncestor (file);
    struct stat info {};
    if (::stat (current.getFullPathName().toRawUTF8(), &info) != 0)
        return current.getFullPathName();

    for (;;)
    {
        const auto parent = current.getParentDirectory();
        struct stat parentInfo {};
        if (parent == current || ::stat (parent.getFullPathName().toRawUTF8(), &parentInfo) != 0
            || parentInfo.st_dev != info.st_dev)
            return current.getFullPathName();
        current = parent;
    }
}

bool setWritable (const juce::File& file, bool writable)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    if (S_ISLNK (info.st_mode))
        return true;
    // Clearing read-only gives back the owner's write permission only, never
    // world write access.
    const auto mode = writable ? (info.st_mode | S_IWUSR)
                               : (info.st_mode & ~(mode_t) (S_IWUSR | S_IWGRP | S_IWOTH));
    return ::chmod (file.getFullPathName().toRawUTF8(), mode & 07777) == 0;
}

// A depth-first walk with readdir: the entry's kind comes from the directory
// listing, so most entries cost no stat() at all (the framework's iterator
// makes two system calls per entry). A link below the start folder is listed
// by the kind of what it points to but never entered: the program runs with
// administrator rights, and a link planted in a folder it empties must not
// lead it anywhere else.
class FolderWalk
{
public:
    FolderWalk (int types, bool shouldRecurse,
                const std::function<bool (const juce::String&, const juce::String&)>& visitor)
        : wantFolders ((types & juce::File::findDirectories) != 0),
          wantFiles ((types & juce::File::findFiles) != 0),
          recursive (shouldRecurse),
          visit (visitor)
    {
    }

    // Returns false when the visitor asked to stop.
    bool walk (const std::string& path)
    {
        struct stat info {};
        if (::stat (path.c_str(), &info) != 0 || ! visited.insert ({ info.st_dev, info.st_ino }).second)
            return true;

        std::unique_ptr<DIR, int (*) (DIR*)> dir (::opendir (path.c_str()), ::closedir);
        if (dir == nullptr)
            return true;

        const juce::String folderPath (juce::CharPointer_UTF8 (path.c_str()));
        while (auto* entry = ::readdir (dir.get()))
        {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;

            const auto child = path + "/" + name;
            auto type = entry->d_type;
            if (type == DT_UNKNOWN)
            {
                struct stat childInfo {};
                if (::lstat (child.c_str(), &childInfo) == 0)
                    type = S_ISLNK (childInfo.st_mode) ? DT_LNK : S_ISDIR (childInfo.st_mode) ? DT_DIR : DT_REG;
            }

            const bool isLink = type == DT_LNK;
            bool isFolder = type == DT_DIR;
            if (isLink)
            {
                struct stat targetInfo {};
                isFolder = ::stat (child.c_str(), &targetInfo) == 0 && S_ISDIR (targetInfo.st_mode);
            }

            if ((isFolder ? wantFolders : wantFiles)
                && ! visit (folderPath, juce::String (juce::CharPointer_UTF8 (name))))
                return false;

            if (isFolder && ! isLink && recursive && ! walk (child))
                return false;
        }
        return true;
    }

private:
    bool wantFolders, wantFiles, recursive;
    const std::function<bool (const juce::String&, const juce::String&)>& visit;
    std::set<std::pair<dev_t, ino_t>> visited;   // bind mounts can still make loops
};

class LinuxPlatform final : public Platform
{
public:
    bool isWindows64Bit() const override                    { return true; }
    juce::File getProgramFiles32Folder() const override     { return getDriveC().getChildFile ("Program Files (x86)"); }
    juce::File getDefaultProgramFiles64Folder() const override { return getDriveC().getChildFile ("Program Files"); }
    juce::File getCommonAppDataFolder() const override      { return getDriveC().getChildFile ("ProgramData"); }

    juce::File getUserAppDataFolder() const override
    {
        return getDriveC().getChildFile ("users").getChildFile (juce::SystemStats::getLogonName())
                          .getChildFile ("AppData").getChildFile ("Roaming");
    }

    // One key per file system: its mount point, a space and the volume label,
    // which Linux file systems do not report (empty, as for an unlabelled drive).
    juce::String getDriveKey (const juce::File& file) const override
    {
        return getMountPoint (file) + " ";
    }

    juce::int64 getBytesFreeOnVolume (const juce::File& file) const override
    {
        return nearestExistingAncestor (file).getBytesFreeOnVolume();
    }

    bool setReadOnly (const juce::File& file, bool readOnly, bool recursive) const override
    {
        bool ok = setWritable (file, ! readOnly);
        if (recursive && file.isDirectory() && ! file.isSymbolicLink())
            walkFolder (file, true, juce::File::findFilesAndDirectories, [&] (const juce::String& folder, const juce::String& name)
            {
                ok = setWritable (juce::File (folder).getChildFile (name), ! readOnly) && ok;
                return true;
            });
        return ok;
    }

    void walkFolder (const juce::File& folder, bool recursive, int typesToFind,
                     const std::function<bool (const juce::String&, const juce::String&)>& visit) const override
    {
        FolderWalk (typesToFind, recursive, visit).walk (folder.getFullPathName().toStdString());
    }

    // The framework's Linux loop tells whether a pass dispatched anything from
    // a list that nested loops share; when a nested loop emptied it, the outer
    // pass reports nothing and the loop waits for the next event before it
    // checks for a quit. After a quit no message is posted any more, so a
    // quit handled inside such a pass could leave the program waiting for
    // ever. A byte on a pipe of our own is that next event.
    void wakeMessageLoop() const override
    {
        static int wakePipe[2] = { -1, -1 };
        if (wakePipe[0] < 0)
        {
            if (::pipe (wakePipe) != 0)
                return;
            juce::LinuxEventLoop::registerFdCallback (wakePipe[0], [] (int fd)
            {
                char buffer[64];
                [[maybe_unused]] auto bytesRead = ::read (fd, buffer, sizeof (buffer));
            });
        }
        [[maybe_unused]] auto bytesWritten = ::write (wakePipe[1], "q", 1);
    }

    // The framework's X11 windows ignore alpha: the window waits far outside
    // the screen instead and is centred when revealed. It is made visible out
    // there at once, because the framework centres a box again whenever its
    // text changes while it is invisible.
    void hideWindowUntilRevealed (juce::Component& window) const override
    {
        window.setAlpha (0.0f);
        window.setTopLeftPosition (-30000, -30000);
        window.setVisible (true);
    }

    void revealWindow (juce::Component& window) const override
    {
        window.setAlpha (1.0f);
        window.centreWithSize (window.getWidth(), window.getHeight());
    }

    bool createSymbolicLink (const juce::File& link, const juce::String& target) const override
    {
        if (link.isSymbolicLink())
            link.deleteFile();
        else if (link.exists())
            return false;
        return ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
    }
};
}

const Platform& getSystemPlatform()
{
    static const LinuxPlatform platform;
    return platform;
}
