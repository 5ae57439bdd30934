#pragma once

// What the fuzz targets judge the code by, written with plain C++ and POSIX
// calls on bytes: the oracles must not share the framework's string and path
// code with what they check (that code is itself among the suspects).

#include <map>
#include <string>
#include <vector>

namespace fuzz
{
// Prints the finding and aborts, which libFuzzer reports as a crash and saves
// the input for.
[[noreturn]] void fail (const std::string& what);

// `path` made absolute-lexical: "." and empty segments dropped, ".." taking
// off the segment before it. `escapedRoot` is set when ".." would climb above
// "/". No file system access.
std::string normaliseLexically (const std::string& path, bool& escapedRoot);

// True when `path` names something strictly below `folder`, compared byte by
// byte after lexical normalisation of both (both must be absolute).
bool isLexicallyInside (const std::string& folder, const std::string& path);

// The real path of the deepest existing ancestor of `path` (itself included),
// with the remaining segments appended: what the kernel would reach.
std::string resolveExistingPart (const std::string& path);

// Creates `path` and its missing parents as folders (mkdir -p); false on failure.
bool makeFolders (const std::string& path);

// Removes `path` and everything below it without following links.
void removeTree (const std::string& path);

// A folder for one fuzz process with HOME and WINEPREFIX pointing into it
// and a destination folder deep below it, so that writes which climb out of
// the destination or go to the home folder land where `snapshot` sees them.
struct Sandbox
{
    Sandbox();
    ~Sandbox();

    std::string root;
    std::string home;
    std::string winePrefix;
    std::string destination;   // root/work/a/b/c/d/e/f/dest, emptied by clearDestination
    std::string resolvedDestination;

    void clearDestination() const;

    // Every file, folder and link below the root outside the destination,
    // with type, size, mode and link target.
    std::map<std::string, std::string> snapshot() const;

    // Fails when something outside the destination appeared, vanished or
    // changed since `before`, naming it.
    void expectUnchangedOutsideDestination (const std::map<std::string, std::string>& before,
                                            const std::string& context) const;

    // Fails when a symbolic link below the destination points outside it
    // (lexically, taken from its own folder) or resolves outside it.
    void expectLinksStayInside (const std::string& context) const;
};

// Printable form of arbitrary bytes for failure messages.
std::string escape (const std::string& bytes);
}
