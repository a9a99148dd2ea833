// The glow: with the Postprocess setting on, every frame is drawn into a
// 640 x 480 texture; at the frame end its bright parts are cut out, shrunk to
// 256 x 256, blurred vertically and horizontally and laid back over the
// scene, which is then stretched onto the back buffer.
#pragma once

#include "platform/GfxDevice.h"

#include <cstdint>

constexpr uint32_t kSceneTargetWidth = 640;
constexpr uint32_t kSceneTargetHeight = 480;
constexpr uint32_t kBlurTargetSize = 256;
constexpr int kBlurTargetCount = 2;

struct PostProcessState {
    // The device's back buffer and depth surface as found at open.
    gfx::Surface* savedRenderTarget = nullptr;
    gfx::Surface* savedDepthSurface = nullptr;
    int savedTargetWidth = 0;
    int savedTargetHeight = 0;
    bool targetsCreated = false;
    gfx::Texture* sceneTexture = nullptr;
    gfx::Surface* sceneSurface = nullptr;
    gfx::Surface* sceneDepth = nullptr;
    gfx::Texture* blurTextures[kBlurTargetCount] = {};
    gfx::Surface* blurSurfaces[kBlurTargetCount] = {};
};

extern PostProcessState postProcess;

// Open: keeps the back buffer and the depth surface.
void RememberTargets();
// Each frame: the scene target while post-processing is on (made on first
// use), the back buffer otherwise (the targets are released on the way);
// depth testing on either way.
void SelectRenderTarget();
void CreatePostTargets();
void ReleasePostTargets();
// Close, before the device goes: the back buffer is put back and every
// surface and target this keeps is released.
void ReleasePostProcessing();

// Frame end: the glow of the Postprocess setting and the copy onto the back
// buffer; nothing while the targets do not exist.
void RunPostProcess();
void GlowPass(bool additive, bool darken);
