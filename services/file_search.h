#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Finds folders or files (`typesToFind`: juce::File::findDirectories or
// findFiles) below `rootFolder` whose names match one of the wildcards in
// `names` (separated by ';' or ','), ignoring case. Matches are appended to
// `results`; returns how many were appended. The walk runs on a worker thread
// behind a cancellable progress window that stays invisible for its first
// second. Call on the message thread only.
int searchForFiles (const juce::File& rootFolder, int typesToFind, bool recursive,
                    const juce::String& names, juce::Array<juce::File>& results);

class SearchFileThread : public juce::ThreadWithProgressWindow
{
public:
    SearchFileThread (const juce::File& rootFolder, juce::Array<juce::File>* results, int typesToFind,
                      bool recursive, const juce::String& names);
    ~SearchFileThread() override;

    void run() override;

    // Runs the walk with the window modal (and invisible until a caller
    // reveals it) and returns when the walk has ended or was cancelled.
    void waitWhileRunning();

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

private:
    int entriesExamined = 0;
    juce::File rootFolder;
    juce::Array<juce::File>* results;
    int typesToFind;
    bool recursive;
    juce::StringArray patterns;
};
