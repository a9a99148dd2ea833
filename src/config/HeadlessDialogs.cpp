// Without windows the configuration sheet loads and stores the settings
// unchanged, and the about box cannot be shown.
#include "config/Dialogs.h"

#include "config/Settings.h"

void RunConfigurationSheet(platform::WindowHandle)
{
    LoadSettings();
    SaveSettings();
}

int32_t RunAboutBox(platform::WindowHandle)
{
    return -1;
}
