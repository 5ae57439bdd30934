#include "support/test_package.h"
#include "tools/package_maker.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <set>

#include <cstdio>
#include <unistd.h>

namespace
{
// A ZIP as other tools write them: names as raw bytes with or without the
// UTF-8 flag, extra fields, entries in any order. Written with minizip, as
// the maker does, but every field chosen by the test.
struct ForeignEntry
{
    std::string rawName;
    std::string content = {};
    juce::uint16 flags = 0;
    std::string extraField = {};
    bool isLink = false;
};

juce::MemoryBlock foreignZip (const std::vector<ForeignEntry>& entries)
{
    juce::TemporaryFile temp (".zip");
    auto zip = zipOpen64 (temp.getFile().getFullPathName().toRawUTF8(), APPEND_STATUS_CREATE);
    for (const auto& e : entries)
    {
        zip_fileinfo info {};
        info.dosDate = 0x00210000;
        info.external_fa = e.isLink ? 0xA1FF0000u : 0;
        zipOpenNewFileInZip4_64 (zip, e.rawName.c_str(), &info, nullptr, 0, e.extraField.data(), (uInt) e.extraField.size(),
                                 nullptr, e.content.empty() ? 0 : Z_DEFLATED, 6, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                 nullptr, 0, e.isLink ? 0x0314 : 0x0014, e.flags, 0);
        zipWriteInFileInZip (zip, e.content.data(), (unsigned) e.content.size());
        zipCloseFileInZip (zip);
    }
    zipClose (zip, nullptr);
    juce::MemoryBlock bytes;
    temp.getFile().loadFileAsData (bytes);
    return bytes;
}

std::string bytesOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

std::string utf8Of (const juce::String& text)
{
    return text.toStdString();
}

// Every entry of the demo package, without its folder entries and with the
// names given as raw bytes: what `zip -r -D` makes of a package tree.
std::vector<ForeignEntry> demoWithoutFolders()
{
    std::vector<ForeignEntry> entries;
    const auto demo = TestPackage::demo();
    juce::MemoryInputStream input (demo.getZip(), false);
    juce::ZipFile reader (input);
    for (int i = 0; i < reader.getNumEntries(); ++i)
    {
        const auto* e = reader.getEntry (i);
        if (e->filename.endsWithChar ('/'))
            continue;
        entries.push_back ({ utf8Of (e->filename), bytesOf (demo.contentOf (e->filename)) });
    }
    return entries;
}

std::string describe (const PackageCheckResult& result)
{
    juce::String text;
    for (const auto& p : result.problems)
        text << p.toLine() << "\n";
    return text.isEmpty() ? "(no problems)" : text.toStdString();
}

// What the maker does with a ZIP given with --from: read, normalise, write.
struct Made
{
    PackageContents contents;
    juce::MemoryBlock zip;
    PackageCheckResult check;
    juce::StringArray refusals;
};

Made remake (const juce::MemoryBlock& input)
{
    Made made;
    addZip (made.contents, input, "input.zip");
    normaliseEntries (made.contents);
    juce::TemporaryFile temp (".zip");
    EXPECT_TRUE (writePackageZip (made.contents.entries, temp.getFile(), packageDosDateTime()));
    temp.getFile().loadFileAsData (made.zip);
    made.check = checkPackage (made.zip);
    made.refusals = reviewPackage (made.contents.entries, made.check);
    return made;
}

juce::StringArray namesIn (const juce::MemoryBlock& zip)
{
    PackageCheckResult ignored;
    juce::StringArray names;
    for (const auto& record : readZipDirectory (zip, ignored))
        names.add (juce::String::fromUTF8 (static_cast<const char*> (record.rawName.getData()), (int) record.rawName.getSize()));
    return names;
}

// Every folder that holds an entry has its own entry, earlier in the list.
void expectFoldersBeforeContents (const juce::StringArray& names)
{
    std::set<juce::String> seen;
    for (const auto& name : names)
    {
        for (int slash = name.indexOfChar ('/'); slash >= 0 && slash < name.length() - 1; slash = name.indexOfChar (slash + 1, '/'))
        {
            EXPECT_EQ (seen.count (name.substring (0, slash + 1)), 1u) << name.toStdString() << " comes before its folder";
        }
        if (name.endsWithChar ('/'))
        {
            EXPECT_TRUE (seen.insert (name).second) << name.toStdString() << " listed twice";
        }
    }
}

//==============================================================================
// Names as stored by other tools, and what the maker reads in them.

std::string unicodePathField (const std::string& rawName, const std::string& utf8Name, juce::uint32 crcAdjust = 0)
{
    const auto crc = (juce::uint32) crc32 (0, reinterpret_cast<const Bytef*> (rawName.data()), (uInt) rawName.size()) + crcAdjust;
    std::string field = "\x75\x70";
    const auto length = (juce::uint16) (5 + utf8Name.size());
    field += (char) (length & 0xff);
    field += (char) (length >> 8);
    field += '\x01';
    for (int i = 0; i < 4; ++i)
        field += (char) ((crc >> (8 * i)) & 0xff);
    return field + utf8Name;
}

struct NameCase
{
    const char* what;
    std::string raw;
    juce::uint16 flags;
    std::string extra;
    const char* expected;   // UTF-8; nullptr: refused
    bool convertedFrom437;
};

const NameCase nameCases[] = {
    { "code page 437 without the flag", "ContentLibrary/Caf\x82 Hall.echo", 0, {}, "ContentLibrary/Caf\xc3\xa9 Hall.echo", true },
    { "code page 437 capitals and box drawing", "\x8e\x99\x9a \xc9\xcd\xbb.txt", 0, {}, "\xc3\x84\xc3\x96\xc3\x9c \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97.txt", true },
    { "UTF-8 without the flag, as zip tools on Unix write it", "Caf\xc3\xa9.txt", 0, {}, "Caf\xc3\xa9.txt", false },
    { "ASCII without the flag", "VST 32bit/Lumbra.dll", 0, {}, "VST 32bit/Lumbra.dll", false },
    { "UTF-8 with the flag", "\xc3\x9c" "berraum.echo", 0x800, {}, "\xc3\x9c" "berraum.echo", false },
    { "flagged but not UTF-8", "Caf\x82.txt", 0x800, {}, nullptr, false },
    { "flagged overlong slash", "a\xc0\xaf" "b", 0x800, {}, nullptr, false },
    { "flagged UTF-16 surrogate", "a\xed\xa0\x80" "b", 0x800, {}, nullptr, false },
    { "flagged but cut short", "Caf\xc3", 0x800, {}, nullptr, false },
    { "Unicode path field of this name", "Caf\x82.txt", 0, unicodePathField ("Caf\x82.txt", "Caf\xc3\xa8.txt"), "Caf\xc3\xa8.txt", false },
    { "Unicode path field of another name", "Caf\x82.txt", 0, unicodePathField ("Caf\x82.txt", "Caf\xc3\xa8.txt", 1), "Caf\xc3\xa9.txt", true },
    { "NUL byte", std::string ("a\0b", 3), 0, {}, nullptr, false },
};

void PrintTo (const NameCase& c, std::ostream* os) { *os << c.what; }

class EntryNames : public ::testing::TestWithParam<NameCase> {};

TEST_P (EntryNames, AreReadAsTheirToolMeantThem)
{
    const auto& c = GetParam();
    ZipDirectoryRecord record;
    record.rawName.append (c.raw.data(), c.raw.size());
    record.flags = c.flags;
    record.extraField.append (c.extra.data(), c.extra.size());

    bool converted = true;
    const auto name = decodeEntryName (record, converted);
    if (c.expected == nullptr)
    {
        EXPECT_FALSE (name.has_value()) << utf8Of (name.value_or ("?"));
        return;
    }
    ASSERT_TRUE (name.has_value());
    EXPECT_EQ (utf8Of (*name), std::string (c.expected));
    EXPECT_EQ (converted, c.convertedFrom437);
}

INSTANTIATE_TEST_SUITE_P (Stored, EntryNames, ::testing::ValuesIn (nameCases),
                          [] (const auto& info) { return "case" + std::to_string (info.index); });

//==============================================================================
// Packages that the checker refuses and the maker puts right.

TEST (PackageMaker, ZipWithoutFolderEntriesGetsThemBeforeTheirContents)
{
    const auto input = foreignZip (demoWithoutFolders());
    ASSERT_TRUE (checkPackage (input).hasErrors()) << "the fixture should be refused as it is";

    const auto made = remake (input);
    EXPECT_TRUE (made.contents.problems.isEmpty()) << made.contents.problems.joinIntoString ("\n");
    EXPECT_TRUE (made.refusals.isEmpty()) << made.refusals.joinIntoString ("\n");
    EXPECT_FALSE (made.check.hasErrors()) << describe (made.check);

    const auto names = namesIn (made.zip);
    expectFoldersBeforeContents (names);
    for (const auto* folder : { "metaData/", "VST 32bit/", "AAX/", "AAX/Lumbra.aaxplugin/", "AAX/Lumbra.aaxplugin/Contents/x64/",
                                "ContentLibrary/" })
        EXPECT_TRUE (names.contains (folder)) << folder;
    // metaData, the four plug-in folders, AAX, the bundle with Contents, Win32
    // and x64, and ContentLibrary; the bundle's empty Resources folder has no
    // file left to reveal it.
    EXPECT_EQ (made.contents.foldersAdded, 11);
    EXPECT_EQ (names.size(), (int) demoWithoutFolders().size() + 11);
}

TEST (PackageMaker, FoldersListedLateAndDotSlashNamesAreTidied)
{
    std::vector<ForeignEntry> entries;
    for (auto e : demoWithoutFolders())
    {
        e.rawName = "./" + e.rawName;
        entries.push_back (e);
    }
    // The bundle's folders after their contents, one of them with a backslash.
    entries.push_back ({ "./AAX/Lumbra.aaxplugin/Contents/x64/", {} });
    entries.push_back ({ "AAX\\Lumbra.aaxplugin\\", {} });
    entries.push_back ({ "./", {} });

    const auto made = remake (foreignZip (entries));
    EXPECT_FALSE (made.check.hasErrors()) << describe (made.check);
    EXPECT_TRUE (made.refusals.isEmpty()) << made.refusals.joinIntoString ("\n");

    const auto names = namesIn (made.zip);
    expectFoldersBeforeContents (names);
    for (const auto& name : names)
    {
        EXPECT_FALSE (name.startsWith (".") || name.containsChar ('\\')) << name.toStdString();
    }
    EXPECT_EQ (names.indexOf ("AAX/Lumbra.aaxplugin/") + 1, names.indexOf ("AAX/Lumbra.aaxplugin/Contents/"));
}

TEST (PackageMaker, CodePage437NamesBecomeFlaggedUtf8)
{
    auto entries = demoWithoutFolders();
    entries.push_back ({ "ContentLibrary/Caf\x82 Hall.lumbra", "impulse" });
    entries.push_back ({ "ContentLibrary/\x8e" "hre.lumbra", "impulse 2" });
    const auto input = foreignZip (entries);

    const auto made = remake (input);
    EXPECT_EQ (made.contents.namesFrom437, 2);
    EXPECT_FALSE (made.check.hasErrors()) << describe (made.check);

    PackageCheckResult ignored;
    for (const auto& record : readZipDirectory (made.zip, ignored))
        EXPECT_NE (record.flags & 0x800, 0) << "every name carries the UTF-8 flag";

    juce::MemoryInputStream stream (made.zip, false);
    juce::ZipFile reader (stream);
    const auto* cafe = reader.getEntry (juce::String::fromUTF8 ("ContentLibrary/Caf\xc3\xa9 Hall.lumbra"));
    ASSERT_NE (cafe, nullptr);
    ASSERT_NE (reader.getEntry (juce::String::fromUTF8 ("ContentLibrary/\xc3\x84hre.lumbra")), nullptr);
    std::unique_ptr<juce::InputStream> content (reader.createStreamForEntry (*cafe));
    EXPECT_EQ (content->readEntireStreamAsString(), "impulse");
}

//==============================================================================
// What the maker refuses, in the checker's words where the checker looks.

struct RefusalCase
{
    const char* what;
    ForeignEntry entry;
    const char* line;   // the start of the refusing line
};

const RefusalCase refusalCases[] = {
    { "a name above the archive", { "../evil.txt", "x" },
      "error: ../evil.txt points outside the package" },
    { "an absolute name", { "/etc/evil.txt", "x" },
      "error: /etc/evil.txt points outside the package" },
    { "a bundle entry that climbs out", { "AAX/Lumbra.aaxplugin/Contents/../../../evil.txt", "x" },
      "error: AAX/Lumbra.aaxplugin/Contents/../../../evil.txt points outside AAX/Lumbra.aaxplugin/" },
    { "a library link out of its folder", { "ContentLibrary/passwd", "../../etc/passwd", 0, {}, true },
      "error: ContentLibrary/passwd is a link to \"../../etc/passwd\", not to a file beside it: the installer refuses the link" },
    { "a link as a single-file item", { "Install Info.lnk", "Install Info.txt", 0, {}, true },
      "error: Install Info.lnk is a symbolic link outside the AAX bundle and the content library" },
};

void PrintTo (const RefusalCase& c, std::ostream* os) { *os << c.what; }

class PackageMakerRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P (PackageMakerRefusal, NamesTheEntry)
{
    auto entries = demoWithoutFolders();
    entries.push_back (GetParam().entry);
    const auto made = remake (foreignZip (entries));
    ASSERT_FALSE (made.refusals.isEmpty());
    EXPECT_TRUE (made.refusals[0].startsWith (GetParam().line)) << made.refusals.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Unsafe, PackageMakerRefusal, ::testing::ValuesIn (refusalCases),
                          [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (PackageMaker, LinkBesideItsTargetStaysALink)
{
    auto entries = demoWithoutFolders();
    entries.push_back ({ "AAX/Lumbra.aaxplugin/Contents/x64/Latest.aaxplugin", "Lumbra.aaxplugin", 0, {}, true });
    const auto made = remake (foreignZip (entries));
    EXPECT_TRUE (made.refusals.isEmpty()) << made.refusals.joinIntoString ("\n");

    juce::MemoryInputStream stream (made.zip, false);
    juce::ZipFile reader (stream);
    const auto* link = reader.getEntry ("AAX/Lumbra.aaxplugin/Contents/x64/Latest.aaxplugin");
    ASSERT_NE (link, nullptr);
    EXPECT_TRUE (link->isSymbolicLink);
    EXPECT_FALSE (reader.getEntry ("AAX/Lumbra.aaxplugin/Contents/x64/Lumbra.aaxplugin")->isSymbolicLink);
}

TEST (PackageMaker, DamagedInputIsRefused)
{
    auto zip = foreignZip ({ { "metaData/version.txt", "1.2.3 and a bit more text to deflate" } });
    // Flip a bit of the deflated data, behind the 30-byte header and the name.
    zip[52] = (char) (zip[52] ^ 0x10);
    PackageContents contents;
    addZip (contents, zip, "input.zip");
    ASSERT_EQ (contents.problems.size(), 1);
    EXPECT_TRUE (contents.problems[0].startsWith ("metaData/version.txt is damaged")) << contents.problems[0];
    EXPECT_TRUE (contents.entries.empty());
}

//==============================================================================
// How entries are stored.

TEST (PackageMaker, StoresWhatDeflateCannotShrinkAndDeflatesTheRest)
{
    juce::Random random (42);
    juce::MemoryBlock noise (100000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    juce::MemoryBlock text;
    for (int i = 0; i < 2000; ++i)
        text.append ("Impulse response of a large hall. ", 34);

    juce::MemoryBlock deflated;
    EXPECT_EQ (chooseStorage (noise, deflated), StorageMethod::stored);
    EXPECT_EQ (chooseStorage (text, deflated), StorageMethod::deflated);
    EXPECT_LT (deflated.getSize(), text.getSize() / 10);
    EXPECT_EQ (chooseStorage ({}, deflated), StorageMethod::stored);

    juce::TemporaryFile temp (".zip");
    ASSERT_TRUE (writePackageZip ({ { "noise.lumbra", noise, false }, { "notes.txt", text, false } }, temp.getFile(), 0x00210000));
    juce::MemoryBlock zip;
    temp.getFile().loadFileAsData (zip);
    PackageCheckResult ignored;
    const auto records = readZipDirectory (zip, ignored);
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].method, 0);
    EXPECT_EQ (records[1].method, 8);

    // Both read back unchanged through the installer's reader.
    juce::MemoryInputStream stream (zip, false);
    juce::ZipFile reader (stream);
    for (const auto& [index, expected] : { std::pair<int, const juce::MemoryBlock*> { 0, &noise }, { 1, &text } })
    {
        std::unique_ptr<juce::InputStream> in (reader.createStreamForEntry (index));
        juce::MemoryBlock read;
        in->readIntoMemoryBlock (read);
        EXPECT_EQ (read, *expected) << index;
    }
}

TEST (PackageMaker, EntryTimesComeFromSourceDateEpochOrAFixedDate)
{
    const auto previous = juce::SystemStats::getEnvironmentVariable ("SOURCE_DATE_EPOCH", {});
    unsetenv ("SOURCE_DATE_EPOCH");
    EXPECT_EQ (packageDosDateTime(), 0x00210000u);   // 1980-01-01 00:00:00
    setenv ("SOURCE_DATE_EPOCH", "1700000000", 1);   // 2023-11-14 22:13:20 UTC
    EXPECT_EQ (packageDosDateTime(), 0x576EB1AAu);
    setenv ("SOURCE_DATE_EPOCH", "not a number", 1);
    EXPECT_EQ (packageDosDateTime(), 0x00210000u);
    if (previous.isNotEmpty())
        setenv ("SOURCE_DATE_EPOCH", previous.toRawUTF8(), 1);
    else
        unsetenv ("SOURCE_DATE_EPOCH");
}

TEST (PackageMaker, SameEntriesGiveTheSameBytes)
{
    const std::vector<PackageEntry> entries { { "a/", {}, false }, { "a/b.txt", juce::MemoryBlock ("hello hello hello", 17), false } };
    juce::TemporaryFile first (".zip"), second (".zip");
    ASSERT_TRUE (writePackageZip (entries, first.getFile(), packageDosDateTime()));
    ASSERT_TRUE (writePackageZip (entries, second.getFile(), packageDosDateTime()));
    juce::MemoryBlock a, b;
    first.getFile().loadFileAsData (a);
    second.getFile().loadFileAsData (b);
    EXPECT_EQ (a, b);
}
}

//==============================================================================
// The command-line tool, run on a staging tree as a maker's build runs it.
namespace
{
class MakePackageTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("plugwright-make-package");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        stage = folder.getChildFile ("stage");
        put ("licence.txt", "Licence text");
        put ("logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>");
        put ("out/reverb-vst64.so", "vst 64 binary");
        put ("out/Reverb.vst3/Contents/x86_64-win/Reverb.vst3", "vst3 64 binary");
        put ("out/Reverb.vst3/Contents/Resources/moduleinfo.json", "{}");
        put ("out/Reverb.aaxplugin/Contents/x64/Reverb.aaxplugin", "aax binary");
        put ("out/Reverb.aaxplugin/desktop.ini", "[.ShellClassInfo]");
        put ("impulses/Hall.rvb", "hall");
        put ("impulses/Rooms/Small.rvb", "small room");
        put ("Read me.txt", "read me");
    }

