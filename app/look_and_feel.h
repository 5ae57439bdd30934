#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The installer's look: the framework's V3 look with white, black-framed,
// wider message boxes and the two built-in Rubik faces.
class MyLookAndFeel : public juce::LookAndFeel_V3
{
public:
    MyLookAndFeel();

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;

    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldItalicTypeface;
};
