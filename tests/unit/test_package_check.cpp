/*
 * Tests checkPackage. It reads a package zip and reports each problem with a kind, an entry, a
 * severity, the installer's exit code and one line of text, along with the targets it found and
 * the size counts. The Defect table builds one broken package per row, either from TestPackage or
 * by patching a single field of the ZIP central directory. A parameterised test requires exactly
 * that problem and no unrelated kinds. Further tests cover packages that must pass, unsafe product
 * names, names in other encodings, the exact wording of one message and the summary counts, and
 * the last fixture runs the built command-line tools as child processes.
 */
#include "support/test_package.h"
#include "package/utf8_text.h"
#include "tools/package_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>

namespace
{
using Kind = PackageProblem::Kind;
using Severity = PackageProblem::Severity;

juce::MemoryBlock zipOf (const TestPackage& package)
{
    return package.getZip();
}

// Joins the lines of all problems for failure messages, and says "(no problems)" so an empty
// result still reads clearly.
juce::String describe (const PackageCheckResult& result)
{
    juce::String text;
    for (const auto& p : result.problems)
        text << p.toLine() << "\n";
    return text.isEmpty() ? "(no problems)" : text;
}

// True only when some problem has this kind and exactly this entry string.
bool reports (const PackageCheckResult& result, Kind kind, const juce::String& entry)
{
    for (const auto& p : result.problems)
        if (p.kind == kind && p.entry == entry)
            return true;
    return false;
}

//==============================================================================
// Byte patches of a ZIP written by juce::ZipFile::Builder.

// The central directory record of `name`.
size_t centralRecordOf (const juce::MemoryBlock& zip, const juce::String& name)
{
    // Scans every byte position for the central directory signature, then compares the name stored
    // after the 46-byte fixed part, using the name length at offset 28. With no match, the test
    // fails and offset 0 is returned.
    const auto* bytes = static_cast<const char*> (zip.getData());
    for (size_t pos = 0; pos + 46 <= zip.getSize(); ++pos)
        if (juce::ByteOrder::littleEndianInt (bytes + pos) == 0x02014b50
            && juce::String::fromUTF8 (bytes + pos + 46, juce::ByteOrder::littleEndianShort (bytes + pos + 28)) == name)
            return pos;
    ADD_FAILURE() << "no central record for " << name;
    return 0;
}

// ZIP stores multi-byte fields little-endian, so these helpers read and write them low byte first.
juce::uint16 get16 (const juce::MemoryBlock& zip, size_t at)
{
    return juce::ByteOrder::littleEndianShort (static_cast<const char*> (zip.getData()) + at);
}

juce::uint32 get32 (const juce::MemoryBlock& zip, size_t at)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (zip.getData()) + at);
}

