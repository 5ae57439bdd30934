// Linked into the benchmark copy of the installer (plugwright_bench_installer)
// with `-Wl,--wrap` on juce::MessageManager::runDispatchLoopUntil (int): every
// call goes through here, is timed with CLOCK_MONOTONIC and passed on
// unchanged. The engine's deliberate pauses are the calls for 50 ms; the
// framework's modal loops call it too, with 20 ms and 5 ms.
//
// When PLUGWRIGHT_BENCH_PAUSE_LOG names a file, the calls are written there
// at exit, one line each: start and end in nanoseconds, and the milliseconds
// asked for. Without it nothing is recorded.
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace juce
{
class MessageManager;
}

extern "C" bool __real__ZN4juce14MessageManager20runDispatchLoopUntilEi (juce::MessageManager*, int);

namespace
{
struct Call
{
    long long startNs, endNs;
    int milliseconds;
};

long long nowNs()
{
    timespec ts {};
    clock_gettime (CLOCK_MONOTONIC, &ts);
    return (long long) ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

class CallLog
{
public:
    CallLog() : file (std::getenv ("PLUGWRIGHT_BENCH_PAUSE_LOG")) {}

    ~CallLog()
    {
        if (file == nullptr || *file == 0)
            return;
        if (auto* out = std::fopen (file, "w"))
        {
            for (int i = 0; i < count; ++i)
                std::fprintf (out, "%lld %lld %d\n", calls[i].startNs, calls[i].endNs, calls[i].milliseconds);
            std::fclose (out);
        }
    }

    bool enabled() const { return file != nullptr && *file != 0; }

    void add (const Call& call)
    {
        if (count < capacity)
            calls[count++] = call;
    }

private:
    static constexpr int capacity = 1 << 16;
    const char* file;
    Call calls[capacity];
    int count = 0;
};

CallLog& callLog()
{
    static CallLog log;
    return log;
}
}

extern "C" bool __wrap__ZN4juce14MessageManager20runDispatchLoopUntilEi (juce::MessageManager* manager,
                                                                       int milliseconds)
{
    auto& log = callLog();
    if (! log.enabled())
        return __real__ZN4juce14MessageManager20runDispatchLoopUntilEi (manager, milliseconds);

    const long long start = nowNs();
    const bool result = __real__ZN4juce14MessageManager20runDispatchLoopUntilEi (manager, milliseconds);
    log.add ({ start, nowNs(), milliseconds });
    return result;
}