    void TearDown() override { folder.deleteRecursively(); }

    void put (const juce::String& path, const juce::String& content) const
    {
        const auto file = stage.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
    }

    juce::String at (const juce::String& path) const { return stage.getChildFile (path).getFullPathName(); }

    juce::StringArray fullOptions() const
    {
        return { "--product", "Reverb", "--edition", "Studio", "--version", "1.0.0", "--licence", at ("licence.txt"),
                 "--logo", at ("logo.svg"), "--vst-64", at ("out/reverb-vst64.so"), "--vst3-64", at ("out/Reverb.vst3"),
                 "--aax", at ("out/Reverb.aaxplugin"), "--library", at ("impulses"), "--extra", at ("Read me.txt") };
    }

    struct Run
    {
        int exitCode;
        juce::String output;
    };

    static Run run (const juce::File& output, const juce::StringArray& arguments)
    {
        juce::StringArray command (juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                       .getSiblingFile ("plugwright_make_package").getFullPathName());
        if (output != juce::File())
            command.add (output.getFullPathName());
        command.addArray (arguments);
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut))
            return { -1, "could not start " + command[0] + ": build plugwright_make_package first" };
        const auto text = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { (int) process.getExitCode(), text };
    }

    static juce::String entryText (const juce::MemoryBlock& zip, const juce::String& name)
    {
        juce::MemoryInputStream stream (zip, false);
        juce::ZipFile reader (stream);
        const auto* entry = reader.getEntry (name);
        if (entry == nullptr)
            return "(missing)";
        std::unique_ptr<juce::InputStream> in (reader.createStreamForEntry (*entry));
        return in->readEntireStreamAsString();
    }

    juce::File folder, stage;
};

