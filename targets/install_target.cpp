/*
 * Implements the shared part of a target row. It builds and lays out the tick box, folder chooser
 * and grey notice, derives names and settings keys from the subclass's format, bitness and item
 * name, and prepares the row from the settings and the package archive. prepare must run before
 * the row is used: it loads storedLocation, which the subclasses' getDefaultLocation reads, and
 * only then asks for the default folder. The notice reaches back to the owner for its fade-out
 * animator.
 */
#include "targets/install_target.h"

#include "app/dialogs.h"
#include "app/quit.h"
#include "package/utf8_text.h"

MainContentComponent::PluginLocationInstaller::PluginLocationInstaller (MainContentComponent* ownerComponent)
    : owner (ownerComponent),
      hideSettings (ownerComponent),
      folderChooser ({}, {}, false, true, false, {}, {}, {})
{
    // Every row starts ticked; the AAX getDefaultLocation may untick it.
    selectToggle.setToggleState (true, juce::dontSendNotification);
    selectToggle.setWantsKeyboardFocus (false);
    selectToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (0xFFFFFFFF));

    addAndMakeVisible (folderChooser);
    addAndMakeVisible (selectToggle);
}

bool MainContentComponent::PluginLocationInstaller::hidesSettings() const { return false; }
bool MainContentComponent::PluginLocationInstaller::isFolderItem() const { return false; }
juce::String MainContentComponent::PluginLocationInstaller::getFileFilter() const { return {}; }

juce::String MainContentComponent::PluginLocationInstaller::getDisplayName() const
{
    // Example: a disabled 64-bit "VST3" row reads "VST3 64bit (not enabled)".
    return getFormatName() + (is64Bit() ? " 64bit" : " 32bit") + (isEnabled() ? "" : " (not enabled)");
}

juce::String MainContentComponent::PluginLocationInstaller::getTargetId() const
{
    // Example: "VST3_64"; the settings keys below are built from it.
    return getFormatName() + (is64Bit() ? "_64" : "_32");
}

juce::String MainContentComponent::PluginLocationInstaller::getArchivePath() const
{
    // Example: item "Foo.dll" of a 32-bit "VST" row gives "VST 32bit/Foo.dll".
    return getFormatName() + (is64Bit() ? " 64bit" : " 32bit") + "/" + getItemName();
}

juce::String MainContentComponent::PluginLocationInstaller::getLocationKey() const
{
    // The key is per product, e.g. "InstallLocation_Foo_VST3_64"; the legacy key lacks the product
    // name and is read only when this one gives an empty value.
    return "InstallLocation_" + owner->productName + "_" + getTargetId();
}

juce::String MainContentComponent::PluginLocationInstaller::getLegacyLocationKey() const
{
    return "InstallLocation_" + getTargetId();
}

juce::File MainContentComponent::PluginLocationInstaller::getTargetFile() const
{
    // Names the item itself inside the chosen folder, not the folder.
    return folderChooser.getCurrentFile().getChildFile (getItemName());
}

void MainContentComponent::PluginLocationInstaller::prepare()
{
    if (hidesSettings())
        addAndMakeVisible (hideSettings);

    // Loaded before getDefaultLocation, because the location searches start from storedLocation.
    storedLocation = owner->properties.getValue (getLocationKey(), {});
    if (storedLocation.isEmpty())
        storedLocation = owner->properties.getValue (getLegacyLocationKey(), {});

    // Set without notification, so no listener of the chooser is told.
    folderChooser.setCurrentFile (getDefaultLocation(), true, juce::dontSendNotification);
    selectToggle.setButtonText (getDisplayName());

    if (! packageHoldsItem())
    {
        // After the missing path, the message lists every archive entry, made valid UTF-8 for
        // display.
        juce::String text = "Please contact support:\n\npath not found:\n" + getArchivePath() + "\n\nzip content:\n";
        for (int i = 0; i < owner->packageArchive->getNumEntries(); ++i)
            text << toValidUtf8 (owner->packageArchive->getEntry (i)->filename) << "\n";

        getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Internal Error", text);
        quitWithExitCode (3000);
    }
}

bool MainContentComponent::PluginLocationInstaller::packageHoldsItem() const
{
    const auto path = getArchivePath();
    // A file item must equal one entry exactly, case included, and names that are not valid UTF-8
    // never match; a folder item only needs some entry under its prefix.
    if (! isFolderItem())
    {
        for (int i = 0; i < owner->packageArchive->getNumEntries(); ++i)
        {
            const auto& name = owner->packageArchive->getEntry (i)->filename;
            if (isValidUtf8 (name) && name == path)
                return true;
        }
        return false;
    }
    return owner->hasEntriesWithPrefix (path);
}

void MainContentComponent::PluginLocationInstaller::logFound (const juce::String& line)
{
    owner->appendToLog (line);
}

void MainContentComponent::PluginLocationInstaller::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // For a non-negative height this is two thirds, so the tick box takes the top third. Example:
    // h = 90 gives t = 60, a 30-pixel tick box, and a 20-pixel chooser at y = 65.
    const int t = juce::jmin ((2 * h) / 3, h);

    selectToggle.setBounds (juce::jmin (5, w), 0, w - juce::jmin (5, w), h - t);
    folderChooser.setBounds (5, t + 5, juce::jmax (0, w - 10), juce::jmax (0, h - t - 10));
    // The notice covers the chooser exactly, and being added later it lies on top when shown.
    hideSettings.setBounds (folderChooser.getBounds());
}

void MainContentComponent::PluginLocationInstaller::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    // A disabled row is drawn at half opacity; the layer is closed at the end of paint.
    if (! isEnabled())
        g.beginTransparencyLayer (0.5f);

    g.fillAll (juce::Colour (0x40FFFFFF));
    g.setColour (juce::Colour (0xFFFFFFFF));
    const int indent = juce::jmin (w, 30);
    // The status text takes one line in the middle third, beside an indent of up to 30 pixels.
    g.drawFittedText (statusText, indent + 5, h / 3 + 5, juce::jmax (0, w - indent - 10),
                      juce::jmax (0, h - 2 * (h / 3) - 10), juce::Justification::centredLeft, 1, 1.0f);

    if (! isEnabled())
        g.endTransparencyLayer();
}

MainContentComponent::PluginLocationInstaller::HideSettingsComponent::HideSettingsComponent (MainContentComponent* ownerComponent)
    : owner (ownerComponent)
{
}

void MainContentComponent::PluginLocationInstaller::HideSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x4C808080));
}

void MainContentComponent::PluginLocationInstaller::HideSettingsComponent::mouseDown (const juce::MouseEvent&)
{
    getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Please note:",
                                 "It's not recommended to change the default installation folder.");
    // After showing the message, the notice fades over 250 ms and uncovers the chooser.
    owner->animator.fadeOut (this, 250);
}
