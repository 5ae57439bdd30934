// Written out here because the framework has neither a strict validator (its
// own accepts overlong forms and surrogates) nor a repairing decoder.
#include "package/utf8_text.h"

#include <cstring>

namespace
{
// The length of the well-formed sequence at `p`, or 0 when it is malformed.
size_t sequenceLength (const unsigned char* p, size_t available)
{
    // ASCII is one byte; a lead byte outside the ranges below, such as 0xC0 or 0xF5, is malformed
    // at once.
    const auto lead = p[0];
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    // The narrowed second-byte ranges exclude overlong forms (after E0 and F0), surrogates (after
    // ED) and values above U+10FFFF (after F4).
    unsigned char low = 0x80, high = 0xBF;   // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)      length = 2;
    else if (lead == 0xE0)                 { length = 3; low = 0xA0; }
    else if (lead == 0xED)                 { length = 3; high = 0x9F; }
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0)                 { length = 4; low = 0x90; }
    else if (lead == 0xF4)                 { length = 4; high = 0x8F; }
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else                                   return 0;

    // A sequence cut off by the end of the buffer counts as malformed, so nothing past the buffer
    // is read.
    if (available < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

const char* rawBytes (const juce::String& text)
{
    return text.toRawUTF8();   // the string's own storage: no conversion
}
}

bool isValidUtf8 (const char* bytes, size_t numBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < numBytes;)
    {
        const auto length = sequenceLength (p + i, numBytes - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool isValidUtf8 (const juce::String& text)
{
    const auto* bytes = rawBytes (text);
    // strlen stops at the first zero byte, so only the text before it is checked.
    return isValidUtf8 (bytes, std::strlen (bytes));
}

juce::String fromUtf8Lossy (const char* bytes, size_t numBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    juce::MemoryOutputStream out;
    for (size_t i = 0; i < numBytes;)
    {
        const auto length = sequenceLength (p + i, numBytes - i);
        if (length == 0)
        {
            // Each bad byte becomes one U+FFFD and the scan resumes at the next byte: "A\xFFB"
            // turns into A, U+FFFD, B.
            out.write ("\xEF\xBF\xBD", 3);
            ++i;
            continue;
        }
        // A zero byte ends the text, as it would for a C string.
        if (p[i] == 0)
            break;
        out.write (p + i, length);
        i += length;
    }
    return juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
}

juce::String toValidUtf8 (const juce::String& text)
{
    if (isValidUtf8 (text))
        return text;
    const auto* bytes = rawBytes (text);
    return fromUtf8Lossy (bytes, std::strlen (bytes));
}

bool startsWithBytes (const juce::String& text, const juce::String& prefix)
{
    const auto* t = rawBytes (text);
    const auto* p = rawBytes (prefix);
    // A byte-wise, case-sensitive prefix test; an empty prefix matches every text.
    return std::strncmp (t, p, std::strlen (p)) == 0;
}

juce::String textFromPackageBytes (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    // A UTF-16 byte order mark in either byte order is left to the framework's decoder.
    if (size >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return juce::String::createStringFromData (bytes, (int) size);

    // A UTF-8 mark is skipped before the lenient decode.
    const size_t bom = size >= 3 && std::memcmp (bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    return fromUtf8Lossy (bytes + bom, size - bom);
}
