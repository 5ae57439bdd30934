#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The modal message boxes the installer shows. The program uses the
// framework's alert windows; tests put a scripted stand-in in their place,
// since a modal box needs a display and a person to answer it.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual void showMessageBox (juce::MessageBoxIconType, const juce::String& title,
                                 const juce::String& message) = 0;

    // True when the first button was pressed.
    virtual bool showOkCancelBox (juce::MessageBoxIconType, const juce::String& title,
                                  const juce::String& message, const juce::String& button1,
                                  const juce::String& button2) = 0;

    // 1 for the first button, 2 for the second, 0 for the third or a close.
    virtual int showYesNoCancelBox (juce::MessageBoxIconType, const juce::String& title,
                                    const juce::String& message, const juce::String& button1,
                                    const juce::String& button2, const juce::String& button3) = 0;
};

Dialogs& getDialogs();

// Replaces the dialogs for the lifetime of the object (tests only).
class ScopedDialogsOverride
{
public:
    explicit ScopedDialogsOverride (Dialogs&);
    ~ScopedDialogsOverride();

private:
    Dialogs* previous;
};
