/*
 * Turns the current TEV register state into HLSL pixel shader text, a hash that stands for that
 * state, and a compiled shader. The text and the hash both read the global bpRegisters and
 * xfMemory directly, so the registers must not change between taking the key and generating the
 * shader stored under it. BuildPixelShaderText writes the declarations, then one block per stage
 * from ReadStage and AppendStage, then the alpha test and the return. The stages communicate
 * through the shader variables prev and c0 to c2, so their order in the text matters. A field that
 * starts to affect the text must also enter PixelShaderKey, or a cached shader for another state
 * would be used.
 */
#include "shading/PixelShaderGenerator.h"

#include "config/Settings.h"
#include "platform/MessageBox.h"
#include "registers/BpRegisters.h"
#include "registers/XfMemory.h"
#include "renderer/RendererState.h"
#include "shading/ShaderCompiler.h"
#include "shading/TevFields.h"
#include "shading/TransformFields.h"

#include <string>
#include <vector>

namespace {

// Indexed by the A to D selectors of the colour combiner. Each entry has three components, as the
// colour half of the float4 in AppendStage needs.
const char* const kColorOperands[16] = {
    "prev.rgb",    "prev.aaa",    "c0.rgb",        "c0.aaa",           "c1.rgb",        "c1.aaa",
    "c2.rgb",      "c2.aaa",      "textemp.rgb",   "textemp.aaa",      "rastemp.rgb",   "rastemp.aaa",
    "float3(1,1,1)", "float3(.5,.5,.5)", "konsttemp.rgb", "float3(0,0,0)",
};

// Operands A and B of the compare form, to which AppendColorLine adds ".r". Entry 1 thus becomes
// "(prev.aaa).r", which reads the alpha of prev.
const char* const kColorCompareOperands[16] = {
    "prev",    "(prev.aaa)",    "c0",      "(c0.aaa)",         "c1",        "(c1.aaa)",
    "c2",      "(c2.aaa)",      "textemp", "(textemp.aaa)",    "rastemp",   "(rastemp.aaa)",
    "float3(1,1,1)", "float3(.5,.5,.5)", "konsttemp", "float3(0,0,0)",
};

const char* const kAlphaOperands[8] = {
    "prev.a", "c0.a", "c1.a", "c2.a", "textemp.a", "rastemp.a", "konsttemp.a", "0.0",
};

const char* const kScales[4] = {"1", "2", "4", "0.5"};
// Both line writers test for kCompareBias before they index this table, which holds only the
// arithmetic biases.
const char* const kBiases[3] = {"", "+0.5", "-0.5"};
const char* const kSubtractSigns[2] = {"+", "-"};
const char* const kColorDestinations[4] = {"prev.rgb", "c0.rgb", "c1.rgb", "c2.rgb"};
const char* const kAlphaDestinations[4] = {"prev.a", "c0.a", "c1.a", "c2.a"};

// ERROR is not declared in the generated text, so a stage that selects such an entry makes the
// compilation fail.
const char* const kRasterColors[8] = {
    "colors[0]", "colors[1]", "ERROR", "ERROR", "ERROR", "float4(0,1,0,1)", "float4(0,1,0,1)", "float4(0,0,0,0)",
};

const char* const kTextureFunctions[2] = {"tex2D", "tex2Dproj"};
const char* const kAlphaRefs[2] = {"alphaRef.x", "alphaRef.y"};
const char* const kProfiles[6] = {"ERROR", "ps_1_1", "ps_1_4", "ps_2_0", "ps_3_0", "ps_4_0"};

// Entries are spliced into "float4(%s,%s)" ahead of the alpha, so the constants are three bare
// numbers without float3: entry 4 with alpha entry 0 gives "float4(0.5,0.5,0.5,1)".
const char* const kKonstColors[32] = {
    "1,1,1", "0.875,0.875,0.875", "0.75,0.75,0.75", "0.625,0.625,0.625",
    "0.5,0.5,0.5", "0.375,0.375,0.375", "0.25,0.25,0.25", "0.125,0.125,0.125",
    "ERROR", "ERROR", "ERROR", "ERROR",
    "k0.rgb", "k1.rgb", "k2.rgb", "k3.rgb",
    "k0.rrr", "k1.rrr", "k2.rrr", "k3.rrr",
    "k0.ggg", "k1.ggg", "k2.ggg", "k3.ggg",
    "k0.bbb", "k1.bbb", "k2.bbb", "k3.bbb",
    "k0.aaa", "k1.aaa", "k2.aaa", "k3.aaa",
};

const char* const kKonstAlphas[32] = {
    "1", "0.875", "0.75", "0.625", "0.5", "0.375", "0.25", "0.125",
    "ERROR", "ERROR", "ERROR", "ERROR", "ERROR", "ERROR", "ERROR", "ERROR",
    "k0.r", "k1.r", "k2.r", "k3.r", "k0.g", "k1.g", "k2.g", "k3.g",
    "k0.b", "k1.b", "k2.b", "k3.b", "k0.a", "k1.a", "k2.a", "k3.a",
};

constexpr float kOneOver255 = 1.0f / 255.0f;
constexpr uint32_t kCompareNever = 0;
constexpr uint32_t kCompareAlways = 7;
constexpr int32_t kPixelShaderAlphaTestLevel = 3;

enum AlphaLogic : uint32_t { kAnd = 0, kOr = 1, kXor = 2, kXnor = 3 };

// The fields of one TEV stage, from its TEV order, konstant select and
// combiner registers.
struct TevStage {
    uint32_t order;  // this stage's half of its TEV order register
    uint32_t konstColor, konstAlpha;
    uint32_t color, alpha;
    bool projected;
};

// Two neighbouring stages share one order register and one konstant select register, while
// combiner registers come at a stride of two. Stage 5, for example, reads order and konstant
// register 2 of their ranges, takes the odd halves, and reads the combiners at offset 10.
TevStage ReadStage(uint32_t s)
{
    const uint32_t* regs = bpRegisters.regs;
    const bool odd = (s & 1) != 0;
    const uint32_t konst = regs[kKonstSelectBase + s / 2];
    TevStage stage;
    // Only shifted, not masked: for an even stage the odd stage's bits are still present above its
    // own, so fields must be taken through the TevOrder accessors.
    stage.order = regs[kTevOrderBase + s / 2] >> (odd ? TevOrder::kOddStageShift : 0);
    stage.konstColor = odd ? KonstSelect::OddColor(konst) : KonstSelect::EvenColor(konst);
    stage.konstAlpha = odd ? KonstSelect::OddAlpha(konst) : KonstSelect::EvenAlpha(konst);
    stage.color = regs[kColorCombinerBase + 2 * s];
    stage.alpha = regs[kAlphaCombinerBase + 2 * s];
    // Stages 8 to 15 share the projection bit of the generator 8 below them.
    stage.projected = TexMatrixInfo::Projection(xfMemory.texMatrixInfo[s & 7]) != 0;
    return stage;
}

uint32_t StageCount()
{
    return GenMode::TevStagesMinusOne(bpRegisters.regs[BpReg::GenMode]) + 1;
}

// Swap table t: its four letters from the swap fields of konstant select
// registers 2t and 2t + 1.
struct SwapTables {
    char strings[4][5];
};

// The letters are appended as a swizzle to the raster and texture colours. Fields 0, 1, 2, 3 give
// "rgba", which changes nothing, and 0, 0, 0, 3 give "rrra".
SwapTables BuildSwapTables()
{
    static const char kChannels[] = "rgba";
    SwapTables tables;
    for (int t = 0; t < 4; ++t) {
        const uint32_t first = bpRegisters.regs[kKonstSelectBase + 2 * t];
        const uint32_t second = bpRegisters.regs[kKonstSelectBase + 2 * t + 1];
        tables.strings[t][0] = kChannels[KonstSelect::SwapFirst(first)];
        tables.strings[t][1] = kChannels[KonstSelect::SwapSecond(first)];
        tables.strings[t][2] = kChannels[KonstSelect::SwapFirst(second)];
        tables.strings[t][3] = kChannels[KonstSelect::SwapSecond(second)];
        tables.strings[t][4] = '\0';
    }
    return tables;
}

// Fixes the constant registers that the code setting the constants must agree with: color0 to
// color2 in c1 to c3, k0 to k3 in c4 to c7, constalpha in c8 and alphaRef in c9.
void AppendHeader(ShaderText& text)
{
    const uint32_t genMode = bpRegisters.regs[BpReg::GenMode];
    const uint32_t texCoords = GenMode::TexCoordCount(genMode);
    text.Append("//Pixel Shader for TEV stages\n");
    text.Append("//%i TEV stages, %i texgens, %i IND stages, %i COL channels\n",
                int(GenMode::TevStagesMinusOne(genMode)), int(texCoords), int(GenMode::IndirectStageCount(genMode)),
                int(GenMode::ColorChannelCount(genMode)));
    for (int i = 0; i < 4; ++i)
        text.Append("float4 k%i : register(c%i);\n", i, i + 4);
    for (int i = 0; i < 3; ++i)
        text.Append("float4 color%i : register(c%i);\n", i, i + 1);
    text.Append("float constalpha : register(c%i);\n", 8);
    text.Append("float2 alphaRef : register(c%i);\n", 9);
    text.Append("\n");
    text.Append("sampler samp[%i] : register(s0);\n", 8);
    text.Append("\n");
    text.Append("float4 main(in float4 colors[2] : COLOR0");
    // HLSL has no arrays of length zero, so uv keeps one element when there are no texture
    // coordinates.
    if (texCoords != 0)
        text.Append(", float4 uv[%i] : TEXCOORD0", int(texCoords));
    else
        text.Append(", float4 uv[1] : TEXCOORD0");
    text.Append(") : COLOR\n");
    text.Append("{\n");
    // The stages write to c0, c1 and c2, so these are local copies of the constants. prev starts
    // at zero for a first stage that reads it before any stage has written it.
    text.Append("float4 c0=color0,c1=color1,c2=color2,prev=float4(0.0f,0.0f,0.0f,0.0f),textemp,rastemp,konsttemp;\n");
    text.Append("\n");
}

// Writes the first argument of the stage's float4, hence the trailing comma. With scale 1, no
// bias, addition, D = 15, A = 0, B = 8 and C = 10 the line is
// "2*(float3(0,0,0)+(lerp(prev.rgb,textemp.rgb,rastemp.rgb))),".
void AppendColorLine(ShaderText& text, uint32_t color)
{
    using namespace ColorCombiner;
    const uint32_t bias = Bias(color);
    if (bias != kCompareBias) {
        text.Append("   %s*(%s%s", kScales[Scale(color)], kColorOperands[D(color)], kSubtractSigns[Subtract(color)]);
        text.Append("(lerp(%s,%s,%s)%s)),\n", kColorOperands[A(color)], kColorOperands[B(color)],
                    kColorOperands[C(color)], kBiases[bias]);
    } else if (Scale(color) != 0) {
        text.Append("float3(0,0,0),\n");
    } else if (Subtract(color) == 0) {
        // The comparison looks at one component of A and B, but its outcome adds all three
        // components of C to D.
        text.Append("   %s + ((%s.r > %s.r) ? %s : float3(0,0,0)),\n", kColorOperands[D(color)],
                    kColorCompareOperands[A(color)], kColorCompareOperands[B(color)], kColorOperands[C(color)]);
    } else {
        // Shader values are floats, so equality is tested as a difference below a small threshold
        // instead of with ==.
        text.Append("   %s + (abs(%s.r - %s.r)<%f ? %s : float3(0,0,0)),\n", kColorOperands[D(color)],
                    kColorCompareOperands[A(color)], kColorCompareOperands[B(color)], double(kOneOver255),
                    kColorOperands[C(color)]);
    }
}

// Writes the last argument of the stage's float4, so unlike the colour line it must end without a
// comma.
void AppendAlphaLine(ShaderText& text, uint32_t alpha)
{
    using namespace AlphaCombiner;
    const uint32_t bias = Bias(alpha);
    if (bias != kCompareBias) {
        text.Append("   %s*(%s%s", kScales[Scale(alpha)], kAlphaOperands[D(alpha)], kSubtractSigns[Subtract(alpha)]);
        text.Append("(lerp(%s,%s,%s)%s))\n", kAlphaOperands[A(alpha)], kAlphaOperands[B(alpha)],
                    kAlphaOperands[C(alpha)], kBiases[bias]);
    } else if (Subtract(alpha) == 0) {
        text.Append("   %s + ((%s > %s) ? %s : 0)\n", kAlphaOperands[D(alpha)], kAlphaOperands[A(alpha)],
                    kAlphaOperands[B(alpha)], kAlphaOperands[C(alpha)]);
    } else {
        text.Append("   %s + (abs(%s - %s)<%f ? %s : 0)\n", kAlphaOperands[D(alpha)], kAlphaOperands[A(alpha)],
                    kAlphaOperands[B(alpha)], double(kOneOver255), kAlphaOperands[C(alpha)]);
    }
}

// The temporaries are set first because the combiner lines name them. Colour and alpha are then
// assigned in a single statement, so both expressions read the registers as they were before the
// stage, even when one half writes a register that the other reads.
void AppendStage(ShaderText& text, const TevStage& stage, const SwapTables& swaps)
{
    // Both swap selects, raster and texture, come from the alpha combiner register, though they
    // reorder the colour components too.
    text.Append("rastemp=%s.%s;\n", kRasterColors[TevOrder::RasterChannel(stage.order)],
                swaps.strings[AlphaCombiner::RasterSwap(stage.alpha)]);
    if (TevOrder::TexEnable(stage.order))
        text.Append("textemp=%s(samp[%i],uv[%i]).%s;\n", kTextureFunctions[stage.projected],
                    int(TevOrder::TexMap(stage.order)), int(TevOrder::TexCoord(stage.order)),
                    swaps.strings[AlphaCombiner::TextureSwap(stage.alpha)]);
    else
        text.Append("textemp=float4(1,1,1,1);\n");
    text.Append("konsttemp=float4(%s,%s);\n", kKonstColors[stage.konstColor], kKonstAlphas[stage.konstAlpha]);
    text.Append("float4(%s,%s)=", kColorDestinations[ColorCombiner::Destination(stage.color)],
                kAlphaDestinations[AlphaCombiner::Destination(stage.alpha)]);
    text.Append("float4(\n");
    AppendColorLine(text, stage.color);
    AppendAlphaLine(text, stage.alpha);
    text.Append(");");
    text.Append("\n");
}

// A positive result means that the comparison fails.
void AppendComparison(ShaderText& text, uint32_t comparison, const char* ref)
{
    // The margin makes the strict comparisons fail on equal values. For case 1 with a reference of
    // 128/255, an alpha of 128/255 gives 2/255, a failure, while 120/255 gives -6/255, a pass.
    const double epsilon = double(2.0f * kOneOver255);
    switch (comparison) {
    case 0: text.Append("1;\n"); break;
    case 1: text.Append("prev.a - %s.x + %f;\n", ref, epsilon); break;
    case 2: text.Append("abs(%s-prev.a)-%f;\n", ref, epsilon); break;
    case 3: text.Append("prev.a - %s.x;\n", ref); break;
    case 4: text.Append("%s - prev.a + %f;\n", ref, epsilon); break;
    case 5: text.Append("%f-abs(%s-prev.a);\n", epsilon, ref); break;
    case 6: text.Append("%s - prev.a;\n", ref); break;
    default: text.Append("0;\n"); break;
    }
}

// Logic operations whose outcome does not depend on the comparisons write no
// test at all.
bool AlphaTestIsTrivial(uint32_t logic, uint32_t compare0, uint32_t compare1)
{
    const bool always0 = compare0 == kCompareAlways, always1 = compare1 == kCompareAlways;
    switch (logic) {
    case kAnd: return always0 && always1;
    case kOr: return always0 || always1;
    // Exclusive or is certain to hold when one comparison always passes and the other never does.
    case kXor: return (always0 && compare1 == kCompareNever) || (always1 && compare0 == kCompareNever);
    default: return (always0 && (always1 || compare1 == kCompareNever)) || (always1 && compare0 == kCompareNever);
    }
}

// Must follow the last stage, since the comparisons read the final prev.a. Each comparison becomes
// a number, res0 or res1, that is positive on failure; clip then discards the pixel when its
// argument is negative.
void AppendAlphaTest(ShaderText& text)
{
    const uint32_t compare = bpRegisters.regs[BpReg::AlphaCompare];
    const uint32_t compare0 = AlphaCompare::Compare0(compare), compare1 = AlphaCompare::Compare1(compare);
    const uint32_t logic = AlphaCompare::Logic(compare);
    if (settings.PShaderVersion < kPixelShaderAlphaTestLevel || AlphaTestIsTrivial(logic, compare0, compare1))
        return;
    text.Append("float res0,res1;\n");
    text.Append("  res%i = ", 0);
    AppendComparison(text, compare0, kAlphaRefs[0]);
    text.Append("  res%i = ", 1);
    AppendComparison(text, compare1, kAlphaRefs[1]);
    // Negative results are passes by some margin. Without the clamp that margin could cancel the
    // other comparison's failure: -0.3 and 0.2 would add up to -0.1 and pass the "and" below.
    text.Append("res0=max(res0,0);\n");
    text.Append("res1=max(res1,0);\n");
    switch (logic) {
    case kAnd:
        // The sum stays at zero only if both comparisons pass; a sum above the small tolerance
        // discards the pixel.
        text.Append("clip(-(res0+res1)+%f);\n", double(kOneOver255));
        break;
    case kOr:
        // The product is zero as soon as one comparison passes, so only two failures can discard
        // the pixel.
        text.Append("clip(-res0*res1+%f);\n", double(kOneOver255 * kOneOver255));
        break;
    default:
        // Maps a failure to 0.5 and a pass to -0.5, so the product is 0.25 when both outcomes
        // agree and -0.25 when they differ. Xor negates it and so keeps the pixels whose outcomes
        // differ; xnor keeps those that agree.
        text.Append("res0=(res0>0?1:0)-.5;\n");
        text.Append("res1=(res1>0?1:0)-.5;\n");
        text.Append(logic == kXor ? "clip(-res0*res1);\n" : "clip(res0*res1);\n");
        break;
    }
}

// bits must lie in 1 to 31, because with 0 the right shift would be by 32, which is undefined for
// a 32-bit value.
uint32_t RotateLeft(uint32_t value, int bits)
{
    return value << bits | value >> (32 - bits);
}

// One buffer reused by every GeneratePixelShader call, so two calls must not overlap.
ShaderText pixelShaderText;

}  // namespace