void put32 (juce::MemoryBlock& zip, size_t at, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        zip[at + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
}

void put16 (juce::MemoryBlock& zip, size_t at, juce::uint16 value)
{
    zip[at] = (char) (value & 0xff);
    zip[at + 1] = (char) (value >> 8);
}

// The demo package with one field of one central record changed.
juce::MemoryBlock demoPatched (const juce::String& entry, std::function<void (juce::MemoryBlock&, size_t)> patch)
{
    auto zip = zipOf (TestPackage::demo());
    // The patch receives the start of the record; the rows below add central-record field offsets
    // to it: 8 flags, 10 compression method, 16 CRC-32, 20 compressed size, 24 uncompressed size,
    // and 42 the offset of the local header.
    patch (zip, centralRecordOf (zip, entry));
    return zip;
}

// The entry whose central record the byte-level rows patch.
const juce::String hall = "ContentLibrary/Hall.lumbra";

//==============================================================================
// One defect per package, and the problem it must produce. Problems of the
// kinds in `alsoReported` may follow from the same defect; nothing else may.
struct Defect
{
    const char* name;
    std::function<juce::MemoryBlock()> makeZip;
    Kind kind;
    juce::String entry;
    Severity severity;
    int exitCode;
    // Empty by default, so a row allows only its own kind.
    std::set<Kind> alsoReported = {};
};

// Lets gtest print a row by its name.
std::ostream& operator<< (std::ostream& out, const Defect& d) { return out << d.name; }

// Exit codes are 2000 to 2004 for productName, productNameAdd, version, license and logo at
// start-up, 3000 for a missing item, and 0 for every warning and every other error. Counting one
// entry more than exists gives damagedDirectory with no entry. Cutting the end record off leaves
// no zip at all, so missing metadata may be reported as well.
const Defect defects[] = {
    // Start-up: each metadata text in turn, missing or empty.
    { "ProductNameMissing", [] { return zipOf (TestPackage::demoWithout ("metaData/productName.txt")); },
      Kind::missingMetadata, "metaData/productName.txt", Severity::error, 2000 },
    { "ProductNameAddMissing", [] { return zipOf (TestPackage::demoWithout ("metaData/productNameAdd.txt")); },
      Kind::missingMetadata, "metaData/productNameAdd.txt", Severity::error, 2001 },
    { "VersionMissing", [] { return zipOf (TestPackage::demoWithout ("metaData/version.txt")); },
      Kind::missingMetadata, "metaData/version.txt", Severity::error, 2002 },
    { "LicenseMissing", [] { return zipOf (TestPackage::demoWithout ("metaData/license.txt")); },
      Kind::missingMetadata, "metaData/license.txt", Severity::error, 2003 },
    { "LogoMissing", [] { return zipOf (TestPackage::demoWithout ("metaData/logo.svg")); },
      Kind::missingMetadata, "metaData/logo.svg", Severity::error, 2004 },
    { "VersionEmpty", [] { return zipOf (TestPackage::demoWithout ("metaData/version.txt").file ("metaData/version.txt", "")); },
      Kind::emptyMetadata, "metaData/version.txt", Severity::error, 2002 },
    { "LicenseEmptyUnderOtherCase", [] { return zipOf (TestPackage::demoWithout ("metaData/license.txt").file ("METADATA/License.TXT", "")); },
      Kind::emptyMetadata, "METADATA/License.TXT", Severity::error, 2003 },
    { "LogoNotAnImage", [] { return zipOf (TestPackage::demoWithout ("metaData/logo.svg").file ("metaData/logo.svg", "Lumbra logo")); },
      Kind::undecodableLogo, "metaData/logo.svg", Severity::warning, 0 },

    // Items: missing, differing in case, or pretended by a neighbouring folder.
    { "Vst3x64Missing", [] { return zipOf (TestPackage::demoWithout ("VST3 64bit/")); },
      Kind::missingItem, "VST3 64bit/Lumbra.vst3", Severity::error, 3000 },
    { "AaxMissing", [] { return zipOf (TestPackage::demoWithout ("AAX/")); },
      Kind::missingItem, "AAX/Lumbra.aaxplugin/", Severity::error, 3000 },
    { "VstItemInOtherCase", [] { return zipOf (TestPackage::demoWithout ("VST 64bit/").file ("VST 64bit/lumbra.dll", "vst")); },
      Kind::missingItem, "VST 64bit/Lumbra.dll", Severity::error, 3000 },
    { "LibraryRowFromNeighbour", [] { return zipOf (TestPackage::demoWithout ("ContentLibrary").file ("ContentLibraryX/Hall.lumbra", "x")); },
      Kind::missingItem, "ContentLibrary/", Severity::error, 3000 },
    { "EmptyPluginFile", [] { return zipOf (TestPackage::demoWithout ("VST3 32bit/").file ("VST3 32bit/Lumbra.vst3", "")); },
      Kind::emptyFile, "VST3 32bit/Lumbra.vst3", Severity::warning, 0 },

    // Extraction of folder items.
    { "DotDotSegment", [] { return zipOf (TestPackage::demo().file ("ContentLibrary/../evil.txt", "x")); },
      Kind::unsafePath, "ContentLibrary/../evil.txt", Severity::error, 0 },
    { "LeadingSlashAfterTheStrippedOne", [] { return zipOf (TestPackage::demo().file ("AAX/Lumbra.aaxplugin///evil.txt", "x")); },
      Kind::unsafePath, "AAX/Lumbra.aaxplugin///evil.txt", Severity::error, 0 },
    { "DriveLetter", [] { return zipOf (TestPackage::demo().file ("ContentLibrary/C:/evil.txt", "x")); },
      Kind::unsafePath, "ContentLibrary/C:/evil.txt", Severity::error, 0 },
    { "LinkOutOfItsFolder", [] { return zipOf (TestPackage::demo().symlink ("ContentLibrary/Hall link.lumbra", "../Hall.lumbra")); },
      Kind::unsafeLink, "ContentLibrary/Hall link.lumbra", Severity::error, 0 },
    { "FileBeforeItsFolder", [] { return zipOf (TestPackage::demo().file ("ContentLibrary/Extra/One.lumbra", "x").folder ("ContentLibrary/Extra/")); },
      Kind::missingParentFolder, "ContentLibrary/Extra/One.lumbra", Severity::error, 0 },
    { "FileWithoutFolderEntry", [] { return zipOf (TestPackage::demoWithout ("AAX/Lumbra.aaxplugin/Contents/x64/")
                                                       .file ("AAX/Lumbra.aaxplugin/Contents/x64/Lumbra.aaxplugin", "aax 64 binary")); },
      Kind::missingParentFolder, "AAX/Lumbra.aaxplugin/Contents/x64/Lumbra.aaxplugin", Severity::error, 0 },
    { "EmptyLibraryFile", [] { return zipOf (TestPackage::demo().file ("ContentLibrary/Empty.lumbra", "")); },
      Kind::emptyFile, "ContentLibrary/Empty.lumbra", Severity::warning, 0 },

    // Names.
    { "Backslashes", [] { return zipOf (TestPackage::demo().file ("Docs\\Manual.txt", "x")); },
      Kind::backslashPath, "Docs\\Manual.txt", Severity::error, 0 },
    { "NamesDifferingInCase", [] { return zipOf (TestPackage::demo().file ("ContentLibrary/hall.lumbra", "x")); },
      Kind::duplicateName, "ContentLibrary/hall.lumbra", Severity::error, 0 },

    // The archive's bytes.
    { "CrcField", [] { return demoPatched (hall, [] (auto& zip, size_t at) { put32 (zip, at + 16, get32 (zip, at + 16) ^ 1); }); },
      Kind::crcMismatch, hall, Severity::error, 0 },
    { "UncompressedSizeField", [] { return demoPatched (hall, [] (auto& zip, size_t at) { put32 (zip, at + 24, get32 (zip, at + 24) + 1); }); },
      Kind::sizeMismatch, hall, Severity::error, 0 },
    { "CompressedSizeField", [] { return demoPatched (hall, [] (auto& zip, size_t at) { put32 (zip, at + 20, get32 (zip, at + 20) - 4); }); },
      Kind::sizeMismatch, hall, Severity::error, 0 },
    { "CompressionMethod", [] { return demoPatched (hall, [] (auto& zip, size_t at) { put16 (zip, at + 10, 12); }); },
      Kind::unsupportedEntry, hall, Severity::error, 0 },
    { "EncryptedFlag", [] { return demoPatched (hall, [] (auto& zip, size_t at) { put16 (zip, at + 8, 0x0801); }); },
      Kind::unsupportedEntry, hall, Severity::error, 0 },
    { "LocalHeaderSignature", [] { return demoPatched (hall, [] (auto& zip, size_t at) { put32 (zip, get32 (zip, at + 42), 0); }); },
      Kind::badLocalHeader, hall, Severity::error, 0 },
    { "CompressedSizePastTheEnd", [] { return demoPatched (hall, [] (auto& zip, size_t at) { put32 (zip, at + 20, (juce::uint32) zip.getSize()); }); },
      Kind::badLocalHeader, hall, Severity::error, 0 },
    { "EntryCountInEndRecord", [] {
          // The end-of-central-directory record is taken to be the last 22 bytes, which holds
          // while the archive has no comment; its total entry count is at offset 10.
          auto zip = zipOf (TestPackage::demo());
          const auto end = zip.getSize() - 22;
          put16 (zip, end + 10, (juce::uint16) (get16 (zip, end + 10) + 1));
          return zip; },
      Kind::damagedDirectory, {}, Severity::error, 0 },
    { "EndRecordCutOff", [] { auto zip = zipOf (TestPackage::demo()); zip.setSize (zip.getSize() - 22); return zip; },
      Kind::notAZip, {}, Severity::error, 0, { Kind::missingMetadata } },
};

class PackageCheckDefect : public ::testing::TestWithParam<Defect>
{
};

TEST_P (PackageCheckDefect, IsReportedWithTheInstallersOutcome)
{
    const auto& defect = GetParam();
    const auto result = checkPackage (defect.makeZip());

    // When several problems match, the last one is checked.
    const PackageProblem* found = nullptr;
    for (const auto& p : result.problems)
        if (p.kind == defect.kind && p.entry == defect.entry)
            found = &p;
    // The ASSERT stops here, so found is never dereferenced as null.
    ASSERT_NE (found, nullptr) << describe (result);
    EXPECT_EQ (found->severity, defect.severity) << found->toLine();
    EXPECT_EQ (found->exitCode, defect.exitCode) << found->toLine();
    EXPECT_TRUE (found->toLine().startsWith (defect.severity == Severity::error ? "error: " : "warning: "));
    // Rows about the whole directory carry no entry, so only a named entry must appear in the
    // text.
    if (defect.entry.isNotEmpty())
    {
        EXPECT_TRUE (found->text.contains (defect.entry)) << found->toLine();
    }

    // Any other kind that is not in alsoReported fails the row.
    for (const auto& p : result.problems)
        EXPECT_TRUE (p.kind == defect.kind || defect.alsoReported.count (p.kind) > 0) << "unexpected: " << p.toLine();
    // hasErrors must follow the severity: a warning-only row has no errors, and a row with
    // alsoReported kinds counts as having errors.
    EXPECT_EQ (result.hasErrors(), defect.severity == Severity::error || ! defect.alsoReported.empty());
}

// Instances are named after each row's name, so a failure names its defect.
INSTANTIATE_TEST_SUITE_P (OneDefectEach, PackageCheckDefect, ::testing::ValuesIn (defects),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (PackageCheck, TestDemoPackageIsCleanWithAllSixTargets)
{
    // The demo must give no problems and its six targets in this fixed order, each one found.
    // Folder items are exactly those whose path ends in a slash.
    const auto result = checkPackage (zipOf (TestPackage::demo()));

    EXPECT_TRUE (result.problems.empty()) << describe (result);
    EXPECT_EQ (result.productName, "Lumbra");
    const std::pair<const char*, const char*> expected[] = { { "Content Library", "ContentLibrary/" },
                                                             { "VST 32bit", "VST 32bit/Lumbra.dll" },
                                                             { "VST 64bit", "VST 64bit/Lumbra.dll" },
                                                             { "VST3 32bit", "VST3 32bit/Lumbra.vst3" },
                                                             { "VST3 64bit", "VST3 64bit/Lumbra.vst3" },
                                                             { "AAX 64bit", "AAX/Lumbra.aaxplugin/" } };
    ASSERT_EQ (result.targets.size(), std::size (expected));
    for (size_t i = 0; i < result.targets.size(); ++i)
    {
        EXPECT_EQ (result.targets[i].name, expected[i].first);
        EXPECT_EQ (result.targets[i].itemPath, expected[i].second);
        EXPECT_TRUE (result.targets[i].itemFound);
        EXPECT_EQ (result.targets[i].isFolderItem, result.targets[i].itemPath.endsWith ("/"));
    }
}

TEST (PackageCheck, AcceptsWhatTheInstallerAccepts)
{
    // Each variant differs only slightly from a refused row: one stripped leading slash instead of
    // three, or a link to a sibling instead of one that leaves its folder. An entry outside every
    // item is never extracted. None of them may report a problem.
    const std::pair<const char*, TestPackage> packages[] = {
        { "metadata named in other case", TestPackage::demoWithout ("metaData/").file ("METADATA/PRODUCTNAME.TXT", "Lumbra")
              .file ("metadata/productnameadd.txt", "FullVersion").file ("MetaData/Version.txt", "1.0")
              .file ("metaData/LICENSE.txt", "terms").file ("metaData/Logo.SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>") },
        { "no content library", TestPackage::demoWithout ("ContentLibrary") },
        { "a folder entry making its parents too", TestPackage::demo().folder ("ContentLibrary/A/B/").file ("ContentLibrary/A/B/c.lumbra", "c")
              .file ("ContentLibrary/A/d.lumbra", "d") },
        { "one stripped leading slash", TestPackage::demo().file ("ContentLibrary//Flat.lumbra", "f") },
        { "a link to a sibling", TestPackage::demo().symlink ("ContentLibrary/Hall link.lumbra", "Hall.lumbra") },
        { "entries outside every item", TestPackage::demo().file ("../outside.txt", "never extracted") },
    };
    for (const auto& [what, package] : packages)
    {
        const auto result = checkPackage (zipOf (package));
        EXPECT_TRUE (result.problems.empty()) << what << ":\n" << describe (result);
    }
}

TEST (PackageCheck, ProductNamesThatCannotStandInAPathAreRefusedWithTheStartUpExitCode)
{
    // Line breaks, parent or drive references, either slash, a leading space, a trailing dot and a
    // control character each make a name that cannot stand as a path segment.
    for (const auto* name : { "Lumbra\r\n", "../Lumbra", "Lu/mbra", "Lu\\mbra", "C:Lumbra", " Lumbra", "Lumbra.", "..", "Lu\x01mbra" })
    {
        // CR and LF are escaped so the trace stays on one line.
        SCOPED_TRACE (juce::String (name).replace ("\r", "\\r").replace ("\n", "\\n").toStdString());
        const auto result = checkPackage (zipOf (TestPackage::demoWithout ("metaData/productName.txt")
                                                     .file ("metaData/productName.txt", name)));
        const auto found = std::find_if (result.problems.begin(), result.problems.end(),
                                         [] (const auto& p) { return p.kind == Kind::unsafeProductName; });
        ASSERT_NE (found, result.problems.end()) << describe (result);
        EXPECT_EQ (found->severity, Severity::error);
        // Refused with 2000, the same code as a missing productName.txt.
        EXPECT_EQ (found->exitCode, 2000);
        // No problem line may hold CR or LF, so a bad name cannot split the output, which has one
        // line per problem.
        for (const auto& p : result.problems)
            EXPECT_FALSE (p.toLine().containsAnyOf ("\r\n")) << p.toLine();
    }

    // Bytes that are not UTF-8 are refused the same way.
    const auto result = checkPackage (zipOf (TestPackage::demoWithout ("metaData/productName.txt")
                                                 .file ("metaData/productName.txt", juce::MemoryBlock ("Lu\xff", 3))));
    EXPECT_TRUE (reports (result, Kind::unsafeProductName, "metaData/productName.txt")) << describe (result);
}

TEST (PackageCheck, NamesThatAreNotUtf8AreErrorsThatSayHowToRemakeThePackage)
{
    // "Hall" with a code page 437 "a umlaut" (0x84), stored without the UTF-8 flag as old Windows tools do.
    auto zip = zipOf (TestPackage::demo().file ("ContentLibrary/HXll.lumbra", "x").patchBytes ("HXll", "H\x84ll"));
    auto* bytes = static_cast<char*> (zip.getData());
    // In each central record with that name, clears 0x08 in the high byte of the flags at offset
    // 9, which is bit 11 of the 16-bit flags. The 19 compared bytes are "ContentLibrary/" (15)
    // plus the four patched bytes.
    for (size_t pos = 0; pos + 46 <= zip.getSize(); ++pos)
        if (get32 (zip, pos) == 0x02014b50 && std::memcmp (bytes + pos + 46, "ContentLibrary/H\x84ll", 19) == 0)
            bytes[pos + 9] &= ~0x08;   // bit 11 of the flags
    const auto cp437 = checkPackage (zip);
    // The name under which the checker must report the entry.
    const auto badName = juce::String (juce::CharPointer_UTF8 ("ContentLibrary/H\xef\xbf\xbdll.lumbra"));
    ASSERT_TRUE (reports (cp437, Kind::badNameEncoding, badName)) << describe (cp437);
    EXPECT_TRUE (describe (cp437).contains ("code page")) << describe (cp437);
    EXPECT_TRUE (describe (cp437).contains ("Re-make the package")) << describe (cp437);
    EXPECT_TRUE (cp437.hasErrors());

    // The inputs a fuzzer found: each is read to its end and its names reported, never used.
    int inputs = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (PLUGWRIGHT_TEST_DATA).getChildFile ("fuzz-findings"), false, "a_*.zip"))
    {
        SCOPED_TRACE (entry.getFile().getFileName().toStdString());
        juce::MemoryBlock zip;
        ASSERT_TRUE (entry.getFile().loadFileAsData (zip));
        ++inputs;
        const auto result = checkPackage (zip);
        EXPECT_TRUE (result.hasErrors()) << describe (result);
        // Each reported line must be valid UTF-8, whatever bytes the names held.
        for (const auto& p : result.problems)
            EXPECT_TRUE (isValidUtf8 (p.toLine())) << p.toLine();
    }
    EXPECT_EQ (inputs, 3);
}

