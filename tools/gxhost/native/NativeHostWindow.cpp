// On the native build the window is a record of its client size, which the
// core reads through platform::GetWindowClientSize.
#include "HostWindow.h"

namespace {

platform::NativeWindow* AsRecord(platform::WindowHandle handle)
{
    return static_cast<platform::NativeWindow*>(handle);
}

}  // namespace

HostWindow::~HostWindow()
{
    delete AsRecord(handle_);
}

void HostWindow::SetClientSize(int width, int height)
{
    width_ = width;
    height_ = height;
    if (handle_)
        *AsRecord(handle_) = {width, height};
}

platform::WindowHandle HostWindow::Handle()
{
    if (!handle_)
        handle_ = new platform::NativeWindow{width_, height_};
    return handle_;
}

void HostWindow::ProcessMessages()
{
}