TEST_F (MakePackageTool, MakesAnAcceptedPackageFromBuildOutputs)
{
    const auto out = folder.getChildFile ("Reverb.zip");
    out.replaceWithText ("an older package");
    const auto made = run (out, fullOptions());
    ASSERT_EQ (made.exitCode, 0) << made.output;

    juce::MemoryBlock zip;
    ASSERT_TRUE (out.loadFileAsData (zip));
    const auto check = checkPackage (zip);
    EXPECT_FALSE (check.hasErrors()) << describe (check);
    expectFoldersBeforeContents (namesIn (zip));

    EXPECT_EQ (entryText (zip, "VST 64bit/Reverb.dll"), "vst 64 binary");
    // The binary of the bundle, not the bundle.
    EXPECT_EQ (entryText (zip, "VST3 64bit/Reverb.vst3"), "vst3 64 binary");
    EXPECT_EQ (entryText (zip, "AAX/Reverb.aaxplugin/Contents/x64/Reverb.aaxplugin"), "aax binary");
    EXPECT_EQ (entryText (zip, "ContentLibrary/Rooms/Small.rvb"), "small room");
    EXPECT_EQ (entryText (zip, "Read me.txt"), "read me");
    EXPECT_EQ (entryText (zip, "metaData/productNameAdd.txt"), "Studio");
    EXPECT_EQ (entryText (zip, "metaData/FullName.txt"), "");
    EXPECT_FALSE (folder.getChildFile ("Reverb.zip.partial").exists());
}

