// Watches for the message boxes of this process from a thread of its own.
// A message box is a dialog of class "#32770" whose text is the static
// control 0xFFFF. The watcher logs each one and presses its default button.
// MessageBoxA only returns after that, so the line is in the log before the
// export that showed the box returns: the order of the log does not depend on
// the thread's timing.
#include "MessageWatcher.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr int kMessageTextControl = 0xFFFF;
constexpr DWORD kPollMilliseconds = 2;
constexpr DWORD kRepressMilliseconds = 1000;

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[16];
    if (processId != search->processId || !IsWindowVisible(window) ||
        !GetClassNameA(window, className, sizeof className) || std::string(className) != "#32770")
        return TRUE;
    search->found = window;
    return FALSE;
}

// A message box of this process that is on screen (so its text is set), or
// null.
HWND FindMessageBox()
{
    Search search = {GetCurrentProcessId(), nullptr};
    EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TextOf(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    std::string text(size_t(length) + 1, '\0');
    text.resize(size_t(GetWindowTextA(window, &text[0], length + 1)));
    return text;
}

void PressDefaultButton(HWND dialog)
{
    const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    const WORD button = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : WORD(IDOK);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

}  // namespace

struct MessageWatcher::State {
    EventLog& log;
    std::atomic<bool> stopping{false};
    std::thread thread;

    explicit State(EventLog& eventLog) : log(eventLog) {}

    void Run()
    {
        while (!stopping) {
            const HWND box = FindMessageBox();
            if (!box) {
                Sleep(kPollMilliseconds);
                continue;
            }
            log.LogMessage(TextOf(box), TextOf(GetDlgItem(box, kMessageTextControl)));
            PressDefaultButton(box);
            WaitUntilClosed(box);
        }
    }

    // The box must be gone before the next search, or it would be logged
    // twice. A press that got lost is repeated.
    void WaitUntilClosed(HWND box)
    {
        DWORD waited = 0;
        while (!stopping && IsWindow(box)) {
            Sleep(kPollMilliseconds);
            waited += kPollMilliseconds;
            if (waited % kRepressMilliseconds == 0 && IsWindow(box))
                PressDefaultButton(box);
        }
    }
};

MessageWatcher::MessageWatcher(EventLog& log) : state_(new State(log))
{
    state_->thread = std::thread([this] { state_->Run(); });
}

MessageWatcher::~MessageWatcher()
{
    state_->stopping = true;
    state_->thread.join();
}
