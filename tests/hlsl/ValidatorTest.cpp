// The test-side validator and interpreter catch what they exist for:
// hand-encoded token streams that break one rule each are refused, a valid
// one passes and runs to the value it encodes.
#include "ShaderValidator.h"
#include "ShaderVm.h"

#include <gtest/gtest.h>

namespace shadertest {
namespace {

// Each test feeds a hand-encoded token stream to Validate, where an empty result means accepted.
// The accepted stream is also run by RunShader and its colour compared, while the refused ones
// only need some message. PixelShader wraps an instruction body so that most cases spell out
// nothing but the instructions that matter.
constexpr uint32_t ps20 = 0xFFFF0200;
// The high half of a version token gives the shader kind (0xFFFF pixel, 0xFFFE vertex), the low
// half major and minor version.
constexpr uint32_t vs11 = 0xFFFE0101;
// dcl v0 ; dcl t0 (ps_2_0)
const std::vector<uint32_t> ps20Declarations = {0x0200001F, 0x80000000, 0x900F0000, 0x0200001F, 0x80000000, 0xB00F0000};

// Puts the version token and the declarations of v0 and t0 before the body and the end token after
// it, so a body must contain neither.
std::vector<uint32_t> PixelShader(std::vector<uint32_t> body)
{
    std::vector<uint32_t> code = {ps20};
    code.insert(code.end(), ps20Declarations.begin(), ps20Declarations.end());
    code.insert(code.end(), body.begin(), body.end());
    code.push_back(0x0000FFFF);
    return code;
}

TEST(Validator, AcceptsAValidShaderThatRunsToItsValue)
{
    // mad r0, v0, t0, c0 ; mov oC0, r0
    std::vector<uint32_t> code = PixelShader({0x04000004, 0x800F0000, 0x90E40000, 0xB0E40000, 0xA0E40000,
                                              0x02000001, 0x800F0800, 0x80E40000});
    // Per component, v0 * t0 + c0 gives 0.5*2+1 = 2, 0.5*4+2 = 4, 2*1+3 = 5 and 1*-1+4 = 3.
    EXPECT_TRUE(Validate(code, "ps_2_0", 1).empty());
    VmInputs in;
    in.constants[0] = {1, 2, 3, 4};
    in.varyings[{usageColor, 0}] = {0.5f, 0.5f, 2, 1};
    in.varyings[{usageTexCoord, 0}] = {2, 4, 1, -1};
    VmResult out = RunShader(code, in);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.color[0], (Float4{2, 4, 5, 3}));
}

TEST(Validator, RefusesEachBrokenRule)
{
    // The vs_1_1 streams are written out whole because PixelShader starts with a ps_2_0 token.
    // Their instruction tokens also leave bits 24 to 27 zero, where ps_2_0 holds the operand
    // count. In the swizzle case, 0x39 selects .yzwx; in the last case, r12 is one past r11.
    struct Case {
        const char* rule;
        std::vector<uint32_t> code;
        const char* profile;
    } cases[] = {
        {"arbitrary swizzle in ps_2_0", PixelShader({0x02000001, 0x800F0000, 0x90390000, 0x02000001, 0x800F0800, 0x80E40000}),
         "ps_2_0"},
        {"read of an undeclared register", PixelShader({0x02000001, 0x800F0000, 0x90E40001, 0x02000001, 0x800F0800, 0x80E40000}),
         "ps_2_0"},
        {"read of an unwritten temp", PixelShader({0x02000001, 0x800F0800, 0x80E40003}), "ps_2_0"},
        {"def over a uniform", PixelShader({0x05000051, 0xA00F0000, 0, 0, 0, 0, 0x02000001, 0x800F0800, 0xA0E40000}),
         "ps_2_0"},
        {"oC0 not written", PixelShader({0x02000001, 0x800F0000, 0x90E40000}), "ps_2_0"},
        {"two constants in vs_1_1",
         {vs11, 0x0000001F, 0x80000000, 0x900F0000, 0x00000002, 0xC00F0000, 0xA0E40000, 0xA0E40001, 0x0000FFFF}, "vs_1_1"},
        {"slt in a pixel shader", PixelShader({0x0300000C, 0x800F0800, 0x90E40000, 0xB0E40000}), "ps_2_0"},
        {"cmp in a vertex shader",
         {vs11, 0x0000001F, 0x80000000, 0x900F0000, 0x00000058, 0xC00F0000, 0x90E40000, 0x90E40000, 0x90E40000, 0x0000FFFF},
         "vs_1_1"},
        {"missing end token", {ps20, 0x02000001, 0x800F0800, 0xA0E40000}, "ps_2_0"},
        {"wrong version", PixelShader({0x02000001, 0x800F0800, 0x90E40000}), "ps_3_0"},
        {"temp out of range", PixelShader({0x02000001, 0x800F000C, 0x90E40000, 0x02000001, 0x800F0800, 0x80E4000C}), "ps_2_0"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Validate(c.code, c.profile, 1).empty()) << c.rule;
}

}  // namespace
}  // namespace shadertest
