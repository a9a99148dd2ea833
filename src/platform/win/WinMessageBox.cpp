/*
 * Shows a Win32 message box with ANSI text and drops the user's answer.
 */
#include "platform/MessageBox.h"

#include <windows.h>

namespace platform {

void ShowMessage(WindowHandle owner, const char* text, const char* caption, uint32_t style)
{
    MessageBoxA(static_cast<HWND>(owner), text, caption, style);
}

}  // namespace platform
