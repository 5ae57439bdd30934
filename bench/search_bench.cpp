// In-process benchmark of searchForFiles (services/file_search.h) against
// find(1) over the same folder tree.
//
//   plugwright_bench make-tree ROOT COUNT
//       Creates COUNT empty files in nested folders below ROOT (three folder
//       levels, 100 files per folder; one name in 40 ends in ".lumbra", some
//       of those in upper case). Writes ROOT/.tree-complete last; an existing
//       complete tree of the same size is left alone.
//
//   plugwright_bench search ROOT PATTERN RUNS
//       Times searchForFiles (ROOT, findFiles, recursive, PATTERN) as the
//       installer calls it: progress window, worker thread and all. Its peer
//       is `find ROOT -type f -iname PATTERN` with its output read through a
//       pipe. One warm-up of each, then RUNS rounds, the order alternating.
//       Prints one line per round:
//         search_ms=... walk_ms=... walk_cpu_ms=... empty_ms=... find_ms=...
//         find_cpu_ms=... matches=... find_matches=...
//       walk_ms and walk_cpu_ms are the search thread's walk alone
//       (SearchFileThread::run on this thread, no window), in wall-clock and
//       in CPU time; empty_ms is searchForFiles on an empty folder, the cost
//       of the window and the thread hand-over alone; find_cpu_ms is find's
//       user and system time.
//
// Needs a display (the progress window is a real window); without an
// application object the framework's windows work on a display without a
// window manager.
#include "app/look_and_feel.h"
#include "services/file_search.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

extern char** environ;

namespace
{
double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

double threadCpuMilliseconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1e3 + (double) ts.tv_nsec / 1e6;
}

int makeTree (const juce::File& root, int count)
{
    const auto marker = root.getChildFile (".tree-complete");
    if (marker.existsAsFile() && marker.loadFileAsString().trim().getIntValue() == count)
    {
        std::printf ("tree of %d files already at %s\n", count, root.getFullPathName().toRawUTF8());
        return 0;
    }

    ::system (("chmod -R u+rwX '" + root.getFullPathName() + "' 2>/dev/null").toRawUTF8());
    root.deleteRecursively();

    const char* const kinds[] = { ".wav", ".dll", ".txt", ".ini", ".dat" };
    constexpr int filesPerFolder = 100;
    int made = 0;
    for (int a = 0; made < count; ++a)
    {
        for (int b = 0; b < 10 && made < count; ++b)
        {
            for (int c = 0; c < 10 && made < count; ++c)
            {
                const auto folder = root.getChildFile ("Vendor " + juce::String (a))
                                        .getChildFile ("Product " + juce::String (b).paddedLeft ('0', 2))
                                        .getChildFile ("Set " + juce::String (c));
                if (! folder.createDirectory())
                {
                    std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
                    return 1;
                }
                for (int i = 0; i < filesPerFolder && made < count; ++i, ++made)
                {
                    juce::String name = "Item " + juce::String (made).paddedLeft ('0', 6);
                    if (made % 40 == 7)
                        name << (made % 200 == 7 ? ".LUMBRA" : ".lumbra");
                    else
                        name << kinds[made % 5];
                    const auto path = folder.getChildFile (name).getFullPathName();
                    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                    if (fd < 0)
                    {
                        std::fprintf (stderr, "cannot create %s\n", path.toRawUTF8());
                        return 1;
                    }
                    ::close (fd);
                }
            }
        }
    }
    marker.replaceWithText (juce::String (count));
    std::printf ("made %d files below %s\n", made, root.getFullPathName().toRawUTF8());
    return 0;
}

