/*
 * Five installer targets, each a subclass of MainContentComponent::PluginLocationInstaller that
 * inherits its constructor and answers with constants. Each gives a format name, a bitness, an
 * item name made of the owner's productName plus the form's extension, and a default folder. That
 * folder comes from findVstLocation or findVst3Location, given the owner's 32- or 64-bit
 * program-files path. Only the AAX form overrides the archive path and marks its item as a folder.
 */
#pragma once

#include "targets/install_target.h"

// The five plug-in forms. Each answers the target interface with fixed words
// and one default-folder rule.

class PlugLocationInstallerVST_32 : public MainContentComponent::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;
    juce::String getFormatName() const override { return "VST"; }
    bool is64Bit() const override { return false; }
    juce::String getItemName() const override { return owner->productName + ".dll"; }
    // The 32-bit forms search below programFiles32 and the 64-bit ones below programFiles64.
    // Otherwise the two VST classes differ only in is64Bit.
    juce::File getDefaultLocation() override { return findVstLocation (owner->programFiles32.getFullPathName()); }
};

class PlugLocationInstallerVST_64 : public MainContentComponent::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;
    juce::String getFormatName() const override { return "VST"; }
    bool is64Bit() const override { return true; }
    juce::String getItemName() const override { return owner->productName + ".dll"; }
    juce::File getDefaultLocation() override { return findVstLocation (owner->programFiles64.getFullPathName()); }
};

class PlugLocationInstallerVST3_32 : public MainContentComponent::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;
    juce::String getFormatName() const override { return "VST3"; }
    bool is64Bit() const override { return false; }
    juce::String getItemName() const override { return owner->productName + ".vst3"; }
    juce::File getDefaultLocation() override { return findVst3Location (owner->programFiles32.getFullPathName()); }
};

class PlugLocationInstallerVST3_64 : public MainContentComponent::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;
    juce::String getFormatName() const override { return "VST3"; }
    bool is64Bit() const override { return true; }
    juce::String getItemName() const override { return owner->productName + ".vst3"; }
    juce::File getDefaultLocation() override { return findVst3Location (owner->programFiles64.getFullPathName()); }
};

class PlugLocationInstallerAAX_64 : public MainContentComponent::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;
    juce::String getFormatName() const override { return "AAX"; }
    bool is64Bit() const override { return true; }
    juce::String getItemName() const override { return owner->productName + ".aaxplugin"; }
    // With productName "Foo" this gives "AAX/Foo.aaxplugin/". It ends in a slash because the item
    // is a folder, as isFolderItem says.
    juce::String getArchivePath() const override { return getFormatName() + "/" + getItemName() + "/"; }
    bool isFolderItem() const override { return true; }
    juce::File getDefaultLocation() override;
};
