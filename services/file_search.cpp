#include "services/file_search.h"

#include "platform/platform.h"

SearchFileThread::SearchFileThread (const juce::File& root, juce::Array<juce::File>* resultList, int types,
                                    bool shouldRecurse, const juce::String& names)
    : juce::ThreadWithProgressWindow ("Search for previously installed " + names + ", please wait",
                                      false, true, 10000, {}, nullptr),
      rootFolder (root),
      results (resultList),
      typesToFind (types),
      recursive (shouldRecurse),
      patterns (parsePatterns (names))
{
}

SearchFileThread::~SearchFileThread() = default;

juce::StringArray SearchFileThread::parsePatterns (const juce::String& names)
{
    juce::StringArray tokens;
    tokens.addTokens (names, ";,", "\"'");
    tokens.trim();
    tokens.removeEmptyStrings (true);
    return tokens;
}

void SearchFileThread::run()
{
    getPlatform().walkFolder (rootFolder, recursive, typesToFind,
                              [this] (const juce::String& folderPath, const juce::String& name)
    {
        setStatusMessage (juce::String (entriesExamined));

        for (const auto& pattern : patterns)
        {
            if (name.matchesWildcard (pattern, true))
            {
                results->add (juce::File (folderPath).getChildFile (name));
                break;
            }
        }

        ++entriesExamined;
        return ! threadShouldExit();
    });
}

void SearchFileThread::waitWhileRunning()
{
    // What runThread does, without waiting for the framework's next 100 ms
    // poll to notice that the walk has ended: most searches take a few
    // milliseconds.
    launchThread (juce::Thread::Priority::normal);
    auto* window = getAlertWindow();
    while (isThreadRunning())
    {
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (5))
        {
            // The application is quitting: nothing is dispatched any more.
            signalThreadShouldExit();
            waitForThreadToExit (10000);
            break;
        }
        if (! window->isCurrentlyModal (false))
            signalThreadShouldExit();   // "Cancel" was pressed
    }
    window->exitModalState (0);
    window->setVisible (false);
}

SearchFileThread::InternalTimer::InternalTimer (std::function<void()> callbackToUse)
    : callback (std::move (callbackToUse))
{
}

void SearchFileThread::InternalTimer::timerCallback()
{
    stopTimer();
    callback();
}

int searchForFiles (const juce::File& rootFolder, int typesToFind, bool recursive,
                    const juce::String& names, juce::Array<juce::File>& results)
{
    const int sizeBefore = results.size();
    {
        SearchFileThread thread (rootFolder, &results, typesToFind, recursive, names);
        thread.getAlertWindow()->setAlpha (0.0f);

        juce::Component::SafePointer<juce::AlertWindow> window (thread.getAlertWindow());
        auto reveal = [window, &thread]
        {
            if (window != nullptr && thread.getAlertWindow() != nullptr)
                window->setAlpha (1.0f);
        };

        {
            SearchFileThread::InternalTimer timer (reveal);
            timer.startTimer (1000);
            thread.waitWhileRunning();
            timer.stopTimer();
        }
    }
    return results.size() - sizeBefore;
}
