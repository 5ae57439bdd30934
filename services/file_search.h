#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Finds folders or files (`typesToFind`: juce::File::findDirectories or
// findFiles) below `rootFolder` whose names match one of the wildcards in
// `names` (separated by ';' or ','), ignoring case. Matches are appended to
// `results`; returns how many were appended. The walk runs on a worker thread
// behind a cancellable progress window that stays invisible for its first
// second. Only a click on its "Cancel" button cancels it (not Escape or
// Return); `wasCancelled`, when given, tells whether the walk was cut short
// (by that button or by the application quitting). Call on the message
// thread only.
int searchForFiles (const juce::File& rootFolder, int typesToFind, bool recursive,
                    const juce::String& names, juce::Array<juce::File>& results,
                    bool* wasCancelled = nullptr);

class SearchFileThread : public juce::ThreadWithProgressWindow
{
public:
    SearchFileThread (const juce::File& rootFolder, juce::Array<juce::File>* results, int typesToFind,
                      bool recursive, const juce::String& names);
    ~SearchFileThread() override;

    void run() override;

    // Runs the walk with the window modal (and invisible until a caller
    // reveals it) and returns when the walk has ended or was cancelled.
    // Returns true when it was cancelled.
    bool waitWhileRunning();

    // Splits a names text into trimmed, non-empty wildcard patterns.
    static juce::StringArray parsePatterns (const juce::String& names);

    // Fires once, one period after it was started.
    class InternalTimer : public juce::Timer
    {
    public:
        explicit InternalTimer (std::function<void()> callback);
        void timerCallback() override;

    private:
        std::function<void()> callback;
    };

    // Stands in for the box's own "Cancel" button, which the framework also
    // clicks for Escape and Return: a search is cancelled by a click only.
    // The framework's button stays in the box, hidden and disabled, and
    // this one follows its place.
    class CancelButton : public juce::TextButton, private juce::ComponentListener
    {
    public:
        explicit CancelButton (juce::AlertWindow& window);
        ~CancelButton() override;

    private:
        void componentMovedOrResized (juce::Component&, bool, bool) override;

        juce::Component::SafePointer<juce::Button> original;
    };

private:
    int entriesExamined = 0;
    juce::File rootFolder;
    juce::Array<juce::File>* results;
    int typesToFind;
    bool recursive;
    juce::StringArray patterns;
    std::unique_ptr<CancelButton> cancelButton;
};
