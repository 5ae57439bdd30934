// The default folders the plug-in targets propose, over small folder trees in
// a temporary Wine prefix: what they find, what they log, and the AAX tick.
#include "support/installer_fixture.h"

namespace
{
// One scenario: folders and files are made below drive C before the installer starts, then the
// proposed folder, log line and tick state are checked.
struct Case
{
    const char* name;
    const char* target;                  // target id
    std::vector<const char*> folders;    // below drive C
    std::vector<const char*> files;      // below drive C
    const char* stored;                  // remembered folder below drive C, or nullptr
    const char* expected;                // proposed folder below drive C
    const char* logLine;                 // expected log line, "" for none
    // True in every case except the AAX one without any plug-in folder.
    bool ticked = true;
};

// gtest prints a parameter through this overload, so failure messages show the case name instead
// of raw bytes.
void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

// A remembered folder that still exists wins, even without the item in it. An item found one level
// deeper moves the proposal to that subfolder. A VST3 bundle counts as a package only with its
// x86_64-win binary; otherwise the folder holding the found file is proposed. With nothing found,
// the proposal is the first existing standard folder plus a maker subfolder, unless a later
// standard folder already holds that subfolder.
const Case cases[] = {
    { "vst stored folder holds the file", "VST_64", { "Mine" }, { "Mine/Lumbra.dll" }, "Mine",
      "Mine", "File found in old location" },
    { "vst stored folder holds it one level deeper", "VST_64", {}, { "Mine/Reverbs/Lumbra.dll" }, "Mine",
      "Mine/Reverbs", "" },
    { "vst3 stored folder holds a plain file one level deeper", "VST3_64", {}, { "Mine/Reverbs/Lumbra.vst3" }, "Mine",
      "Mine/Reverbs", "File found after search in old location" },
    { "vst3 stored folder holds a plain file", "VST3_64", {}, { "Mine/Lumbra.vst3" }, "Mine",
      "Mine", "File found in old location" },
    { "vst3 stored folder holds a complete bundle", "VST3_64", {}, { "Mine/Lumbra.vst3/Contents/x86_64-win/Lumbra.vst3" }, "Mine",
      "Mine", "Package found in old location" },
    { "vst3 bundle found deeper in the stored folder", "VST3_64", {}, { "Mine/Sub/Lumbra.vst3/Contents/x86_64-win/Lumbra.vst3" }, "Mine",
      "Mine/Sub", "Package found after search in old location" },
    { "vst3 32-bit-only bundle is not a bundle", "VST3_64", {}, { "Program Files/Common Files/VST3/Lumbra.vst3/Contents/x86-win/Lumbra.vst3" }, nullptr,
      "Program Files/Common Files/VST3/Lumbra.vst3/Contents/x86-win", "Binary found after search in preferred location" },
    { "vst3 complete bundle in the standard folder", "VST3_32", {}, { "Program Files (x86)/Common Files/VST3/X/Lumbra.vst3/Contents/x86_64-win/Lumbra.vst3" }, nullptr,
      "Program Files (x86)/Common Files/VST3/X", "Package found after search in preferred location" },
    { "vst3 nothing installed", "VST3_64", {}, {}, nullptr,
      "Program Files/Common Files/VST3/Tessarine", "" },
    { "vst3 stored folder without the item wins over the maker folder", "VST3_64", { "Mine" }, {}, "Mine",
      "Mine", "" },
    { "vst stored folder no longer exists", "VST_64", {}, {}, "Gone",
      "Program Files/VSTPlugins/Tessarine", "" },
    { "vst found in a standard folder", "VST_32", {}, { "Program Files (x86)/Common Files/Steinberg/VST2/FX/Lumbra.dll" }, nullptr,
      "Program Files (x86)/Common Files/Steinberg/VST2/FX", "" },
    { "vst only the second standard folder exists", "VST_64", { "Program Files/VSTPlugins" }, {}, nullptr,
      "Program Files/VSTPlugins/Tessarine", "" },
    { "vst a maker subfolder wins over an earlier standard folder", "VST_64",
      { "Program Files/Steinberg/VSTPlugins", "Program Files/Common Files/Steinberg/VST2/Tessarine" }, {}, nullptr,
      "Program Files/Common Files/Steinberg/VST2/Tessarine", "" },
    { "vst the first existing standard folder gets the maker subfolder", "VST_64",
      { "Program Files/Steinberg/VSTPlugins", "Program Files/Common Files/Steinberg/VST2" }, {}, nullptr,
      "Program Files/Steinberg/VSTPlugins/Tessarine", "" },
    { "aax without avid folders is unticked", "AAX_64", {}, {}, nullptr,
      "Program Files/Common Files/Avid/Audio/Plug-Ins/Tessarine", "", false },
    { "aax with the avid folder stays ticked", "AAX_64", { "Program Files/Common Files/Avid/Audio/Plug-Ins" }, {}, nullptr,
      "Program Files/Common Files/Avid/Audio/Plug-Ins/Tessarine", "" },
    { "aax bundle found in the avid folder", "AAX_64", {}, { "Program Files/Common Files/Avid/Audio/Plug-Ins/Old/Lumbra.aaxplugin/desktop.ini" }, nullptr,
      "Program Files/Common Files/Avid/Audio/Plug-Ins/Old", "" },
    { "aax stored folder holds the bundle", "AAX_64", {}, { "Mine/Lumbra.aaxplugin/desktop.ini" }, "Mine",
      "Mine", "File found in old location" },
    { "aax stored folder without the bundle and no avid folder stays ticked", "AAX_64", { "Mine" }, {}, "Mine",
      "Mine", "" },
};
}

