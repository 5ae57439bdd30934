/*
 * Sends every modal message box through one Dialogs object. That object is the framework's alert
 * windows by default, or the replacement installed by the innermost live ScopedDialogsOverride.
 * Overrides nest like a stack, and each one restores the one before it when it is destroyed.
 */
#include "app/dialogs.h"

namespace
{
class AlertWindowDialogs final : public Dialogs
{
public:
    void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                         const juce::String& message) override
    {
        juce::AlertWindow::showMessageBox (icon, title, message);
    }

    bool showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                          const juce::String& button1, const juce::String& button2) override
    {
        return juce::AlertWindow::showOkCancelBox (icon, title, message, button1, button2, nullptr, nullptr);
    }

    int showYesNoCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& button1, const juce::String& button2,
                            const juce::String& button3) override
    {
        return juce::AlertWindow::showYesNoCancelBox (icon, title, message, button1, button2, button3,
                                                      nullptr, nullptr);
    }
};

// Null while no override is alive; only ScopedDialogsOverride changes it.
Dialogs* overrideDialogs = nullptr;
}

Dialogs& getDialogs()
{
    static AlertWindowDialogs alertWindows;
    // A function-local static, built on the first call; a live override takes precedence over it.
    return overrideDialogs != nullptr ? *overrideDialogs : alertWindows;
}

ScopedDialogsOverride::ScopedDialogsOverride (Dialogs& replacement) : previous (overrideDialogs)
{
    overrideDialogs = &replacement;
}

// This restores the saved pointer rather than clearing it, so nested overrides must end in the
// reverse order of their creation.
ScopedDialogsOverride::~ScopedDialogsOverride() { overrideDialogs = previous; }
