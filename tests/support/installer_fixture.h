#pragma once

#include "app/look_and_feel.h"
#include "app/quit.h"
#include "screens/main_component.h"
#include "support/scripted_dialogs.h"
#include "support/temp_prefix.h"
#include "support/test_package.h"
#include "targets/install_target.h"

#include <gtest/gtest.h>

// A main component built on a test package inside a temporary Wine prefix,
// with scripted message boxes and quit requests caught. Needs a display.
class InstallerFixture : public ::testing::Test
{
protected:
    std::unique_ptr<MainContentComponent> start (const TestPackage& package)
    {
        current = package;
        return std::make_unique<MainContentComponent> ("--test", &lookAndFeel, current);
    }

    // Starts the installer and prepares the rows as "I Agree" does.
    std::unique_ptr<MainContentComponent> startPrepared (const TestPackage& package)
    {
        auto c = start (package);
        c->handleCommandMessage (1);
        return c;
    }

    // The row whose target id is `id`.
    static MainContentComponent::PluginLocationInstaller* row (MainContentComponent& c, const juce::String& id)
    {
        for (auto* t : c.installers)
            if (t->getTargetId() == id)
                return t;
        return nullptr;
    }

    static juce::StringArray logLines (MainContentComponent& c)
    {
        // Every line ends with a line break, so the last split piece is not a line.
        auto lines = juce::StringArray::fromTokens (c.setupLogEditor.getText(), "\n", {});
        lines.remove (lines.size() - 1);
        return lines;
    }

    TempWinePrefix prefix;
    ScriptedDialogs dialogs;
    ScopedQuitRecorder quits;
    MyLookAndFeel lookAndFeel;
    TestPackage current;
};
