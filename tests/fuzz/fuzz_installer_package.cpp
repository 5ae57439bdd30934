// Arbitrary bytes as the installer's embedded package.
//
// The bytes reach the installer through the package-source seam the unit
// tests use (split into blocks like the embedded ones), and the main
// component's start-up reads them: the entry list into the setup log, the
// metadata, the licence, the logo, the rows. Then, for every row, the size of
// its item (getDataSizeOfEntriesWithPrefix), and every folder item is
// extracted into a destination folder, together with the whole archive as
// one more "item" (prefix ""), so that every entry name meets the extraction.
//
// Oracle: nothing outside the destination is created, changed or removed
// (a snapshot of the sandbox around it, whose HOME and WINEPREFIX point
// inside), and no link made inside the destination leads out of it.
//
// The main component builds its "Setup Log" window, so this needs a display
// (Xvfb); message boxes and quit requests are caught as in the unit tests.
#include "app/look_and_feel.h"
#include "app/quit.h"
#include "package/package_source.h"
#include "sandbox.h"
#include "screens/main_component.h"
#include "support/scripted_dialogs.h"
#include "targets/install_target.h"

#include <cstdint>

namespace
{
// The input as package blocks. Small blocks, so that the joining of several
// blocks is part of every run.
class FuzzedPackage final : public PackageSource
{
public:
    FuzzedPackage (const uint8_t* bytes, size_t numBytes) : data (bytes), size (numBytes) {}

    std::vector<PackageBlock> getBlocks() const override
    {
        std::vector<PackageBlock> blocks;
        for (size_t offset = 0; offset < size; offset += blockSize)
            blocks.push_back ({ data + offset, std::min (blockSize, size - offset) });
        return blocks;
    }

private:
    static constexpr size_t blockSize = 4096;
    const uint8_t* data;
    size_t size;
};

struct Harness
{
    fuzz::Sandbox sandbox;   // first: HOME and WINEPREFIX before the framework looks at them
    juce::ScopedJuceInitialiser_GUI framework;
    MyLookAndFeel lookAndFeel;
    ScopedQuitRecorder quits;
};
Harness* harness = nullptr;

void runInstallerOn (const uint8_t* data, size_t size)
{
    ScriptedDialogs dialogs;
    const FuzzedPackage package (data, size);
    auto& sandbox = harness->sandbox;
    const auto before = sandbox.snapshot();

    {
        MainContentComponent installer ("--fuzz", &harness->lookAndFeel, package);

        juce::StringArray items { "" };
        for (auto* row : installer.installers)
        {
            const auto path = row->getArchivePath();
            installer.getDataSizeOfEntriesWithPrefix (path);
            if (row->isFolderItem())
                items.add (path);
        }

        const juce::File destination (juce::String::fromUTF8 (sandbox.destination.data(), (int) sandbox.destination.size()));
        for (const auto& prefix : items)
        {
            const auto context = "item prefix \"" + fuzz::escape (std::string (prefix.toRawUTF8())) + "\"";
            installer.extractEntries (prefix, destination);
            sandbox.expectUnchangedOutsideDestination (before, context);
            sandbox.expectLinksStayInside (context);
            sandbox.clearDestination();
        }
    }
    // The settings store and the framework may write below HOME while the
    // component lives; the installer's own start-up must not.
    sandbox.expectUnchangedOutsideDestination (before, "start-up and shut-down");
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Without an application object the framework's windows work on a bare
    // X server (no window manager).
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    // The framework's X11 layer runs "gsettings get ... gtk-theme" to learn
    // the desktop's theme, and gsettings' dconf back end makes
    // $HOME/.cache/dconf/user: not the installer's writing. The memory back
    // end answers the same without touching HOME.
    ::setenv ("GSETTINGS_BACKEND", "memory", 1);
    harness = new Harness();
    // The framework creates its singletons (fonts, desktop, message manager)
    // on first use; make them before the first input, so that libFuzzer's
    // leak check does not take them for a leak of that input.
    runInstallerOn (nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    runInstallerOn (data, size);
    return 0;
}
