#pragma once

#include <juce_core/juce_core.h>

// Names and texts in a package are bytes that claim to be UTF-8, and archives
// made by older Windows tools hold names in code page 437 instead. The
// framework's string functions trust a UTF-8 lead byte and read past the end
// of malformed text, so package text is checked here, on its bytes, before
// any of those functions see it.

// Strict UTF-8: no stray continuation bytes, no truncated or overlong
// sequences, no surrogates, nothing above U+10FFFF.
bool isValidUtf8 (const char* bytes, size_t numBytes);

// The same check on a string's own bytes, made without decoding them (a
// string built by the framework from package bytes keeps them unchanged).
bool isValidUtf8 (const juce::String& text);

// Valid text as it is; every byte of a malformed sequence becomes U+FFFD.
// For showing and logging a name that failed the check.
juce::String fromUtf8Lossy (const char* bytes, size_t numBytes);
juce::String toValidUtf8 (const juce::String& text);

// Whether `text` begins with `prefix`, compared byte for byte: the same as a
// case-sensitive comparison of valid text, and safe on malformed text.
bool startsWithBytes (const juce::String& text, const juce::String& prefix);

// A text entry of the package as the installer reads it: UTF-16 with its
// byte-order mark is the framework's to decode; anything else is UTF-8 (a
// byte-order mark dropped), malformed bytes shown as U+FFFD.
juce::String textFromPackageBytes (const void* data, size_t size);
