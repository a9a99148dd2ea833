// The intrinsic functions the compiler knows, by name.
#pragma once

#include <string>

namespace hlsl {

enum class Intrinsic : uint8_t {
    None,
    Abs, Clamp, Clip, Dot, Frac, Length, Lerp, Max, Min, Mul, Normalize,
    Rcp, Rsqrt, Saturate, Sqrt, Step, Tex2D, Tex2DProj,
};

// Intrinsic::None when the name is not one.
Intrinsic FindIntrinsic(const std::string& name);
const char* IntrinsicName(Intrinsic intrinsic);
// Number of arguments it takes.
int IntrinsicArity(Intrinsic intrinsic);

}  // namespace hlsl
