#include "services/file_search.h"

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
    for (const auto& entry : juce::RangedDirectoryIterator (rootFolder, recursive, "*", typesToFind))
    {
        setStatusMessage (juce::String (entriesExamined));

        const auto file = entry.getFile();
        const auto name = file.getFileName();
        for (const auto& pattern : patterns)
        {
            if (name.matchesWildcard (pattern, true))
            {
                results->add (file);
                break;
            }
        }

        ++entriesExamined;
        if (threadShouldExit())
            break;
    }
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
            thread.runThread (juce::Thread::Priority::normal);
            timer.stopTimer();
        }
    }
    return results.size() - sizeBefore;
}
