// The configuration property sheet and the about box. The Windows build shows
// them from the dialog resources of the plugin's module; the native build has
// no windows.
#pragma once

#include "platform/Window.h"

#include <cstdint>

// Loads the settings, lets the user change them and stores them, whichever
// way the sheet is closed.
void RunConfigurationSheet(platform::WindowHandle owner);
// The about box's result: 1 for its button, 2 when cancelled; the system's
// failure value when it cannot be shown (always -1 on the native build).
int32_t RunAboutBox(platform::WindowHandle owner);
