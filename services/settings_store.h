#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The installer's settings: text values under case-insensitive keys, read
// from and written to the settings file shared by all users of the machine
// (common application data \ Tessarine \ Plugwright \ Plugwright.settings).
// A change is written 100 ms later, or at destruction at the latest.
class PlugwrightProperties
{
public:
    PlugwrightProperties();
    virtual ~PlugwrightProperties();

    juce::String getValue (const juce::String& key, const juce::String& defaultValue = {});
    void setValue (const juce::String& key, const juce::String& value);

    // The storage parameters of the settings file.
    static juce::PropertiesFile::Options getStorageParameters();

    // The framework's ApplicationProperties, with one difference: its two
    // files are placed by the platform layer's folder rule (which is the
    // framework's rule on Windows), so that on Linux they land in the Wine
    // prefix instead of /var and the home folder.
    class ApplicationProperties
    {
    public:
        void setStorageParameters (const juce::PropertiesFile::Options&);
        juce::PropertiesFile* getUserSettings();
        juce::PropertiesFile* getCommonSettings();
        void closeFiles();

    private:
        void openFiles();

        juce::PropertiesFile::Options options;
        std::unique_ptr<juce::PropertiesFile> userProps, commonProps;
    };

private:
    ApplicationProperties applicationProperties;
};
