// The host's output window: a visible top-level window at a given place,
// owned by the thread that makes it.
#pragma once

#include <windows.h>

namespace dialogtest {

class HostWindow {
public:
    HostWindow(int x, int y, int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND handle() const { return window_; }

private:
    HWND window_;
};

}  // namespace dialogtest
