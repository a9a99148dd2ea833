/*
 * Makes a plain top-level window for the dialogs to belong to and destroys it with its object,
 * which must happen on the thread that made it.
 */
#include "HostWindow.h"

namespace dialogtest {

namespace {

const char kClassName[] = "VostrelDialogTestHost";

void RegisterHostClass()
{
    // The class is registered once per process and stays registered, so several host windows can
    // exist one after another or together.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    registered = true;
}

}  // namespace

HostWindow::HostWindow(int x, int y, int width, int height)
{
    RegisterHostClass();
    window_ = CreateWindowExA(0, kClassName, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window_);
}

HostWindow::~HostWindow()
{
    DestroyWindow(window_);
}

}  // namespace dialogtest
