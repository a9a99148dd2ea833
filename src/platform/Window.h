// The host's output window.
#pragma once

namespace platform {

// An HWND on Windows; on the native build a pointer to a NativeWindow.
using WindowHandle = void*;

// The native build has no windows: the host harness gives a record of the
// client size instead.
struct NativeWindow {
    int width;
    int height;
};

// Width and height of the window's client area; false if it cannot be read.
bool GetWindowClientSize(WindowHandle window, int* width, int* height);

}  // namespace platform
