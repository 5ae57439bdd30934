// Which rows the window gets: one per install target the package carries.
#include "screens/main_component.h"

#include "platform/platform.h"
#include "targets/library_target.h"
#include "targets/plugin_targets.h"

void MainContentComponent::createInstallTargets()
{
    // Each optional target gets a row only when the package has entries under its prefix. The
    // order of these checks is the order of the rows.
    if (hasEntriesWithPrefix ("ContentLibrary"))
        installers.add (new LibraryInstaller (this));
    if (hasEntriesWithPrefix ("VST 32bit"))
        installers.add (new PlugLocationInstallerVST_32 (this));
    if (hasEntriesWithPrefix ("VST 64bit"))
        installers.add (new PlugLocationInstallerVST_64 (this));
    if (hasEntriesWithPrefix ("VST3 32bit"))
        installers.add (new PlugLocationInstallerVST3_32 (this));
    // The VST3 64-bit and AAX 64-bit rows are added whatever the package holds.
    installers.add (new PlugLocationInstallerVST3_64 (this));
    installers.add (new PlugLocationInstallerAAX_64 (this));

    const bool windows64 = getPlatform().isWindows64Bit();
    for (auto* target : installers)
    {
        addAndMakeVisible (target);
        // On 32-bit Windows, 64-bit rows are still shown but disabled, so they cannot be chosen.
        if (! windows64 && target->is64Bit())
            target->setEnabled (false);
    }
}