void BuildPixelShaderText(ShaderText& text)
{
    const SwapTables swaps = BuildSwapTables();
    text.Clear();
    AppendHeader(text);
    const uint32_t stages = StageCount();
    for (uint32_t s = 0; s < stages; ++s)
        AppendStage(text, ReadStage(s), swaps);
    AppendAlphaTest(text);
    // The constant alpha replaces prev.a only in the returned colour; the alpha test above has
    // already used the computed one.
    if (CMode1::ConstantAlphaEnable(bpRegisters.regs[BpReg::CMode1]))
        text.Append("  return float4(prev.rgb,constalpha.x);\n");
    else
        text.Append("  return prev;\n");
    text.Append("}\n");
}

// Rotating before each xor makes the position of a value count, so the same settings on two
// swapped stages normally give different keys.
uint32_t PixelShaderKey()
{
    const uint32_t* regs = bpRegisters.regs;
    const uint32_t genMode = regs[BpReg::GenMode];
    const uint32_t n = GenMode::TevStagesMinusOne(genMode);
    uint32_t h = GenMode::TexCoordCount(genMode) * 136 + GenMode::IndirectStageCount(genMode) + n * 11;
    for (uint32_t i = 0; i <= n; ++i) {
        const TevStage stage = ReadStage(i);
        h = RotateLeft(h, 3) ^ (stage.color * 13);
        // The two lowest bits are left out here; the raster swap selects are mixed in by the last
        // loop.
        h = RotateLeft(h, 7) ^ ((stage.alpha & ~3u) * 3);
        h = RotateLeft(h, 9) ^ (stage.projected ? 451u : 0u);
    }
    // One order register serves two stages: with n = 4, five stages, registers 0 to 2 are hashed.
    // The unused half of the last one counts too, which can at worst give equal texts different
    // keys.
    for (uint32_t r = 0; r <= (n >> 1); ++r)
        h = RotateLeft(h, 13) ^ (regs[kTevOrderBase + r] * 7);
    // All eight registers are hashed whatever the stage count, since BuildSwapTables combines them
    // in pairs into four tables.
    for (uint32_t r = kKonstSelectBase; r <= kKonstSelectBase + 7; ++r) {
        h = RotateLeft(h, 3) ^ KonstSelect::SwapFirst(regs[r]);
        h = RotateLeft(h, 3) ^ KonstSelect::SwapSecond(regs[r]);
    }
    h = h ^ CMode1::ConstantAlphaEnable(regs[BpReg::CMode1]) ^ 0xC0DEBABEu;
    const uint32_t compare = regs[BpReg::AlphaCompare];
    h = RotateLeft(h, 4) ^ (AlphaCompare::Compare0(compare) * 7);
    h = RotateLeft(h, 4) ^ (AlphaCompare::Compare1(compare) * 13);
    h = RotateLeft(h, 4) ^ (AlphaCompare::Logic(compare) * 11);
    // The raster swap selects and the konstant selects of the stages in use.
    for (uint32_t i = 0; i <= n; ++i) {
        const TevStage stage = ReadStage(i);
        h = RotateLeft(h, 5) ^ (AlphaCombiner::RasterSwap(stage.alpha) * 0x9E3779B1u);
        // Each select indexes a table of 32 entries and so needs five bits; colour 12 and alpha 3
        // combine to 12 * 32 + 3 = 387.
        h = RotateLeft(h, 5) ^ ((stage.konstColor << 5 | stage.konstAlpha) * 0x85EBCA77u);
    }
    return h;
}

gfx::PixelShader* GeneratePixelShader()
{
    ShaderText& text = pixelShaderText;
    BuildPixelShaderText(text);
    const int32_t level = settings.PShaderVersion;
    // The range check keeps a level outside 0 to 5 from reading past the table.
    const char* profile = level >= 0 && level < 6 ? kProfiles[level] : "ERROR";
    std::vector<uint32_t> code;
    std::string messages;
    if (!CompileHlsl(text, profile, code, messages)) {
        if (settings.ShowShaderErrors)
            platform::ShowMessage(nullptr, text.Text(), messages.empty() ? nullptr : messages.c_str(),
                                  platform::kMessageIconError);
        return nullptr;
    }
    // Without a device the result is null, just as when creation fails.
    gfx::PixelShader* shader = renderer.device ? renderer.device->CreatePixelShader(code.data()) : nullptr;
    if (!shader && settings.ShowShaderErrors)
        platform::ShowMessage(nullptr, "damn", "error creating pixelshader", platform::kMessageIconError);
    return shader;
}
