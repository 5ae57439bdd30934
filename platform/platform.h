#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Every fact about Windows that the installer needs, behind one interface.
// The program is a Windows program; on Linux the same facts are answered for
// a Wine prefix (drive C is $WINEPREFIX/drive_c), so that the installer can
// be built, run and tested here. Nothing outside this folder branches on the
// operating system.
class Platform
{
public:
    virtual ~Platform() = default;

    // True when the program runs on 64-bit Windows: a 32-bit build asks
    // kernel32's IsWow64Process (looked up at run time), a 64-bit build is
    // 64-bit Windows by definition.
    virtual bool isWindows64Bit() const = 0;

    // The folder for 32-bit programs (C:\Program Files (x86) on 64-bit
    // Windows, C:\Program Files on 32-bit Windows).
    virtual juce::File getProgramFiles32Folder() const = 0;

    // "C:\Program Files": the fallback for the 64-bit program-files folder.
    virtual juce::File getDefaultProgramFiles64Folder() const = 0;

    // C:\ProgramData and the per-user C:\Users\<name>\AppData\Roaming.
    virtual juce::File getCommonAppDataFolder() const = 0;
    virtual juce::File getUserAppDataFolder() const = 0;

    // The folder rule of juce::PropertiesFile::Options::getDefaultFile on
    // Windows: application data folder (common or per-user) / folderName /
    // applicationName + "." + filenameSuffix.
    juce::File getPropertiesFile (const juce::PropertiesFile::Options&) const;

    // The key under which the install plan accounts disk space. On Windows:
    // the first three characters of the path, a space and the volume label.
    virtual juce::String getDriveKey (const juce::File&) const = 0;
    virtual juce::int64 getBytesFreeOnVolume (const juce::File&) const = 0;

    // Sets or clears the read-only attribute, optionally for everything below
    // a folder too. Links are neither changed nor entered. Returns false when
    // any change failed.
    virtual bool setReadOnly (const juce::File&, bool readOnly, bool recursive) const = 0;

    // Creates a symbolic link at `link` pointing to the full path `target`,
    // replacing an existing link; fails when anything else is at `link`.
    virtual bool createSymbolicLink (const juce::File& link, const juce::String& target) const = 0;

    // Visits what lies below `folder`, folders or files as `typesToFind` says
    // (juce::File::findDirectories or findFiles), hidden ones included, at any
    // depth when `recursive`, each folder's contents right after the folder.
    // A symbolic link or junction below `folder` is visited as the kind of
    // thing it points to (a dangling one as a file) and never entered;
    // `folder` itself may be a link. `visit` gets the path of the entry's
    // folder and the entry's name, and stops the walk by returning false.
    virtual void walkFolder (const juce::File& folder, bool recursive, int typesToFind,
                             const std::function<bool (const juce::String& folderPath, const juce::String& name)>& visit) const;

    // Keeps a window that is about to be shown out of sight until
    // `revealWindow`: fully transparent where the system honours a window's
    // alpha.
    virtual void hideWindowUntilRevealed (juce::Component& window) const { window.setAlpha (0.0f); }
    virtual void revealWindow (juce::Component& window) const { window.setAlpha (1.0f); }

    // Called right after a quit has been posted, to make sure the message loop
    // looks at it even when it was taken from the queue inside a callback that
    // ran nested message loops.
    virtual void wakeMessageLoop() const {}

    // Something that keeps the program's windows repainting where the
    // system's own pacing of repaints may not run, or null where nothing is
    // needed. The application holds it while its windows exist.
    virtual std::unique_ptr<juce::Timer> createWindowRefresher() const { return nullptr; }
};

// The platform of the running system, or the one a test installed.
const Platform& getPlatform();

// Replaces the platform for the lifetime of the object (tests only).
class ScopedPlatformOverride
{
public:
    explicit ScopedPlatformOverride (const Platform&);
    ~ScopedPlatformOverride();

private:
    const Platform* previous;
};

// Turns a Windows-style relative path ("Common Files\\VST3") into this
// system's separators, so that folder rules can be written once.
juce::String toNativeSeparators (const juce::String& windowsPath);
