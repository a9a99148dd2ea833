// Reading and setting the controls of a dialog page by their numbers.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace dialog {

void AddComboItems(HWND page, int control, std::initializer_list<const char*> items);
void AddComboItem(HWND page, int control, const char* item);
void SelectComboItem(HWND page, int control, int index);
// The selected index, -1 when nothing is selected.
int SelectedComboItem(HWND page, int control);

void SetTicked(HWND page, int control, bool ticked);
bool IsTicked(HWND page, int control);

}  // namespace dialog
