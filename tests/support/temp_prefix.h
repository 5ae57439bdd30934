#pragma once

#include <juce_core/juce_core.h>

// A temporary Wine prefix (and home folder) for one test: WINEPREFIX and HOME
// point into a fresh temporary folder until the object is destroyed.
class TempWinePrefix
{
public:
    TempWinePrefix();
    ~TempWinePrefix();

    juce::File driveC() const { return root.getChildFile ("wine/drive_c"); }
    juce::File programFiles32() const { return driveC().getChildFile ("Program Files (x86)"); }
    juce::File programFiles64() const { return driveC().getChildFile ("Program Files"); }
    juce::File settingsFile() const { return driveC().getChildFile ("ProgramData/Tessarine/Plugwright/Plugwright.settings"); }

    // Creates a folder (and its parents) below drive C and returns it.
    juce::File makeFolder (const juce::String& relativePath) const;
    // Creates a file with the given text below drive C and returns it.
    juce::File makeFile (const juce::String& relativePath, const juce::String& content = "x") const;

    juce::File root;

private:
    juce::String previousPrefix, previousHome;
    bool hadPrefix, hadHome;
};
