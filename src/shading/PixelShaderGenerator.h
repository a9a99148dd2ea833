// The pixel shader of the current TEV state: one block per TEV stage, the
// alpha test and the result, with the key under which it is cached.
#pragma once

#include "platform/GfxDevice.h"
#include "shading/ShaderText.h"

#include <cstdint>

// A hash of every register field that the text depends on.
uint32_t PixelShaderKey();
void BuildPixelShaderText(ShaderText& text);
// Compiles the text for the current state and creates the shader on the
// device; null when either fails. The caller owns the shader.
gfx::PixelShader* GeneratePixelShader();
