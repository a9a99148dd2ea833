#include "textures/EfbCopy.h"

void CopyEfbToTexture(uint32_t, const gfx::Rect&)
{
    // Render-target textures come with the texture cache; until then a copy
    // to a texture leaves nothing behind.
}
