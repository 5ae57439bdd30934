#include "services/file_search.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

TEST (FileSearch, PatternsAreSplitTrimmedAndEmptiesDropped)
{
    EXPECT_EQ (SearchFileThread::parsePatterns ("  *.txt ; ;*.lumbra ").joinIntoString ("|"), "*.txt|*.lumbra");
    EXPECT_EQ (SearchFileThread::parsePatterns ("a,b;c").joinIntoString ("|"), "a|b|c");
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
    EXPECT_EQ (searchForFiles (root, juce::File::findFiles, true, "Lumbra.dll", files), 2);

    juce::Array<juce::File> folders;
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
                    if (w->getAlpha() > 0.0f)
                        ++visibleWindowsSeen;
                }
        }
    } watcher;
    watcher.startTimer (5);

    juce::Array<juce::File> results;
    EXPECT_EQ (searchForFiles (root, juce::File::findFiles, true, "f1*", results), 11111);
    watcher.stopTimer();

    EXPECT_GT (watcher.windowsSeen, 0) << "the search finished before the window could be seen";
    EXPECT_EQ (watcher.visibleWindowsSeen, 0);
    EXPECT_EQ (watcher.title, "Search for previously installed f1*, please wait");
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        EXPECT_EQ (dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)), nullptr);
}
