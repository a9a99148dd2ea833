// The configuration property sheet and the about box.
#pragma once

#include "platform/Window.h"

#include <cstdint>

// Loads the settings, lets the user change them and stores them.
void RunConfigurationSheet(platform::WindowHandle owner);
// The about box's result: 1 for its button, 2 when cancelled, -1 when it
// cannot be shown.
int32_t RunAboutBox(platform::WindowHandle owner);
