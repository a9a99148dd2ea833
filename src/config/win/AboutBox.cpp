// The about box, centred on the host's window each time it is shown.
#include "config/Dialogs.h"

#include "config/win/CentreOnParent.h"
#include "config/win/DialogResources.h"
#include "plugin/PluginState.h"

#include <windows.h>

namespace {

INT_PTR CALLBACK AboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        CentreOnParent(dialog);
        return TRUE;
    case WM_COMMAND: {
        // IDOK is the "Close" button; IDCANCEL comes from Escape and the
        // close box.
        const WORD command = LOWORD(wParam);
        if (command == IDOK || command == IDCANCEL) {
            EndDialog(dialog, command);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

int32_t RunAboutBox(platform::WindowHandle owner)
{
    return int32_t(DialogBoxParamA(static_cast<HINSTANCE>(pluginState.moduleInstance),
                                   MAKEINTRESOURCEA(IDD_ABOUT_BOX), static_cast<HWND>(owner), AboutProcedure, 0));
}
