#pragma once

#include "screens/main_component.h"

// The licence agreement shown over the target rows: read-only text with
// "Cancel", which quits, and "I Agree", which fades the screen out and asks
// the main component to prepare the rows.
class MainContentComponent::LicenseScreen : public juce::Component,
                                            public juce::Button::Listener
{
public:
    LicenseScreen (const juce::String& licenseText, MainContentComponent* owner);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextEditor licenseEditor;
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton agreeButton { "I Agree" };
    MainContentComponent* owner;
};
