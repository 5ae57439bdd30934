#pragma once

#include "app/dialogs.h"

#include <deque>
#include <functional>

// Stands in for the message boxes: records every box and answers questions
// from a queue (a box nobody scripted an answer for takes its last button,
// like a close).
class ScriptedDialogs : public Dialogs
{
public:
    struct Box
    {
        juce::MessageBoxIconType icon;
        juce::String title, message;
        juce::StringArray buttons;
    };

    ScriptedDialogs() : scope (*this) {}

    void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) override
    {
        boxes.push_back ({ icon, title, message, { "OK" } });
        shown();
    }

    bool showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                          const juce::String& b1, const juce::String& b2) override
    {
        boxes.push_back ({ icon, title, message, { b1, b2 } });
        shown();
        return nextAnswer (0) == 1;
    }

    int showYesNoCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& b1, const juce::String& b2, const juce::String& b3) override
    {
        boxes.push_back ({ icon, title, message, { b1, b2, b3 } });
        shown();
        return nextAnswer (0);
    }

    // Runs while a box is open (the last one in `boxes`), as a person acting
    // on the window behind it would.
    std::function<void()> whileShown;

    // Answers for the next questions: 1 first button, 2 second, 0 last/close.
    std::deque<int> answers;
    std::vector<Box> boxes;

    juce::StringArray titles() const
    {
        juce::StringArray t;
        for (const auto& b : boxes)
            t.add (b.title);
        return t;
    }

private:
    void shown()
    {
        if (whileShown)
            whileShown();
    }

    int nextAnswer (int fallback)
    {
        if (answers.empty())
            return fallback;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }

    ScopedDialogsOverride scope;
};
