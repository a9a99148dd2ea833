// A plain visible top-level window whose client area has the requested size.
#include "HostWindow.h"

#include <windows.h>

namespace {

const char kWindowClass[] = "GxHostOutputWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

HWND AsWindow(platform::WindowHandle handle)
{
    return static_cast<HWND>(handle);
}

void RegisterWindowClass()
{
    // A class name can be registered only once per process, so later windows reuse the first
    // registration.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    registered = true;
}

// Sizes the window so that its client area is width x height, correcting
// once for whatever frame the window actually got.
void FitClientArea(HWND window, int width, int height)
{
    // AdjustWindowRect moves the left and top edges below zero, so the outer size is a difference
    // of edges. With 8-pixel borders and a 31-pixel top, 640x480 becomes {-8, -31, 648, 488},
    // which is 656x519.
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, kWindowStyle, FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    // Positive when the client area came out too small, negative when too large. If 480 rows were
    // asked for and 460 arrived, the outer height grows by 20.
    const int missingWidth = width - (client.right - client.left);
    const int missingHeight = height - (client.bottom - client.top);
    if (missingWidth != 0 || missingHeight != 0)
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + missingWidth,
                     outer.bottom - outer.top + missingHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

HostWindow::~HostWindow()
{
    // Windows lets only the thread that created a window destroy it, so this must run on the
    // thread that first called Handle.
    if (handle_)
        DestroyWindow(AsWindow(handle_));
}

void HostWindow::SetClientSize(int width, int height)
{
    width_ = width;
    height_ = height;
    // Before the window exists the size is only stored, and Handle applies it on creation.
    if (handle_)
        FitClientArea(AsWindow(handle_), width, height);
}

platform::WindowHandle HostWindow::Handle()
{
    if (handle_)
        return handle_;
    RegisterWindowClass();
    // CreateWindowExA takes these as the outer size. The window is still hidden here, so
    // FitClientArea can correct it before it is first shown.
    const HWND window = CreateWindowExA(0, kWindowClass, "gxhost", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                        width_, height_, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // handle_ stays null on failure, so the next call tries again.
    if (!window)
        return nullptr;
    FitClientArea(window, width_, height_);
    // Shows the window without taking the focus from the active one.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    handle_ = window;
    ProcessMessages();
    return handle_;
}

void HostWindow::ProcessMessages()
{
    MSG message;
    // The null window selects messages of the calling thread, whichever of its windows they are
    // for. PeekMessageA doesn't wait, so the loop ends once the queue is empty.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
