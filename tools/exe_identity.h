#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The identity a Windows installer executable carries for its product: the
// version resource, the icon and the file name, all made from the package's
// metaData/ folder at build time (tools/make_identity.cpp).

struct ExeIdentity
{
    juce::String productName;   // metaData/productName.txt, trimmed
    juce::String fullName;      // metaData/FullName.txt, trimmed; the product name when empty
    juce::String versionText;   // metaData/version.txt, trimmed
    std::array<int, 4> versionNumbers { 0, 0, 0, 0 };   // a.b.c(.d) of versionText, else 0.0.0.0

    // "<product name>-<version>-Setup.exe", with characters that Windows
    // refuses in file names replaced by '_'.
    juce::String setupFileName() const;
};

// The company every installer names in its version resource.
extern const char* const exeCompanyName;

// Reads the identity as the installer reads its metadata: entry names
// matched ignoring case, texts as stored (trimmed here, since they become
// file names and resource fields). An empty product name becomes "Setup".
ExeIdentity readExeIdentity (juce::ZipFile& package);

// The decoded metaData/logo.svg, null when it is missing or no image.
std::unique_ptr<juce::Drawable> readLogo (juce::ZipFile& package);

// a.b.c or a.b.c.d with every part a decimal number of at most 65535 (a
// field of the version resource is 16 bits wide); false for anything else.
bool parseVersionNumbers (const juce::String& text, std::array<int, 4>& numbers);

// A wide string literal for a resource script, L"...", holding `text`
// exactly: printable ASCII as it is, everything else (quotes, backslashes,
// question marks, which could form trigraphs, control and non-ASCII
// characters) as \xHHHH UTF-16 escapes, so that no text from a package can
// end the literal or reach the preprocessor that windres runs first.
juce::String resourceStringLiteral (const juce::String& text);

// The resource script: a VERSIONINFO resource and, when iconFileName is not
// empty, the application icon read from that file (a plain file name of
// letters, digits, '.', '_' and '-', found through windres' include path).
juce::String makeVersionResourceScript (const ExeIdentity& identity, const juce::String& iconFileName);

// The pixel sizes of the icon's pictures.
extern const std::array<int, 4> iconSizes;

// A picture of `size` x `size` pixels with `logo` fitted in its middle,
// aspect ratio kept, on a transparent ground. Without a logo, a plain mark.
juce::Image renderIconPicture (const juce::Drawable* logo, int size);

// An ICO file holding one 32-bit PNG-compressed picture per size of iconSizes.
juce::MemoryBlock makeIconFile (const juce::Drawable* logo);
