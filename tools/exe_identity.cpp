/*
 * Builds the identity a Windows installer executable carries from a package ZIP. readExeIdentity
 * reads the name, full name and version entries, matching names regardless of case. It trims them
 * and fills in defaults, then parses the version into four numbers. makeVersionResourceScript
 * turns that identity into a VERSIONINFO script, with every text escaped by resourceStringLiteral.
 * readLogo supplies the drawable that makeIconFile renders at each size of iconSizes and packs
 * into one ICO file.
 */
#include "tools/exe_identity.h"

#include "package/entry_reading.h"
#include "package/utf8_text.h"

#include <optional>

const char* const exeCompanyName = "Tessarine";
// The order here is also the order of the ICO's directory entries and pictures.
const std::array<int, 4> iconSizes { 16, 32, 48, 256 };

namespace
{
// The installer's own reading (package/package_archive.cpp): entries with
// malformed names are never compared, the data is read without trusting its
// claimed size, and texts are decoded by textFromPackageBytes, so no
// malformed text reaches the string functions below. Nothing when the
// package has no entry of that name.
std::optional<juce::MemoryBlock> readEntry (juce::ZipFile& package, const juce::String& name)
{
    // The first entry whose name is valid UTF-8 and equal ignoring case wins; later duplicates are
    // never read.
    for (int i = 0; i < package.getNumEntries(); ++i)
    {
        const auto& entryName = package.getEntry (i)->filename;
        if (isValidUtf8 (entryName) && entryName.equalsIgnoreCase (name))
        {
            const std::unique_ptr<juce::InputStream> stream (package.createStreamForEntry (i));
            // A stream that cannot be opened is treated the same as a missing entry.
            if (stream == nullptr)
                return {};
            juce::MemoryBlock data;
            readWholeEntry (*stream, data);
            return data;
        }
    }
    return {};
}

juce::String readText (juce::ZipFile& package, const juce::String& name)
{
    const auto data = readEntry (package, name);
    // A missing entry gives an empty string, so the caller's defaults take over.
    return data ? textFromPackageBytes (data->getData(), data->getSize()) : juce::String();
}
}

std::unique_ptr<juce::Drawable> readLogo (juce::ZipFile& package)
{
    const auto data = readEntry (package, "metaData/logo.svg");
    // Null both when the entry is missing and when its data decodes to no drawable.
    return data ? juce::Drawable::createFromImageData (data->getData(), data->getSize()) : nullptr;
}

namespace
{
// For example, {1, 1, 42, 0} with "," gives "1,1,42,0".
juce::String versionNumbersText (const std::array<int, 4>& numbers, const char* separator)
{
    juce::StringArray parts;
    for (auto n : numbers)
        parts.add (juce::String (n));
    return parts.joinIntoString (separator);
}
}

juce::String ExeIdentity::setupFileName() const
{
    juce::String name;
    // Control characters, DEL and <>:"/\|?* become '_'. For example, "Lu:mbra" and "1.0" give
    // "Lu_mbra-1.0-Setup.exe".
    for (auto c : productName + "-" + versionText + "-Setup.exe")
        name += (c < 0x20 || c == 0x7f || juce::String ("<>:\"/\\|?*").containsChar (c)) ? juce::juce_wchar ('_') : c;
    return name;
}

ExeIdentity readExeIdentity (juce::ZipFile& package)
{
    ExeIdentity identity;
    identity.productName = readText (package, "metaData/productName.txt").trim();
    if (identity.productName.isEmpty())
        identity.productName = "Setup";
    identity.fullName = readText (package, "metaData/FullName.txt").trim();
    if (identity.fullName.isEmpty())
        identity.fullName = identity.productName;
    identity.versionText = readText (package, "metaData/version.txt").trim();
    if (! parseVersionNumbers (identity.versionText, identity.versionNumbers))
        identity.versionNumbers = { 0, 0, 0, 0 };
    return identity;
}

bool parseVersionNumbers (const juce::String& text, std::array<int, 4>& numbers)
{
    juce::StringArray parts;
    // For example, "1.1.042" gives three parts, and 042 parses as 42, so the result is {1, 1, 42,
    // 0}.
    parts.addTokens (text, ".", {});
    if (parts.size() < 3 || parts.size() > 4)
        return false;

    // With three parts, the fourth number stays 0.
    std::array<int, 4> parsed { 0, 0, 0, 0 };
    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        // The five-digit cap keeps getIntValue from overflowing before the 65535 check, so "65536"
        // passes here and fails just below.
        if (part.isEmpty() || part.length() > 5 || ! part.containsOnly ("0123456789"))
            return false;
        parsed[(size_t) i] = part.getIntValue();
        if (parsed[(size_t) i] > 65535)
            return false;
    }
    // The output is written only on success, so a failed parse leaves the caller's array as it
    // was.
    numbers = parsed;
    return true;
}

