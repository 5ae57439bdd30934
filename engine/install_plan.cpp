// The install plan: which folders and files an installation creates or
// replaces and what it costs on each drive, and the texts built from it.
#include "engine/install_plan.h"

// Values of 1000 and above become decimal gigabytes with two decimals, so 1500 gives "1.50 GB";
// anything smaller, negatives included, stays in MB, so -2000 gives "-2000 MB".
juce::String formatMegabytes (juce::int64 megabytes)
{
    if (megabytes >= 1000)
        return juce::String ((double) megabytes / 1000.0, 2) + " GB";
    return juce::String (megabytes) + " MB";
}

juce::String joinPaths (const juce::Array<juce::File>& files)
{
    juce::String text;
    for (const auto& file : files)
        text << file.getFullPathName() << "\n";
    return text;
}

juce::String describePlannedFiles (const juce::Array<juce::File>& directoriesToCreate,
                                   const juce::Array<juce::File>& filesToCreate,
                                   const juce::Array<juce::File>& filesToReplace)
{
    // A section with an empty list is left out entirely; each section that is present ends with a
    // blank line after its last path.
    juce::String text;
    if (! directoriesToCreate.isEmpty())
        text << "The following directories will be created:\n" << joinPaths (directoriesToCreate) << "\n";
    if (! filesToCreate.isEmpty())
        text << "The following files will be created:\n" << joinPaths (filesToCreate) << "\n";
    if (! filesToReplace.isEmpty())
        text << "The following files will be replaced:\n" << joinPaths (filesToReplace) << "\n";
    return text;
}

juce::String describeDriveSpace (const DriveSpaceMap& driveSpace, bool& notEnoughSpace)
{
    juce::String text;
    notEnoughSpace = false;
    for (const auto& [key, space] : driveSpace)
    {
        // Rounds up to whole decimal megabytes, so 1 byte and 1000000 bytes both give 1. Negative
        // sums truncate toward zero: -1500000 bytes gives 0, reported as required space, while
        // -2500000 gives -1.
        const juce::int64 requiredMB = (space.bytesRequired + 999999) / 1000000;
        // An unmeasured drive (-1 bytes) comes out as 0 MB free, so any positive requirement on it
        // warns.
        const juce::int64 availableMB = (space.bytesAvailable + 999999) / 1000000;

        if (requiredMB < 0)
        {
            text << "Freed hard disk space on '" << key << "': " << formatMegabytes (requiredMB) << "\n";
            continue;
        }
        // The comparison uses the rounded values, and notEnoughSpace stays set once any drive
        // trips it.
        if (requiredMB > availableMB)
        {
            text << "Warning!:";
            notEnoughSpace = true;
        }
        text << "Required additional space on '" << key << "': " << formatMegabytes (requiredMB)
             << "   Free space on disk: " << formatMegabytes (availableMB) << "\n";
    }
    return text;
}
