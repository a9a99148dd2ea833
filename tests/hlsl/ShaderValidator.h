// Test-side check of a token stream against the documented rules of its
// target, independent of the compiler: version, opcodes, slot counts,
// register ranges, declarations, initialised reads, swizzles, modifiers,
// read ports, outputs, the end token. Returns one message per violation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shadertest {

// uniformEnd: one past the highest c# the shader's uniforms bind; def must
// not touch those.
std::vector<std::string> Validate(const std::vector<uint32_t>& code, const std::string& profile, uint32_t uniformEnd);

}  // namespace shadertest
