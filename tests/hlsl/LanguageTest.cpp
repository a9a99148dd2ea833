// Hand-written variations of the generators' language: each case compiles
// for every profile of its stage, keeps the rules and, run by the
// interpreter, gives the value worked out by hand from the source.
#include "TestSupport.h"

#include <cmath>

namespace shadertest {
namespace {

// One row of the table below. The body must return a float4 on its own, since ShaderText only
// wraps it in a function whose parameter is c, and expected has to hold for both profiles of the
// stage.
struct LanguageCase {
    const char* name;
    bool vertex;  // main(float4 c : COLOR0) returns COLOR (pixel) or fills POSITION (vertex)
    const char* body;
    Float4 expected;
};

// Inputs: c = (0.2, 0.4, 0.6, 0.8); uniforms a (c0) = (1, 2, 3, 4) and b (c1) = (0.5, -1, 2, -3).
const char* const pixelPrologue =
    "float4 a : register(c0);\n"
    "float4 b : register(c1);\n"
    "static const float halfValue = 0.5;\n"
    "struct Pair { float4 first; float second; };\n"
    "void twice(in float4 x, out float4 y) { y = x * 2; }\n"
    "float4 reversed(float4 v) { return v.wzyx; }\n";

// Expected values follow from the inputs listed above. In "conditional per component", c > 0.5 is
// false, false, true, true, so x and y take -c and z and w take 1, giving (-0.2, -0.4, 1, 1). In
// "matrix from registers" the rows are a, b, c, a, so y is dot(b, c) = 0.1 - 0.4 + 1.2 - 2.4 =
// -1.5. "increments" relies on constructor arguments being evaluated left to right: i is read as 2
// before --i makes it 1.
const LanguageCase cases[] = {
    {"swizzle assignment", false, "float4 r = c; r.xz = c.yw; return r;", {0.4f, 0.4f, 0.8f, 0.8f}},
    {"replicate swizzles", false, "return float4(c.aaa, c.r) + c.rrrr;", {1.0f, 1.0f, 1.0f, 0.4f}},
    {"constructor of l-values", false, "float4 r; float4(r.rgb, r.a) = float4(c.a, c.b, c.g, c.r); return r;",
     {0.8f, 0.6f, 0.4f, 0.2f}},
    {"several declarators", false, "float4 x = c, y = x * 2, z; z = y - x; return z;", {0.2f, 0.4f, 0.6f, 0.8f}},
    {"conditional on a comparison", false, "return c.x > 0.3 ? c : c.wzyx;", {0.8f, 0.6f, 0.4f, 0.2f}},
    {"conditional per component", false, "return (c > 0.5) ? 1 : -c;", {-0.2f, -0.4f, 1.0f, 1.0f}},
    {"comparisons as values", false, "return float4(c.x < c.y, c.x >= c.y, c.z == c.z, c.z != c.w);", {1, 0, 1, 1}},
    {"equality both ways", false, "return float4(c.x == 0.2, c.y != 0.4, c.z <= 0.6, c.w >= 0.9);", {1, 0, 1, 0}},
    {"unrolled loop", false, "float4 s = 0; for (int i = 0; i < 4; i++) s += c * i; return s;", {1.2f, 2.4f, 3.6f, 4.8f}},
    {"loop over an array", false,
     "float4 v[3]; for (int i = 0; i < 3; ++i) v[i] = c * (i + 1); return v[0] + v[2] - v[1];", {0.4f, 0.8f, 1.2f, 1.6f}},
    {"functions and out parameters", false, "float4 r; twice(c, r); return reversed(r);", {1.6f, 1.2f, 0.8f, 0.4f}},
    {"struct local", false, "Pair p; p.first = c; p.second = halfValue; return p.first * p.second;", {0.1f, 0.2f, 0.3f, 0.4f}},
    {"literal forms", false, "return float4(.5, 0.0f, 1, 2.f) + 1e-1;", {0.6f, 0.1f, 1.1f, 2.1f}},
    {"truncation and splat", false, "float3 t = c; float2 u = t; float4 s = 2; return float4(u, t.z, 1) * s;",
     {0.4f, 0.8f, 1.2f, 2.0f}},
    {"casts", false, "return float4((float3)c, (float)c.w * 2);", {0.2f, 0.4f, 0.6f, 1.6f}},
    {"uniforms", false, "return a * c + b;", {0.7f, -0.2f, 3.8f, 0.2f}},
    {"division", false, "return c / float4(2, 4, 0.5, 8) + a / b.x;", {2.1f, 4.1f, 7.2f, 8.1f}},
    {"abs max min saturate", false, "return float4(abs(b.y), max(c.x, c.y), min(b.z, b.w), saturate(b.z));", {1, 0.4f, -3, 1}},
    {"lerp clamp step", false, "return float4(lerp(a.x, a.y, c.x), clamp(b.w, -1, 1), step(0.5, c.z), step(c.z, 0.5));",
     {1.2f, -1.0f, 1.0f, 0.0f}},
    {"dot normalize length", false, "return float4(dot(c, a), normalize(float3(3, 0, 4)).z * c.x, length(a.xy), dot(c.xy, b.xy));",
     {6.0f, 0.16f, 2.2360680f, -0.3f}},
    {"run-time if", false, "float4 r = c; if (c.x > 0.1) r.xy = c.xy * 2; else r = 0; if (c.y > 1) r.w = 5; return r;",
     {0.4f, 0.8f, 0.6f, 0.8f}},
    {"literal if and logic", false, "float4 r = 1; if (1 && !(0 || 0)) r = c; return r;", {0.2f, 0.4f, 0.6f, 0.8f}},
    {"compound assignment", false, "float4 r = c; r *= 2; r -= 0.1; r /= 2; r.x += 1; return r;", {1.15f, 0.35f, 0.55f, 0.75f}},
    {"increments", false, "int i = 0; int j = i++; int k = ++i; return float4(i, j, k, --i);", {2, 0, 2, 1}},
    {"matrix from registers", false,
     "float4x4 m = float4x4(a, b, c, a); return mul(m, c) + mul(c, m) * 0;", {6.0f, -1.5f, 1.2f, 6.0f}},
    {"vertex: comparisons without cmp", true, "return c.x > 0.3 ? c : (c.y == 0.4 ? c.wzyx : -c);", {0.8f, 0.6f, 0.4f, 0.2f}},
    {"vertex: abs and lerp", true, "return float4(abs(b.yw), lerp(c.x, c.y, 0.5), max(c, b).w);", {1.0f, 3.0f, 0.3f, 0.8f}},
    {"vertex: saturate", true, "return saturate(b);", {0.5f, 0.0f, 1.0f, 0.0f}},
    {"vertex: mul of a row-major matrix", true,
     "float4x4 r = float4x4(a, b, c, a); return mul(c, r);", {1.32f, 1.84f, 4.16f, 3.28f}},
};

// Joins the prologue, the case's body and an entry point suited to the stage.
std::string ShaderText(const LanguageCase& lc)
{
    // The prologue goes first because bodies use its uniforms, halfValue, Pair and functions,
    // which have to be declared before use.
    std::string text = pixelPrologue;
    // A vertex main hands its result over through an out parameter, so the body sits in a helper
    // that main calls. That lets a body end in a plain return for either stage.
    if (lc.vertex)
        text += std::string("float4 body(float4 c) {") + lc.body + "}\n"
                "void main(float4 c : COLOR0, out float4 pos : POSITION) { pos = body(c); }\n";
    else
        text += std::string("float4 main(float4 c : COLOR0) : COLOR {") + lc.body + "}\n";
    return text;
}

// Runs each row through text, bytecode and interpreter, once per profile. A failed ASSERT leaves
// the whole test, so the rows after it are not run.
TEST(Language, CasesComputeTheirValues)
{
    for (const LanguageCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        std::string text = ShaderText(lc);
        const char* pixel[] = {"ps_2_0", "ps_3_0"};
        const char* vertex[] = {"vs_1_1", "vs_2_0"};
        // Both arrays hold two names, so the conditional keeps their array type and the range-for
        // can walk it. With different lengths the operands would decay to pointers and this would
        // no longer compile.
        for (const char* profile : lc.vertex ? vertex : pixel) {
            SCOPED_TRACE(profile);
            std::vector<uint32_t> code;
            // The 2 matches the registers the prologue declares, c0 and c1; the clip test below
            // passes 0 and the matrix test 4. The ASSERT is needed because the code is run next.
            ASSERT_TRUE(CompilesValid(text, profile, 2, code));
            VmInputs in;
            // These constants and the colour below are the inputs the expected column was worked
            // out from. Changing one means recomputing the rows that read it.
            in.constants[0] = {1, 2, 3, 4};
            in.constants[1] = {0.5f, -1, 2, -3};
            in.varyings[{usageColor, 0}] = {0.2f, 0.4f, 0.6f, 0.8f};
            VmResult out = RunShader(code, in);
            ASSERT_TRUE(out.ok) << out.error;
            // A vertex case is judged by the position its main writes, a pixel case by the first
            // colour output.
            const Float4& got = lc.vertex ? out.position : out.color[0];
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i], lc.expected[i], 2e-5f) << "component " << i << "\n" << Listing(code);
        }
    }
}