TEST (PackageCheck, EntriesAndLinksBelowATildeAreRefused)
{
    // A folder named ~ and a link that points to ~ are both refused.
    const auto entry = checkPackage (zipOf (TestPackage::demo().folder ("ContentLibrary/~/").file ("ContentLibrary/~/x.txt", "x")));
    EXPECT_TRUE (reports (entry, Kind::unsafePath, "ContentLibrary/~/x.txt")) << describe (entry);

    const auto link = checkPackage (zipOf (TestPackage::demo().symlink ("ContentLibrary/home", "~")));
    EXPECT_TRUE (reports (link, Kind::unsafeLink, "ContentLibrary/home")) << describe (link);
}

TEST (PackageCheck, LibraryRowFromNeighbourNamesTheEntryThatMadeIt)
{
    // Without ContentLibrary, the neighbouring ContentLibraryX still matches the plain prefix
    // "ContentLibrary", so the row appears. The message must name that entry, and it must be the
    // only problem.
    const auto result = checkPackage (zipOf (TestPackage::demoWithout ("ContentLibrary").file ("ContentLibraryX/Hall.lumbra", "x")));

    ASSERT_EQ (result.targets.front().name, "Content Library");
    EXPECT_FALSE (result.targets.front().itemFound);
    ASSERT_EQ (result.problems.size(), 1u) << describe (result);
    EXPECT_EQ (result.problems[0].toLine(),
               "error: ContentLibrary/ missing: after \"I Agree\" the Content Library row finds no entry starting with it and the "
               "installer quits with exit code 3000 (the row is there because ContentLibraryX/Hall.lumbra starts with \"ContentLibrary\")");
}

