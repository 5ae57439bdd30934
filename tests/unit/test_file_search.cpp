/*
 * Tests searchForFiles and SearchFileThread::parsePatterns. They cover pattern splitting,
 * case-insensitive matching of files or folders at any depth, appending to a list that already
 * holds entries, and empty or missing roots. The remaining tests cover the wait window a search
 * creates. Because the search keeps the message loop running, a timer started beforehand can find
 * the alert window on the desktop, record whether it is on screen, and send keys or click Cancel.
 * SlowDisk holds every walk until released or cancelled, so the window has time to come into
 * sight.
 */
#include "services/file_search.h"
#include "support/fake_platform.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Returns the first alert window on the desktop, or nullptr; the tests rely on the search window
// being the only one.
juce::AlertWindow* findSearchWindow()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            return w;
    return nullptr;
}

// Whether a person could see the window: shown and on the screen. (The
// framework's X11 windows are drawn opaque whatever their alpha says.)
bool isInSight (const juce::Component& w)
{
    // The window is compared against the union of all displays, so one placed off every screen
    // counts as out of sight even while isVisible is true.
    return w.isVisible() && juce::Desktop::getInstance().getDisplays().getTotalBounds (true).intersects (w.getScreenBounds());
}

// The "Cancel" button a person can click.
juce::Button* clickableCancel (juce::AlertWindow& w)
{
    // A hidden or disabled Cancel button is not returned, so a test can only click one that a
    // person could.
    for (auto* child : w.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            if (b->isVisible() && b->isEnabled() && b->getButtonText() == "Cancel")
                return b;
    return nullptr;
}

// Acts on the search window from the message loop that the search keeps
// running, until `step` says it is done.
struct SearchWindowDriver : juce::Timer
{
    // Called on each tick once a window exists; returning true stops the timer.
    std::function<bool (juce::AlertWindow&)> step;
    void timerCallback() override
    {
        if (auto* w = findSearchWindow())
            if (step (*w))
                stopTimer();
    }
};

// A platform whose walks wait until released (or cancelled): a slow disk.
struct SlowDisk : FakePlatform
{
    SlowDisk()
    {
        // Runs before each walk and polls every 5 ms until released is set or the thread is asked
        // to exit, which lets a cancelled search end the wait.
        beforeWalk = [this] (const juce::File&)
        {
            while (! released && ! juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (5);
        };
    }
    // Atomic because the timer sets it on the message thread while the walking thread reads it.
    std::atomic<bool> released { false };
};
}

TEST (FileSearch, PatternsAreSplitTrimmedAndEmptiesDropped)
{
    // Both ; and , separate patterns, spaces around each are trimmed, and empty pieces are
    // dropped.
    EXPECT_EQ (SearchFileThread::parsePatterns ("  *.txt ; ;*.lumbra ").joinIntoString ("|"), "*.txt|*.lumbra");
    EXPECT_EQ (SearchFileThread::parsePatterns ("a,b;c").joinIntoString ("|"), "a|b|c");
    // A quoted part keeps its separator inside it, giving two patterns rather than three.
    EXPECT_EQ (SearchFileThread::parsePatterns ("\"x;y\";z").size(), 2);
}

TEST (FileSearch, FindsFilesOrFoldersAtAnyDepthIgnoringCase)
{
    TempWinePrefix prefix;
    const auto root = prefix.makeFolder ("Plugins");
    prefix.makeFile ("Plugins/Lumbra.DLL");
    prefix.makeFile ("Plugins/Deep/er/Lumbra.dll");
    prefix.makeFile ("Plugins/Other.dll");
    prefix.makeFolder ("Plugins/Lumbra.vst3");
    prefix.makeFile ("Plugins/Sub/Lumbra.vst3");

    juce::Array<juce::File> files;
    // Matching ignores case and reaches every level, so the .DLL and the deeper .dll both match
    // while Other.dll does not.
    EXPECT_EQ (searchForFiles (root, juce::File::findFiles, true, "Lumbra.dll", files), 2);

    juce::Array<juce::File> folders;
    // Only the folder of that name counts; the plain file Sub/Lumbra.vst3 is skipped.
    EXPECT_EQ (searchForFiles (root, juce::File::findDirectories, true, "Lumbra.vst3", folders), 1);
    EXPECT_TRUE (folders[0].isDirectory());

    // A file's name never matches a folder search, nor a folder's a file search.
    juce::Array<juce::File> none;
    EXPECT_EQ (searchForFiles (root, juce::File::findDirectories, true, "Other.dll", none), 0);
}

TEST (FileSearch, AppendsEachMatchOnceAfterWhatTheListHeld)
{
    TempWinePrefix prefix;
    const auto root = prefix.makeFolder ("Library");
    prefix.makeFile ("Library/a.lumbra");
    prefix.makeFile ("Library/b.LUMBRA");
    prefix.makeFile ("Library/c.wav");

    juce::Array<juce::File> results { juce::File ("/already/there") };
    // Once case is ignored, each file matches both patterns, yet each is added once. That gives 2
    // new entries and a list of 3, with the old entry still first.
    EXPECT_EQ (searchForFiles (root, juce::File::findFiles, true, "*.lumbra;*.LUMBRA", results), 2);
    ASSERT_EQ (results.size(), 3);
    EXPECT_EQ (results[0], juce::File ("/already/there"));
}

TEST (FileSearch, MissingOrEmptyFolderFindsNothingAtOnce)
{
    TempWinePrefix prefix;
    juce::Array<juce::File> results;
    EXPECT_EQ (searchForFiles (prefix.makeFolder ("Empty"), juce::File::findFiles, true, "*", results), 0);
    EXPECT_EQ (searchForFiles (prefix.driveC().getChildFile ("Missing"), juce::File::findFiles, true, "*", results), 0);
    EXPECT_TRUE (results.isEmpty());
}

TEST (FileSearch, AQuickSearchKeepsItsWindowInvisibleAndLeavesNoneBehind)
{
    TempWinePrefix prefix;
    const auto root = prefix.makeFolder ("Big");
    // i / 500 spreads the 20000 files over 40 folders, d0 to d39, with 500 in each.
    for (int i = 0; i < 20000; ++i)
        root.getChildFile ("d" + juce::String (i / 500) + "/f" + juce::String (i)).create();

    // Watches the desktop from the message loop that the search keeps running.
    struct Watcher : juce::Timer
    {
        int windowsSeen = 0, visibleWindowsSeen = 0;
        juce::String title;
        void timerCallback() override
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* w = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                {
                    ++windowsSeen;
                    title = w->getName();
                    if (isInSight (*w))
                        ++visibleWindowsSeen;
                }
        }
    } watcher;
    // A 5 ms timer samples the desktop often enough to catch the window during this short search.
    watcher.startTimer (5);

    juce::Array<juce::File> results;
    // The names starting with f1 are f1, f10–f19, f100–f199, f1000–f1999 and f10000–f19999, so 1 +
    // 10 + 100 + 1000 + 10000 = 11111.
    EXPECT_EQ (searchForFiles (root, juce::File::findFiles, true, "f1*", results), 11111);
    watcher.stopTimer();

    // Without this, a zero count of visible windows could pass only because no window was ever
    // made.
    EXPECT_GT (watcher.windowsSeen, 0) << "the search finished before the window could be seen";
    EXPECT_EQ (watcher.visibleWindowsSeen, 0);
    EXPECT_EQ (watcher.title, "Search for previously installed f1*, please wait");
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        EXPECT_EQ (dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)), nullptr);
}

