// The hidden gesture (Ctrl + Alt + mouse press on the main component) shows
// this report, the command line and the setup log in the "Setup Log" window.
#include "screens/diagnostic_report.h"

#include "screens/main_component.h"

namespace
{
// Gives the flag lines of the report a readable value instead of 1 or 0.
juce::String yesNo (bool value) { return value ? "yes" : "no"; }

// The full path the framework gives for a special location, so that each folder line of the report
// is a single call.
juce::String location (juce::File::SpecialLocationType type)
{
    return juce::File::getSpecialLocation (type).getFullPathName();
}
}

// Each label is followed directly by its value with no space after the colon. Blank lines between
// sections come from doubled line ends.
juce::String getSystemReport (const juce::String& lineEnd)
{
    using S = juce::SystemStats;
    using F = juce::File;
    const juce::String crlf ("\r\n");

    juce::String r;
    // The up-time comes from the framework's high-resolution millisecond counter and is shown as a
    // readable duration instead of a raw count. The time is printed with both date and time, the
    // compilation stamp with the date only.
    r << lineEnd
      << "Time and date:" << juce::Time::getCurrentTime().toString (true, true) << lineEnd
      << "System up-time:" << juce::RelativeTime::milliseconds ((juce::int64) juce::Time::getMillisecondCounterHiRes()).getDescription() << lineEnd
      << "Compilation date:" << juce::Time::getCompilationDate().toString (true, false) << lineEnd << lineEnd
      << "Operating system:" << S::getOperatingSystemName() << lineEnd
      << "Host name:" << S::getComputerName() << lineEnd
      << "Device type:" << S::getDeviceDescription() << lineEnd
      << "User logon name:" << S::getLogonName() << lineEnd
      << "Full user name:" << S::getFullUserName() << lineEnd
      << "User region:" << S::getUserRegion() << lineEnd
      << "User language:" << S::getUserLanguage() << lineEnd
      << "Display language:" << S::getDisplayLanguage() << lineEnd << crlf
      << "Number of logical CPUs:" << S::getNumCpus() << lineEnd
      << "Number of physical CPUs:" << S::getNumPhysicalCpus() << lineEnd
      << "Memory size:" << S::getMemorySizeInMegabytes() << " MB" << lineEnd
      << "CPU vendor:" << S::getCpuVendor() << lineEnd
      << "CPU model:" << S::getCpuModel() << lineEnd
      << "CPU speed:" << S::getCpuSpeedInMegahertz() << " MHz" << lineEnd
      << "CPU has MMX:" << yesNo (S::hasMMX()) << lineEnd
      << "CPU has SSE:" << yesNo (S::hasSSE()) << lineEnd
      << "CPU has SSE2:" << yesNo (S::hasSSE2()) << lineEnd
      << "CPU has SSE3:" << yesNo (S::hasSSE3()) << lineEnd
      << "CPU has SSSE3:" << yesNo (S::hasSSSE3()) << lineEnd
      << "CPU has SSE4.1:" << yesNo (S::hasSSE41()) << lineEnd
      << "CPU has SSE4.2:" << yesNo (S::hasSSE42()) << lineEnd
      << "CPU has 3DNOW:" << yesNo (S::has3DNow()) << lineEnd
      << "CPU has AVX:" << yesNo (S::hasAVX()) << lineEnd
      << "CPU has AVX2:" << yesNo (S::hasAVX2()) << lineEnd
      << "CPU has Neon:" << yesNo (S::hasNeon()) << lineEnd << crlf
      << "Current working directory:" << F::getCurrentWorkingDirectory().getFullPathName() << lineEnd
      << "Current application file:" << location (F::currentApplicationFile) << lineEnd
      << "Current executable file:" << location (F::currentExecutableFile) << lineEnd
      << "Invoked executable file:" << location (F::invokedExecutableFile) << lineEnd << lineEnd
      << "User home folder:" << location (F::userHomeDirectory) << lineEnd
      << "User desktop folder:" << location (F::userDesktopDirectory) << lineEnd
      << "User documents folder:" << location (F::userDocumentsDirectory) << lineEnd
      << "User application data folder:" << location (F::userApplicationDataDirectory) << lineEnd
      << "User music folder:" << location (F::userMusicDirectory) << lineEnd
      << "User movies folder:" << location (F::userMoviesDirectory) << lineEnd
      << "User pictures folder:" << location (F::userPicturesDirectory) << lineEnd
      << "Common application data folder:" << location (F::commonApplicationDataDirectory) << lineEnd
      << "Common documents folder:" << location (F::commonDocumentsDirectory) << lineEnd
      << "Local temp folder:" << location (F::tempDirectory) << lineEnd << lineEnd;
    // The report begins with a line end, so whatever is put before it starts on a new line.
    return r;
}

// The report is built fresh on every press, so time, up-time and free-standing system values are
// current each time the window opens.
void MainContentComponent::mouseDown (const juce::MouseEvent& e)
{
    // Both Ctrl and Alt must be held. A plain press, or one with only one of the two keys, does
    // nothing here.
    if (! (e.mods.isCtrlDown() && e.mods.isAltDown()))
        return;

    // The report uses CR LF line ends, and the command line and setup log are joined to it with
    // plain LF.
    setupLogEditor.setText (getSystemReport ("\r\n") + "\n" + "CommandLine:" + commandLine + "\n" + setupLog);
    // A caret position past the end of the text leaves the caret at the end, so the newest lines
    // of the setup log are in view.
    setupLogEditor.setCaretPosition (std::numeric_limits<int>::max());
    // The window is only made visible here and never closed by this code, so repeated gestures
    // refill the same window.
    setupLogWindow.setVisible (true);
}