TEST (PackageCheck, SummaryCountsEntriesBytesAndBlocks)
{
    // Past two blocks, so that the count rounds up.
    juce::Random random (7);
    // 2,100,000 random bytes from a fixed seed hardly compress, so the archive passes 2,000,000
    // bytes, and its count of 1,000,000-byte blocks rounds up to 3.
    juce::MemoryBlock noise (2100000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    const auto package = TestPackage::demo().file ("ContentLibrary/Noise.lumbra", noise);
    const auto zip = zipOf (package);

    const auto result = checkPackage (zip);

    juce::MemoryInputStream input (zip, false);
    juce::ZipFile reader (input);
    // The header count starts at 22 for the end record.
    juce::int64 uncompressed = 0, headers = 22;
    for (int i = 0; i < reader.getNumEntries(); ++i)
    {
        uncompressed += reader.getEntry (i)->uncompressedSize;
        // The builder writes a 30-byte local header and a 46-byte central
        // record per entry, each with the name and nothing else.
        headers += 76 + 2 * (juce::int64) reader.getEntry (i)->filename.getNumBytesAsUTF8();
    }
    EXPECT_TRUE (result.problems.empty()) << describe (result);
    EXPECT_EQ (result.numEntries, reader.getNumEntries());
    EXPECT_EQ (result.uncompressedBytes, uncompressed);
    // The compressed bytes are therefore every archive byte that is not part of a header or
    // record.
    EXPECT_EQ (result.compressedBytes, (juce::int64) zip.getSize() - headers);
    EXPECT_EQ (result.archiveBytes, (juce::int64) zip.getSize());
    EXPECT_EQ (result.numBlocks, 3);
}

//==============================================================================
// The command-line tool and the demo package generator, run as the build runs
// them, on files in a temporary folder.
class PackageCheckTool : public ::testing::Test
{
protected:
    // createTempFile only yields an unused name; the folder itself is made here and deleted again
    // in TearDown.
    void SetUp() override
    {
        folder = juce::File::createTempFile ("plugwright-package-check");
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The tools are looked up next to the running test executable.
    static juce::File sibling (const juce::String& name)
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
    }

    struct Run
    {
        int exitCode;
        juce::String output;
    };

    // Only standard output is captured. All of it is read before waiting up to 60 seconds for the
    // exit code, and -1 marks a program that could not start.
    static Run run (const juce::String& program, const juce::StringArray& arguments)
    {
        juce::StringArray command (sibling (program).getFullPathName());
        command.addArray (arguments);
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut))
            return { -1, "could not start " + command[0] };
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { (int) process.getExitCode(), output };
    }

    juce::File write (const juce::String& name, const TestPackage& package) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (package.getZip().getData(), package.getZip().getSize());
        return file;
    }

    juce::File folder;
};

