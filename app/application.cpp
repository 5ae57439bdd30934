#include "app/application.h"

#include "app/out_of_memory.h"
#include "app/quit.h"
#include "package/package_source.h"
#include "platform/platform.h"
#include "screens/main_component.h"

void PlugwrightApplication::initialise (const juce::String& commandLine)
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);
    windowRefresher = getPlatform().createWindowRefresher();
    try
    {
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), commandLine, &lookAndFeel);
    }
    catch (const std::bad_alloc&)
    {
        mainWindow = nullptr;
        reportOutOfMemory ("starting");
    }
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
    : juce::DocumentWindow (name, juce::Colours::lightgrey, juce::DocumentWindow::allButtons, false)
{
    // The native title bar is chosen before the window goes on the desktop:
    // switching it on a window already there re-creates the window and
    // brings it to the front, which maps it at a default size, unpainted,
    // for as long as the start-up takes. Added now, unmapped, it keeps its
    // place in the window stack under the windows its content makes, and is
    // mapped only once it is complete and centred.
    setUsingNativeTitleBar (true);
    addToDesktop();
    setContentOwned (new MainContentComponent (commandLine, lookAndFeel, getEmbeddedPackage()), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    toFront (true);
}

void PlugwrightApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
