/*
 * Drives dialogs with window messages from a second thread while the calling thread is blocked in
 * the function that shows them. WhileUserActs sets up the two threads; the user's side then waits
 * for a dialog, finds its controls and reads or operates them. Most messages are sent, so each
 * step is finished before the next begins, while keys and close requests are posted and take
 * effect later. Pointers to local buffers can travel in these messages because both threads belong
 * to one process.
 */
#include "DialogUser.h"

#include <commctrl.h>

#include <atomic>
#include <thread>

namespace dialogtest {

namespace {

// Together these allow 200 looks, 50 milliseconds apart, before a wait gives up.
constexpr DWORD kWaitMilliseconds = 10000;
constexpr DWORD kPollMilliseconds = 50;

bool IsShownDialogOfThisProcess(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // "#32770" is the system's class for dialog boxes, property sheets included. A longer class
    // name is cut to 15 characters and so cannot match by accident.
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    return process == GetCurrentProcessId() && IsWindowVisible(window) && std::string(className) == "#32770";
}

BOOL CALLBACK CollectShownDialog(HWND window, LPARAM dialogs)
{
    if (IsShownDialogOfThisProcess(window))
        reinterpret_cast<std::vector<HWND>*>(dialogs)->push_back(window);
    // TRUE continues the enumeration, so every matching window is collected.
    return TRUE;
}

std::vector<HWND> ShownDialogsOfThisProcess()
{
    std::vector<HWND> dialogs;
    EnumWindows(CollectShownDialog, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

// Carries the wanted text into the enumeration callback and the window found back out through its
// one LPARAM.
struct TextSearch {
    std::string text;
    HWND found;
};

BOOL CALLBACK StopAtText(HWND child, LPARAM search)
{
    auto* wanted = reinterpret_cast<TextSearch*>(search);
    if (WindowText(child) != wanted->text)
        return TRUE;
    wanted->found = child;
    return FALSE;
}

}  // namespace

void WhileUserActs(const std::function<void()>& call, const std::function<void()>& user)
{
    // Written by the calling thread and read by the user thread, hence atomic.
    std::atomic<bool> returned{false};
    std::thread userThread([&] {
        user();
        // Without this loop a user who stopped early would leave a modal dialog open and call
        // would never return. It repeats because closing one dialog may leave its owner to be
        // closed next.
        while (!returned) {
            for (HWND dialog : ShownDialogsOfThisProcess())
                PostMessageA(dialog, WM_CLOSE, 0, 0);
            Sleep(200);
        }
    });
    call();
    returned = true;
    // The user thread refers to locals of this function, so it has to end before they go away.
    userThread.join();
}

HWND WaitForDialogOwnedBy(HWND owner)
{
    for (DWORD waited = 0; waited < kWaitMilliseconds; waited += kPollMilliseconds) {
        for (HWND dialog : ShownDialogsOfThisProcess())
            if (GetWindow(dialog, GW_OWNER) == owner)
                return dialog;
        Sleep(kPollMilliseconds);
    }
    return nullptr;
}

bool WaitUntilGone(HWND window)
{
    for (DWORD waited = 0; waited < kWaitMilliseconds; waited += kPollMilliseconds) {
        if (!IsWindow(window))
            return true;
        Sleep(kPollMilliseconds);
    }
    return false;
}

HWND ShowPage(HWND sheet, int index)
{
    // Sent, so the sheet has switched tabs, and made the page if needed, before its window is
    // asked for.
    SendMessageA(sheet, PSM_SETCURSEL, WPARAM(index), 0);
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

HWND ApplyButton(HWND sheet)
{
    // The number the system gives the sheet's Apply button.
    constexpr int kApplyButton = 0x3021;
    return GetDlgItem(sheet, kApplyButton);
}

void PressSheetButton(HWND sheet, int button)
{
    SendMessageA(sheet, PSM_PRESSBUTTON, WPARAM(button), 0);
}

std::vector<std::string> TabTitles(HWND sheet)
{
    std::vector<std::string> titles;
    const HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    const int count = int(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        char text[128] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tabs, TCM_GETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item));
        titles.push_back(text);
    }
    return titles;
}

int ComboSelection(HWND dialog, int control)
{
    return int(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
}

std::vector<std::string> ComboItems(HWND dialog, int control)
{
    std::vector<std::string> items;
    const int count = int(SendDlgItemMessageA(dialog, control, CB_GETCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        const int length = int(SendDlgItemMessageA(dialog, control, CB_GETLBTEXTLEN, WPARAM(index), 0));
        // The length leaves out the terminating null, which the control also writes; the extra
        // character holds it and is trimmed afterwards.
        std::string text(size_t(length) + 1, '\0');
        SendDlgItemMessageA(dialog, control, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(size_t(length));
        items.push_back(text);
    }
    return items;
}

void ChooseComboItem(HWND dialog, int control, int index)
{
    const HWND combo = GetDlgItem(dialog, control);
    SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
    // CB_SETCURSEL does not notify the parent, so the message of a real choice is sent by hand.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

bool IsTicked(HWND dialog, int control)
{
    return SendDlgItemMessageA(dialog, control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetTicked(HWND dialog, int control, bool ticked)
{
    // A click toggles the box, so it is sent only when the state differs.
    if (IsTicked(dialog, control) != ticked)
        Click(GetDlgItem(dialog, control));
}

std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    std::string text(size_t(length) + 1, '\0');
    GetWindowTextA(window, &text[0], length + 1);
    text.resize(size_t(length));
    return text;
}

HWND ChildWithText(HWND window, const std::string& text)
{
    TextSearch search = {text, nullptr};
    EnumChildWindows(window, StopAtText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void TypeText(HWND edit, const std::string& text)
{
    // Selects the whole text, which the first character typed replaces; an empty text therefore
    // leaves the old one in place.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (const char c : text)
        SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
}

void Click(HWND button)
{
    SendMessageA(button, BM_CLICK, 0, 0);
}

void PressKey(HWND window, WPARAM key)
{
    // Posted so that the key passes through the dialog's message loop, which handles Escape and
    // the like; a sent message would bypass it.
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, LPARAM(0xC0000001));
}

}  // namespace dialogtest
