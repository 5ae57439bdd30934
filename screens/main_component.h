#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/install_plan.h"
#include "services/settings_store.h"

class MyLookAndFeel;
class PackageSource;

// The answer of the failure prompt.
enum class FailureChoice { retry, ignore, cancel };

// The content of the main window. It owns the package archive, the metadata,
// the licence screen, the target rows, the buttons, the progress overlay and
// the setup log, and performs the whole start-up in its constructor.
class MainContentComponent : public juce::Component,
                             public juce::Button::Listener
{
public:
    class LicenseScreen;
    class PluginLocationInstaller;

    // The box over the middle of the window that shows the percentage done
    // and the latest log line.
    class ProgressComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;

        float progress = 1.0f;
        juce::String statusLine;
    };

    // The "Setup Log" window; its close button hides it.
    class SetupLogWindow : public juce::DocumentWindow
    {
    public:
        SetupLogWindow();
        void closeButtonPressed() override;
    };

    // The archive is read from the package's blocks where they lie, so the
    // package must outlive the component.
    MainContentComponent (const juce::String& commandLine, MyLookAndFeel* lookAndFeel,
                          const PackageSource& package);
    ~MainContentComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void buttonClicked (juce::Button*) override;

    // Package archive. Entry names are matched ignoring case, prefixes with case.
    juce::InputStream* createStreamForEntry (const juce::String& entryName);   // caller deletes; null when absent
    juce::String readEntryAsText (const juce::String& entryName);
    bool hasEntriesWithPrefix (const juce::String& prefix) const;
    juce::int64 getDataSizeOfEntriesWithPrefix (const juce::String& prefix);

    // Installation engine.
    void planInstallation (DriveSpaceMap& driveSpace, juce::Array<juce::File>& directoriesToCreate,
                           juce::Array<juce::File>& filesToCreate, juce::Array<juce::File>& filesToReplace,
                           bool withSizes);
    void runInstallation();
    void runUninstallation();
    juce::String extractEntries (const juce::String& prefix, const juce::File& destinationFolder);

    // Progress overlay, setup log and failure prompt.
    void setProgress (float fraction);
    void appendToLog (const juce::String& line);
    FailureChoice askRetryIgnoreCancel (const juce::String& message);

    // True while a preparation, plan or run is under way.
    bool isBusy() const noexcept { return busy; }

    juce::File programFiles32;
    juce::File programFiles64;
    juce::String productName;
    juce::String fullName;
    ProgressComponent progressComponent;
    juce::String setupLog;
    std::unique_ptr<juce::ZipFile> packageArchive;
    juce::String commandLine;
    juce::String logonName;
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton installButton { "Install Now!" };
    juce::TextButton uninstallButton { "Uninstall" };
    SetupLogWindow setupLogWindow;
    juce::TextEditor setupLogEditor;
    juce::String productNameAdd;
    juce::String version;
    juce::String licenseText;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<LicenseScreen> licenseScreen;
    juce::OwnedArray<PluginLocationInstaller> installers;
    PlugwrightProperties properties;
    MyLookAndFeel* lookAndFeel;
    juce::ComponentAnimator animator;

private:
    // Start-up steps.
    void openPackageArchive (const PackageSource& package);
    void findProgramFilesFolders();
    void readProductMetadata();
    void createInstallTargets();
    void readLicenseText();
    void buildLogo();
    void showStartupMessage (const juce::String& message, int exitCode);

    // Runs `step` for every target in row order (64-bit ones only on 64-bit
    // Windows), then reports the outcome and quits.
    void runOverTargets (bool (PluginLocationInstaller::*step)(), const juce::String& canceledTitle,
                         const juce::String& finishedTitle);

    // The engine's button actions.
    void prepareTargets();
    void startInstallation();
    void startUninstallation();

    // Runs `work` unless something else already runs; a quit requested
    // meanwhile is carried out afterwards.
    template <typename Work>
    void runExclusively (Work&& work);

    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
