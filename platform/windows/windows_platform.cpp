// The Windows facts, from kernel32 and the shell. The program ships as a
// 32-bit executable, so "64-bit Windows" means running under WOW64; a 64-bit
// build runs on 64-bit Windows by definition.
#include "platform/platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shlobj.h>

namespace
{
#if ! defined (_WIN64)
bool runsUnderWow64()
{
    using IsWow64ProcessFunction = BOOL (WINAPI*) (HANDLE, PBOOL);
    auto* kernel = GetModuleHandleA ("kernel32");
    if (kernel == nullptr)
        return false;
    // Looked up by name: older systems do not have it.
    auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction> (
        reinterpret_cast<void*> (GetProcAddress (kernel, "IsWow64Process")));
    BOOL wow64 = FALSE;
    return isWow64Process != nullptr && isWow64Process (GetCurrentProcess(), &wow64) && wow64 != FALSE;
}
#endif

juce::File shellFolder (int csidl)
{
    WCHAR path[MAX_PATH + 256] = {};
    if (SHGetSpecialFolderPathW (nullptr, path, csidl, FALSE))
        return juce::File (juce::String (path));
    return {};
}

// The framework paints a window's invalidated areas when the display reports a
// vertical blank. Where no display reports one (a remote or virtual display,
// Wine on a virtual X server), nothing would ever be repainted; this timer
// flushes pending repaints itself, and costs nothing when none are pending.
class WindowRefresher final : public juce::Timer
{
public:
    WindowRefresher() { startTimerHz (30); }

    void timerCallback() override
    {
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                peer->performAnyPendingRepaintsNow();
    }
};

class WindowsPlatform final : public Platform
{
public:
    bool isWindows64Bit() const override
    {
       #if defined (_WIN64)
        return true;
       #else
        static const bool wow64 = runsUnderWow64();
        return wow64;
       #endif
    }

    // The folder for 32-bit programs, also when asked from a 64-bit build.
    juce::File getProgramFiles32Folder() const override
    {
        const auto folder = shellFolder (CSIDL_PROGRAM_FILESX86);
        return folder != juce::File() ? folder
                                      : juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
    }

    juce::File getDefaultProgramFiles64Folder() const override { return juce::File ("C:\\Program Files"); }

    juce::File getCommonAppDataFolder() const override
    {
        return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    }

    juce::File getUserAppDataFolder() const override
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    // "C:\" and the volume label: one key per drive.
    juce::String getDriveKey (const juce::File& file) const override
    {
        return file.getFullPathName().substring (0, 3) + " " + file.getVolumeLabel();
    }

    juce::int64 getBytesFreeOnVolume (const juce::File& file) const override
    {
        return file.getBytesFreeOnVolume();
    }

    // The framework's recursive form follows junctions and links; this one
    // changes the links themselves only, never what lies behind them.
    bool setReadOnly (const juce::File& file, bool readOnly, bool recursive) const override
    {
        bool ok = file.isSymbolicLink() || file.setReadOnly (readOnly, false);
        if (recursive && file.isDirectory() && ! file.isSymbolicLink())
            walkFolder (file, true, juce::File::findFilesAndDirectories, [&] (const juce::String& folder, const juce::String& name)
            {
                const auto entry = juce::File (folder).getChildFile (name);
                ok = (entry.isSymbolicLink() || entry.setReadOnly (readOnly, false)) && ok;
                return true;
            });
        return ok;
    }

    std::unique_ptr<juce::Timer> createWindowRefresher() const override
    {
        return std::make_unique<WindowRefresher>();
    }

    // The framework's own links are not available in this build, so the
    // system is asked directly; no unprivileged-creation flag is passed.
    bool createSymbolicLink (const juce::File& link, const juce::String& target) const override
    {
        if (link.isSymbolicLink())
            link.deleteFile();
        else if (link.exists())
            return false;

        const DWORD flags = juce::File (target).isDirectory() ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
        return CreateSymbolicLinkW (link.getFullPathName().toWideCharPointer(), target.toWideCharPointer(), flags) != 0;
    }
};
}

const Platform& getSystemPlatform()
{
    static const WindowsPlatform platform;
    return platform;
}
