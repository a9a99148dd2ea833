// The vertex shader: projects the eye-space position and passes colours and
// texture coordinates through. Its text depends only on the number of
// texture coordinates in GENMODE.
#pragma once

#include "platform/GfxDevice.h"
#include "shading/ShaderText.h"

#include <cstdint>

uint32_t VertexShaderKey();
void BuildVertexShaderText(ShaderText& text);
// Compiles the text for the current state and creates the shader on the
// device; null when either fails. The caller owns the shader.
gfx::VertexShader* GenerateVertexShader();
