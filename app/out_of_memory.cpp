/*
 * Shows the out-of-memory box, then requests the quit; a bad_alloc from the box is swallowed.
 */
#include "app/out_of_memory.h"

#include "app/dialogs.h"
#include "app/quit.h"

void reportOutOfMemory (const juce::String& what)
{
    try
    {
        getDialogs().showMessageBox (juce::MessageBoxIconType::InfoIcon, "Something went wrong",
                                     "out of memory while " + what);
    }
    catch (const std::bad_alloc&)
    {
    }
    quitWithExitCode (outOfMemoryExitCode);
}
