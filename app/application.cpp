#include "app/application.h"

#include "app/quit.h"
#include "package/package_source.h"
#include "platform/platform.h"
#include "screens/main_component.h"

void PlugwrightApplication::initialise (const juce::String& commandLine)
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);
    windowRefresher = getPlatform().createWindowRefresher();
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), commandLine, &lookAndFeel);
}

void PlugwrightApplication::shutdown()
{
    mainWindow = nullptr;
    windowRefresher = nullptr;
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

void PlugwrightApplication::systemRequestedQuit()
{
    // While the engine works inside a button click, the quit waits for it.
    quitApplication();
}

PlugwrightApplication::MainWindow::MainWindow (const juce::String& name, const juce::String& commandLine,
                                               MyLookAndFeel* lookAndFeel)
    : juce::DocumentWindow (name, juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainContentComponent (commandLine, lookAndFeel, getEmbeddedPackage()), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    toFront (true);
}

void PlugwrightApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