TEST_F (PackageCheckTool, GeneratedDemoPackageIsClean)
{
    const auto demo = folder.getChildFile ("demo.zip");
    // The generator has to run first; when it does not, the message names the target to build.
    ASSERT_EQ (run ("plugwright_make_demo_package", { "--size", "small", demo.getFullPathName() }).exitCode, 0)
        << "build plugwright_make_demo_package first";

    juce::MemoryBlock zip;
    ASSERT_TRUE (demo.loadFileAsData (zip));
    const auto result = checkPackage (zip);
    EXPECT_TRUE (result.problems.empty()) << describe (result);
    EXPECT_EQ (result.targets.size(), 6u);
    // The block count is the file size divided by 1,000,000, rounded up; for example, 1,200,000
    // bytes need 2 blocks.
    EXPECT_EQ (result.numBlocks, (int) ((demo.getSize() + 999999) / 1000000));

    const auto checked = run ("plugwright_check_package", { demo.getFullPathName() });
    EXPECT_EQ (checked.exitCode, 0) << checked.output;
    // Eight lines: "targets:", then one line per target, then the summary; folder items end in "
    // (folder)".
    const auto lines = juce::StringArray::fromLines (checked.output.trimEnd());
    ASSERT_EQ (lines.size(), 8) << checked.output;
    EXPECT_EQ (lines[0], "targets:");
    EXPECT_EQ (lines[5], "  VST3 64bit: VST3 64bit/Lumbra.vst3");
    EXPECT_EQ (lines[6], "  AAX 64bit: AAX/Lumbra.aaxplugin/ (folder)");
    EXPECT_EQ (lines[7], "summary: " + juce::String (result.numEntries) + " entries, " + juce::String (result.compressedBytes)
                             + " compressed bytes, " + juce::String (result.uncompressedBytes) + " uncompressed bytes, "
                             + juce::String (result.numBlocks) + " blocks of 1,000,000 bytes");
}

