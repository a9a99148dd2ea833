/*
 * Reads a window's client area as width and height, leaving both outputs untouched when the query
 * fails.
 */
#include "platform/Window.h"

#include <windows.h>

namespace platform {

bool GetWindowClientSize(WindowHandle window, int* width, int* height)
{
    RECT client;
    if (!GetClientRect(static_cast<HWND>(window), &client))
        return false;
    *width = client.right - client.left;
    *height = client.bottom - client.top;
    return true;
}

}  // namespace platform
