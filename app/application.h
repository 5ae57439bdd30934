/*
 * Declares the application object that START_JUCE_APPLICATION creates. It owns the look and feel,
 * the main window and a platform window refresher, and its MainWindow passes a close press on to
 * systemRequestedQuit.
 */
#pragma once

#include "app/look_and_feel.h"

class MainContentComponent;

// The application object: owns the look and feel and the one main window.
class PlugwrightApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Plugwright"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    // Every start runs as its own process, and anotherInstanceStarted ignores later starts.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, const juce::String& commandLine, MyLookAndFeel* lookAndFeel);
        void closeButtonPressed() override;
    };

private:
    // Declared before mainWindow, so it is destroyed after the window that points at it.
    MyLookAndFeel lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<juce::Timer> windowRefresher;
};