TEST(Language, ClipKillsOnNegativeComponents)
{
    // clip discards the pixel when a component of its argument is below zero, so subtracting 0.5
    // puts the threshold at 0.5.
    const char* text = "float4 main(float4 c : COLOR0) : COLOR { clip(c - 0.5); return c; }";
    for (const char* profile : {"ps_2_0", "ps_3_0"}) {
        std::vector<uint32_t> code;
        ASSERT_TRUE(CompilesValid(text, profile, 0, code));
        // Each component below 0.5 alone must kill, the w one included.
        for (int below = -1; below < 4; ++below) {
            VmInputs in;
            // All four start above 0.5, so the pass with below = -1 must survive. Later passes
            // lower one component to 0.25, which makes just that component of the clip argument
            // negative: 0.25 - 0.5 = -0.25.
            Float4 c = {0.6f, 0.7f, 0.8f, 0.9f};
            // Keeps the -1 pass from being used as an index.
            if (below >= 0)
                c[size_t(below)] = 0.25f;
            in.varyings[{usageColor, 0}] = c;
            VmResult out = RunShader(code, in);
            ASSERT_TRUE(out.ok) << out.error;
            EXPECT_EQ(out.killed, below >= 0) << profile << " component " << below << "\n" << Listing(code);
        }
    }
}

