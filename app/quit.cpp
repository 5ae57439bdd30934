/*
 * Central quit handling. quitApplication posts the framework quit at once, or, while any
 * ScopedQuitDeferral lives, marks one pending quit that the last deferral to end posts. A live
 * ScopedQuitRecorder counts requests and keeps the exit code instead of acting on them.
 */
#include "app/quit.h"

#include "platform/platform.h"

#include <juce_events/juce_events.h>

namespace
{
ScopedQuitRecorder* recorder = nullptr;
int deferrals = 0;
// Several requests during a deferral collapse into one posted quit.
bool quitPending = false;

void postQuit()
{
    if (recorder != nullptr)
    {
        ++recorder->quitRequests;
        return;
    }
    juce::JUCEApplicationBase::quit();
    getPlatform().wakeMessageLoop();
}
}

void quitWithExitCode (int exitCode)
{
    // The recorder takes the code, so a test never sets the real return value.
    if (recorder != nullptr)
        recorder->exitCode = exitCode;
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue (exitCode);

    quitApplication();
}

void quitApplication()
{
    if (deferrals > 0)
        quitPending = true;
    else
        postQuit();
}

ScopedQuitDeferral::ScopedQuitDeferral() { ++deferrals; }

ScopedQuitDeferral::~ScopedQuitDeferral()
{
    if (--deferrals == 0 && quitPending)
    {
        quitPending = false;
        postQuit();
    }
}

ScopedQuitRecorder::ScopedQuitRecorder() : previous (recorder) { recorder = this; }
ScopedQuitRecorder::~ScopedQuitRecorder() { recorder = previous; }
