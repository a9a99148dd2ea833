/*
 * Reads the client size from the NativeWindow record that the opaque handle points to.
 */
#include "platform/Window.h"

namespace platform {

bool GetWindowClientSize(WindowHandle window, int* width, int* height)
{
    // On a null handle, width and height stay untouched.
    if (!window)
        return false;
    const auto* nativeWindow = static_cast<const NativeWindow*>(window);
    *width = nativeWindow->width;
    *height = nativeWindow->height;
    return true;
}

}  // namespace platform
