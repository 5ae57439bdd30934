/*
 * Checks the settings store, which keeps values in one all-users file under the Wine prefix. Each
 * test constructs PlugwrightProperties inside a TempWinePrefix. Most close a scope to force the
 * pending write on destruction, then inspect the file on disk. The tests cover delayed saving,
 * case-insensitive keys, skipped rewrites of unchanged values, a per-user file that is ignored,
 * and broken or unusable files that read as empty.
 */
#include "services/settings_store.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

namespace
{
// The per-user path under the user's roaming AppData, which the store must neither write nor read.
juce::File userSettingsFile (const TempWinePrefix& prefix)
{
    return prefix.driveC().getChildFile ("users/" + juce::SystemStats::getLogonName()
                                         + "/AppData/Roaming/Tessarine/Plugwright/Plugwright.settings");
}
}

// The first run starts without a file: getValue returns the given default, and the file appears
// only when the store is destroyed.
TEST (SettingsStore, FirstRunReadsDefaultsAndCreatesTheAllUsersFileOnSave)
{
    TempWinePrefix prefix;
    {
        PlugwrightProperties properties;
        EXPECT_EQ (properties.getValue ("InstallLocation_Lumbra_VST3_64", {}), "");
        EXPECT_EQ (properties.getValue ("InstallLocation_Lumbra_VST3_64", "fallback"), "fallback");
        properties.setValue ("InstallLocation_Lumbra_VST3_64", "C:\\Plugins");
        EXPECT_FALSE (prefix.settingsFile().exists()) << "written 100 ms later, not at once";
    }
    // Destruction writes the pending change.
    ASSERT_TRUE (prefix.settingsFile().existsAsFile());
    // The change goes only to the all-users file.
    EXPECT_FALSE (userSettingsFile (prefix).exists());

    auto xml = juce::parseXML (prefix.settingsFile());
    ASSERT_NE (xml, nullptr);
    // The file uses the PROPERTIES and VALUE layout with name and val attributes.
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    auto* value = xml->getChildByName ("VALUE");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getStringAttribute ("name"), "InstallLocation_Lumbra_VST3_64");
    EXPECT_EQ (value->getStringAttribute ("val"), "C:\\Plugins");
}

// The value is written in mixed case and read back in lower case through a second instance, so the
// match holds after a round trip through the file.
TEST (SettingsStore, KeysIgnoreCase)
{
    TempWinePrefix prefix;
    {
        PlugwrightProperties properties;
        properties.setValue ("InstallLocation_Lumbra_VST3_64", "A");
    }
    PlugwrightProperties properties;
    EXPECT_EQ (properties.getValue ("installlocation_lumbra_vst3_64", {}), "A");
}

TEST (SettingsStore, SavesWithinAFewHundredMillisecondsOnTheMessageThread)
{
    TempWinePrefix prefix;
    PlugwrightProperties properties;
    properties.setValue ("k", "v");
    // Waits at most 40 times 50 ms, two seconds in all. The timed save only happens while the
    // message loop runs.
    for (int i = 0; i < 40 && ! prefix.settingsFile().exists(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (prefix.settingsFile().existsAsFile());
}

// "K" is the same key as "k" and the value is unchanged, so the store must not write. The appended
// marker shows whether the file was rewritten.
TEST (SettingsStore, SettingAnUnchangedValueDoesNotRewriteTheFile)
{
    TempWinePrefix prefix;
    {
        PlugwrightProperties properties;
        properties.setValue ("k", "v");
    }
    const auto before = prefix.settingsFile().loadFileAsString();
    // An XML comment keeps the file parseable, so only a rewrite could remove the marker.
    prefix.settingsFile().replaceWithText (before + "<!-- marker -->");
    {
        PlugwrightProperties properties;
        properties.setValue ("K", "v");
    }
    EXPECT_TRUE (prefix.settingsFile().loadFileAsString().contains ("marker"));
}

// The per-user file holds a value, yet the store returns the default.
TEST (SettingsStore, PerUserValuesAreNeverReturned)
{
    TempWinePrefix prefix;
    auto user = userSettingsFile (prefix);
    user.getParentDirectory().createDirectory();
    user.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"only_user\" val=\"u\"/></PROPERTIES>");

    PlugwrightProperties properties;
    EXPECT_EQ (properties.getValue ("only_user", "none"), "none");
}

TEST (SettingsStore, BrokenOrUnreadableFilesReadAsEmpty)
{
    // Content that is not XML, a truncated element, and an empty file.
    for (const auto* content : { "this is not xml", "<PROPERTIES><VALUE name=\"k\"" , "" })
    {
        SCOPED_TRACE (content);
        TempWinePrefix prefix;
        prefix.settingsFile().getParentDirectory().createDirectory();
        prefix.settingsFile().replaceWithText (content);

        PlugwrightProperties properties;
        EXPECT_EQ (properties.getValue ("k", {}), "");
        // A value set after a broken file was read is still held in memory.
        properties.setValue ("k", "v");
        EXPECT_EQ (properties.getValue ("k", {}), "v");
    }

    // A folder where the file should be: nothing can be read or written,
    // and nothing fails loudly.
    TempWinePrefix prefix;
    // A directory sits at the file's path, so the destructor's save cannot replace it.
    prefix.settingsFile().createDirectory();
    {
        PlugwrightProperties properties;
        EXPECT_EQ (properties.getValue ("k", {}), "");
        properties.setValue ("k", "v");
    }
    // The directory survives the attempted save.
    EXPECT_TRUE (prefix.settingsFile().isDirectory());
}
