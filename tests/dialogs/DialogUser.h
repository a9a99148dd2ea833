// Acting on the plugin's dialogs as a user would, from a second thread,
// while the test's main thread is inside the export that shows them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace dialogtest {

// Runs user on a new thread and call on this one. When user is done (or has
// stopped at a failed assertion), the dialogs still shown are closed as with
// their close boxes until call has returned.
void WhileUserActs(const std::function<void()>& call, const std::function<void()>& user);

// A visible dialog whose owner is the given window, waited for up to ten
// seconds; null when none appears.
HWND WaitForDialogOwnedBy(HWND owner);
// True once the window is gone, waited for up to ten seconds.
bool WaitUntilGone(HWND window);

// Property sheets.
HWND ShowPage(HWND sheet, int index);  // selects the tab; the page's window
HWND ApplyButton(HWND sheet);
void PressSheetButton(HWND sheet, int button);  // PSBTN_OK, PSBTN_CANCEL
std::vector<std::string> TabTitles(HWND sheet);

// Controls of a dialog or page, by their numbers.
int ComboSelection(HWND dialog, int control);
std::vector<std::string> ComboItems(HWND dialog, int control);
void ChooseComboItem(HWND dialog, int control, int index);  // with the notification a user's choice sends
bool IsTicked(HWND dialog, int control);
void SetTicked(HWND dialog, int control, bool ticked);  // clicks the box when it differs
std::string WindowText(HWND window);
// The first child window (at any depth) with exactly this text, or null.
HWND ChildWithText(HWND window, const std::string& text);
void TypeText(HWND edit, const std::string& text);  // replaces the text, key by key
void Click(HWND button);
void PressKey(HWND window, WPARAM key);

}  // namespace dialogtest
