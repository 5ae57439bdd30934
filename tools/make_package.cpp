// Makes a package ZIP that the installer takes, from a plug-in build's
// outputs or from an existing package:
//
//   plugwright_make_package OUT.zip [--from ZIP-OR-FOLDER]
//       [--product NAME] [--full-name TEXT] [--edition WORD] [--version TEXT]
//       [--licence FILE] [--logo FILE]
//       [--vst-32 FILE] [--vst-64 FILE] [--vst3-32 FILE-OR-BUNDLE] [--vst3-64 FILE-OR-BUNDLE]
//       [--aax BUNDLE-FOLDER] [--library FOLDER] [--extra FILE]... [--quiet]
//
// --from starts from an existing package in the package layout; the other
// options add to it or replace its entries. The result goes through the
// package checker: on any error nothing is written and the errors are
// printed. Exit code 0 when OUT.zip was written, 1 when the package was
// refused, 2 on bad usage.
#include "tools/package_maker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <map>

namespace
{
int usage (const juce::String& why)
{
    std::cerr << "plugwright_make_package: " << why << "\n"
              << "usage: plugwright_make_package OUT.zip [--from ZIP-OR-FOLDER] [--product NAME] [--full-name TEXT]\n"
                 "           [--edition WORD] [--version TEXT] [--licence FILE] [--logo FILE]\n"
                 "           [--vst-32 FILE] [--vst-64 FILE] [--vst3-32 FILE] [--vst3-64 FILE]\n"
                 "           [--aax BUNDLE-FOLDER] [--library FOLDER] [--extra FILE]... [--quiet]\n";
    return 2;
}

juce::File argumentFile (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::MemoryBlock textBlock (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// A VST3 build output is usually a bundle folder; the package holds the
// binary for the architecture, <bundle>/Contents/<arch>/<name>.vst3.
juce::File vst3Binary (const juce::File& input, const char* architecture, juce::StringArray& problems)
{
    if (! input.isDirectory())
        return input;
    const auto folder = input.getChildFile ("Contents").getChildFile (architecture);
    const auto binaries = folder.findChildFiles (juce::File::findFiles, false, "*.vst3");
    if (binaries.size() != 1)
        problems.add (input.getFullPathName() + " is a folder but not a VST3 bundle with one binary in Contents/"
                      + architecture);
    return binaries.size() == 1 ? binaries.getFirst() : juce::File();
}
}

int main (int argc, char* argv[])
{
    juce::File output;
    std::map<juce::String, juce::String> options;
    juce::StringArray extras;
    bool quiet = false;

    const juce::StringArray valued { "--from", "--product", "--full-name", "--edition", "--version", "--licence",
                                     "--logo", "--vst-32", "--vst-64", "--vst3-32", "--vst3-64", "--aax", "--library" };
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--quiet")
            quiet = true;
        else if (arg == "--extra" && i + 1 < argc)
            extras.add (argv[++i]);
        else if (valued.contains (arg) && i + 1 < argc)
        {
            if (! options.emplace (arg, juce::String (argv[++i])).second)
                return usage (arg + " given twice");
        }
        else if (arg.startsWith ("-"))
            return usage ("unknown option " + arg);
        else if (output != juce::File())
            return usage ("more than one output file");
        else
            output = argumentFile (arg);
    }
    if (output == juce::File())
        return usage ("no output file");
    if (! output.hasFileExtension ("zip"))
        return usage (output.getFileName() + " does not end in .zip");

    // The checker decodes the logo, which wants the framework's GUI part.
    juce::ScopedJuceInitialiser_GUI framework;

    PackageContents contents;
    if (options.count ("--from") != 0)
    {
        const auto from = argumentFile (options["--from"]);
        juce::MemoryBlock zip;
        if (from.isDirectory())
            addTree (contents, from, {});
        else if (from.existsAsFile() && from.loadFileAsData (zip))
            addZip (contents, zip, from.getFileName());
        else
            return usage ("cannot read " + from.getFullPathName());
    }

    const std::pair<const char*, const char*> texts[] = { { "--product", "metaData/productName.txt" },
                                                          { "--full-name", "metaData/FullName.txt" },
                                                          { "--edition", "metaData/productNameAdd.txt" },
                                                          { "--version", "metaData/version.txt" } };
    for (const auto& [option, entry] : texts)
        if (options.count (option) != 0)
            contents.set ({ entry, textBlock (options[option]), false });
    // The layout lists FullName.txt even when it is empty (the installer then
    // shows the product name).
    if (options.count ("--product") != 0 && contents.find ("metaData/FullName.txt") == nullptr)
        contents.set ({ "metaData/FullName.txt", {}, false });
    if (options.count ("--licence") != 0)
        addFile (contents, argumentFile (options["--licence"]), "metaData/license.txt");
    if (options.count ("--logo") != 0)
        addFile (contents, argumentFile (options["--logo"]), "metaData/logo.svg");

    // Item names follow the product name, given or taken from --from.
    // A stored name that is not UTF-8 stays unused here; the checker refuses it.
    juce::String product = options["--product"];
    if (const auto* stored = contents.find ("metaData/productName.txt"); product.isEmpty() && stored != nullptr)
        product = validUtf8 (stored->data.getData(), stored->data.getSize()).value_or (juce::String());

    const std::pair<const char*, juce::String> files[] = { { "--vst-32", "VST 32bit/" + product + ".dll" },
                                                           { "--vst-64", "VST 64bit/" + product + ".dll" },
                                                           { "--vst3-32", "VST3 32bit/" + product + ".vst3" },
                                                           { "--vst3-64", "VST3 64bit/" + product + ".vst3" } };
    for (const auto& [option, entry] : files)
    {
        if (options.count (option) == 0)
            continue;
        if (product.isEmpty())
            return usage (juce::String (option) + " needs a product name (--product)");
        auto input = argumentFile (options[option]);
        if (juce::String (option).startsWith ("--vst3"))
            input = vst3Binary (input, juce::String (option) == "--vst3-32" ? "x86-win" : "x86_64-win", contents.problems);
        if (input != juce::File())
            addFile (contents, input, entry);
    }
    if (options.count ("--aax") != 0)
    {
        if (product.isEmpty())
            return usage ("--aax needs a product name (--product)");
        addTree (contents, argumentFile (options["--aax"]), "AAX/" + product + ".aaxplugin/");
    }
    if (options.count ("--library") != 0)
        addTree (contents, argumentFile (options["--library"]), "ContentLibrary/");
    for (const auto& extra : extras)
        addFile (contents, argumentFile (extra), argumentFile (extra).getFileName());

    if (! contents.problems.isEmpty())
    {
        for (const auto& problem : contents.problems)
            std::cout << "error: " << problem << "\n";
        std::cerr << "plugwright_make_package: nothing written\n";
        return 1;
    }

    normaliseEntries (contents);

    // Written beside the output and checked there; only a package the
    // checker takes replaces OUT.zip.
    output.getParentDirectory().createDirectory();
    const auto partial = output.getSiblingFile (output.getFileName() + ".partial");
    juce::MemoryBlock written;
    if (! writePackageZip (contents.entries, partial, packageDosDateTime()) || ! partial.loadFileAsData (written))
    {
        partial.deleteFile();
        std::cerr << "plugwright_make_package: cannot write " << partial.getFullPathName() << "\n";
        return 2;
    }

    const auto check = checkPackage (written);
    const auto refusals = reviewPackage (contents.entries, check);
    for (const auto& problem : check.problems)
        if (problem.severity == PackageProblem::Severity::warning)
            std::cout << problem.toLine() << "\n";
    if (! refusals.isEmpty())
    {
        partial.deleteFile();
        for (const auto& line : refusals)
            std::cout << line << "\n";
        std::cerr << "plugwright_make_package: the package is refused, nothing written\n";
        return 1;
    }
    if (! partial.moveFileTo (output))
    {
        partial.deleteFile();
        std::cerr << "plugwright_make_package: cannot write " << output.getFullPathName() << "\n";
        return 2;
    }

    if (! quiet)
    {
        std::cout << "wrote " << output.getFullPathName() << ": " << check.numEntries << " entries, "
                  << check.archiveBytes << " bytes";
        if (contents.foldersAdded > 0)
            std::cout << ", " << contents.foldersAdded << " folder entries added";
        if (contents.namesFrom437 > 0)
            std::cout << ", " << contents.namesFrom437 << " names converted from code page 437 to UTF-8";
        std::cout << "\n";
    }
    return 0;
}
