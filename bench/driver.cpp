// Drives the installer through one whole installation on an X display with
// no window manager, the way a person would, and times it from the outside:
//
//   plugwright_bench_driver install PROGRAM PREFIX HOME LOG
//       Starts PROGRAM with WINEPREFIX=PREFIX and HOME=HOME (its output goes
//       to LOG), waits for the main window, presses "I Agree", waits for the
//       rows, presses "Install Now!", accepts the confirmation box and the
//       final box, and waits for the program to end. Prints one line of
//       key=value pairs:
//         startup_ms   process start until the main window is mapped at its full
//                      size
//         placeholder_ms  how long the main window was mapped at another size
//                      before that (0 when it appears at its full size)
//         early_windows   other top-level windows mapped before it
//         prepare_ms   "I Agree" released until the rows are drawn
//         plan_ms      "Install Now!" released until the confirmation box is mapped
//         install_ms   confirmation box gone until "Installation has finished!" is mapped
//         maxrss_kb    peak resident set of the program (wait4)
//         startup_hwm_kb               its peak resident set when the main window is mapped
//         startup_vmpeak_kb            its peak address space then (VmPeak)
//         peak_anon_kb                 its largest anonymous resident memory (RssAnon,
//                                      sampled every 5 ms while the driver waits)
//         vmpeak_kb                    its peak address space while the final box is shown
//         end_anon_kb, end_file_kb     its anonymous and file-backed resident memory
//                                      while "Installation has finished!" is shown
//         exit         the program's exit status
//       The program gets PLUGWRIGHT_BENCH_PAUSE_LOG=LOG.pauses; when it writes
//       that file (see pause_timer.cpp), the line also holds the count and the
//       time of its 50 ms message-loop pauses inside each span:
//       <span>_pauses, <span>_pause_ms.
//
//   plugwright_bench_driver time COMMAND [ARG]...
//       Runs COMMAND with its output discarded and prints
//       "ms=<wall time> maxrss_kb=<peak resident set> exit=<status>".
//
// Every wait has a time-out; on one the driver kills the program, says what
// it waited for and exits with 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// All times are CLOCK_MONOTONIC in nanoseconds, the clock the pause log uses.
long long nowNs()
{
    timespec ts {};
    clock_gettime (CLOCK_MONOTONIC, &ts);
    return (long long) ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

double toMs (long long ns) { return (double) ns / 1e6; }

void sleepMs (int ms)
{
    timespec ts { ms / 1000, (long) (ms % 1000) * 1000000L };
    nanosleep (&ts, nullptr);
}

int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

// Title of the main window and of the two message boxes of an installation.
const std::string mainTitle = "Plugwright";
const std::string confirmTitle = "Please confirm the installation settings:";
const std::string finishedTitle = "Installation has finished!";

// Main-window coordinates of the right-hand button: "I Agree" on the licence
// screen, "Install Now!" below the rows (client area 800x600).
const int rightButtonX = 600, buttonsY = 550;
// A pixel of the Uninstall button, dark header colour until the rows are ready.
const int uninstallX = 705, uninstallY = 85;
const unsigned long headerColour = 0x001F36;
// The licence screen fades out for one second after "I Agree"; until it has,
// this pixel between the two columns of rows is not yet the background.
const int licenceFadeMs = 1000;
const int gapX = 400, gapY = 150;

class Session
{
public:
    Session()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            die ("cannot open display " + std::string (getenv ("DISPLAY") ? getenv ("DISPLAY") : "(unset)"));
        fcntl (ConnectionNumber (display), F_SETFD, FD_CLOEXEC);
        XSetErrorHandler (ignoreXErrors);
        int eventBase, errorBase, major, minor;
        if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
            die ("the X server has no XTEST extension");
        root = DefaultRootWindow (display);
        // Without a window manager every top-level window is a child of the
        // root window, so its map and unmap events arrive here.
        XSelectInput (display, root, SubstructureNotifyMask);
        XSync (display, False);
    }

    ~Session()
    {
        killProgram();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    [[noreturn]] void die (const std::string& why)
    {
        fprintf (stderr, "plugwright_bench_driver: %s\n", why.c_str());
        killProgram();
        exit (1);
    }

    void start (const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                const std::string& logFile)
    {
        startNs = nowNs();
        pid = fork();
        if (pid < 0)
            die ("fork failed");
        if (pid == 0)
        {
            for (const auto& [k, v] : env)
                setenv (k.c_str(), v.c_str(), 1);
            const int fd = open (logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
            {
                dup2 (fd, 1);
                dup2 (fd, 2);
                close (fd);
            }
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back (const_cast<char*> (a.c_str()));
            args.push_back (nullptr);
            execv (args[0], args.data());
            _exit (127);
        }
    }

    // Handles the X events queued so far; remembers when windows appeared
    // and disappeared. Samples the program's anonymous memory on the way.
    void pump()
    {
        sampleMemory();
        while (XPending (display) > 0)
        {
            XEvent e;
            XNextEvent (display, &e);
            const long long t = nowNs();
            if (e.type == MapNotify && e.xmap.event == root)
            {
                const auto title = titleOf (e.xmap.window);
                mapped[e.xmap.window] = { title, t };
                XWindowAttributes a {};
                if (XGetWindowAttributes (display, e.xmap.window, &a))
                    noteSize (e.xmap.window, a.width, a.height, t);
            }
            else if (e.type == ConfigureNotify && e.xconfigure.event == root)
            {
                noteSize (e.xconfigure.window, e.xconfigure.width, e.xconfigure.height, t);
            }
            else if ((e.type == UnmapNotify && e.xunmap.event == root)
                     || (e.type == DestroyNotify && e.xdestroywindow.event == root))
            {
                const Window w = e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window;
                if (gone.count (w) == 0)
                    gone[w] = t;
            }
        }
    }

    // Waits until `done` holds, polling every millisecond.
    void waitFor (const std::string& what, int timeoutMs, const std::function<bool()>& done)
    {
        const long long end = nowNs() + (long long) timeoutMs * 1000000LL;
        for (;;)
        {
            pump();
            if (done())
                return;
            if (! programRunning())
                die ("the program ended (status " + std::to_string (exitStatus) + ") while waiting for " + what);
            if (nowNs() > end)
                die ("time-out waiting for " + what);
            sleepMs (1);
        }
    }

    // The newest mapped window titled `title` that has not gone again.
    Window findWindow (const std::string& title)
    {
        Window found = 0;
        long long newest = -1;
        for (const auto& [w, info] : mapped)
            if (info.title == title && gone.count (w) == 0 && info.mappedNs > newest)
                found = w, newest = info.mappedNs;
        return found;
    }

    Window waitForWindow (const std::string& title, int timeoutMs)
    {
        Window w = 0;
        waitFor ("window \"" + title + "\"", timeoutMs, [&] { return (w = findWindow (title)) != 0; });
        return w;
    }

    long long mappedAt (Window w) { return mapped[w].mappedNs; }

    // When the window first had the given size, -1 if never.
    long long sizedAt (Window w, int width, int height)
    {
        const auto found = firstSized.find ({ w, width, height });
        return found != firstSized.end() ? found->second : -1;
    }

    unsigned long pixel (Window w, int x, int y)
    {
        XImage* image = XGetImage (display, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return ~0ul;
        const unsigned long p = XGetPixel (image, 0, 0) & 0xFFFFFF;
        XDestroyImage (image);
        return p;
    }

    // True once the window shows more than one colour along its middle line,
    // that is, once it has been painted.
    bool painted (Window w)
    {
        XWindowAttributes a {};
        if (! XGetWindowAttributes (display, w, &a) || a.map_state != IsViewable)
            return false;
        XImage* image = XGetImage (display, w, 0, a.height / 2, (unsigned) a.width, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        bool varied = false;
        const unsigned long first = XGetPixel (image, 0, 0);
        for (int x = 1; x < a.width && ! varied; ++x)
            varied = XGetPixel (image, x, 0) != first;
        XDestroyImage (image);
        return varied;
    }

    // Presses and releases the left button at window coordinates; returns the
    // time of the release, when a button acts.
    long long click (Window w, int x, int y)
    {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates (display, w, root, x, y, &rx, &ry, &child);
        XTestFakeMotionEvent (display, -1, rx, ry, CurrentTime);
        XSync (display, False);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
        const long long t = nowNs();
        // Park the pointer off the window, so no hover effect stays behind.
        XTestFakeMotionEvent (display, -1, 0, 0, CurrentTime);
        XSync (display, False);
        return t;
    }

    // Gives the box the keyboard focus and presses Return, again every two
    // seconds until the box has gone.
    void pressReturnIn (Window box, const std::string& title)
    {
        const KeyCode key = XKeysymToKeycode (display, XK_Return);
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            XSetInputFocus (display, box, RevertToPointerRoot, CurrentTime);
            XSync (display, False);
            sleepMs (20);
            XTestFakeKeyEvent (display, key, True, CurrentTime);
            XTestFakeKeyEvent (display, key, False, CurrentTime);
            XSync (display, False);
            const long long end = nowNs() + 2000000000LL;
            while (nowNs() < end)
            {
                pump();
                if (gone.count (box) != 0 || ! programRunning())
                    return;
                sleepMs (1);
            }
        }
        die ("box \"" + title + "\" did not close on Return");
    }

    long long goneAt (Window w) { return gone.count (w) ? gone[w] : -1; }

    bool programRunning()
    {
        if (pid <= 0)
            return false;
        int status = 0;
        rusage usage {};
        const pid_t r = wait4 (pid, &status, WNOHANG, &usage);
        if (r == pid)
        {
            exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            maxRssKb = usage.ru_maxrss;
            endNs = nowNs();
            pid = -1;
            return false;
        }
        return true;
    }

    void waitForExit (int timeoutMs)
    {
        const long long end = nowNs() + (long long) timeoutMs * 1000000LL;
        while (programRunning())
        {
            if (nowNs() > end)
                die ("the program did not end");
            pump();
            sleepMs (2);
        }
    }

    void killProgram()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

    Display* display = nullptr;
    Window root = 0;
    pid_t pid = -1;
    long long startNs = 0, endNs = 0;
    int exitStatus = -1;
    long maxRssKb = 0;
    long peakAnonKb = 0;

    // Top-level windows other than `w` mapped before time `t`.
    int countMappedBefore (Window w, long long t) const
    {
        int n = 0;
        for (const auto& [other, info] : mapped)
            n += (other != w && info.mappedNs < t) ? 1 : 0;
        return n;
    }

private:
    void sampleMemory()
    {
        const long long t = nowNs();
        if (pid <= 0 || t - lastSampleNs < 5000000LL)
            return;
        lastSampleNs = t;
        std::ifstream in ("/proc/" + std::to_string (pid) + "/status");
        std::string line;
        while (std::getline (in, line))
            if (line.compare (0, 8, "RssAnon:") == 0)
                peakAnonKb = std::max (peakAnonKb, std::strtol (line.c_str() + 8, nullptr, 10));
    }

    long long lastSampleNs = 0;

    std::string titleOf (Window w)
    {
        XTextProperty property {};
        std::string title;
        if (XGetWMName (display, w, &property) && property.value != nullptr)
        {
            title.assign (reinterpret_cast<const char*> (property.value), property.nitems);
            XFree (property.value);
        }
        return title;
    }

    void noteSize (Window w, int width, int height, long long t)
    {
        firstSized.insert ({ { w, width, height }, t });
    }

    struct MapInfo
    {
        std::string title;
        long long mappedNs = 0;
    };
    std::map<Window, MapInfo> mapped;
    std::map<Window, long long> gone;
    std::map<std::tuple<Window, int, int>, long long> firstSized;
};

// A "Name:   123 kB" field of /proc/PID/status, in kB; -1 when missing.
long statusField (pid_t pid, const std::string& name)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/status");
    std::string line;
    while (std::getline (in, line))
        if (line.compare (0, name.size() + 1, name + ":") == 0)
            return std::strtol (line.c_str() + name.size() + 1, nullptr, 10);
    return -1;
}

struct Pause
{
    long long startNs, endNs;
    int ms;
};

std::vector<Pause> readPauseLog (const std::string& file)
{
    std::vector<Pause> pauses;
    std::ifstream in (file);
    std::string line;
    while (std::getline (in, line))
    {
        std::istringstream fields (line);
        Pause p {};
        if (fields >> p.startNs >> p.endNs >> p.ms)
            pauses.push_back (p);
    }
    return pauses;
}

int install (const std::string& program, const std::string& prefix, const std::string& home,
             const std::string& logFile)
{
    Session s;
    const std::string pauseLog = logFile + ".pauses";
    unlink (pauseLog.c_str());

    s.start ({ program }, { { "WINEPREFIX", prefix }, { "HOME", home }, { "PLUGWRIGHT_BENCH_PAUSE_LOG", pauseLog } },
             logFile);

    // Start-up: everything happens in the main component's constructor; the
    // window gets its size from the finished content.
    const Window main = s.waitForWindow (mainTitle, 60000);
    s.waitFor ("the main window at 800x600", 60000, [&] { return s.sizedAt (main, 800, 600) >= 0; });
    const long long mainMapped = std::max (s.mappedAt (main), s.sizedAt (main, 800, 600));
    const long startupHwmKb = statusField (s.pid, "VmHWM");
    const long startupVmPeakKb = statusField (s.pid, "VmPeak");
    const long long placeholderNs = std::max (0LL, s.sizedAt (main, 800, 600) - s.mappedAt (main));
    const int earlyWindows = s.countMappedBefore (main, mainMapped);
    s.waitFor ("the licence screen to be painted", 30000, [&] { return s.painted (main); });
    sleepMs (100);

    // "I Agree": the rows are ready once the Uninstall button shows over the header.
    // On a loaded machine a press has been seen to get lost; it is repeated
    // when nothing has happened after 15 s (the preparation takes about 1 s).
    long long agreeReleased = 0, rowsReady = 0;
    for (int attempt = 1; rowsReady == 0; ++attempt)
    {
        agreeReleased = s.click (main, rightButtonX, buttonsY);
        const long long until = nowNs() + 15000000000LL;
        while (rowsReady == 0 && nowNs() < until)
        {
            s.pump();
            if (s.pixel (main, uninstallX, uninstallY) != headerColour)
                rowsReady = nowNs();
            else
                sleepMs (1);
        }
        if (rowsReady == 0 && attempt == 4)
            s.die ("time-out waiting for the rows");
    }
    // Let the licence finish fading before pressing the button under it.
    while (nowNs() < agreeReleased + (long long) (licenceFadeMs + 200) * 1000000LL)
    {
        s.pump();
        sleepMs (5);
    }
    // On a loaded machine the fade can take longer; a click on a licence
    // screen still there would land on its "I Agree" again.
    s.waitFor ("the licence screen to fade out", 30000, [&] { return s.pixel (main, gapX, gapY) == headerColour; });
    sleepMs (100);

    // "Install Now!": the plan with sizes ends in the confirmation box.
    // A click that comes while the preparation still pumps its last pause is
    // ignored by the program; the plan has begun once its progress overlay
    // covers the gap between the rows in the middle of the window (or the box
    // is there), and the button is pressed again when neither happens.
    long long installReleased = 0;
    for (int attempt = 1;; ++attempt)
    {
        installReleased = s.click (main, rightButtonX, buttonsY);
        const long long until = nowNs() + 5000000000LL;
        bool started = false;
        while (! started && nowNs() < until)
        {
            s.pump();
            started = s.findWindow (confirmTitle) != 0 || s.pixel (main, gapX, 300) != headerColour;
            if (! started)
                sleepMs (5);
        }
        if (started)
            break;
        if (attempt == 5)
            s.die ("the plan did not start after five presses of Install Now!");
    }
    const Window confirm = s.waitForWindow (confirmTitle, 600000);
    const long long confirmMapped = s.mappedAt (confirm);
    s.waitFor ("the confirmation box to be painted", 30000, [&] { return s.painted (confirm); });
    sleepMs (100);

    // The run starts when the box has closed and ends with the final box.
    s.pressReturnIn (confirm, confirmTitle);
    const long long confirmGone = s.goneAt (confirm);
    const Window finished = s.waitForWindow (finishedTitle, 300000);
    const long long finishedMapped = s.mappedAt (finished);
    s.waitFor ("the final box to be painted", 30000, [&] { return s.painted (finished); });
    sleepMs (100);
    const long endAnonKb = statusField (s.pid, "RssAnon"), endFileKb = statusField (s.pid, "RssFile");
    const long vmPeakKb = statusField (s.pid, "VmPeak");
    s.pressReturnIn (finished, finishedTitle);
    s.waitForExit (60000);

    struct Span
    {
        const char* name;
        long long from, to;
    };
    const Span spans[] = { { "startup", s.startNs, mainMapped },
                           { "prepare", agreeReleased, rowsReady },
                           { "plan", installReleased, confirmMapped },
                           { "install", confirmGone, finishedMapped } };

    std::printf ("exit=%d maxrss_kb=%ld startup_hwm_kb=%ld end_anon_kb=%ld end_file_kb=%ld", s.exitStatus,
                 s.maxRssKb, startupHwmKb, endAnonKb, endFileKb);
    std::printf (" peak_anon_kb=%ld vmpeak_kb=%ld startup_vmpeak_kb=%ld placeholder_ms=%.3f early_windows=%d",
                 s.peakAnonKb, vmPeakKb, startupVmPeakKb, toMs (placeholderNs), earlyWindows);
    for (const auto& span : spans)
        std::printf (" %s_ms=%.3f", span.name, toMs (span.to - span.from));

    const auto pauses = readPauseLog (pauseLog);
    if (! pauses.empty())
    {
        int total = 0;
        for (const auto& span : spans)
        {
            int count = 0;
            long long inside = 0;
            for (const auto& p : pauses)
            {
                if (p.ms != 50)
                    continue;
                const long long from = std::max (p.startNs, span.from), to = std::min (p.endNs, span.to);
                if (to > from)
                {
                    ++count;
                    inside += to - from;
                }
            }
            total += count;
            std::printf (" %s_pauses=%d %s_pause_ms=%.3f", span.name, count, span.name, toMs (inside));
        }
        int all = 0;
        for (const auto& p : pauses)
            all += p.ms == 50 ? 1 : 0;
        std::printf (" all_pauses=%d", all);
    }
    std::printf ("\n");
    return s.exitStatus == 0 ? 0 : 1;
}

int timeCommand (char** argv)
{
    const long long start = nowNs();
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0)
    {
        const int fd = open ("/dev/null", O_WRONLY);
        dup2 (fd, 1);
        dup2 (fd, 2);
        execvp (argv[0], argv);
        _exit (127);
    }
    int status = 0;
    rusage usage {};
    while (wait4 (pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    const long long end = nowNs();
    const int code = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    std::printf ("ms=%.3f maxrss_kb=%ld exit=%d\n", toMs (end - start), usage.ru_maxrss, code);
    return code == 0 ? 0 : 1;
}
}

int main (int argc, char** argv)
{
    if (argc == 6 && std::strcmp (argv[1], "install") == 0)
        return install (argv[2], argv[3], argv[4], argv[5]);
    if (argc >= 3 && std::strcmp (argv[1], "time") == 0)
        return timeCommand (argv + 2);

    std::fprintf (stderr, "usage: plugwright_bench_driver install PROGRAM PREFIX HOME LOG\n"
                          "       plugwright_bench_driver time COMMAND [ARG]...\n");
    return 2;
}
