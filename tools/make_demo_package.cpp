// Writes the demo package: a ZIP with the full entry layout the installer
// expects (metadata, four single-file plug-ins, the AAX bundle tree, the
// content library and two root notes), with made-up plug-in and impulse
// bytes from a fixed seed, so that every run writes the same archive.
//
//   plugwright_make_demo_package [--size small|full | --size-mb N] [--omit PREFIX]...
//                                [--product NAME] [--full-name TEXT] [--version TEXT] [--logo FILE]
//                                OUTPUT.zip
//
// --size-mb makes a package of about N megabytes (10^6 bytes) with the same
// layout as the full one: larger plug-in files (the largest about 100 MB at
// most) and more and larger impulses. --omit drops every entry whose name
// starts with PREFIX (for broken test packages). The other options make a
// package of another product (named in its metadata and item names) for
// tests of the executable's identity.
#include <juce_core/juce_core.h>

#include <cmath>
#include <iostream>

namespace
{
// The product's metadata; main() may replace the demo's.
struct Metadata
{
    juce::String product = "Lumbra";
    juce::String fullName;
    juce::String version = "1.1.042";
    juce::String logo;
};

// xorshift64*: small, fast and the same everywhere.
class Noise
{
public:
    explicit Noise (juce::uint64 seed) : state (seed * 2654435761u + 1) {}

    juce::uint64 next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }

    // `size` bytes of which roughly `structuredShare` repeat a short motif
    // (compressible, like code) and the rest is noise (like audio).
    juce::MemoryBlock bytes (size_t size, double structuredShare)
    {
        juce::MemoryBlock block (size);
        auto* data = static_cast<juce::uint8*> (block.getData());
        const size_t run = 4096;
        for (size_t start = 0; start < size; start += run)
        {
            const auto end = juce::jmin (size, start + run);
            const bool structured = (double) (next() % 1000) < structuredShare * 1000.0;
            const auto motif = next();
            for (size_t i = start; i < end; ++i)
                data[i] = structured ? (juce::uint8) (motif >> ((i % 8) * 8))
                                     : (juce::uint8) (next() >> 56);
        }
        return block;
    }

private:
    juce::uint64 state;
};

juce::String licenceText()
{
    juce::String text;
    text << "LUMBRA END USER LICENCE AGREEMENT\r\n\r\n"
         << "Please read this agreement carefully before installing Lumbra. By pressing \"I Agree\" you accept "
            "its terms. If you do not accept them, press \"Cancel\" and nothing will be installed.\r\n\r\n";
    const char* const clauses[] = {
        "Grant. Tessarine grants you a personal, non-exclusive, non-transferable licence to install and use "
        "Lumbra on computers that you own or control, for making, mixing and performing audio.",
        "Content library. The impulse files of the content library may be used in your own productions, "
        "commercial or not. You may not redistribute them as files, alone or in a collection.",
        "Restrictions. You may not rent, lease, sublicense or resell Lumbra, nor remove any notice of "
        "ownership from it. Reverse engineering is not allowed except where the law permits it.",
        "Updates. Updates that Tessarine provides replace the version they update and are covered by this "
        "agreement unless they come with an agreement of their own.",
        "Warranty. Lumbra is provided as it is. Tessarine does not warrant that it is free of errors or that "
        "it will run without interruption on every computer and in every host.",
        "Liability. Tessarine is not liable for lost data, lost profits or any indirect damage arising from "
        "the use of Lumbra, to the extent that the law allows such a limit.",
        "Termination. This licence ends when you break its terms. You must then remove Lumbra and all copies "
        "of it from your computers.",
        "Law. This agreement is governed by the law of the country where Tessarine has its seat." };
    int number = 1;
    for (auto* clause : clauses)
        text << number++ << ". " << clause << "\r\n\r\n";
    text << "Lumbra is a demonstration product made for testing this installer. Its plug-in files contain "
            "made-up bytes and do not load in any host.\r\n";
    return text;
}

