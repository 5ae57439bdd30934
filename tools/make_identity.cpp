// Writes the identity of a Windows installer from its package, for the build
// (cmake/identity.cmake):
//
//   plugwright_make_identity PACKAGE.zip OUTPUT_FOLDER
//
// OUTPUT_FOLDER receives identity.rc (the version resource and the icon, for
// windres), identity.ico (the logo at 16, 32, 48 and 256 pixels) and
// setup-name.txt (the installer's file name, "<product>-<version>-Setup.exe").
// Files whose content is unchanged are not rewritten. Exits 1 when the
// package cannot be read, 2 on bad usage.
#include "tools/exe_identity.h"

#include <iostream>

namespace
{
bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& content)
{
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == content)
        return true;
    return file.replaceWithData (content.getData(), content.getSize());
}

juce::MemoryBlock utf8 (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
}

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: plugwright_make_identity PACKAGE.zip OUTPUT_FOLDER\n";
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto packageFile = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto output = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));

    // Drawables want the framework's GUI part.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::ZipFile package (packageFile);
    if (! packageFile.existsAsFile() || package.getNumEntries() == 0)
    {
        std::cerr << "plugwright_make_identity: cannot read " << packageFile.getFullPathName() << "\n";
        return 1;
    }

    const auto identity = readExeIdentity (package);
    const auto logo = readLogo (package);
    if (logo == nullptr)
        std::cerr << "plugwright_make_identity: warning: no drawable metaData/logo.svg in "
                  << packageFile.getFullPathName() << ": the icon shows a plain mark\n";

    const bool written = output.createDirectory()
                         && writeIfChanged (output.getChildFile ("identity.ico"), makeIconFile (logo.get()))
                         && writeIfChanged (output.getChildFile ("identity.rc"),
                                            utf8 (makeVersionResourceScript (identity, "identity.ico")))
                         && writeIfChanged (output.getChildFile ("setup-name.txt"), utf8 (identity.setupFileName()));
    if (! written)
    {
        std::cerr << "plugwright_make_identity: cannot write to " << output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
