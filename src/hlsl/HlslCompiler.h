// Compiles HLSL text to Direct3D 9 shader bytecode, in place of
// D3DXCompileShader. Profiles: vs_1_1, vs_2_0, ps_2_0, ps_3_0 (ps_1_1 and
// ps_1_4 are refused with a message saying so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hlsl {

constexpr int compileOk = 0;
constexpr int compileFailed = -1;      // the text has errors, or does not fit the target
constexpr int compileBadArguments = -2;  // unknown or unsupported profile, null arguments

// Compiles `length` characters of `text` (no terminating zero needed) with
// the function `entryPoint` as the shader's main. On success returns
// compileOk and the tokens in *code; on failure a negative value and no
// code. *messages receives the diagnostics, one per line, as
// "(line,col): error: text" (line and column from 1). Never throws.
int CompileShader(const char* text, size_t length, const char* entryPoint, const char* profile,
                  std::vector<uint32_t>* code, std::string* messages);

}  // namespace hlsl
