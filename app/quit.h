#pragma once

#include <optional>

// Sets the process exit code and asks the application to quit. It returns at
// once: the quit is only posted, so the caller's code runs on to its end.
void quitWithExitCode (int exitCode);

// Asks the application to quit, leaving the exit code as it is.
void quitApplication();

// Holds quit requests back until the outermost deferral ends. The framework
// ends every modal loop and stops dispatching once the quit message has
// arrived, so a quit posted in the middle of a long step would cut off the
// step's later message boxes and could leave a search window waiting for a
// timer that never fires again. The start-up and every engine step defer.
class ScopedQuitDeferral
{
public:
    ScopedQuitDeferral();
    ~ScopedQuitDeferral();

    ScopedQuitDeferral (const ScopedQuitDeferral&) = delete;
    ScopedQuitDeferral& operator= (const ScopedQuitDeferral&) = delete;
};

// Catches quit requests instead of acting on them (tests only).
class ScopedQuitRecorder
{
public:
    ScopedQuitRecorder();
    ~ScopedQuitRecorder();

    int quitRequests = 0;
    std::optional<int> exitCode;

private:
    ScopedQuitRecorder* previous;
};
