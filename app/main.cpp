/*
 * Program entry: the framework macro creates and runs PlugwrightApplication.
 */
#include "app/application.h"

START_JUCE_APPLICATION (PlugwrightApplication)
