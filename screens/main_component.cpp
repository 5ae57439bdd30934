#include "screens/main_component.h"

#include "app/look_and_feel.h"
#include "app/quit.h"
#include "screens/license_screen.h"
#include "targets/install_target.h"

MainContentComponent::SetupLogWindow::SetupLogWindow()
    : juce::DocumentWindow ("Setup Log", juce::Colour (0xFF000000), juce::DocumentWindow::allButtons, true)
{
}

void MainContentComponent::SetupLogWindow::closeButtonPressed()
{
    setVisible (false);
}

MainContentComponent::MainContentComponent (const juce::String& commandLineText, MyLookAndFeel* lookAndFeelToUse,
                                            const PackageSource& package)
    : commandLine (commandLineText),
      lookAndFeel (lookAndFeelToUse)
{
    // Every start-up message is shown and answered before a requested quit.
    ScopedQuitDeferral deferQuit;

    logonName = juce::SystemStats::getLogonName();

    for (auto* button : { &cancelButton, &installButton, &uninstallButton })
        button->addListener (this);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (installButton);
    addChildComponent (uninstallButton);
    uninstallButton.setEnabled (false);

    setupLogEditor.setMultiLine (true, true);
    setupLogEditor.setFont (juce::Font (12.0f));
    setupLogWindow.setBounds (100, 100, 400, 400);
    setupLogWindow.setContentNonOwned (&setupLogEditor, false);
    setupLogWindow.setResizable (true, true);

    findProgramFilesFolders();
    openPackageArchive (package);
    readProductMetadata();
    createInstallTargets();
    readLicenseText();
    licenseScreen = std::make_unique<LicenseScreen> (licenseText, this);
    addAndMakeVisible (*licenseScreen);
    buildLogo();
    addChildComponent (progressComponent);

    setSize (800, 600);
}

MainContentComponent::~MainContentComponent()
{
    setupLogWindow.clearContentComponent();
}

void MainContentComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    const int m = juce::jmin (h, 100);
    if (licenseScreen != nullptr)
        licenseScreen->setBounds (0, m, w, h - m);

    cancelButton.setBounds (10, h - 90, w / 2 - 15, 80);
    installButton.setBounds (w / 2 + 5, h - 90, w / 2 - 15, 80);
    uninstallButton.setBounds (w - 100, 80, 90, 20);

    const int f = (h - 200) / 3;
    for (int i = 0; i < installers.size(); ++i)
        installers[i]->setBounds (i % 2 == 0 ? 10 : w / 2 + 5, 110 + f * (i / 2), w / 2 - 15, f - 10);

    progressComponent.setBounds (juce::Rectangle<int> (400, 100).withCentre ({ w / 2, h / 2 }));
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF001F36));

    g.setFont (juce::Font (16.0f));
    g.setColour (juce::Colour (0x80FFFFFF));
    g.drawText (productNameAdd + " " + version, juce::Rectangle<int> (0, 80, 800, 20),
                juce::Justification::centred, true);

    if (logo != nullptr)
        logo->drawWithin (g, juce::Rectangle<float> (100.0f, 20.0f, 600.0f, 50.0f),
                          juce::RectanglePlacement::centred, 1.0f);
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
        quitApplication();
    else if (button == &installButton)
        runExclusively ([this] { startInstallation(); });
    else if (button == &uninstallButton)
        runExclusively ([this] { startUninstallation(); });
}

void MainContentComponent::handleCommandMessage (int)
{
    runExclusively ([this] { prepareTargets(); });
}

namespace
{
// Keeps the rows' controls from taking input while a run reads them: the run
// pumps the message loop, and a click in one of its pauses would change what
// it does after the user confirmed it. Each control gets back the state it
// had. (The rows themselves stay enabled: a disabled row means a target this
// system cannot take.)
class RowFreeze
{
public:
    explicit RowFreeze (const juce::OwnedArray<MainContentComponent::PluginLocationInstaller>& rows)
    {
        for (auto* row : rows)
            for (auto* control : std::initializer_list<juce::Component*> { &row->selectToggle, &row->folderChooser, &row->hideSettings })
            {
                frozen.push_back ({ control, control->isEnabled() });
                control->setEnabled (false);
            }
    }

    ~RowFreeze()
    {
        for (auto& [control, wasEnabled] : frozen)
            if (control != nullptr)
                control->setEnabled (wasEnabled);
    }

private:
    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, bool>> frozen;
};
}

template <typename Work>
void MainContentComponent::runExclusively (Work&& work)
{
    // The engine pumps the message loop while it works, so clicks and close
    // requests can arrive in the middle of it; none may start a second run.
    if (busy)
        return;

    ScopedQuitDeferral deferQuit;
    busy = true;
    {
        const RowFreeze freeze (installers);
        work();
    }
    busy = false;
}
