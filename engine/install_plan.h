#pragma once

#include <juce_core/juce_core.h>

#include <map>

// Disk-space account of one drive in the install plan.
struct DriveSpace
{
    juce::int64 bytesRequired = 0;   // net bytes added; negative when the installation frees space
    juce::int64 bytesAvailable = -1; // free bytes less the reserve; -1 until measured
};

using DriveSpaceMap = std::map<juce::String, DriveSpace>;

// Free space kept in reserve on every drive: 10 MiB.
constexpr juce::int64 driveSpaceReserve = 10 * 1048576;

// "999 MB", "1.00 GB", "-2 MB".
juce::String formatMegabytes (juce::int64 megabytes);

// Every file's full path followed by a line break.
juce::String joinPaths (const juce::Array<juce::File>& files);

// The space lines of the confirmation text, one per drive in key order;
// sets notEnoughSpace when a drive needs more than it has.
juce::String describeDriveSpace (const DriveSpaceMap& driveSpace, bool& notEnoughSpace);

// The lists part of the confirmation text.
juce::String describePlannedFiles (const juce::Array<juce::File>& directoriesToCreate,
                                   const juce::Array<juce::File>& filesToCreate,
                                   const juce::Array<juce::File>& filesToReplace);
