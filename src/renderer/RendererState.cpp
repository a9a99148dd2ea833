#include "renderer/RendererState.h"

#include "renderer/PostProcess.h"

RendererState renderer;

gfx::Surface* GetBackBufferSurface()
{
    // While post-processing is on, frames are drawn into its scene target:
    // the EFB clears and copies must reach that.
    return postProcess.targetsCreated ? postProcess.sceneSurface : renderer.backBufferSurface;
}

int GetBackBufferWidth()
{
    return renderer.backBufferWidth;
}

int GetBackBufferHeight()
{
    return renderer.backBufferHeight;
}