juce::String resourceStringLiteral (const juce::String& text)
{
    juce::String literal ("L\"");
    for (auto c : text)
    {
        // Printable ASCII is copied, except the quote, the backslash and '?'.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?')
        {
            literal += c;
            continue;
        }
        // UTF-16 code units: characters beyond the basic plane take two.
        if (c >= 0x10000)
        {
            c -= 0x10000;
            literal << "\\x" << juce::String::toHexString ((int) (0xd800 + (c >> 10))).paddedLeft ('0', 4);
            c = 0xdc00 + (c & 0x3ff);
        }
        // Always four hex digits, so a quote becomes \x0022.
        literal << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
    }
    return literal + "\"";
}

juce::String makeVersionResourceScript (const ExeIdentity& identity, const juce::String& iconFileName)
{
    const auto numbers = versionNumbersText (identity.versionNumbers, ",");
    // The string fields use versionText as stored, while FILEVERSION and PRODUCTVERSION use the
    // parsed numbers.
    const std::pair<const char*, juce::String> fields[] = {
        { "CompanyName", exeCompanyName },
        { "FileDescription", identity.productName + " Installer" },
        { "FileVersion", identity.versionText },
        { "FullName", identity.fullName },
        { "InternalName", identity.productName },
        { "OriginalFilename", identity.setupFileName() },
        { "ProductName", identity.productName },
        { "ProductVersion", identity.versionText },
    };

    juce::String rc;
    rc << "// Generated from the package's metaData/ by plugwright_make_identity.\n";
    // Without a file name the script has no ICON line.
    if (iconFileName.isNotEmpty())
    {
        // A plain name found through the include path: windres reads narrow
        // file-name strings with escapes of its own.
        jassert (iconFileName.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"));
        rc << "1 ICON \"" << iconFileName << "\"\n";
    }
    rc << "1 VERSIONINFO\n"
       << "FILEVERSION " << numbers << "\n"
       << "PRODUCTVERSION " << numbers << "\n"
       << "FILEFLAGSMASK 0x3f\n"
       << "FILEFLAGS 0x0\n"
       << "FILEOS 0x40004\n"      // VOS_NT_WINDOWS32
       << "FILETYPE 0x1\n"        // VFT_APP
       << "FILESUBTYPE 0x0\n"
       << "BEGIN\n"
       << "  BLOCK \"StringFileInfo\"\n"
       << "  BEGIN\n"
       << "    BLOCK \"040904B0\"\n"  // US English, UTF-16
       << "    BEGIN\n";
    // Each value goes through resourceStringLiteral; the keys are fixed ASCII.
    for (const auto& [key, value] : fields)
        rc << "      VALUE \"" << key << "\", " << resourceStringLiteral (value) << "\n";
    rc << "    END\n"
       << "  END\n"
       << "  BLOCK \"VarFileInfo\"\n"
       << "  BEGIN\n"
       << "    VALUE \"Translation\", 0x409, 1200\n"
       << "  END\n"
       << "END\n";
    return rc;
}

juce::Image renderIconPicture (const juce::Drawable* logo, int size)
{
    // The true argument clears the image, so pixels outside the logo stay transparent.
    juce::Image picture (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) size, (float) size);
    if (logo != nullptr)
    {
        // Centred placement keeps the logo's aspect ratio within the square.
        logo->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
        return picture;
    }
    // No drawable logo: the installer's background colour with a round mark.
    g.setColour (juce::Colour (0xff001f36));
    // The corner radius is 18% of the size, and the circle is inset 25% on each side. At size 32
    // the radius is 5.76 and the circle spans 8 to 24.
    g.fillRoundedRectangle (area, (float) size * 0.18f);
    g.setColour (juce::Colour (0xfff2b544));
    g.fillEllipse (area.reduced ((float) size * 0.25f));
    return picture;
}

juce::MemoryBlock makeIconFile (const juce::Drawable* logo)
{
    // One PNG per size, in the order of iconSizes.
    std::vector<juce::MemoryBlock> pngs;
    for (auto size : iconSizes)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (renderIconPicture (logo, size), png);
        pngs.push_back (png.getMemoryBlock());
    }

    // ICONDIR, one ICONDIRENTRY per picture, then the pictures; little-endian.
    juce::MemoryOutputStream ico;
    ico.writeShort (0);   // reserved
    ico.writeShort (1);   // 1: icon (2 would be a cursor)
    ico.writeShort ((short) pngs.size());
    // The 6-byte header plus 16 bytes per entry. With four pictures, the first PNG starts at byte
    // 70.
    auto offset = (int) (6 + 16 * pngs.size());
    for (size_t i = 0; i < pngs.size(); ++i)
    {
        const int size = iconSizes[i];
        ico.writeByte ((char) (size >= 256 ? 0 : size));   // width, 0 meaning 256
        ico.writeByte ((char) (size >= 256 ? 0 : size));   // height
        ico.writeByte (0);                                   // no palette
        ico.writeByte (0);                                   // reserved
        ico.writeShort (1);                                  // colour planes
        ico.writeShort (32);                                 // bits per pixel
        // Each entry records its PNG's size and start, and the start then advances by that size.
        ico.writeInt ((int) pngs[i].getSize());
        ico.writeInt (offset);
        offset += (int) pngs[i].getSize();
    }
    // Written in entry order, so each recorded offset points at its own picture.
    for (const auto& png : pngs)
        ico.write (png.getData(), png.getSize());
    return ico.getMemoryBlock();
}
