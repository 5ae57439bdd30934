// The identity a Windows installer gets from its package: version numbers,
// the file name, the resource script's strings and the ICO file. The
// Windows builds read the same back from real executables with icoutils
// (tools/windows/check-identity.sh).
#include "tools/exe_identity.h"

#include <gtest/gtest.h>

namespace
{
// Builds a ZIP in memory, storing each text as UTF-8 at compression level 6 with a fixed time.
juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), true),
                          6, name, juce::Time (2026, 0, 15, 12, 0, 0, 0, false));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// The ZipFile reads through a stream that keeps no copy of the zip block, which stays alive until
// readExeIdentity returns.
ExeIdentity identityOf (const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    const auto zip = zipOf (entries);
    juce::ZipFile package (new juce::MemoryInputStream (zip, false), true);
    return readExeIdentity (package);
}

// Reads the field as unsigned, so values up to 65535 stay positive.
int readShort (const juce::MemoryBlock& data, size_t at)
{
    return (int) (juce::uint16) juce::ByteOrder::littleEndianShort (static_cast<const char*> (data.getData()) + at);
}

int readInt (const juce::MemoryBlock& data, size_t at)
{
    return (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + at);
}

// The result is null when the text cannot be read, which is why the icon test asserts it is not.
std::unique_ptr<juce::Drawable> svg (const char* text)
{
    return juce::Drawable::createFromImageData (text, strlen (text));
}
}

TEST (ExeIdentity, VersionNumbersOnlyFromThreeOrFourDecimalParts)
{
    struct Case
    {
        const char* text;
        bool parsed;
        std::array<int, 4> numbers;
    };
    // Only three or four decimal parts of at most 65535 parse, and a missing fourth part becomes
    // 0. Leading zeros as in "042" are allowed, but "00000001" is refused. Any sign, space, suffix
    // or line end fails.
    const Case cases[] = {
        { "1.1.042", true, { 1, 1, 42, 0 } },
        { "2.5.0.7", true, { 2, 5, 0, 7 } },
        { "65535.0.0.65535", true, { 65535, 0, 0, 65535 } },
        { "65536.0.0", false, {} },     // a field is 16 bits
        { "1.2", false, {} },
        { "1.2.3.4.5", false, {} },
        { "1..3", false, {} },
        { "1.2.3.", false, {} },
        { "1.2.x", false, {} },
        { "-1.2.3", false, {} },
        { "1.2.3 beta", false, {} },
        { "1.2.3\n", false, {} },
        { "00000001.2.3", false, {} },
        { "", false, {} },
    };
    for (const auto& c : cases)
    {
        // The array starts as nines, so a failed parse can be seen to leave it untouched.
        std::array<int, 4> numbers { 9, 9, 9, 9 };
        EXPECT_EQ (parseVersionNumbers (c.text, numbers), c.parsed) << c.text;
        if (c.parsed)
            EXPECT_EQ (numbers, c.numbers) << c.text;
        else
            EXPECT_EQ (numbers, (std::array<int, 4> { 9, 9, 9, 9 })) << c.text;
    }
}

TEST (ExeIdentity, ReadsMetadataAsTheInstallerDoesAndTrimsIt)
{
    // These file names differ in case from the demo's, so the reader matches them regardless of
    // case. It also trims spaces and line ends from the text.
    const auto identity = identityOf ({ { "MetaData/ProductName.txt", "Lumbra\r\n" },
                                        { "metaData/FullName.txt", "" },
                                        { "metaData/version.txt", " 1.1.042\n" } });
    EXPECT_EQ (identity.productName, "Lumbra");
    EXPECT_EQ (identity.fullName, "Lumbra");   // empty full name: the product name
    EXPECT_EQ (identity.versionText, "1.1.042");
    EXPECT_EQ (identity.versionNumbers, (std::array<int, 4> { 1, 1, 42, 0 }));
    EXPECT_EQ (identity.setupFileName(), "Lumbra-1.1.042-Setup.exe");
}

