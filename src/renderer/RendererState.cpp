#include "renderer/RendererState.h"

RendererState renderer;

gfx::Surface* GetBackBufferSurface()
{
    return renderer.backBufferSurface;
}

int GetBackBufferWidth()
{
    return renderer.backBufferWidth;
}

int GetBackBufferHeight()
{
    return renderer.backBufferHeight;
}
