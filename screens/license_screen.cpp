/*
 * Shows the license text read-only, with Cancel and Agree buttons side by side below it. Agree
 * fades this screen out and posts command 1 to the owning MainContentComponent. Cancel quits the
 * program.
 */
#include "screens/license_screen.h"

#include "app/quit.h"

MainContentComponent::LicenseScreen::LicenseScreen (const juce::String& licenseText, MainContentComponent* ownerComponent)
    : owner (ownerComponent)
{
    licenseEditor.setMultiLine (true, true);
    licenseEditor.setReadOnly (true);
    licenseEditor.setText (licenseText, false);

    cancelButton.addListener (this);
    agreeButton.addListener (this);

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (agreeButton);
    addAndMakeVisible (licenseEditor);
}

void MainContentComponent::LicenseScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF001F36));
}

void MainContentComponent::LicenseScreen::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The editor fills everything above a 90-pixel button strip, inside 10-pixel margins. jmin and
    // jmax keep its height at zero or more: with h = 50 the height is max (0, 50 - 50 - 20) = 0.
    licenseEditor.setBounds (10, 10, juce::jmax (0, w - 20), juce::jmax (0, h - juce::jmin (h, 90) - 20));
    cancelButton.setBounds (10, h - 90, w / 2 - 15, 80);
    agreeButton.setBounds (w / 2 + 5, h - 90, w / 2 - 15, 80);
}

void MainContentComponent::LicenseScreen::buttonClicked (juce::Button* button)
{
    if (button == &agreeButton)
    {
        owner->animator.fadeOut (this, 1000);
        // The owner's command handler receives 1 later, so it runs while the 1000 ms fade is still
        // in progress.
        owner->postCommandMessage (1);
    }
    else if (button == &cancelButton)
    {
        quitApplication();
    }
}
