/*
 * Gives the plugin a window and a block of memory, opens it for the lifetime of the object, and
 * passes command bytes in and rendered images out. Settings and renderer state are globals of the
 * linked plugin, so they are shared by whatever hosts exist in the process.
 */
#include "EffectHost.h"

#include "config/Settings.h"
#include "renderer/RendererState.h"

#include <cstring>

namespace effects {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr size_t kMemorySize = 0x2000000;

}  // namespace

EffectHost::EffectHost() : memory_(kMemorySize, 0)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VostrelEffectTest";
    // For a second host in the same process this fails because the class exists, and the first
    // registration serves.
    RegisterClassA(&windowClass);
    RECT rect = {0, 0, kWidth, kHeight};
    // Grows the rectangle so that the client area, not the frame, is 640 x 480. Its left and top
    // may turn negative, hence the differences below.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    window_ = CreateWindowExA(0, windowClass.lpszClassName, "effects", WS_OVERLAPPEDWINDOW, 0, 0,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, windowClass.hInstance,
                              nullptr);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    windowCell_ = window_;
    registration_ = {&windowCell_, memory_.data(), 0, nullptr};
    RegisterPlugin(&registration_);
    GXOpen();
    GXSetTokens(&drawDone_, &tokenInterrupt_, &token_);
    // Whatever the store holds, nothing is dumped or overlaid unless asked.
    settings.DumpFrames = false;
    settings.OverlayStats = false;
}

EffectHost::~EffectHost()
{
    GXClose();
    DestroyWindow(window_);
}

void EffectHost::Run(const std::vector<uint8_t>& commands)
{
    GXWriteFifo(commands.data(), uint32_t(commands.size()));
}

void EffectHost::DumpFramesTo(const std::string& folder)
{
    settings.DumpFrames = true;
    std::strncpy(settings.FrameDumpPath, folder.c_str(), sizeof settings.FrameDumpPath - 1);
}

gfx::Image EffectHost::ReadBackBuffer()
{
    gfx::Image image;
    // Without a device the caller gets the image as default-constructed.
    if (renderer.device)
        renderer.device->ReadRenderTarget(GetBackBufferSurface(), &image);
    return image;
}

}  // namespace effects