juce::String logoSvg()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="600" height="120" viewBox="0 0 600 120">
  <rect x="0" y="0" width="600" height="120" fill="none"/>
  <g fill="#F2B544">
    <circle cx="60" cy="60" r="44"/>
  </g>
  <path d="M 24 60 Q 42 18 60 60 T 96 60" stroke="#001F36" stroke-width="9" fill="none"/>
  <g fill="#FFFFFF">
    <rect x="130" y="22" width="14" height="76"/>
    <rect x="130" y="84" width="50" height="14"/>
    <path d="M 195 40 h 14 v 40 a 12 12 0 0 0 24 0 v -40 h 14 v 40 a 26 26 0 0 1 -52 0 z"/>
    <path d="M 262 98 V 40 h 13 v 6 a 20 20 0 0 1 32 4 a 20 20 0 0 1 36 12 V 98 h -14 V 62 a 8 8 0 0 0 -16 0 V 98 h -14 V 62 a 8 8 0 0 0 -16 0 V 98 z"/>
    <path d="M 358 22 h 14 v 24 a 26 26 0 1 1 0 44 v 8 h -14 z M 372 72 a 12 12 0 1 0 24 0 a 12 12 0 1 0 -24 0 z"/>
    <path d="M 428 98 V 40 h 14 v 10 a 22 22 0 0 1 22 -12 v 14 a 18 18 0 0 0 -22 16 V 98 z"/>
    <path d="M 508 40 a 29 29 0 1 0 0 58 a 29 29 0 0 0 14 -4 V 98 h 14 V 40 h -14 v 4 a 29 29 0 0 0 -14 -4 z M 508 54 a 15 15 0 1 1 0 30 a 15 15 0 1 1 0 -30 z"/>
  </g>
</svg>
)";
}

struct Sizes
{
    size_t plugin32, plugin64, impulseMin, impulseMax;
    int impulses = 67;
};

// The full package's proportions stretched to about `megabytes` of ZIP. Its
// entries shrink to about 0.917 of their size when deflated; the plug-in
// files grow with the package up to a cap, the impulses grow in number and
// in size by the square root of the factor each, and take what is left.
Sizes sizesForMegabytes (double megabytes)
{
    const double factor = megabytes / 168.0;
    const double unpacked = megabytes * 1.0e6 / 0.917;
    Sizes sizes {};
    sizes.plugin32 = (size_t) juce::jmin (9.0e6 * factor, 68.0e6);
    sizes.plugin64 = (size_t) juce::jmin (13.3e6 * factor, 100.0e6);
    sizes.impulses = juce::jmax (1, juce::roundToInt (67.0 * std::sqrt (factor)));
    const double impulseBytes = juce::jmax (1.0e4, unpacked - 3.0 * (double) (sizes.plugin32 + sizes.plugin64));
    const double average = impulseBytes / sizes.impulses;
    sizes.impulseMin = (size_t) (average * 0.77);
    sizes.impulseMax = (size_t) (average * 1.23);
    return sizes;
}

class PackageWriter
{
public:
    PackageWriter (juce::StringArray omitted) : omit (std::move (omitted)) {}

    void folder (const juce::String& name)
    {
        add (name, {});
    }

    void text (const juce::String& name, const juce::String& content)
    {
        add (name, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()));
    }

    void add (const juce::String& name, juce::MemoryBlock data)
    {
        for (const auto& prefix : omit)
            if (name.startsWith (prefix))
                return;
        // A fixed time keeps the archive identical from run to run.
        builder.addEntry (new juce::MemoryInputStream (std::move (data)), name.endsWith ("/") ? 0 : 6, name,
                          juce::Time (2026, 0, 15, 12, 0, 0, 0, false));
        ++count;
    }

    bool write (const juce::File& output)
    {
        output.getParentDirectory().createDirectory();
        output.deleteFile();
        juce::FileOutputStream stream (output);
        return stream.openedOk() && builder.writeToStream (stream, nullptr) && (stream.flush(), stream.getStatus().wasOk());
    }

    int count = 0;

private:
    juce::StringArray omit;
    juce::ZipFile::Builder builder;
};

