#pragma once

#include "screens/main_component.h"

// One installable item of the package and its row in the main window: a tick
// box with the label, a status line and the folder chooser. Subclasses answer
// the virtual interface; the engine does the rest through it.
class MainContentComponent::PluginLocationInstaller : public juce::Component
{
public:
    explicit PluginLocationInstaller (MainContentComponent* owner);

    virtual bool hidesSettings() const;
    virtual juce::String getDisplayName() const;
    virtual juce::String getFormatName() const = 0;
    virtual bool is64Bit() const = 0;
    virtual juce::File getDefaultLocation() = 0;
    virtual juce::String getTargetId() const;
    virtual juce::String getArchivePath() const;
    virtual bool isFolderItem() const;
    virtual juce::String getFileFilter() const;
    virtual juce::String getItemName() const = 0;
    virtual juce::File findVst3Location (const juce::String& programFilesFolder);
    virtual juce::File findVstLocation (const juce::String& programFilesFolder);

    void paint (juce::Graphics&) override;
    void resized() override;

    // Reads the remembered folder, proposes the default folder, sets the
    // label and checks that the package holds the item.
    void prepare();

    juce::String getLocationKey() const;
    juce::String getLegacyLocationKey() const;
    juce::File getTargetFile() const;

    // Engine steps for this target.
    void addToPlan (juce::Array<juce::File>& directoriesToCreate, juce::Array<juce::File>& filesToCreate,
                    juce::Array<juce::File>& filesToReplace, bool withSizes, DriveSpaceMap& driveSpace);
    juce::int64 getPayloadSize();
    bool installTarget();
    bool uninstallTarget();
    bool removeInstalledItem();

    // The grey notice over the folder chooser of a target whose folder
    // should not be changed; a click explains why and fades it away.
    class HideSettingsComponent : public juce::Component
    {
    public:
        explicit HideSettingsComponent (MainContentComponent* owner);
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        MainContentComponent* owner;
    };

    juce::String storedLocation;
    MainContentComponent* owner;
    HideSettingsComponent hideSettings;
    juce::FilenameComponent folderChooser;
    juce::ToggleButton selectToggle;
    juce::String statusText;

protected:
    // The archive check of prepare(): true when the package holds the item.
    bool packageHoldsItem() const;
    void logFound (const juce::String& line);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLocationInstaller)
};
