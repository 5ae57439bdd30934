/*
 * Builds a package ZIP in memory from entries added through chained calls and serves it in
 * fixed-size blocks. Every adding call, and patchBytes, clears the built flag. getZip then
 * rebuilds the ZIP on the next request and caches it in the mutable zip until the entries change.
 * Symbolic links are written from real links in a scratch folder, and byte patches are applied to
 * the finished ZIP. demo gives a whole product layout, and demoWithout drops one prefix from it.
 */
#include "support/test_package.h"

#include <cstring>
#include <stdexcept>

#include <unistd.h>

TestPackage& TestPackage::file (const juce::String& name, const juce::String& content)
{
    // The content is the text's UTF-8 bytes without a terminating zero; an empty string gives an
    // empty entry.
    return file (name, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()));
}

TestPackage& TestPackage::file (const juce::String& name, const juce::MemoryBlock& content)
{
    entries.push_back ({ name, content, false });
    built = false;
    return *this;
}

TestPackage& TestPackage::folder (const juce::String& name)
{
    // A folder is an empty entry; getZip stores names ending in "/" at compression level 0.
    return file (name, juce::MemoryBlock());
}

TestPackage& TestPackage::symlink (const juce::String& name, const juce::String& linkTarget)
{
    entries.push_back ({ name, juce::MemoryBlock (linkTarget.toRawUTF8(), linkTarget.getNumBytesAsUTF8()), true });
    built = false;
    return *this;
}

TestPackage TestPackage::demo()
{
    TestPackage p;
    p.file ("metaData/productName.txt", "Lumbra")
     .file ("metaData/FullName.txt", "")
     .file ("metaData/productNameAdd.txt", "FullVersion")
     .file ("metaData/version.txt", "1.1.042")
     .file ("metaData/license.txt", "Licence text.\r\nSecond line.")
     .file ("metaData/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\" fill=\"#fff\"/></svg>")
     .file ("VST 32bit/Lumbra.dll", "vst 32 binary")
     .file ("VST 64bit/Lumbra.dll", "vst 64 binary")
     .file ("VST3 32bit/Lumbra.vst3", "vst3 32 binary")
     .file ("VST3 64bit/Lumbra.vst3", "vst3 64 binary")
     .folder ("AAX/Lumbra.aaxplugin/")
     .folder ("AAX/Lumbra.aaxplugin/Contents/")
     .folder ("AAX/Lumbra.aaxplugin/Contents/Resources/")
     .folder ("AAX/Lumbra.aaxplugin/Contents/Win32/")
     .file ("AAX/Lumbra.aaxplugin/Contents/Win32/Lumbra.aaxplugin", "aax 32 binary")
     .folder ("AAX/Lumbra.aaxplugin/Contents/x64/")
     .file ("AAX/Lumbra.aaxplugin/Contents/x64/Lumbra.aaxplugin", "aax 64 binary")
     .file ("AAX/Lumbra.aaxplugin/desktop.ini", "[.ShellClassInfo]")
     .file ("AAX/Lumbra.aaxplugin/PlugIn.ico", "icon")
     .folder ("ContentLibrary/")
     .file ("ContentLibrary/Hall.lumbra", "hall impulse")
     .file ("ContentLibrary/Plate.lumbra", "plate impulse")
     .file ("ContentLibrary/Old Hall.lumbra_relocated", "Hall.lumbra")
     .file ("ContentLibrary/Important information about this folder.txt", "notice")
     .file ("Install Info.txt", "info")
     .file ("Read this before you install.txt", "read me");
    return p;
}

TestPackage TestPackage::demoWithout (const juce::String& prefix)
{
    // Entries keep their demo order; patches are not copied, and demo has none.
    TestPackage all = demo(), some;
    for (const auto& e : all.entries)
        if (! e.name.startsWith (prefix))
            some.entries.push_back (e);
    return some;
}

juce::MemoryBlock TestPackage::contentOf (const juce::String& name) const
{
    for (const auto& e : entries)
        if (e.name == name)
            return e.content;
    // An unknown name and an entry given no content both give an empty block.
    return {};
}

const juce::MemoryBlock& TestPackage::getZip() const
{
    if (built)
        return zip;

    // Symbolic-link entries come from real links on disk: the framework's
    // ZIP writer marks those with the link type.
    auto scratch = juce::File::createTempFile ("plugwright-links");
    scratch.createDirectory();

    juce::ZipFile::Builder builder;
    int linkNumber = 0;
    for (const auto& e : entries)
    {
        if (e.isSymlink)
        {
            // The writer only sees a link whose target exists, so the
            // target is made too, deep enough inside the scratch folder
            // that "../" targets stay inside it.
            const auto folder = scratch.getChildFile ("a/b/c/d/link" + juce::String (linkNumber++));
            folder.createDirectory();
            const auto link = folder.getChildFile ("link");
            const auto linkTarget = e.content.toString();
            // (The framework would read a leading "~" as the home folder.)
            auto targetFile = linkTarget.startsWith ("~") ? juce::File (folder.getFullPathName() + "/" + linkTarget)
                                                          : folder.getChildFile (linkTarget);
            // Only a missing target that lies inside the scratch folder is created, as an empty
            // file; anything else is left as it is.
            if (! targetFile.exists() && targetFile.isAChildOf (scratch))
                targetFile.create();
            ::symlink (linkTarget.toRawUTF8(), link.getFullPathName().toRawUTF8());
            builder.addFile (link, 0, e.name);
        }
        else
        {
            // Names ending in "/" are stored at level 0 and files at level 6. The fixed time keeps
            // timestamps independent of when the test runs.
            builder.addEntry (new juce::MemoryInputStream (e.content, true), e.name.endsWith ("/") ? 0 : 6, e.name,
                              juce::Time (2026, 0, 1, 0, 0));
        }
    }

    // The stream writes into zip from its start instead of appending, replacing what a previous
    // build left; the flush sets the block's size to what was written before the patches scan it.
    juce::MemoryOutputStream out (zip, false);
    builder.writeToStream (out, nullptr);
    out.flush();
    scratch.deleteRecursively();

    auto* bytes = static_cast<char*> (zip.getData());
    for (const auto& [from, to] : patches)
    {
        // A patch of another length would shift every later offset held in the ZIP's headers.
        if (from.size() != to.size())
            throw std::logic_error ("a byte patch must keep the ZIP's layout");
        // Every match is replaced, so a name that appears in both its local header and the central
        // directory changes in both.
        for (size_t pos = 0; pos + from.size() <= zip.getSize(); ++pos)
            if (std::memcmp (bytes + pos, from.data(), from.size()) == 0)
                std::memcpy (bytes + pos, to.data(), to.size());
    }
    built = true;
    return zip;
}

TestPackage& TestPackage::patchBytes (const std::string& from, const std::string& to)
{
    patches.emplace_back (from, to);
    built = false;
    return *this;
}

std::vector<PackageBlock> TestPackage::getBlocks() const
{
    const auto& data = getZip();
    std::vector<PackageBlock> blocks;
    // With the default blockSize a small ZIP is one block; a blockSize of 100 splits a 250-byte
    // ZIP into blocks of 100, 100 and 50.
    for (size_t offset = 0; offset < data.getSize(); offset += blockSize)
        blocks.push_back ({ static_cast<const char*> (data.getData()) + offset,
                            juce::jmin (blockSize, data.getSize() - offset) });
    return blocks;
}
