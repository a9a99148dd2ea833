// A page of the configuration sheet: what it does when its window is
// created, when one of its controls sends a command and when the sheet
// applies. The common page procedure of the sheet calls these. A page keeps
// nothing of its own beyond its window, so one constant record of each kind
// serves every showing of the sheet.
#pragma once

#include <windows.h>

struct ConfigPage {
    // Shows the settings in the page's controls.
    void (*InitPage)(HWND page);
    // control and notification are the two halves of WM_COMMAND's wParam.
    void (*PageCommand)(HWND page, WORD control, WORD notification);
    // Writes the page's controls back into the settings.
    void (*ApplyPage)(HWND page);
};

extern const ConfigPage direct3DPage;
extern const ConfigPage enhancementsPage;
extern const ConfigPage advancedPage;

// For the pages whose controls need nothing beyond InitPage and ApplyPage.
inline void IgnorePageCommand(HWND, WORD, WORD) {}