TEST(Language, DiscardAlwaysKills)
{
    std::vector<uint32_t> code;
    ASSERT_TRUE(CompilesValid("float4 main() : COLOR { discard; return 1; }", "ps_2_0", 0, code));
    // The shader reads no varyings or constants, so default inputs do. A kill is not an error to
    // the interpreter: ok has to be true together with killed.
    VmResult out = RunShader(code, VmInputs());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_TRUE(out.killed);
}

// A uniform matrix is column-major unless declared row_major: mul(m, v)
// sums the registers scaled by v, mul(v, m) takes one dot product per register.
TEST(Language, UniformMatrixLayouts)
{
    // With registers as columns, x of mul(m, v) is 1*1 + 2*0.6 + 0*0.2 + 1*1 = 3.2, and x of
    // mul(v, m) is dot(v, c0) = 1 + 1.2 + 0.6 + 0 = 2.8. Declaring the matrix row_major swaps the
    // two results. Indexing yields a row, so m[1] of a column-major matrix gathers the y of each
    // register: (2, 1, 4, 1).
    struct Case {
        const char* declaration;
        const char* expression;
        Float4 expected;
    } layoutCases[] = {
        {"float4x4 m : register(c0);", "mul(m, v)", {3.2f, 4.4f, 5.0f, 1.6f}},
        {"float4x4 m : register(c0);", "mul(v, m)", {2.8f, 3.6f, 3.4f, 2.8f}},
        {"row_major float4x4 m : register(c0);", "mul(m, v)", {2.8f, 3.6f, 3.4f, 2.8f}},
        {"row_major float4x4 m : register(c0);", "mul(v, m)", {3.2f, 4.4f, 5.0f, 1.6f}},
        {"float4x4 m : register(c0);", "m[1]", {2.0f, 1.0f, 4.0f, 1.0f}},
    };
    for (const auto& lc : layoutCases) {
        std::string text = std::string(lc.declaration) + "\nfloat4 main(float4 v : COLOR0) : COLOR { return " + lc.expression + "; }\n";
        for (const char* profile : {"ps_2_0", "ps_3_0"}) {
            SCOPED_TRACE(::testing::Message() << profile << " " << lc.declaration << " " << lc.expression);
            std::vector<uint32_t> code;
            ASSERT_TRUE(CompilesValid(text, profile, 4, code));
            VmInputs in;
            // The matrix must stay asymmetric (c0.z is 3 but c2.x is 0). A symmetric one would
            // give the same result for both layouts and hide a mix-up.
            in.constants[0] = {1, 2, 3, 0};
            in.constants[1] = {2, 1, 0, 1};
            in.constants[2] = {0, 4, 5, 0};
            in.constants[3] = {1, 1, 1, 1};
            in.varyings[{usageColor, 0}] = {1.0f, 0.6f, 0.2f, 1.0f};
            VmResult out = RunShader(code, in);
            ASSERT_TRUE(out.ok) << out.error;
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(out.color[0][i], lc.expected[i], 1e-5f) << i << "\n" << Listing(code);
        }
    }
}

}  // namespace
}  // namespace shadertest
