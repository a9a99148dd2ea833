// The configuration property sheet: three pages over the settings record,
// stored when the sheet closes, whichever button closed it.
#include "config/Dialogs.h"

#include "config/Settings.h"
#include "config/win/CentreOnParent.h"
#include "config/win/ConfigPage.h"
#include "config/win/DialogResources.h"
#include "plugin/PluginState.h"

#include <windows.h>
#include <commctrl.h>

namespace {

// The sheet is centred once per showing, by the first page created.
bool sheetCentred = false;

const ConfigPage* PageOf(HWND page)
{
    return reinterpret_cast<const ConfigPage*>(GetWindowLongPtrA(page, DWLP_USER));
}

// The sheet's Apply button starts disabled; it is enabled once the user has
// changed a control: ticked a box or pressed a button, chosen in a list, or
// typed into the edit field. Text that the program sets clears the field's
// modified flag, so it does not count.
bool IsUserChange(HWND page, WORD control, WORD notification)
{
    switch (notification) {
    case BN_CLICKED:
    case CBN_SELCHANGE:
        return true;
    case EN_CHANGE:
        return SendDlgItemMessageA(page, control, EM_GETMODIFY, 0, 0) != 0;
    default:
        return false;
    }
}

INT_PTR CALLBACK PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        if (!sheetCentred) {
            CentreOnParent(GetParent(page));
            sheetCentred = true;
        }
        const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        const auto* configPage = reinterpret_cast<const ConfigPage*>(sheetPage->lParam);
        SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(configPage));
        configPage->InitPage(page);
        break;
    }
    case WM_COMMAND:
        if (const ConfigPage* configPage = PageOf(page)) {
            const WORD control = LOWORD(wParam), notification = HIWORD(wParam);
            if (IsUserChange(page, control, notification))
                PropSheet_Changed(GetParent(page), page);
            configPage->PageCommand(page, control, notification);
        }
        break;
    case WM_NOTIFY: {
        const ConfigPage* configPage = PageOf(page);
        if (configPage && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_APPLY))
            configPage->ApplyPage(page);
        break;
    }
    }
    return FALSE;
}

// The pages use only what the first common controls had, and say so with
// the first structure size: every version accepts it.
HPROPSHEETPAGE CreateSheetPage(HINSTANCE instance, int resource, const char* title, const ConfigPage& configPage)
{
    PROPSHEETPAGEA sheetPage = {};
    sheetPage.dwSize = PROPSHEETPAGEA_V1_SIZE;
    sheetPage.dwFlags = PSP_USETITLE;
    sheetPage.hInstance = instance;
    sheetPage.pszTemplate = MAKEINTRESOURCEA(resource);
    sheetPage.pfnDlgProc = PageProcedure;
    sheetPage.pszTitle = title;
    sheetPage.lParam = reinterpret_cast<LPARAM>(&configPage);
    return CreatePropertySheetPageA(&sheetPage);
}

}  // namespace

void RunConfigurationSheet(platform::WindowHandle owner)
{
    LoadSettings();

    // The pages' track bars are common controls.
    const INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);

    const HINSTANCE instance = static_cast<HINSTANCE>(pluginState.moduleInstance);
    // The sheet destroys the pages when it closes.
    HPROPSHEETPAGE pages[] = {
        CreateSheetPage(instance, IDD_DIRECT3D_PAGE, "Direct3D", direct3DPage),
        CreateSheetPage(instance, IDD_ENHANCEMENTS_PAGE, "Enhancements", enhancementsPage),
        CreateSheetPage(instance, IDD_ADVANCED_PAGE, "Advanced", advancedPage),
    };
    PROPSHEETHEADERA sheet = {};
    sheet.dwSize = PROPSHEETHEADERA_V1_SIZE;
    sheet.dwFlags = PSH_PROPTITLE;
    sheet.hwndParent = static_cast<HWND>(owner);
    sheet.hInstance = instance;
    sheet.pszCaption = "Graphics Plugin";
    sheet.nPages = sizeof pages / sizeof pages[0];
    sheet.nStartPage = 0;
    sheet.phpage = pages;

    sheetCentred = false;
    PropertySheetA(&sheet);
    SaveSettings();
}
