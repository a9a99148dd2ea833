// Compiles generated HLSL text to Direct3D 9 shader tokens with the plugin's
// own compiler.
#pragma once

#include "shading/ShaderText.h"

#include <cstdint>
#include <string>
#include <vector>

// False when the text does not compile for the profile; messages then holds
// the compiler's errors, one per line.
bool CompileHlsl(const ShaderText& text, const char* profile, std::vector<uint32_t>& code, std::string& messages);
