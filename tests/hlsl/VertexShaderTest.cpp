// The vertex shader generator's text for every texture coordinate count:
// N = 0 .. 8 compile for vs_1_1 and vs_2_0 and compute the position, the
// colours and (s, t, 0, q); N > 8 reads input.uv beyond its 8 elements and
// fails.
#include "GeneratedShaders.h"
#include "TestSupport.h"

#include <cmath>

namespace shadertest {
namespace {

// matWorldViewProj as uploaded, one column per register (column-major).
const Float4 matrixColumns[4] = {
    {0.5f, 1.0f, -2.0f, 0.25f}, {3.0f, -0.5f, 0.75f, 1.5f}, {-1.0f, 2.0f, 0.5f, -0.25f}, {0.125f, 4.0f, -3.0f, 1.0f},
};

VmInputs VertexInputs()
{
    VmInputs in;
    for (uint32_t c = 0; c < 4; ++c)
        in.constants[c] = matrixColumns[c];
    in.varyings[{usagePosition, 0}] = {1.5f, -2.0f, 0.5f, 1.0f};
    in.varyings[{usageNormal, 0}] = {0, 0, 1, 0};
    in.varyings[{usageColor, 0}] = {0.1f, 0.2f, 0.3f, 0.4f};
    in.varyings[{usageColor, 1}] = {0.9f, 0.8f, 0.7f, 0.6f};
    for (uint32_t i = 0; i < 8; ++i)
        in.varyings[{usageTexCoord, i}] = {0.1f * float(i + 1), 0.05f * float(i), 1.0f + 0.5f * float(i), 1.0f};
    return in;
}

TEST(VertexShader, EveryTexgenCountComputesItsOutputs)
{
    for (int n = 0; n <= 8; ++n) {
        for (const char* profile : {"vs_1_1", "vs_2_0"}) {
            SCOPED_TRACE(::testing::Message() << profile << " N=" << n);
            std::vector<uint32_t> code;
            ASSERT_TRUE(CompilesValid(VertexShaderText(n), profile, 4, code));
            VmInputs in = VertexInputs();
            VmResult out = RunShader(code, in);
            ASSERT_TRUE(out.ok) << out.error;
            // mul(M, v) with M column-major: the sum of the columns scaled by v.
            const Float4& pos = in.varyings[{usagePosition, 0}];
            for (int i = 0; i < 4; ++i) {
                float expected = 0;
                for (int j = 0; j < 4; ++j)
                    expected += matrixColumns[j][size_t(i)] * pos[size_t(j)];
                EXPECT_NEAR(out.position[size_t(i)], expected, 1e-5f) << i << "\n" << Listing(code);
            }
            for (uint32_t c = 0; c < 2; ++c)
                EXPECT_EQ(out.diffuse[c], (in.varyings[{usageColor, c}]));
            for (int i = 0; i < 8; ++i) {
                const Float4& uv = in.varyings[{usageTexCoord, uint32_t(i)}];
                if (i < n) {
                    EXPECT_EQ(out.texcoord[i], (Float4{uv[0], uv[1], 0.0f, uv[2]})) << i;
                } else {
                    EXPECT_TRUE(std::isnan(out.texcoord[i][0])) << "oT" << i << " written";
                }
            }
        }
    }
}

TEST(VertexShader, MoreThanEightTexgensFail)
{
    for (int n = 9; n <= 15; ++n) {
        std::string text = VertexShaderText(n);
        for (const char* profile : {"vs_1_1", "vs_2_0"}) {
            Compiled compiled = Compile(text, profile);
            EXPECT_LT(compiled.result, 0);
            // Line 31 assigns output.uv[8]; the index of its first input.uv[8] is at column 34.
            EXPECT_EQ(compiled.messages, "(31,34): error: index 8 is out of range for 'input.uv' of 8 elements\n");
        }
    }
}

}  // namespace
}  // namespace shadertest
