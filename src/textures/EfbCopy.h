// Copies of the EFB into textures, stored in the texture cache under their
// destination address.
#pragma once

#include "platform/GfxTypes.h"

#include <cstdint>

// rect is in back-buffer pixels.
void CopyEfbToTexture(uint32_t destinationAddress, const gfx::Rect& rect);
