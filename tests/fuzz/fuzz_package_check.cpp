// The package checker (tools/package_check) on arbitrary bytes.
//
// It must return for every input (libFuzzer's -timeout catches hangs) without
// a memory error, and give a report the command-line tool can print: one
// line per problem, each "error: ..." or "warning: ..." without a line break,
// and an exit code of 0 (no error) or 1. On top of that, a package the
// checker passes must be one the installer starts with: its ZIP reader
// (juce::ZipFile, read here directly, not through the checker) finds every
// metadata text the start-up needs, not empty, and the logo entry.
#include "tools/package_check.h"

#include "sandbox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace
{
juce::ScopedJuceInitialiser_GUI* framework = nullptr;

void checkReport (const PackageCheckResult& result)
{
    int errors = 0;
    for (const auto& problem : result.problems)
    {
        const auto line = problem.toLine();
        const std::string bytes (line.toRawUTF8(), line.getNumBytesAsUTF8());
        const bool isError = problem.severity == PackageProblem::Severity::error;
        errors += isError ? 1 : 0;
        const std::string start = isError ? "error: " : "warning: ";
        if (bytes.compare (0, start.size(), start) != 0 || bytes.size() == start.size())
            fuzz::fail ("report line without its severity or text: " + fuzz::escape (bytes));
        if (bytes.find_first_of ("\r\n") != std::string::npos)
            fuzz::fail ("report line broken over several lines: " + fuzz::escape (bytes));
    }
    const int exitCode = result.hasErrors() ? 1 : 0;
    if ((errors > 0) != (exitCode == 1) || errors != result.count (PackageProblem::Severity::error))
        fuzz::fail ("exit code " + std::to_string (exitCode) + " for " + std::to_string (errors) + " error lines");
}

// The start-up's reads, as juce::ZipFile answers them.
void checkPassedPackageStarts (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream input (data, size, false);
    juce::ZipFile zip (input);
    for (const char* name : { "metaData/productName.txt", "metaData/productNameAdd.txt", "metaData/version.txt",
                              "metaData/license.txt", "metaData/logo.svg" })
    {
        const auto index = zip.getIndexOfFileName (name, true);
        if (index < 0)
            fuzz::fail (std::string ("the checker passed a package without ") + name);
        if (juce::String (name).endsWith (".txt"))
        {
            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
            if (stream == nullptr || stream->readEntireStreamAsString().isEmpty())
                fuzz::fail (std::string ("the checker passed a package whose installer reads no text from ") + name);
        }
    }
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Decoding the logo builds drawables, which want the framework's GUI part
    // (no display needed).
    framework = new juce::ScopedJuceInitialiser_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock zip (data, size);
    const auto result = checkPackage (zip);
    checkReport (result);
    if (! result.hasErrors())
        checkPassedPackageStarts (data, size);
    return 0;
}
