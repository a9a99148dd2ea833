/*
 * Translates between intrinsic names, enum values and argument counts by searching one table from
 * the start, so a new row serves all three lookups.
 */
#include "hlsl/Intrinsics.h"

namespace hlsl {
namespace {

const struct {
    Intrinsic intrinsic;
    const char* name;
    int arity;
} table[] = {
    {Intrinsic::Abs, "abs", 1}, {Intrinsic::Clamp, "clamp", 3}, {Intrinsic::Clip, "clip", 1},
    {Intrinsic::Dot, "dot", 2}, {Intrinsic::Frac, "frac", 1}, {Intrinsic::Length, "length", 1},
    {Intrinsic::Lerp, "lerp", 3}, {Intrinsic::Max, "max", 2}, {Intrinsic::Min, "min", 2},
    {Intrinsic::Mul, "mul", 2}, {Intrinsic::Normalize, "normalize", 1}, {Intrinsic::Rcp, "rcp", 1},
    {Intrinsic::Rsqrt, "rsqrt", 1}, {Intrinsic::Saturate, "saturate", 1}, {Intrinsic::Sqrt, "sqrt", 1},
    {Intrinsic::Step, "step", 2}, {Intrinsic::Tex2D, "tex2D", 2}, {Intrinsic::Tex2DProj, "tex2Dproj", 2},
};

}  // namespace

// The comparison is exact and case-sensitive: "tex2D" is found, "tex2d" gives None. The caller can
// thus tell an intrinsic from any other name.
Intrinsic FindIntrinsic(const std::string& name)
{
    for (const auto& entry : table) {
        if (name == entry.name)
            return entry.intrinsic;
    }
    return Intrinsic::None;
}

const char* IntrinsicName(Intrinsic intrinsic)
{
    for (const auto& entry : table) {
        if (entry.intrinsic == intrinsic)
            return entry.name;
    }
    return "?";
}

// Values without a row, such as None, give 0 here and "?" in IntrinsicName.
int IntrinsicArity(Intrinsic intrinsic)
{
    for (const auto& entry : table) {
        if (entry.intrinsic == intrinsic)
            return entry.arity;
    }
    return 0;
}

}  // namespace hlsl
