// The host's output window: a real window on Windows, a NativeWindow record
// on the native build. It is created on first use with the size set so far.
#pragma once

#include "platform/Window.h"

class HostWindow {
public:
    HostWindow() = default;
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow();

    // The client size of the window (640 x 480 until set).
    void SetClientSize(int width, int height);
    // The handle that goes into the host's window-handle cell.
    platform::WindowHandle Handle();
    // Handles the window messages that are waiting (Windows only).
    void ProcessMessages();

private:
    int width_ = 640;
    int height_ = 480;
    platform::WindowHandle handle_ = nullptr;
};
