/*
 * Tests the rules that decide whether a ZIP entry name, a link text or a product name may be used
 * below an install destination. Table cases cover relative segments, home-folder tildes, absolute
 * and drive paths, and malformed UTF-8. The fuzz test replays saved inputs from the test data
 * folder and checks every accepted result with landsInside, which compares the bytes of full paths
 * instead of reusing the rules under test.
 */
#include "engine/entry_paths.h"
#include "package/utf8_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::File findingsFolder()
{
    return juce::File (PLUGWRIGHT_TEST_DATA).getChildFile ("fuzz-findings");
}

// Where `relative` really lands below `destination`, judged on the bytes of
// the full paths rather than by the rules under test.
bool landsInside (const juce::File& destination, const juce::String& relative)
{
    // The trailing slash stops a sibling such as "itemX" from passing as inside "item".
    const std::string dest = destination.getFullPathName().toStdString() + "/";
    const std::string target = destination.getChildFile (relative).getFullPathName().toStdString();
    // The target must be strictly longer, so a path that resolves to the destination itself does
    // not count as inside.
    return target.size() > dest.size() && target.compare (0, dest.size(), dest) == 0;
}
}

TEST (EntryPaths, SegmentsThatLeaveTheDestinationAreRefused)
{
    struct Case { const char* path; bool safe; };
    // A tilde within a name passes; a segment that is just "~", with either separator, is refused
    // like "..".
    const Case cases[] = {
        { "a.txt", true },          { "Sub/a.txt", true },     { "a~b/~x", true },   { "x~", true },
        { "..", false },            { "a/../../b", false },    { "/abs", false },    { "C:/x", false },
        { "~", false },             { "~/x.txt", false },      { "a/~/x", false },   { "a\\~\\x", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSafeRelativePath (c.path), c.safe) << c.path;

    EXPECT_TRUE (isPlainSiblingName ("Hall.lumbra"));
    for (const auto* name : { "~", "..", ".", "", "a/b", "C:x" })
        EXPECT_FALSE (isPlainSiblingName (name)) << name;
}

TEST (EntryPaths, MalformedUtf8IsRefusedBeforeAnyStringFunctionSeesIt)
{
    // The nine bytes include one that is not valid UTF-8, and fromUTF8 keeps it, as the assertion
    // below confirms, so the rules see the malformed text.
    const auto bad = juce::String::fromUTF8 ("Sub\xaf" "a.wav", 9);
    ASSERT_FALSE (isValidUtf8 (bad));
    EXPECT_FALSE (isSafeRelativePath (bad));
    EXPECT_FALSE (isPlainSiblingName (bad));

    bool isFolder = true;
    // A refused name gives an empty path and clears isFolder, which starts true so that the write
    // can be seen.
    EXPECT_EQ (getRelativeEntryPath ("ContentLibrary/" + bad, "ContentLibrary/", isFolder), juce::String());
    EXPECT_FALSE (isFolder);
    // A malformed prefix is refused too, even though the entry name itself is valid.
    EXPECT_EQ (getRelativeEntryPath ("AAX/x", juce::String::fromUTF8 ("AAX/\xff", 5), isFolder), juce::String());

    // Overlong forms, surrogates, truncated sequences and stray bytes.
    for (const char* bytes : { "\xc0\xaf", "\xed\xa0\x80", "\xe2\x82", "\xf5\x80\x80\x80", "\x80" })
        EXPECT_FALSE (isValidUtf8 (bytes, std::strlen (bytes))) << juce::String::toHexString (bytes, (int) std::strlen (bytes));
    EXPECT_TRUE (isValidUtf8 (juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xb9"))));
    // toValidUtf8 replaces only the bad byte and keeps the rest of the name.
    EXPECT_EQ (toValidUtf8 (bad), juce::String (juce::CharPointer_UTF8 ("Sub\xef\xbf\xbd" "a.wav")));
}

TEST (EntryPaths, ProductNamesThatCannotStandInAPathAreRefused)
{
    for (const auto* good : { "Lumbra", "Lumbra 2", "Lumbra.X", "Gr\xc3\xbcn" })
        EXPECT_TRUE (isSafeProductName (juce::String (juce::CharPointer_UTF8 (good)))) << good;

    // Separators, drive colons, leading or trailing spaces and dots, control characters, the empty
    // name and malformed UTF-8 are all refused.
    const juce::String bad[] = { "", "../Lumbra", "Lu/mbra", "Lu\\mbra", "C:Lumbra", "..", ".", " Lumbra", "Lumbra ",
                                 ".Lumbra", "Lumbra.", "Lumbra\r\n", "Lu\tmbra", juce::String::fromUTF8 ("Lu\xff", 3),
                                 juce::String (juce::CharPointer_UTF8 ("Lu\xef\xbf\xbd")) };
    for (const auto& name : bad)
        EXPECT_FALSE (isSafeProductName (name)) << toValidUtf8 (name).replace ("\n", "\\n");
}

// The inputs a fuzzer found against these rules: byte 0 picks the prefix, the
// rest is an entry name below it and, after a zero byte, a link text (which
// doubles as the prefix for the fourth choice); names are built the way the
// framework's ZIP reader builds them.
TEST (EntryPaths, FuzzFindingsStayInsideTheDestination)
{
    const char* prefixes[] = { "ContentLibrary/", "AAX/Product.aaxplugin/", "AAX/ Product .aaxplugin/", nullptr };
    const auto destination = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dest/item");

    int inputs = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (findingsFolder(), false, "c*.bin"))
    {
        SCOPED_TRACE (entry.getFile().getFileName().toStdString());
        juce::MemoryBlock input;
        ASSERT_TRUE (entry.getFile().loadFileAsData (input));
        ASSERT_GT (input.getSize(), 0u);
        ++inputs;

        const std::string rest (static_cast<const char*> (input.getData()) + 1, input.getSize() - 1);
        const auto zero = rest.find ('\0');
        const auto name = rest.substr (0, zero);
        const auto link = zero == std::string::npos ? std::string() : rest.substr (zero + 1);
        // Byte 0 modulo 4 picks the prefix. Choice 3 is null, so the link text becomes the prefix:
        // a first byte of 7 uses the link.
        const auto* chosen = prefixes[static_cast<const unsigned char*> (input.getData())[0] % 4];
        const std::string prefixBytes = chosen != nullptr ? chosen : link;

        const auto prefix = juce::String::fromUTF8 (prefixBytes.data(), (int) prefixBytes.size());
        const auto full = prefixBytes + name;
        const auto entryName = juce::String::fromUTF8 (full.data(), (int) full.size());
        bool isFolder = false;
        const auto relative = getRelativeEntryPath (entryName, prefix, isFolder);
        // Only accepted paths are checked, because a refused path is never written anywhere.
        if (isSafeRelativePath (relative))
        {
            EXPECT_TRUE (landsInside (destination, relative)) << toValidUtf8 (relative);
        }

        const auto linkText = juce::String::fromUTF8 (link.data(), (int) link.size());
        if (isPlainSiblingName (linkText))
        {
            EXPECT_TRUE (landsInside (destination, linkText)) << toValidUtf8 (linkText);
        }
    }
    // Exactly five saved inputs are expected, so a lost or added file fails the test.
    EXPECT_EQ (inputs, 5);

    EXPECT_FALSE (isSafeRelativePath ("~/.bashrc"));
    EXPECT_FALSE (isPlainSiblingName ("~"));
}
