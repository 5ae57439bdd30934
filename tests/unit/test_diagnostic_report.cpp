/*
 * Tests the system report text and the mouse gesture that shows it. The first test checks the
 * report's values against the framework's probes, the order of its labels and the line end it is
 * given. The second drives mouseDown on a main component from InstallerFixture and checks when the
 * log window opens and what it holds.
 */
#include "screens/diagnostic_report.h"
#include "support/installer_fixture.h"

TEST (DiagnosticReport, LabelsAndValuesInOrderWithTheGivenLineEnd)
{
    const auto report = getSystemReport ("\r\n");
    EXPECT_TRUE (report.startsWith ("\r\nTime and date:"));
    EXPECT_TRUE (report.contains ("\r\nNumber of logical CPUs:" + juce::String (juce::SystemStats::getNumCpus()) + "\r\n"));
    EXPECT_TRUE (report.contains ("Memory size:" + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + " MB\r\n"));
    // Sections are separated by an empty line: the display language ends one section and the CPU
    // count begins the next.
    EXPECT_TRUE (report.contains ("Display language:" + juce::SystemStats::getDisplayLanguage() + "\r\n\r\nNumber of logical CPUs:"));
    // Whatever this machine has: the answer comes from the framework's probe.
    EXPECT_TRUE (report.contains (juce::String ("CPU has SSE2:") + (juce::SystemStats::hasSSE2() ? "yes" : "no") + "\r\n"));
    EXPECT_TRUE (report.contains (juce::String ("CPU has AVX2:") + (juce::SystemStats::hasAVX2() ? "yes" : "no") + "\r\n"));
    EXPECT_TRUE (report.endsWith ("Local temp folder:" + juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() + "\r\n\r\n"));

    const char* labels[] = { "Time and date:", "System up-time:", "Compilation date:", "Operating system:", "Host name:",
                             "CPU has Neon:", "Current working directory:", "Invoked executable file:",
                             "User home folder:", "Common documents folder:", "Local temp folder:" };
    int position = 0;
    for (auto* label : labels)
    {
        // Each label is searched for from where the previous one was found, so a missing or
        // out-of-order label gives -1 and fails. For example, if the previous label was at 120 and
        // this one appears only at 80, the search gives -1.
        const int found = report.indexOf (position, label);
        EXPECT_GT (found, position - 1) << label;
        position = found;
    }
    // With a plain line break as the line end, no carriage return precedes the first label.
    EXPECT_FALSE (getSystemReport ("\n").contains ("\r\nTime"));
}

using DiagnosticGesture = InstallerFixture;

TEST_F (DiagnosticGesture, CtrlAltPressShowsTheReportCommandLineAndStartupLog)
{
    auto c = start (TestPackage::demo());
    auto press = [&] (juce::ModifierKeys mods)
    {
        // Every press uses the same point in the component; only the modifiers differ between
        // presses.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 400.0f, 40.0f }, mods,
                                  1.0f, 0.0f, 0.0f, 0.0f, 0.0f, c.get(), c.get(), juce::Time::getCurrentTime(),
                                  { 400.0f, 40.0f }, juce::Time::getCurrentTime(), 1, false);
        c->mouseDown (e);
    };

    press (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    press (juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (c->setupLogWindow.isVisible());

    // Ctrl alone or Alt alone leaves the window hidden; both together open it, even with Shift and
    // the right button held.
    press (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                               | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (c->setupLogWindow.isVisible());
    const auto text = c->setupLogEditor.getText();
    // The editor holds the report's CR LF line ends as plain line breaks.
    EXPECT_TRUE (text.startsWith ("\nTime and date:")) << text.substring (0, 40);
    // The report is followed by the command line and then the startup log.
    EXPECT_TRUE (text.endsWith ("\nCommandLine:--test\n" + c->setupLog)) << text.getLastCharacters (200);

    // A second gesture replaces the text instead of adding a second report.
    c->appendToLog ("engine line");
    // This press has no button flag, yet Ctrl and Alt are enough to show the report again.
    press (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ (c->setupLogEditor.getText().indexOf ("Time and date:"), c->setupLogEditor.getText().lastIndexOf ("Time and date:"));
    EXPECT_FALSE (c->setupLogEditor.getText().contains ("engine line"));

    c->setupLogWindow.closeButtonPressed();
    EXPECT_FALSE (c->setupLogWindow.isVisible());
}
