// Message boxes of the plugin. Windows shows a real one; the native build
// writes it to standard error and keeps it for tests and the host harness.
#pragma once

#include "platform/Window.h"

#include <cstdint>

namespace platform {

enum MessageStyle : uint32_t {
    kMessageOk = 0x00000000,
    kMessageIconError = 0x00000010,
};

// A null caption shows the system's default title, "Error".
void ShowMessage(WindowHandle owner, const char* text, const char* caption, uint32_t style);

}  // namespace platform
