// The rendering device and the size of its target, with the factors that map
// the emulated 640 x 480 EFB onto the back buffer.
#pragma once

#include "platform/GfxDevice.h"
#include "platform/Window.h"

struct RendererState {
    gfx::Device* device = nullptr;
    gfx::Surface* backBufferSurface = nullptr;
    platform::WindowHandle window = nullptr;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    bool inScene = false;
    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    float efbScaleX = 0.0f;
    float efbScaleY = 0.0f;
};

extern RendererState renderer;

// Installs a device of the given back-buffer size: the target size, the EFB
// scale factors and the back-buffer surface are taken from it.
void AttachDevice(gfx::Device* device, int backBufferWidth, int backBufferHeight);
// Releases the kept surfaces and the device.
void DetachDevice();

void OpenRenderer();
void CloseRenderer();
bool StartScene(bool clear, uint32_t clearColor, float clearDepth);
void PresentScene();
gfx::Surface* GetBackBufferSurface();