// Runs find and counts the lines it prints; returns the count, -1 on failure.
// cpuMs receives find's user and system time.
int runFind (const juce::File& root, const juce::String& pattern, double& cpuMs)
{
    int pipeFds[2];
    if (::pipe (pipeFds) != 0)
        return -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose (&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose (&actions, pipeFds[1]);

    const std::string rootPath = root.getFullPathName().toStdString();
    const std::string patternText = pattern.toStdString();
    const char* argv[] = { "find", rootPath.c_str(), "-type", "f", "-iname", patternText.c_str(), nullptr };
    pid_t pid = 0;
    const int spawned = posix_spawnp (&pid, "find", &actions, nullptr, const_cast<char**> (argv), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeFds[1]);
    if (spawned != 0)
    {
        ::close (pipeFds[0]);
        return -1;
    }

    int lines = 0;
    char buffer[65536];
    for (ssize_t n; (n = ::read (pipeFds[0], buffer, sizeof (buffer))) > 0;)
        for (ssize_t i = 0; i < n; ++i)
            lines += buffer[i] == '\n' ? 1 : 0;
    ::close (pipeFds[0]);

    int status = 0;
    rusage usage {};
    ::wait4 (pid, &status, 0, &usage);
    cpuMs = (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
          + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return WIFEXITED (status) && WEXITSTATUS (status) == 0 ? lines : -1;
}

int search (const juce::File& root, const juce::String& pattern, int runs)
{
    if (! root.isDirectory())
    {
        std::fprintf (stderr, "no folder %s\n", root.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    MyLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    auto timeSearch = [&] (int& matches) {
        juce::Array<juce::File> results;
        const auto start = std::chrono::steady_clock::now();
        matches = searchForFiles (root, juce::File::findFiles, true, pattern, results);
        return millisecondsSince (start);
    };
    auto timeWalk = [&] (double& cpuMs) {
        juce::Array<juce::File> results;
        SearchFileThread thread (root, &results, juce::File::findFiles, true, pattern);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMilliseconds();
        thread.run();
        cpuMs = threadCpuMilliseconds() - cpuStart;
        return millisecondsSince (start);
    };
    const auto emptyFolder = root.getSiblingFile (root.getFileName() + "-empty");
    emptyFolder.createDirectory();
    auto timeEmpty = [&] {
        juce::Array<juce::File> results;
        const auto start = std::chrono::steady_clock::now();
        searchForFiles (emptyFolder, juce::File::findFiles, true, pattern, results);
        return millisecondsSince (start);
    };
    double findCpuMs = 0;
    auto timeFind = [&] (int& matches) {
        const auto start = std::chrono::steady_clock::now();
        matches = runFind (root, pattern, findCpuMs);
        return millisecondsSince (start);
    };

    int matches = 0, findMatches = 0;
    double walkCpuMs = 0;
    timeSearch (matches);
    timeWalk (walkCpuMs);
    timeEmpty();
    timeFind (findMatches);

    int status = 0;
    for (int run = 0; run < runs; ++run)
    {
        double searchMs, walkMs, emptyMs, findMs;
        if (run % 2 == 0)
        {
            searchMs = timeSearch (matches);
            findMs = timeFind (findMatches);
            walkMs = timeWalk (walkCpuMs);
            emptyMs = timeEmpty();
        }
        else
        {
            findMs = timeFind (findMatches);
            searchMs = timeSearch (matches);
            emptyMs = timeEmpty();
            walkMs = timeWalk (walkCpuMs);
        }
        std::printf ("search_ms=%.3f walk_ms=%.3f walk_cpu_ms=%.3f empty_ms=%.3f find_ms=%.3f find_cpu_ms=%.3f "
                     "matches=%d find_matches=%d\n",
                     searchMs, walkMs, walkCpuMs, emptyMs, findMs, findCpuMs, matches, findMatches);
        std::fflush (stdout);
        if (matches != findMatches)
            status = 1;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return status;
}
}

int main (int argc, char* argv[])
{
    // No application object: the framework's windows then need no window manager.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (argc == 4 && juce::String (argv[1]) == "make-tree")
        return makeTree (cwd.getChildFile (argv[2]), juce::String (argv[3]).getIntValue());
    if (argc == 5 && juce::String (argv[1]) == "search")
        return search (cwd.getChildFile (argv[2]), argv[3], juce::String (argv[4]).getIntValue());

    std::fprintf (stderr, "usage: plugwright_bench make-tree ROOT COUNT\n"
                          "       plugwright_bench search ROOT PATTERN RUNS\n");
    return 2;
}