// Adds the Case parameter to InstallerFixture.
class FolderRules : public InstallerFixture, public ::testing::WithParamInterface<Case> {};

TEST_P (FolderRules, ProposeTheExpectedFolder)
{
    const auto& tc = GetParam();
    // The whole tree is made before startPrepared, and its result is checked with no further
    // steps, so the proposal must be in place once start-up ends.
    for (auto* f : tc.folders)
        prefix.makeFolder (f);
    for (auto* f : tc.files)
        prefix.makeFile (f);
    if (tc.stored != nullptr)
    {
        // The key joins a fixed text, the plug-in name and the target id, and the value is the
        // stored folder's full path. The object lives only inside these braces, before the
        // installer starts.
        PlugwrightProperties properties;
        properties.setValue (juce::String ("InstallLocation_Lumbra_") + tc.target,
                             prefix.driveC().getChildFile (tc.stored).getFullPathName());
    }

    auto c = startPrepared (TestPackage::demo());
    // Stops the case if no row has this target id, since the checks below dereference it.
    auto* target = row (*c, tc.target);
    ASSERT_NE (target, nullptr);

    EXPECT_EQ (target->folderChooser.getCurrentFile().getFullPathName(),
               prefix.driveC().getChildFile (tc.expected).getFullPathName());
    const auto log = logLines (*c);
    // For cases without a log line, no line may contain found at all, so a silent case also proves
    // nothing was reported as found.
    if (juce::String (tc.logLine).isEmpty())
        EXPECT_FALSE (log.joinIntoString ("|").contains ("found")) << log.joinIntoString ("|");
    else
        EXPECT_TRUE (log.contains (tc.logLine)) << log.joinIntoString ("|");
    EXPECT_EQ (target->selectToggle.getToggleState(), tc.ticked);
    // Proposing folders must not raise any message box.
    EXPECT_TRUE (dialogs.boxes.empty());
}

// Case names become test names: spaces turn into underscores and only lower-case letters, digits
// and underscores remain, so vst3 32-bit-only bundle is not a bundle becomes
// vst3_32bitonly_bundle_is_not_a_bundle.
INSTANTIATE_TEST_SUITE_P (Cases, FolderRules, ::testing::ValuesIn (cases),
                          [] (const auto& info)
                          {
                              return juce::String (info.param.name).replaceCharacter (' ', '_')
                                         .retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789_").toStdString();
                          });
