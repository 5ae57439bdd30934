/*
 * A Platform that answers bitness and the two program-files folders from its own public fields,
 * and free space when bytesFree is set. Every other call goes to the platform getPlatform()
 * returned when this object was built. beforeWalk can run extra work before each folder walk.
 */
#pragma once

#include "platform/platform.h"

// The system's platform with chosen answers for bitness and the program-files
// folders.
class FakePlatform : public Platform
{
private:
    // Declared before every field that calls system(), and before scope, so it is taken from
    // getPlatform() before scope is built from this object.
    const Platform* systemPlatform = &getPlatform();
    const Platform& system() const { return *systemPlatform; }

public:
    FakePlatform() : scope (*this) {}

    bool windows64 = true;
    juce::File programFiles32 = system().getProgramFiles32Folder();
    juce::File defaultProgramFiles64 = system().getDefaultProgramFiles64Folder();
    // Any value from 0 up is reported for every volume.
    juce::int64 bytesFree = -1;   // -1: the system's answer

    bool isWindows64Bit() const override { return windows64; }
    juce::File getProgramFiles32Folder() const override { return programFiles32; }
    juce::File getDefaultProgramFiles64Folder() const override { return defaultProgramFiles64; }

    juce::File getCommonAppDataFolder() const override { return system().getCommonAppDataFolder(); }
    juce::File getUserAppDataFolder() const override { return system().getUserAppDataFolder(); }
    juce::String getDriveKey (const juce::File& f) const override { return system().getDriveKey (f); }
    juce::int64 getBytesFreeOnVolume (const juce::File& f) const override { return bytesFree >= 0 ? bytesFree : system().getBytesFreeOnVolume (f); }
    bool setReadOnly (const juce::File& f, bool r, bool rec) const override { return system().setReadOnly (f, r, rec); }
    bool createSymbolicLink (const juce::File& l, const juce::String& t) const override { return system().createSymbolicLink (l, t); }
    void walkFolder (const juce::File& f, bool r, int t,
                     const std::function<bool (const juce::String&, const juce::String&)>& v) const override
    {
        if (beforeWalk)
            beforeWalk (f);
        system().walkFolder (f, r, t, v);
    }
    void hideWindowUntilRevealed (juce::Component& w) const override { system().hideWindowUntilRevealed (w); }
    void revealWindow (juce::Component& w) const override { system().revealWindow (w); }

    // Runs on the search's worker thread before each walk (a slow disk, say).
    std::function<void (const juce::File&)> beforeWalk;

private:
    // Last member, so it is constructed after every field is set and destroyed first.
    ScopedPlatformOverride scope;
};
