// The progress overlay, the running setup log and the failure prompt. The
// engine runs on the message thread, so every visible change pumps the
// message loop for 50 ms to let the window repaint and take input.
#include "screens/main_component.h"

#include "app/dialogs.h"

namespace
{
// Each call runs the message loop for 50 ms, so every progress or status change costs that much
// time on top of the work.
void pumpMessageLoop()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
}

void MainContentComponent::ProgressComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    g.fillAll (juce::Colour (0xFFFFFFFF));
    g.setColour (juce::Colour (0xFFD3D3D3));
    // The filled width never drops below zero: at 200 pixels and progress 0.25 it is 200 - 150 =
    // 50, and a negative progress gives 0.
    g.fillRect (0.0f, 0.0f, w - juce::jmin (w, (1.0f - progress) * w), h);
    g.setColour (juce::Colour (0xFF000000));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);

    const auto text = juce::String ((int) std::floor (progress * 100.0f)) + "%" + "\n\n" + statusLine;
    g.drawFittedText (text, 10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20),
                      juce::Justification::centred, 3, 1.0f);
}

void MainContentComponent::setProgress (float fraction)
{
    // A fraction of 1.0 or more hides the overlay, which is how each pass ends.
    progressComponent.setVisible (fraction < 1.0f);
    progressComponent.progress = fraction;
    progressComponent.repaint();
    pumpMessageLoop();
}

void MainContentComponent::appendToLog (const juce::String& line)
{
    if (setupLogEditor.isVisible())
    {
        setupLogEditor.setText (setupLogEditor.getText() + line + "\n", true);
        // Moving the caret to the end keeps the newest line in view.
        setupLogEditor.setCaretPosition (std::numeric_limits<int>::max());
    }

    // A repeated line costs no repaint and no 50 ms pump.
    if (line != progressComponent.statusLine)
    {
        progressComponent.statusLine = line;
        progressComponent.repaint();
        pumpMessageLoop();
    }
}

FailureChoice MainContentComponent::askRetryIgnoreCancel (const juce::String& message)
{
    // The first button returns 1 and the second 2; any other result cancels.
    switch (getDialogs().showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "An error has occurred",
                                             message, "Retry", "Ignore", "Cancel Installation"))
    {
        case 1:  return FailureChoice::retry;
        case 2:  return FailureChoice::ignore;
        default: return FailureChoice::cancel;
    }
}
