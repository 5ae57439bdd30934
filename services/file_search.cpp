/*
 * Runs a wildcard name search over a folder tree on a worker thread, while the message thread
 * keeps a modal progress window alive. searchForFiles builds a SearchFileThread and hides its
 * window. It then arms a one-shot InternalTimer that reveals the window after a second, and blocks
 * in waitWhileRunning until the walk ends, is cancelled through the substitute CancelButton, or
 * the application quits. The worker appends matches straight into the caller's array through the
 * stored pointer, so that array must outlive the search and must not be touched while it runs.
 */
#include "services/file_search.h"

#include "platform/platform.h"

// The base arguments ask for no progress bar, a cancel button, and up to 10000 ms for the worker
// to stop when cancelled; names goes into the title unparsed.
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
    // This is built in the body, after the base class has created the alert window whose framework
    // button it replaces.
    cancelButton = std::make_unique<CancelButton> (*getAlertWindow());
}

SearchFileThread::~SearchFileThread() = default;

SearchFileThread::CancelButton::CancelButton (juce::AlertWindow& window)
{
    // If the window holds several buttons, the last one found is taken as the original.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            original = button;

    setButtonText (original != nullptr ? original->getButtonText() : juce::String ("Cancel"));
    // Without keyboard focus no key press reaches this button, so only a mouse click triggers it.
    setWantsKeyboardFocus (false);
    // Ending the modal state while the walk still runs is what waitWhileRunning reads as Cancel.
    onClick = [&window] { window.exitModalState (0); };
    window.addAndMakeVisible (this);

    // When no framework button is found, this one keeps its default bounds and follows nothing.
    if (original != nullptr)
    {
        setBounds (original->getBounds());
        original->setVisible (false);
        original->setEnabled (false);
        // The listener moves this button onto the original's place whenever the box lays itself
        // out again.
        original->addComponentListener (this);
    }
}

SearchFileThread::CancelButton::~CancelButton()
{
    // The SafePointer is null when the original was deleted first, so only a live button is
    // unregistered.
    if (original != nullptr)
        original->removeComponentListener (this);
}

void SearchFileThread::CancelButton::componentMovedOrResized (juce::Component& button, bool, bool)
{
    setBounds (button.getBounds());
}

juce::StringArray SearchFileThread::parsePatterns (const juce::String& names)
{
    juce::StringArray tokens;
    // Quote characters keep a quoted part as one token even when it holds a separator. Example:
    // "Foo.dll, ;Bar*" gives "Foo.dll" and "Bar*", because the space-only token is empty after
    // trimming and is removed.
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
        // Shows the count of entries examined before this one, updated once per entry.
        setStatusMessage (juce::String (entriesExamined));

        for (const auto& pattern : patterns)
        {
            // The match ignores case, and the break adds each entry at most once even when several
            // patterns match it.
            if (name.matchesWildcard (pattern, true))
            {
                results->add (juce::File (folderPath).getChildFile (name));
                break;
            }
        }

        ++entriesExamined;
        // This is false once an exit was signalled, by Cancel or by quitting, and that is how the
        // walk is told to stop.
        return ! threadShouldExit();
    });
}

bool SearchFileThread::waitWhileRunning()
{
    // What runThread does, without waiting for the framework's next 100 ms
    // poll to notice that the walk has ended: most searches take a few
    // milliseconds.
    launchThread (juce::Thread::Priority::normal);
    auto* window = getAlertWindow();
    bool cancelled = false;
    while (isThreadRunning())
    {
        // Dispatches messages for up to 5 ms per pass, so the end of the walk is seen about that
        // soon.
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (5))
        {
            // The application is quitting: nothing is dispatched any more.
            signalThreadShouldExit();
            waitForThreadToExit (10000);
            cancelled = true;
            break;
        }
        // The framework's own 100 ms timer also ends the modal state, when
        // it sees the walk finished: only a window closed while the walk
        // still runs means "Cancel".
        if (isThreadRunning() && ! window->isCurrentlyModal (false))
        {
            signalThreadShouldExit();   // "Cancel" was pressed
            // The loop keeps going until the worker has actually left run(), so nothing is
            // appended after this returns.
            cancelled = true;
        }
    }
    // Ends a modal state that is still open, for example when the walk finished before the
    // framework's timer noticed, and hides the box.
    window->exitModalState (0);
    window->setVisible (false);
    return cancelled;
}

SearchFileThread::InternalTimer::InternalTimer (std::function<void()> callbackToUse)
    : callback (std::move (callbackToUse))
{
}

void SearchFileThread::InternalTimer::timerCallback()
{
    // Stopping first makes the timer fire once, even if the callback takes long or pumps the
    // message loop.
    stopTimer();
    callback();
}

int searchForFiles (const juce::File& rootFolder, int typesToFind, bool recursive,
                    const juce::String& names, juce::Array<juce::File>& results, bool* wasCancelled)
{
    // results is not cleared, so the returned count covers only what this search added. Example: 2
    // entries before and 3 matches returns 3.
    const int sizeBefore = results.size();
    bool cancelled = false;
    {
        SearchFileThread thread (rootFolder, &results, typesToFind, recursive, names);
        getPlatform().hideWindowUntilRevealed (*thread.getAlertWindow());

        // The reveal may fire after the window is gone, so both the SafePointer and the thread's
        // current window are checked.
        juce::Component::SafePointer<juce::AlertWindow> window (thread.getAlertWindow());
        auto reveal = [window, &thread]
        {
            if (window != nullptr && thread.getAlertWindow() != nullptr)
                getPlatform().revealWindow (*window);
        };

        {
            // The inner scope destroys the timer before the thread, so the reveal, which refers to
            // the thread, cannot run after it.
            SearchFileThread::InternalTimer timer (reveal);
            // A search that ends within this one second never shows its window.
            timer.startTimer (1000);
            cancelled = thread.waitWhileRunning();
            timer.stopTimer();
        }
    }
    if (wasCancelled != nullptr)
        *wasCancelled = cancelled;
    return results.size() - sizeBefore;
}
