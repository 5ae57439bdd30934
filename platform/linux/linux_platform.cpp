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
// makes two system calls per entry). Linked folders are followed once.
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
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            {
                struct stat childInfo {};
                isFolder = ::stat (child.c_str(), &childInfo) == 0 && S_ISDIR (childInfo.st_mode);
            }

            if ((isFolder ? wantFolders : wantFiles)
                && ! visit (folderPath, juce::String (juce::CharPointer_UTF8 (name))))
                return false;

            if (isFolder && recursive && ! walk (child))
                return false;
        }
        return true;
    }

private:
    bool wantFolders, wantFiles, recursive;
    const std::function<bool (const juce::String&, const juce::String&)>& visit;
    std::set<std::pair<dev_t, ino_t>> visited;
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
            for (const auto& entry : juce::RangedDirectoryIterator (file, true, "*", juce::File::findFilesAndDirectories))
                ok = setWritable (entry.getFile(), ! readOnly) && ok;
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