TEST (ExeIdentity, AVersionThatIsNoNumberKeepsItsTextWithZeroNumbers)
{
    const auto identity = identityOf ({ { "metaData/productName.txt", "Lumbra" },
                                        { "metaData/FullName.txt", "Lumbra Deluxe" },
                                        { "metaData/version.txt", "2.0 beta 3" } });
    EXPECT_EQ (identity.fullName, "Lumbra Deluxe");
    EXPECT_EQ (identity.versionText, "2.0 beta 3");
    // Version text that does not parse still names the file; only the numbers fall to zeros.
    EXPECT_EQ (identity.versionNumbers, (std::array<int, 4> { 0, 0, 0, 0 }));
    EXPECT_EQ (identity.setupFileName(), "Lumbra-2.0 beta 3-Setup.exe");
}

TEST (ExeIdentity, MalformedTextIsReadAsTheInstallerShowsIt)
{
    // Bytes that are not UTF-8 become U+FFFD; a byte-order mark is no part
    // of the text.
    const auto zip = []
    {
        juce::ZipFile::Builder builder;
        const std::pair<const char*, const char*> raw[] = {
            { "metaData/productName.txt", "\xEF\xBB\xBFLum\xC3" "bra" },
            { "metaData/version.txt", "1.2.3" },
        };
        // The raw bytes go straight into the stream, so the builder stores them without any
        // conversion.
        for (const auto& [name, bytes] : raw)
            builder.addEntry (new juce::MemoryInputStream (bytes, strlen (bytes), true), 6, name,
                              juce::Time (2026, 0, 15, 12, 0, 0, 0, false));
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }();
    juce::ZipFile package (new juce::MemoryInputStream (zip, false), true);
    const auto identity = readExeIdentity (package);
    EXPECT_EQ (identity.productName, juce::String::fromUTF8 ("Lum\xEF\xBF\xBD" "bra"));
    EXPECT_EQ (identity.versionText, "1.2.3");
    // The replacement character is written as a hex escape, not raw.
    EXPECT_TRUE (resourceStringLiteral (identity.productName).contains ("\\xfffd"));
}

TEST (ExeIdentity, SetupFileNameHasNoCharacterWindowsRefuses)
{
    ExeIdentity identity;
    identity.productName = juce::String::fromUTF8 ("A/B\\C:D*E?F\"G<H>I|J\tS\xc3\xb8lv");
    identity.versionText = "1.0/2";
    EXPECT_EQ (identity.setupFileName(), juce::String::fromUTF8 ("A_B_C_D_E_F_G_H_I_J_S\xc3\xb8lv-1.0_2-Setup.exe"));
}

TEST (ExeIdentity, ResourceStringsEscapeEverythingButPrintableAscii)
{
    // Anything outside printable ASCII, as well as the quote, backslash and question mark, becomes
    // a four-digit \xHHHH escape of its UTF-16 unit inside an L"..." literal.
    const std::pair<juce::String, juce::String> cases[] = {
        { "Tessarine 1.0 (x86)", "L\"Tessarine 1.0 (x86)\"" },
        { "say \"hi\"", "L\"say \\x0022hi\\x0022\"" },
        { "back\\slash", "L\"back\\x005cslash\"" },
        { "what?\?=", "L\"what\\x003f\\x003f=\"" },   // no trigraph for the preprocessor windres runs
        { "line\nend\r\t", "L\"line\\x000aend\\x000d\\x0009\"" },
        { juce::String::fromUTF8 ("S\xc3\xb8lv \xe2\x82\xac"), "L\"S\\x00f8lv \\x20ac\"" },
        { juce::String::fromUTF8 ("\xf0\x9d\x84\x9e"), "L\"\\xd834\\xdd1e\"" },   // beyond the basic plane: a surrogate pair
        { "", "L\"\"" },
    };
    for (const auto& [text, literal] : cases)
        EXPECT_EQ (resourceStringLiteral (text), literal) << text;
}