TEST_F (PackageCheckTool, ExitCodesAndOutput)
{
    const auto clean = write ("clean.zip", TestPackage::demo()).getFullPathName();
    const auto broken = write ("broken.zip", TestPackage::demoWithout ("metaData/version.txt")).getFullPathName();
    const auto warned = write ("warned.zip", TestPackage::demoWithout ("metaData/logo.svg").file ("metaData/logo.svg", "logo")).getFullPathName();
    const auto missing = folder.getChildFile ("missing.zip").getFullPathName();

    // The exit code is 0 for a clean or warning-only package and 1 when errors are found. It is 2
    // for a missing file, no file, two files or an unknown option. --quiet drops the targets and
    // the summary but keeps the problem lines.
    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String firstLine;   // of the standard output
    } cases[] = {
        { { "--quiet", clean }, 0, "" },
        { { clean }, 0, "targets:" },
        { { broken }, 1, "error: metaData/version.txt missing: the installer reports \"missing version\" and quits with exit code 2002" },
        { { "--quiet", broken }, 1, "error: metaData/version.txt missing: the installer reports \"missing version\" and quits with exit code 2002" },
        { { "--quiet", warned }, 0, "warning: metaData/logo.svg is not an image the installer can draw: it shows the product's full name as the logo instead" },
        { { missing }, 2, "" },
        { {}, 2, "" },
        { { clean, broken }, 2, "" },
        { { "--verbose", clean }, 2, "" },
    };
    for (const auto& c : cases)
    {
        const auto result = run ("plugwright_check_package", c.arguments);
        const auto what = c.arguments.joinIntoString (" ");
        EXPECT_EQ (result.exitCode, c.exitCode) << what << "\n" << result.output;
        // Only the first line of standard output is compared.
        EXPECT_EQ (result.output.upToFirstOccurrenceOf ("\n", false, false), c.firstLine) << what;
        if (c.arguments.contains ("--quiet"))
        {
            EXPECT_FALSE (result.output.contains ("summary:")) << what;
        }
    }
}
}
