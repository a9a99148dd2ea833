// The render targets of the glow: the 640 x 480 scene with its depth surface
// and the two 256 x 256 blur targets, made while post-processing is on; and
// the back buffer and depth surface that they stand in for.
#include "renderer/PostProcess.h"

#include "config/Settings.h"
#include "renderer/RendererState.h"

PostProcessState postProcess;

namespace {

gfx::Texture* CreateTargetTexture(uint32_t width, uint32_t height)
{
    return renderer.device->CreateTexture(width, height, 0, gfx::USAGE_RENDERTARGET | gfx::USAGE_AUTOGENMIPMAP,
                                          gfx::FMT_A8R8G8B8, gfx::POOL_DEFAULT);
}

bool AllTargetsExist()
{
    const PostProcessState& p = postProcess;
    bool exist = p.sceneTexture && p.sceneSurface && p.sceneDepth;
    for (int i = 0; i < kBlurTargetCount; ++i)
        exist = exist && p.blurTextures[i] && p.blurSurfaces[i];
    return exist;
}

void DropSurface(gfx::Surface*& surface)
{
    if (surface)
        renderer.device->ReleaseSurface(surface);
    surface = nullptr;
}

void DropTexture(gfx::Texture*& texture)
{
    if (texture)
        renderer.device->ReleaseTexture(texture);
    texture = nullptr;
}

// Frames go to the back buffer again; the targets are released.
void RestoreBackBuffer()
{
    renderer.device->SetRenderTarget(0, postProcess.savedRenderTarget);
    renderer.device->SetDepthStencilSurface(postProcess.savedDepthSurface);
    ReleasePostTargets();
}

}  // namespace

void RememberTargets()
{
    gfx::Device* device = renderer.device;
    postProcess.savedRenderTarget = device->GetRenderTarget();
    postProcess.savedDepthSurface = device->GetDepthStencilSurface();
    const gfx::SurfaceDesc desc = device->GetSurfaceDesc(postProcess.savedRenderTarget);
    postProcess.savedTargetWidth = int(desc.width);
    postProcess.savedTargetHeight = int(desc.height);
    if (settings.Postprocess != 0)
        CreatePostTargets();
}

void CreatePostTargets()
{
    gfx::Device* device = renderer.device;
    PostProcessState& p = postProcess;
    p.sceneTexture = CreateTargetTexture(kSceneTargetWidth, kSceneTargetHeight);
    p.sceneSurface = device->GetSurfaceLevel(p.sceneTexture, 0);
    p.sceneDepth =
        device->CreateDepthStencilSurface(kSceneTargetWidth, kSceneTargetHeight, gfx::FMT_D24S8, 0, 0, false);
    for (int i = 0; i < kBlurTargetCount; ++i) {
        p.blurTextures[i] = CreateTargetTexture(kBlurTargetSize, kBlurTargetSize);
        p.blurSurfaces[i] = device->GetSurfaceLevel(p.blurTextures[i], 0);
    }
    // Without every target the glow cannot run: frames then go to the back
    // buffer as with post-processing off, and the next frame tries again.
    if (AllTargetsExist())
        p.targetsCreated = true;
    else
        ReleasePostTargets();
}

// Each level surface goes before its texture.
void ReleasePostTargets()
{
    PostProcessState& p = postProcess;
    DropSurface(p.sceneSurface);
    DropTexture(p.sceneTexture);
    DropSurface(p.sceneDepth);
    for (int i = 0; i < kBlurTargetCount; ++i) {
        DropSurface(p.blurSurfaces[i]);
        DropTexture(p.blurTextures[i]);
    }
    p.targetsCreated = false;
}

void SelectRenderTarget()
{
    gfx::Device* device = renderer.device;
    const bool wanted = settings.Postprocess != 0;
    if (wanted && !postProcess.targetsCreated)
        CreatePostTargets();
    if (wanted && postProcess.targetsCreated) {
        device->SetRenderTarget(0, postProcess.sceneSurface);
        device->SetDepthStencilSurface(postProcess.sceneDepth);
        device->SetRenderState(gfx::RS_ZENABLE, gfx::kTrue);
        device->Clear(gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0, 1.0f, 0);
        return;
    }
    if (postProcess.targetsCreated)
        RestoreBackBuffer();
    device->SetRenderState(gfx::RS_ZENABLE, gfx::kTrue);
}

void ReleasePostProcessing()
{
    if (!renderer.device)
        return;
    if (postProcess.targetsCreated)
        RestoreBackBuffer();
    DropSurface(postProcess.savedRenderTarget);
    DropSurface(postProcess.savedDepthSurface);
}
