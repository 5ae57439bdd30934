#include "app/quit.h"

#include <juce_events/juce_events.h>

namespace
{
ScopedQuitRecorder* recorder = nullptr;
}

void quitWithExitCode (int exitCode)
{
    if (recorder != nullptr)
        recorder->exitCode = exitCode;
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue (exitCode);

    quitApplication();
}

void quitApplication()
{
    if (recorder != nullptr)
        ++recorder->quitRequests;
    else
        juce::JUCEApplicationBase::quit();
}

ScopedQuitRecorder::ScopedQuitRecorder() : previous (recorder) { recorder = this; }
ScopedQuitRecorder::~ScopedQuitRecorder() { recorder = previous; }
