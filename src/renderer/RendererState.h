// The graphics system, the rendering device and the size of its target, with
// the factors that map the emulated 640 x 480 EFB onto the back buffer.
#pragma once

#include "platform/GfxDevice.h"
#include "platform/Window.h"

#include <cstdint>

// The adapter table holds the first four adapters of the system.
constexpr int kListedAdapterRoom = 4;

struct RendererState {
    gfx::Direct3D* direct3D = nullptr;
    int adapterCount = 0;
    gfx::AdapterIdentifier adapters[kListedAdapterRoom] = {};
    gfx::Device* device = nullptr;
    gfx::DeviceCaps caps = {};
    int pixelShaderMajor = 0;
    int pixelShaderMinor = 0;
    // Render target 0 as it was right after creation.
    gfx::Surface* backBufferSurface = nullptr;
    platform::WindowHandle window = nullptr;
    gfx::PresentParameters presentParameters = {};
    uint32_t multisampleType = 0;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    bool fullscreen = false;
    bool requestedFullscreen = false;
    bool inScene = false;
    // The device's default viewport after creation.
    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    float efbScaleX = 0.0f;
    float efbScaleY = 0.0f;
};

extern RendererState renderer;

// The graphics system, from the first start-up to the last shut-down.
// StartDirect3D gives 0, or E_FAIL when the system cannot be had.
int32_t StartDirect3D();
void StopDirect3D();
// The adapters the configuration offers: at most the first four.
int GetListedAdapterCount();
// Null for an index that is not listed.
const gfx::AdapterIdentifier* GetListedAdapter(int index);

// The device, from GXOpen to GXClose.
void OpenRenderer();
void CloseRenderer();
// Gives 0, or E_FAIL after showing why.
int32_t CreateRenderDevice(platform::WindowHandle window, bool fullscreen, uint32_t multisampleType, int width,
                           int height);
void ResetRenderDevice();
void ReleaseRenderDevice();
// Shows a message for the device errors that have one.
void ReportDeviceError(int32_t result);

// Scenes: true when a scene was begun.
bool StartScene(bool clear, uint32_t clearColor, float clearDepth);
// Ends and presents the open scene, if any.
void PresentScene();

// The surface that frames are drawn into: the back buffer, or the glow's
// scene target while post-processing is on.
gfx::Surface* GetBackBufferSurface();
int GetBackBufferWidth();
int GetBackBufferHeight();
