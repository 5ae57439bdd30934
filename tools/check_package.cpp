// Checks a package ZIP before it goes into an installer:
//
//   plugwright_check_package [--quiet] PACKAGE.zip
//
// Prints one line per problem ("error: ..." or "warning: ..."), then the
// install targets with their item paths, then a summary. --quiet prints the
// problems only (the build step uses it). Exits with 0 when the package has
// no error, 1 when it has, 2 on bad usage or a file that cannot be read.
#include "tools/package_check.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
void printTargets (const PackageCheckResult& result)
{
    std::cout << "targets:\n";
    for (const auto& target : result.targets)
    {
        juce::StringArray notes;
        if (target.isFolderItem)
            notes.add ("folder");
        if (! target.itemFound)
            notes.add ("missing");
        std::cout << "  " << target.name << ": " << target.itemPath.replace ("\n", "\\n").replace ("\r", "\\r")
                  << (notes.isEmpty() ? "" : " (" + notes.joinIntoString (", ") + ")") << "\n";
    }
}

void printSummary (const PackageCheckResult& result)
{
    std::cout << "summary: " << result.numEntries << " entries, " << result.compressedBytes << " compressed bytes, "
              << result.uncompressedBytes << " uncompressed bytes, " << result.numBlocks << " block"
              << (result.numBlocks == 1 ? "" : "s") << " of 1,000,000 bytes\n";
}

int usage()
{
    std::cerr << "usage: plugwright_check_package [--quiet] PACKAGE.zip\n";
    return 2;
}
}

int main (int argc, char* argv[])
{
    bool quiet = false;
    juce::String path;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--quiet")
            quiet = true;
        else if (arg.startsWith ("-") || path.isNotEmpty())
            return usage();
        else
            path = arg;
    }
    if (path.isEmpty())
        return usage();

    // Decoding the logo builds drawables, which want the framework's GUI part.
    juce::ScopedJuceInitialiser_GUI framework;

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    juce::MemoryBlock zip;
    if (! file.existsAsFile() || ! file.loadFileAsData (zip))
    {
        std::cerr << "plugwright_check_package: cannot read " << file.getFullPathName() << "\n";
        return 2;
    }

    const auto result = checkPackage (zip);
    for (const auto& problem : result.problems)
        std::cout << problem.toLine() << "\n";
    if (! quiet)
    {
        printTargets (result);
        printSummary (result);
    }

    const auto errors = result.count (PackageProblem::Severity::error);
    if (errors > 0)
        std::cerr << "plugwright_check_package: " << file.getFullPathName() << ": " << errors
                  << (errors == 1 ? " error" : " errors") << "\n";
    return errors > 0 ? 1 : 0;
}
