// Test-side interpreter of Direct3D 9 vertex and pixel shader tokens:
// registers, swizzles, write masks, negation, _sat, the instructions the
// compiler may emit. Inputs are given by semantic and bound through the
// shader's own dcl instructions; unwritten registers read as NaN.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace shadertest {

using Float4 = std::array<float, 4>;

// Usage numbers of semantics, as in vertex declarations.
constexpr uint32_t usagePosition = 0;
constexpr uint32_t usageNormal = 3;
constexpr uint32_t usageTexCoord = 5;
constexpr uint32_t usageColor = 10;

struct VmInputs {
    std::map<uint32_t, Float4> constants;                       // uniforms by c#
    std::map<std::pair<uint32_t, uint32_t>, Float4> varyings;   // by (usage, index)
    std::function<Float4(uint32_t sampler, float u, float v)> sample;
};

struct VmResult {
    bool ok = false;
    std::string error;
    bool killed = false;
    Float4 color[4];
    Float4 position;
    Float4 diffuse[2];
    Float4 texcoord[8];
};

VmResult RunShader(const std::vector<uint32_t>& code, const VmInputs& inputs);

}  // namespace shadertest