void writeEntries (PackageWriter& zip, const Sizes& sizes, const Metadata& metadata)
{
    const auto& product = metadata.product;
    Noise noise (20261216);
    // Plug-in binaries compress a little, impulses hardly at all.
    const double pluginShare = 0.15;

    zip.text ("metaData/productName.txt", product);
    zip.text ("metaData/FullName.txt", metadata.fullName);
    zip.text ("metaData/productNameAdd.txt", "FullVersion");
    zip.text ("metaData/version.txt", metadata.version);
    zip.text ("metaData/license.txt", licenceText());
    zip.text ("metaData/logo.svg", metadata.logo.isNotEmpty() ? metadata.logo : logoSvg());

    zip.add ("VST 32bit/" + product + ".dll", noise.bytes (sizes.plugin32, pluginShare));
    zip.add ("VST 64bit/" + product + ".dll", noise.bytes (sizes.plugin64, pluginShare));
    zip.add ("VST3 32bit/" + product + ".vst3", noise.bytes (sizes.plugin32, pluginShare));
    zip.add ("VST3 64bit/" + product + ".vst3", noise.bytes (sizes.plugin64, pluginShare));

    const auto bundle = "AAX/" + product + ".aaxplugin/";
    zip.folder (bundle);
    zip.folder (bundle + "Contents/");
    zip.folder (bundle + "Contents/Resources/");
    zip.folder (bundle + "Contents/Win32/");
    zip.add (bundle + "Contents/Win32/" + product + ".aaxplugin", noise.bytes (sizes.plugin32, pluginShare));
    zip.folder (bundle + "Contents/x64/");
    zip.add (bundle + "Contents/x64/" + product + ".aaxplugin", noise.bytes (sizes.plugin64, pluginShare));
    zip.text (bundle + "desktop.ini", "[.ShellClassInfo]\r\nIconResource=PlugIn.ico,0\r\n");
    zip.add (bundle + "PlugIn.ico", noise.bytes (4286, 0.8));

    zip.folder ("ContentLibrary/");
    juce::StringArray impulses;
    const char* const rooms[] = { "Hall", "Chamber", "Plate", "Room", "Church", "Spring", "Cave", "Stage" };
    for (int i = 0; i < sizes.impulses; ++i)
    {
        const auto name = juce::String (rooms[i % 8]) + " " + juce::String (i / 8 + 1).paddedLeft ('0', 2) + ".lumbra";
        impulses.add (name);
        const auto span = sizes.impulseMax - sizes.impulseMin;
        zip.add ("ContentLibrary/" + name, noise.bytes (sizes.impulseMin + (size_t) (noise.next() % (span + 1)), 0.05));
    }
    for (int i = 0; i < 6; ++i)
        zip.text ("ContentLibrary/Legacy " + juce::String (i + 1) + ".lumbra_relocated",
                  impulses[i * impulses.size() / 6]);
    zip.text ("ContentLibrary/Important information about this folder.txt",
              "This folder holds the impulse files of Lumbra. Files that you add here yourself are kept "
              "when Lumbra is updated or removed.\r\n");

    zip.text ("Install Info.txt", "Run the installer and follow the steps on the screen.\r\n");
    zip.text ("Read this before you install.txt",
              "Close every audio application before you install Lumbra.\r\n");
}
}

int main (int argc, char* argv[])
{
    juce::String size = "small";
    double megabytes = 0;
    juce::StringArray omit;
    juce::File output;
    Metadata metadata;
    bool usable = true;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue)
            size = argv[++i];
        else if (arg == "--size-mb" && hasValue)
        {
            size = "mb";
            megabytes = juce::String (argv[++i]).getDoubleValue();
        }
        else if (arg == "--omit" && hasValue)
            omit.add (argv[++i]);
        else if (arg == "--product" && hasValue)
            metadata.product = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--full-name" && hasValue)
            metadata.fullName = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--version" && hasValue)
            metadata.version = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--logo" && hasValue)
        {
            const auto logo = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i]));
            metadata.logo = logo.loadFileAsString();
            usable = usable && metadata.logo.isNotEmpty();
        }
        else if (! arg.startsWith ("--") && output == juce::File())
            output = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
            output = juce::File();
    }

    if (! usable || output == juce::File() || (size != "small" && size != "full" && ! (size == "mb" && megabytes >= 1.0)))
    {
        std::cerr << "usage: plugwright_make_demo_package [--size small|full | --size-mb N] [--omit PREFIX]...\n"
                     "         [--product NAME] [--full-name TEXT] [--version TEXT] [--logo FILE] OUTPUT.zip\n";
        return 2;
    }

    // The full-scale package is about 168 MB with a largest single file of
    // about 13.3 MB; the small one keeps builds quick.
    const Sizes sizes = size == "mb"     ? sizesForMegabytes (megabytes)
                      : size == "full"   ? Sizes { 9000000, 13300000, 1335000, 2135000 }
                                         : Sizes { 140000, 210000, 16000, 28000 };
    PackageWriter zip (omit);
    writeEntries (zip, sizes, metadata);
    if (! zip.write (output))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "wrote " << output.getFullPathName() << ": " << zip.count << " entries, "
              << output.getSize() << " bytes\n";
    return 0;
}
