/*
 * Byte-string path helpers built on POSIX calls: lexical normalisation and containment, resolving
 * the deepest existing ancestor through realpath, mkdir -p, and tree removal that does not follow
 * links. Sandbox builds on them. Its constructor makes a resolved temporary root and the home,
 * wine-prefix and deep destination folders, points HOME and WINEPREFIX there, and registers the
 * root for removal at exit. Its checks compare snapshots of everything outside the destination and
 * test each link inside it, ending in fail.
 */
#include "sandbox.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz
{
void fail (const std::string& what)
{
    std::fprintf (stderr, "\n==fuzz oracle== %s\n", what.c_str());
    std::fflush (stderr);
    // abort rather than exit, so that libFuzzer takes the finding as a crash and keeps the input.
    std::abort();
}

std::string escape (const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes)
    {
        // Backslash is escaped too, so every \x in the output stands for one byte: a newline
        // becomes "\x0a" and a backslash "\x5c".
        if (c >= 0x20 && c < 0x7f && c != '\\')
        {
            out += (char) c;
        }
        else
        {
            char hex[8];
            std::snprintf (hex, sizeof (hex), "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string normaliseLexically (const std::string& path, bool& escapedRoot)
{
    escapedRoot = false;
    std::vector<std::string> segments;
    size_t start = 0;
    // The loop runs while start <= size, so a trailing segment and an empty path are still read.
    // Example: "/x/./y//../z" keeps x and y, ".." drops y, then z is added, giving "/x/z".
    while (start <= path.size())
    {
        auto end = path.find ('/', start);
        if (end == std::string::npos)
            end = path.size();
        const auto segment = path.substr (start, end - start);
        if (segment == "..")
        {
            if (segments.empty())
                escapedRoot = true;
            else
                segments.pop_back();
        }
        else if (! segment.empty() && segment != ".")
        {
            segments.push_back (segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments)
        out += "/" + s;
    return out.empty() ? "/" : out;
}

bool isLexicallyInside (const std::string& folder, const std::string& path)
{
    if (path.empty() || path[0] != '/' || folder.empty() || folder[0] != '/')
        return false;
    bool folderEscaped = false, pathEscaped = false;
    const auto f = normaliseLexically (folder, folderEscaped);
    const auto p = normaliseLexically (path, pathEscaped);
    // The path must be strictly below. With folder "/d", "/d/x" passes, but "/d" fails on length
    // and "/dx" fails on the '/' after the prefix. A path whose ".." climbed above "/" fails
    // whatever it normalised to.
    return ! pathEscaped && p.size() > f.size() + 1 && p.compare (0, f.size(), f) == 0 && p[f.size()] == '/';
}

std::string resolveExistingPart (const std::string& path)
{
    std::string existing = path, rest;
    for (;;)
    {
        char resolved[PATH_MAX];
        // Trims one segment at a time from the end until realpath succeeds, carrying the trimmed
        // part along. For "/r/dest/new/x" with only "/r/dest" existing, "/r/dest" is resolved and
        // "/new/x" is appended.
        if (::realpath (existing.c_str(), resolved) != nullptr)
            return std::string (resolved) + rest;
        const auto slash = existing.find_last_of ('/');
        if (slash == std::string::npos || existing == "/")
            return path;
        rest = existing.substr (slash) + rest;
        existing = slash == 0 ? "/" : existing.substr (0, slash);
    }
}

bool makeFolders (const std::string& path)
{
    for (size_t slash = path.find ('/', 1);; slash = path.find ('/', slash + 1))
    {
        const auto part = path.substr (0, slash);
        // Each prefix ending before a slash is made in turn, starting past the leading slash. A
        // folder that already exists counts as success. For "/a/b" this makes "/a", then the whole
        // path.
        if (! part.empty() && ::mkdir (part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// The callback returns 0 either way, so the walk goes on past an entry it could not remove.
// FTW_DEPTH visits contents before their folder, and FTW_PHYS removes a link itself, not its
// target.
void removeTree (const std::string& path)
{
    ::nftw (path.c_str(),
            [] (const char* p, const struct stat*, int, struct FTW*) { return ::remove (p) == 0 ? 0 : 0; },
            32, FTW_DEPTH | FTW_PHYS);
}

namespace
{
std::string makeTempRoot()
{
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/plugwright-fuzz-XXXXXX";
    std::vector<char> buffer (pattern.begin(), pattern.end());
    buffer.push_back (0);
    if (::mkdtemp (buffer.data()) == nullptr)
        fail ("cannot make a sandbox folder below " + pattern);
    char resolved[PATH_MAX];
    // The root is kept resolved, so the folders built from it start with no symbolic link, for
    // example when TMPDIR is itself a link.
    if (::realpath (buffer.data(), resolved) == nullptr)
        fail ("cannot resolve the sandbox folder");
    return resolved;
}

// nftw takes no context pointer.
std::map<std::string, std::string>* currentSnapshot = nullptr;
const std::string* currentSkip = nullptr;
std::vector<std::string>* currentLinks = nullptr;

std::string describe (const char* path, const struct stat& st)
{
    std::string d = S_ISDIR (st.st_mode) ? "folder" : S_ISLNK (st.st_mode) ? "link" : S_ISREG (st.st_mode) ? "file" : "other";
    d += " mode " + std::to_string (st.st_mode & 07777);
    // For regular files, size, modification time and inode are recorded too, so a file rewritten
    // in place or replaced by another shows as changed.
    if (S_ISREG (st.st_mode))
        d += " size " + std::to_string (st.st_size) + " mtime " + std::to_string (st.st_mtim.tv_sec) + "."
           + std::to_string (st.st_mtim.tv_nsec) + " inode " + std::to_string (st.st_ino);
    if (S_ISLNK (st.st_mode))
    {
        char target[PATH_MAX];
        const auto n = ::readlink (path, target, sizeof (target));
        // A failed readlink (n is -1) gives an empty target.
        d += " -> " + std::string (target, n > 0 ? (size_t) n : 0);
    }
    return d;
}
}

// libFuzzer ends a run with exit(), past the harness's objects: the sandbox
// folders go then.
std::vector<std::string>& foldersToRemoveAtExit()
{
    static std::vector<std::string> folders;
    return folders;
}

Sandbox::Sandbox()
{
    root = makeTempRoot();
    // The handler is registered once, with the first sandbox. The vector was constructed before
    // that registration, so it is still alive when the handler runs.
    if (foldersToRemoveAtExit().empty())
        std::atexit ([] {
            for (const auto& folder : foldersToRemoveAtExit())
                removeTree (folder);
        });
    foldersToRemoveAtExit().push_back (root);
    home = root + "/home";
    winePrefix = root + "/home/wine";
    destination = root + "/work/a/b/c/d/e/f/dest";
    if (! makeFolders (winePrefix) || ! makeFolders (destination))
        fail ("cannot make the sandbox folders below " + root);
    resolvedDestination = resolveExistingPart (destination);
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("WINEPREFIX", winePrefix.c_str(), 1);
}

Sandbox::~Sandbox()
{
    removeTree (root);
}

void Sandbox::clearDestination() const
{
    // The destination is removed and made again, so each run starts on an empty destination that
    // still exists.
    removeTree (destination);
    if (! makeFolders (destination))
        fail ("cannot make the destination " + destination);
}

std::map<std::string, std::string> Sandbox::snapshot() const
{
    std::map<std::string, std::string> result;
    currentSnapshot = &result;
    currentSkip = &destination;
    ::nftw (root.c_str(),
            [] (const char* p, const struct stat* st, int, struct FTW*) {
                const std::string path (p);
                const auto& skip = *currentSkip;
                // Skips the destination and everything below it, but not a sibling that only
                // starts with its name, such as ".../dest2".
                if (path.compare (0, skip.size(), skip) == 0 && (path.size() == skip.size() || path[skip.size()] == '/'))
                    return 0;
                (*currentSnapshot)[path] = describe (p, *st);
                return 0;
            },
            32, FTW_PHYS);
    currentSnapshot = nullptr;
    return result;
}

void Sandbox::expectUnchangedOutsideDestination (const std::map<std::string, std::string>& before,
                                                 const std::string& context) const
{
    const auto after = snapshot();
    if (after == before)
        return;
    // Reached only on a difference: lists what is new or changed, then what has gone, and fails
    // with all of it.
    std::string diff;
    for (const auto& [path, what] : after)
    {
        const auto old = before.find (path);
        if (old == before.end())
            diff += "\n  new:     " + escape (path) + " (" + what + ")";
        else if (old->second != what)
            diff += "\n  changed: " + escape (path) + " (" + old->second + " -> " + what + ")";
    }
    for (const auto& [path, what] : before)
        if (after.count (path) == 0)
            diff += "\n  gone:    " + escape (path) + " (" + what + ")";
    fail ("written outside the destination " + destination + " (" + context + "):" + diff);
}

void Sandbox::expectLinksStayInside (const std::string& context) const
{
    std::vector<std::string> links;
    currentLinks = &links;
    ::nftw (destination.c_str(),
            [] (const char* p, const struct stat* st, int, struct FTW*) {
                if (S_ISLNK (st->st_mode))
                    currentLinks->push_back (p);
                return 0;
            },
            32, FTW_PHYS);
    currentLinks = nullptr;

    for (const auto& link : links)
    {
        char buffer[PATH_MAX];
        const auto n = ::readlink (link.c_str(), buffer, sizeof (buffer));
        const std::string target (buffer, n > 0 ? (size_t) n : 0);
        const auto folder = link.substr (0, link.find_last_of ('/'));
        // A relative target is read from the link's own folder. Both this lexical path and its
        // resolution must stay strictly below the destination.
        const auto lexical = ! target.empty() && target[0] == '/' ? target : folder + "/" + target;
        if (! isLexicallyInside (destination, lexical))
            fail ("link " + escape (link) + " points outside the destination: " + escape (target) + " (" + context + ")");
        const auto resolved = resolveExistingPart (lexical);
        if (! isLexicallyInside (resolvedDestination, resolved))
            fail ("link " + escape (link) + " resolves outside the destination: " + escape (resolved) + " (" + context + ")");
    }
}
}
