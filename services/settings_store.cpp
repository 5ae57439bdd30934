/*
 * Keeps the installer's key/value settings in two XML properties files, one per user and one
 * machine-wide, placed by the platform layer rather than by the framework. PlugwrightProperties
 * reads and writes the machine-wide file only. The nested ApplicationProperties opens both files
 * lazily on first access, lets the per-user file fall back to the machine-wide one, and closes
 * them when the owner is destroyed.
 */
#include "services/settings_store.h"

#include "platform/platform.h"

juce::PropertiesFile::Options PlugwrightProperties::getStorageParameters()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Plugwright";
    options.filenameSuffix = "settings";
    options.folderName = "Tessarine/Plugwright";
    options.osxLibrarySubFolder = "Application Support";
    // This is only a default: openFiles overrides it for each of the two files.
    options.commonToAllUsers = false;
    // Keys match regardless of case, so "InstallLocation_X" and "installlocation_x" name the same
    // entry.
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 100;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

PlugwrightProperties::PlugwrightProperties()
{
    applicationProperties.setStorageParameters (getStorageParameters());
}

PlugwrightProperties::~PlugwrightProperties()
{
    applicationProperties.closeFiles();
}

juce::String PlugwrightProperties::getValue (const juce::String& key, const juce::String& defaultValue)
{
    // Gives defaultValue when the key is absent.
    if (auto* common = applicationProperties.getCommonSettings())
        return common->getValue (key, defaultValue);
    return defaultValue;
}

void PlugwrightProperties::setValue (const juce::String& key, const juce::String& value)
{
    // The change is saved after the delay set in getStorageParameters, not at once.
    if (auto* common = applicationProperties.getCommonSettings())
        common->setValue (key, value);
}

void PlugwrightProperties::ApplicationProperties::setStorageParameters (const juce::PropertiesFile::Options& newOptions)
{
    options = newOptions;
}

juce::PropertiesFile* PlugwrightProperties::ApplicationProperties::getUserSettings()
{
    // Either getter opens both files together.
    if (userProps == nullptr)
        openFiles();
    return userProps.get();
}

juce::PropertiesFile* PlugwrightProperties::ApplicationProperties::getCommonSettings()
{
    if (commonProps == nullptr)
        openFiles();
    return commonProps.get();
}

void PlugwrightProperties::ApplicationProperties::openFiles()
{
    // Works on a copy, so the stored options keep their own commonToAllUsers value.
    auto o = options;
    // Only a file not yet open is created, so an open file keeps its unsaved changes.
    if (userProps == nullptr)
    {
        o.commonToAllUsers = false;
        userProps = std::make_unique<juce::PropertiesFile> (getPlatform().getPropertiesFile (o), o);
    }
    if (commonProps == nullptr)
    {
        o.commonToAllUsers = true;
        commonProps = std::make_unique<juce::PropertiesFile> (getPlatform().getPropertiesFile (o), o);
    }
    // A key missing from the per-user file is looked up in the machine-wide one.
    userProps->setFallbackPropertySet (commonProps.get());
}

void PlugwrightProperties::ApplicationProperties::closeFiles()
{
    // Destroys both PropertiesFile objects; a later getter reopens them.
    userProps.reset();
    commonProps.reset();
}