TEST (FileSearch, ALongSearchComesIntoSightAfterOneSecondOnly)
{
    TempWinePrefix prefix;
    const auto root = prefix.makeFolder ("Plugins");
    // The slow disk holds the walk until the driver releases it after 1.5 s, long enough for the
    // window to come into sight.
    SlowDisk disk;

    const auto start = juce::Time::getMillisecondCounter();
    juce::uint32 firstInSight = 0;
    bool everInSightEarly = false;
    SearchWindowDriver driver;
    driver.step = [&] (juce::AlertWindow& w)
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        if (isInSight (w) && firstInSight == 0)
            firstInSight = elapsed;
        // A sighting before 900 ms counts as early, leaving 100 ms of slack under one second.
        everInSightEarly = everInSightEarly || (isInSight (w) && elapsed < 900);
        if (elapsed > 1500)
            disk.released = true;
        return disk.released.load();
    };
    driver.startTimer (10);

    juce::Array<juce::File> found;
    searchForFiles (root, juce::File::findFiles, true, "*", found);

    EXPECT_FALSE (everInSightEarly);
    // firstInSight stays 0 if the window never shows, so this check also fails when it never comes
    // into sight.
    EXPECT_GE (firstInSight, 900u);
    EXPECT_EQ (findSearchWindow(), nullptr);
}

TEST (FileSearch, EscapeAndReturnDoNotCancelButAClickOnCancelDoes)
{
    TempWinePrefix prefix;
    const auto root = prefix.makeFolder ("Library");
    prefix.makeFile ("Library/a.lumbra");
    prefix.makeFile ("Library/b.lumbra");
    SlowDisk disk;

    int keyRounds = 0;
    SearchWindowDriver driver;
    driver.step = [&] (juce::AlertWindow& w)
    {
        // A peer exists only once the window is on the desktop; the keys go straight to it, as a
        // person typing would.
        if (auto* peer = w.getPeer())
        {
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        }
        // A few rounds, so that any click those keys posted is dispatched.
        if (++keyRounds < 5)
            return false;
        disk.released = true;
        return true;
    };
    driver.startTimer (20);

    // Starts true, so the check below proves that the search writes false when it is not
    // cancelled.
    bool cancelled = true;
    juce::Array<juce::File> found;
    EXPECT_EQ (searchForFiles (root, juce::File::findFiles, true, "*.lumbra", found, &cancelled), 2);
    EXPECT_FALSE (cancelled);
    EXPECT_GE (keyRounds, 5);

    // released stays false from here on, so the slow disk's wait can end only through the
    // thread-exit check. This search therefore returns only if the click cancels it.
    disk.released = false;
    driver.step = [] (juce::AlertWindow& w)
    {
        if (auto* cancel = clickableCancel (w))
        {
            cancel->triggerClick();
            return true;
        }
        return false;
    };
    driver.startTimer (20);
    found.clear();
    searchForFiles (root, juce::File::findFiles, true, "*.lumbra", found, &cancelled);
    EXPECT_TRUE (cancelled);
}