TEST (ExeIdentity, HostileMetadataCannotBreakTheResourceScript)
{
    ExeIdentity identity;
    // The texts hold quotes, line breaks, directives and comment marks that would end a literal
    // early if they were written raw.
    identity.productName = "P\" END\n#include \"/etc/passwd\"\nBEGIN \"";
    identity.fullName = "\\\" /* */ // ?\?= \\";   // a trigraph too
    identity.versionText = "1.0\"\n#define X";
    const auto script = makeVersionResourceScript (identity, "identity.ico");

    juce::StringArray lines;
    lines.addLines (script);
    for (const auto& line : lines)
    {
        // A line beginning with # would be read as a preprocessor directive.
        EXPECT_FALSE (line.trimStart().startsWithChar ('#')) << line;
        // Every backslash starts a \xHHHH escape.
        for (int at = line.indexOfChar ('\\'); at >= 0; at = line.indexOfChar (at + 1, '\\'))
            EXPECT_TRUE (line.substring (at + 1, at + 2) == "x" && line.substring (at + 2, at + 6).containsOnly ("0123456789abcdef")
                         && line.substring (at + 2, at + 6).length() == 4)
                << line;
        // Between the quotes of a literal only escapes and printable text.
        int quotes = 0;
        for (auto c : line)
            quotes += c == '"' ? 1 : 0;
        // An odd number of quotes would mean a literal left open across lines.
        EXPECT_EQ (quotes % 2, 0) << line;
    }
    // Each field holds exactly the escaped literal of its text.
    EXPECT_TRUE (script.contains ("VALUE \"ProductName\", " + resourceStringLiteral (identity.productName)));
    EXPECT_TRUE (script.contains ("VALUE \"FullName\", " + resourceStringLiteral (identity.fullName)));
    EXPECT_TRUE (script.contains ("VALUE \"ProductVersion\", " + resourceStringLiteral (identity.versionText)));
    EXPECT_TRUE (script.contains ("VALUE \"FileDescription\", " + resourceStringLiteral (identity.productName + " Installer")));
}

TEST (ExeIdentity, ScriptNamesEveryFieldAndTheNumbers)
{
    ExeIdentity identity;
    identity.productName = "Lumbra";
    identity.fullName = "Lumbra Deluxe";
    identity.versionText = "1.1.042";
    identity.versionNumbers = { 1, 1, 42, 0 };
    const auto script = makeVersionResourceScript (identity, "identity.ico");

    // The icon file name goes into the script as given; with an empty name the ICON line is left
    // out, as the last check shows.
    EXPECT_TRUE (script.contains ("1 ICON \"identity.ico\"\n"));
    // Both version fields list the four numbers, not the version text.
    EXPECT_TRUE (script.contains ("FILEVERSION 1,1,42,0\n"));
    EXPECT_TRUE (script.contains ("PRODUCTVERSION 1,1,42,0\n"));
    const std::pair<const char*, const char*> fields[] = {
        { "CompanyName", "Tessarine" },          { "FileDescription", "Lumbra Installer" },
        { "FileVersion", "1.1.042" },            { "FullName", "Lumbra Deluxe" },
        { "InternalName", "Lumbra" },            { "OriginalFilename", "Lumbra-1.1.042-Setup.exe" },
        { "ProductName", "Lumbra" },             { "ProductVersion", "1.1.042" },
    };
    for (const auto& [key, value] : fields)
        EXPECT_TRUE (script.contains (juce::String ("VALUE \"") + key + "\", L\"" + value + "\"\n")) << key;

    EXPECT_FALSE (makeVersionResourceScript (identity, {}).contains ("ICON"));
}