TEST_F (MakePackageTool, RefusedPackageIsNotWritten)
{
    // A library link that leaves the library, in a package folder given with --from.
    const auto tree = folder.getChildFile ("tree");
    ASSERT_EQ (run (folder.getChildFile ("first.zip"), fullOptions()).exitCode, 0);
    juce::ZipFile (folder.getChildFile ("first.zip")).uncompressTo (tree);
    ASSERT_TRUE (juce::File ("/etc/hostname").createSymbolicLink (tree.getChildFile ("ContentLibrary/host"), true));

    const auto out = folder.getChildFile ("refused.zip");
    const auto refused = run (out, { "--from", tree.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("error: ContentLibrary/host is a link to \"/etc/hostname\", not to a file beside it"))
        << refused.output;
    EXPECT_FALSE (out.exists());
    EXPECT_FALSE (folder.getChildFile ("refused.zip.partial").exists());

    // The same tree without the link comes out as it went in.
    tree.getChildFile ("ContentLibrary/host").deleteFile();
    const auto again = run (folder.getChildFile ("again.zip"), { "--from", tree.getFullPathName() });
    EXPECT_EQ (again.exitCode, 0) << again.output;
}

TEST_F (MakePackageTool, UsageAndMissingInputs)
{
    const auto out = folder.getChildFile ("p.zip");
    auto withoutLicence = fullOptions();
    withoutLicence.removeRange (withoutLicence.indexOf ("--licence"), 2);

    const struct
    {
        const char* what;
        juce::File output;
        juce::StringArray arguments;
        int exitCode;
        const char* firstLine;   // of the standard output, when it matters
    } cases[] = {
        { "no output", {}, { "--product", "Reverb" }, 2, nullptr },
        { "output not a ZIP", folder.getChildFile ("p.txt"), { "--product", "Reverb" }, 2, nullptr },
        { "unknown option", out, { "--product", "Reverb", "--vst-48", "x" }, 2, nullptr },
        { "option given twice", out, { "--product", "Reverb", "--product", "Other" }, 2, nullptr },
        { "plug-in without a product name", out, { "--vst-64", at ("out/reverb-vst64.so") }, 2, nullptr },
        { "unreadable plug-in", out, { "--product", "Reverb", "--vst-64", at ("out/none.so") }, 1,
          "error: cannot read " },
        { "VST3 folder that is no bundle", out, { "--product", "Reverb", "--vst3-64", at ("impulses") }, 1,
          "error: " },
        { "no licence", out, withoutLicence, 1,
          "error: metaData/license.txt missing: the installer reports \"missing licenseTxt\" and quits with exit code 2003" },
    };
    for (const auto& c : cases)
    {
        const auto result = run (c.output, c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.what << "\n" << result.output;
        if (c.firstLine != nullptr)
        {
            EXPECT_TRUE (result.output.startsWith (c.firstLine)) << c.what << "\n" << result.output;
        }
        EXPECT_FALSE (out.exists()) << c.what;
    }
}
}

namespace
{
TEST (PackageMaker, FolderTreeNamesThatAreNotUtf8AreRefusedUnread)
{
    juce::TemporaryFile temp;
    const auto root = temp.getFile();
    ASSERT_TRUE (root.getChildFile ("ContentLibrary").createDirectory().wasOk());
    root.getChildFile ("ContentLibrary/Plain.lumbra").replaceWithText ("plain");
    // A name in code page 437 (0x82 is "é"), as a copy from an old volume leaves it.
    const auto raw = root.getChildFile ("ContentLibrary").getFullPathName().toStdString() + "/Caf\x82.lumbra";
    {
        std::unique_ptr<FILE, int (*) (FILE*)> file (std::fopen (raw.c_str(), "w"), std::fclose);
        ASSERT_NE (file, nullptr);
    }
    ASSERT_EQ (::symlink ("Caf\xe9.lumbra", (root.getChildFile ("ContentLibrary").getFullPathName().toStdString() + "/Link.lumbra").c_str()), 0);

    PackageContents contents;
    addTree (contents, root, {});
    ASSERT_EQ (contents.problems.size(), 2) << contents.problems.joinIntoString ("\n");
    EXPECT_TRUE (contents.problems[0].endsWith (juce::String::fromUTF8 ("ContentLibrary/Caf\xef\xbf\xbd.lumbra has a name or link target that is not valid UTF-8 (a legacy code page?): rename it")))
        << contents.problems[0];
    EXPECT_TRUE (contents.problems[1].contains ("ContentLibrary/Link.lumbra has a name or link target")) << contents.problems[1];
    juce::StringArray names;
    for (const auto& e : contents.entries)
        names.add (e.name);
    EXPECT_EQ (names, juce::StringArray ({ "ContentLibrary/", "ContentLibrary/Plain.lumbra" }));
}
}
