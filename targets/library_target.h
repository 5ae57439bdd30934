#pragma once

#include "targets/install_target.h"

// The content library: one fixed machine-wide folder below the common
// application data folder, never searched for, its chooser behind a notice.
class LibraryInstaller : public MainContentComponent::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;

    bool hidesSettings() const override { return true; }
    juce::String getDisplayName() const override { return owner->productName + " Content Library"; }
    juce::String getFormatName() const override { return "ContentLibrary"; }
    bool is64Bit() const override { return false; }
    juce::File getDefaultLocation() override;
    juce::String getTargetId() const override { return getFormatName(); }
    juce::String getArchivePath() const override { return "ContentLibrary/"; }
    bool isFolderItem() const override { return true; }
    juce::String getFileFilter() const override { return "*.lumbra;*.lumbra_relocated;*.txt"; }
    juce::String getItemName() const override { return "Library." + owner->productName; }
};
