#pragma once

#include <optional>

// Sets the process exit code and asks the application to quit. It returns at
// once: the quit is only posted, so the caller's code runs on to its end.
void quitWithExitCode (int exitCode);

// Asks the application to quit, leaving the exit code as it is.
void quitApplication();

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