TEST (ExeIdentity, IconFileHoldsFourPngPicturesOfTheLogo)
{
    // A wide logo: red on the left half, blue on the right; fitted to the
    // width, it leaves the top and bottom of every picture transparent.
    const auto logo = svg (R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
        <rect x="0" y="0" width="100" height="100" fill="#FF0000"/><rect x="100" y="0" width="100" height="100" fill="#0000FF"/></svg>)");
    ASSERT_NE (logo, nullptr);
    const auto ico = makeIconFile (logo.get());

    // The header is 6 bytes and each of the four directory entries is 16, so the pictures start at
    // byte 70.
    ASSERT_GE (ico.getSize(), (size_t) 6 + 4 * 16);
    EXPECT_EQ (readShort (ico, 0), 0);
    EXPECT_EQ (readShort (ico, 2), 1);   // an icon, not a cursor
    ASSERT_EQ (readShort (ico, 4), 4);

    size_t expectedOffset = 6 + 4 * 16;
    for (size_t i = 0; i < 4; ++i)
    {
        const size_t entry = 6 + 16 * i;
        const int size = iconSizes[i];
        const auto* bytes = static_cast<const juce::uint8*> (ico.getData());
        EXPECT_EQ ((int) bytes[entry], size == 256 ? 0 : size);       // width, 0 meaning 256
        EXPECT_EQ ((int) bytes[entry + 1], size == 256 ? 0 : size);   // height
        // The planes field is 1 and the colour depth is 32 bits per pixel.
        EXPECT_EQ (readShort (ico, entry + 4), 1);
        EXPECT_EQ (readShort (ico, entry + 6), 32);
        const auto length = (size_t) readInt (ico, entry + 8);
        const auto offset = (size_t) readInt (ico, entry + 12);
        // The pictures follow the directory back to back in entry order, and the last one ends the
        // file, as the check after the loop shows.
        EXPECT_EQ (offset, expectedOffset);
        ASSERT_LE (offset + length, ico.getSize());
        expectedOffset = offset + length;

        // Each picture must begin with the standard PNG signature.
        EXPECT_EQ (memcmp (bytes + offset, "\x89PNG\r\n\x1a\n", 8), 0) << size;
        juce::MemoryInputStream png (bytes + offset, length, false);
        const auto picture = juce::PNGImageFormat().decodeImage (png);
        ASSERT_TRUE (picture.isValid()) << size;
        EXPECT_EQ (picture.getWidth(), size);
        EXPECT_EQ (picture.getHeight(), size);
        // Points a quarter and three quarters across the middle row fall in the red and blue
        // halves. Fitted to a square, the 2:1 logo fills only the middle half of the height, so
        // the top and bottom rows stay transparent.
        EXPECT_EQ (picture.getPixelAt (size / 4, size / 2), juce::Colour (0xffff0000)) << size;
        EXPECT_EQ (picture.getPixelAt (size * 3 / 4, size / 2), juce::Colour (0xff0000ff)) << size;
        EXPECT_EQ (picture.getPixelAt (size / 2, 0).getAlpha(), 0) << size;
        EXPECT_EQ (picture.getPixelAt (size / 2, size - 1).getAlpha(), 0) << size;
    }
    EXPECT_EQ (expectedOffset, ico.getSize());
}

TEST (ExeIdentity, IconWithoutALogoIsStillAPicture)
{
    // With no logo, a 48-pixel picture still has an opaque centre that differs from a point near
    // its left edge.
    const auto picture = renderIconPicture (nullptr, 48);
    EXPECT_GT (picture.getPixelAt (24, 24).getAlpha(), 0);
    EXPECT_NE (picture.getPixelAt (24, 24), picture.getPixelAt (4, 24));
}

TEST (ExeIdentity, SameLogoSameIconBytes)
{
    const char* text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="4" fill="#F2B544"/></svg>)";
    // Two drawables parsed separately from one text must give identical files, so nothing in the
    // icon varies between runs.
    EXPECT_EQ (makeIconFile (svg (text).get()), makeIconFile (svg (text).get()));
}
