/*
 * Turns control numbers into Win32 dialog messages; nothing is cached, so every answer is the
 * control's state at that moment.
 */
#include "config/win/DialogControls.h"

namespace dialog {

void AddComboItems(HWND page, int control, std::initializer_list<const char*> items)
{
    for (const char* item : items)
        AddComboItem(page, control, item);
}

void AddComboItem(HWND page, int control, const char* item)
{
    SendDlgItemMessageA(page, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

void SelectComboItem(HWND page, int control, int index)
{
    // An index with no item behind it, such as -1, clears the selection.
    SendDlgItemMessageA(page, control, CB_SETCURSEL, WPARAM(index), 0);
}

int SelectedComboItem(HWND page, int control)
{
    return int(SendDlgItemMessageA(page, control, CB_GETCURSEL, 0, 0));
}

void SetTicked(HWND page, int control, bool ticked)
{
    CheckDlgButton(page, control, ticked ? BST_CHECKED : BST_UNCHECKED);
}

bool IsTicked(HWND page, int control)
{
    // The indeterminate state of a three-state box counts as not ticked.
    return IsDlgButtonChecked(page, control) == BST_CHECKED;
}

}  // namespace dialog
