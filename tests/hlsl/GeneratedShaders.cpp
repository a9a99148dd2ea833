/*
 * Writes the HLSL text of a pixel shader for a chain of TEV stages and of a vertex shader to feed
 * it, and works out in C++ what the pixel shader should give. TevShaderText and EvaluateTev read
 * the same TevSetup, one turning each stage into text and the other into arithmetic, so a test can
 * hold a run of the shader against the outcome. TevVmInputs puts the input values into the
 * registers that the text declares, and SampleTexture serves as the texture on both sides. Operand
 * order, register numbers and comparison rules therefore have to change in both halves together.
 */
#include "GeneratedShaders.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace shadertest {
namespace {

// Indexed by the stage's colour operand number; colorValues in EvaluateTev must keep the same
// order.
const char* const colorOperands[16] = {
    "prev.rgb", "prev.aaa", "c0.rgb", "c0.aaa", "c1.rgb", "c1.aaa", "c2.rgb", "c2.aaa",
    "textemp.rgb", "textemp.aaa", "rastemp.rgb", "rastemp.aaa", "float3(1,1,1)", "float3(.5,.5,.5)",
    "konsttemp.rgb", "float3(0,0,0)",
};
// The same order as colorOperands, for the comparison forms, which append ".r" to an entry: number
// 1 becomes "(prev.aaa).r".
const char* const colorCompareOperands[16] = {
    "prev", "(prev.aaa)", "c0", "(c0.aaa)", "c1", "(c1.aaa)", "c2", "(c2.aaa)",
    "textemp", "(textemp.aaa)", "rastemp", "(rastemp.aaa)", "float3(1,1,1)", "float3(.5,.5,.5)",
    "konsttemp", "float3(0,0,0)",
};
// Its order has to match alphaValues in EvaluateTev.
const char* const alphaOperands[8] = {"prev.a", "c0.a", "c1.a", "c2.a", "textemp.a", "rastemp.a", "konsttemp.a", "0.0"};
const char* const scales[4] = {"1", "2", "4", "0.5"};
const char* const biases[3] = {"", "+0.5", "-0.5"};
const char* const subtracts[2] = {"+", "-"};
const char* const colorDests[4] = {"prev.rgb", "c0.rgb", "c1.rgb", "c2.rgb"};
const char* const alphaDests[4] = {"prev.a", "c0.a", "c1.a", "c2.a"};

std::string RasterColor(int channel)
{
    switch (channel) {
    case 0: return "colors[0]";
    case 1: return "colors[1]";
    case 5:
    case 6: return "float4(0,1,0,1)";
    case 7: return "float4(0,0,0,0)";
    default: return "ERROR";
    }
}

const char* const fractions[8] = {"1", "0.875", "0.75", "0.625", "0.5", "0.375", "0.25", "0.125"};

// Selects 0 to 7 give a fraction in all three channels. From 12 on, the remainder by 4 picks the
// register and the group of four picks the channels: 22 gives 22 % 4 = 2 and (22 - 12) / 4 = 2, so
// "k2.ggg".
std::string KonstColor(int select)
{
    if (select < 8)
        return std::string(fractions[select]) + "," + fractions[select] + "," + fractions[select];
    if (select < 12)
        return "ERROR";
    static const char* const parts[] = {".rgb", ".rrr", ".ggg", ".bbb", ".aaa"};
    return "k" + std::to_string(select % 4) + parts[(select - 12) / 4];
}

// Like KonstColor, but the register selects start at 16 because alpha has no ".rgb" group: 27
// gives 27 % 4 = 3 and (27 - 16) / 4 = 2, so "k3.b".
std::string KonstAlpha(int select)
{
    if (select < 8)
        return fractions[select];
    if (select < 16)
        return "ERROR";
    static const char* const parts[] = {".r", ".g", ".b", ".a"};
    return "k" + std::to_string(select % 4) + parts[(select - 16) / 4];
}

std::string Format(const char* format, ...)
{
    // vsnprintf cuts the result at 511 characters without any sign, so callers build the shader in
    // short pieces.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

const float oneOver255 = 1.0f / 255.0f;

// Gives the right-hand side for res0 or res1: above zero the comparison fails, at zero or below it
// passes. Case 1 adds 2/255, printed as 0.007843, so that equality fails: with a reference of 0.5,
// an alpha of 0.5 gives 0.007843 and fails, while 0.4 gives about -0.092 and passes. The reference
// comes in as "alphaRef.x" or "alphaRef.y", so a further ".x" is a swizzle of a scalar.
std::string ComparisonText(int comparison, const char* reference)
{
    float e = oneOver255 * 2;
    switch (comparison) {
    case 0: return "1;\n";
    case 1: return Format("prev.a - %s.x + %f;\n", reference, double(e));
    case 2: return Format("abs(%s-prev.a)-%f;\n", reference, double(e));
    case 3: return Format("prev.a - %s.x;\n", reference);
    case 4: return Format("%s - prev.a + %f;\n", reference, double(e));
    case 5: return Format("%f-abs(%s-prev.a);\n", double(e), reference);
    case 6: return Format("%s - prev.a;\n", reference);
    default: return "0;\n";
    }
}

// Decides whether the text gets a clip at all. Comparison 7 always passes and 0 never does, so the
// block is left out for logic 0 when both are 7, for logic 1 when either is, and for logic 2 when
// one is 7 and the other 0. EvaluateTev asks the same function, which keeps the two in step.
bool AlphaBlockWritten(const TevSetup& s)
{
    if (!s.alphaTest)
        return false;
    int a = s.compare0, b = s.compare1;
    switch (s.logic) {
    case 0: return !(a == 7 && b == 7);
    case 1: return !(a == 7 || b == 7);
    case 2: return !((a == 7 && b == 0) || (a == 0 && b == 7));
    default: return !((a == 7 && (b == 7 || b == 0)) || (b == 7 && (a == 7 || a == 0)));
    }
}

}  // namespace

std::string TevShaderText(const TevSetup& setup)
{
    int stageCount = int(setup.stages.size());
    std::string text = "//Pixel Shader for TEV stages\n";
    text += Format("//%i TEV stages, %i texgens, %i IND stages, %i COL channels\n", stageCount - 1, setup.texCoordCount, 0, 1);
    // k0 to k3 take c4 to c7 and the colours c1 to c3; TevVmInputs fills the same numbers.
    for (int i = 0; i < 4; ++i)
        text += Format("float4 k%i : register(c%i);\n", i, i + 4);
    for (int i = 0; i < 3; ++i)
        text += Format("float4 color%i : register(c%i);\n", i, i + 1);
    text += Format("float constalpha : register(c%i);\n", 8);
    text += Format("float2 alphaRef : register(c%i);\n", 9);
    text += "\n";
    text += Format("sampler samp[%i] : register(s0);\n", 8);
    text += "\n";
    text += "float4 main(in float4 colors[2] : COLOR0";
    if (setup.texCoordCount != 0)
        text += Format(", float4 uv[%i] : TEXCOORD0", setup.texCoordCount);
    else
        text += ", float4 uv[1] : TEXCOORD0";
    text += ") : COLOR\n";
    text += "{\n";
    // Stages write to c0, c1 and c2, so the colour constants are copied into locals first. prev
    // starts at zero, which is what a first stage reads if it uses prev.
    text += "float4 c0=color0,c1=color1,c2=color2,prev=float4(0.0f,0.0f,0.0f,0.0f),textemp,rastemp,konsttemp;\n";
    text += "\n";
    for (const TevStage& st : setup.stages) {
        text += Format("rastemp=%s.%s;\n", RasterColor(st.rasterChannel).c_str(), setup.swap[st.rasterSwap].c_str());
        if (st.textureEnable)
            text += Format("textemp=%s(samp[%i],uv[%i]).%s;\n", st.projected ? "tex2Dproj" : "tex2D", st.textureMap,
                           st.textureCoordinate, setup.swap[st.textureSwap].c_str());
        else
            text += "textemp=float4(1,1,1,1);\n";
        text += Format("konsttemp=float4(%s,%s);\n", KonstColor(st.konstColor).c_str(), KonstAlpha(st.konstAlpha).c_str());
        // Colour and alpha are assigned in one statement, so both right-hand sides read the
        // registers as they were before the stage, even when the colour's destination is an
        // operand of the alpha.
        text += Format("float4(%s,%s)=", colorDests[st.colorDest], alphaDests[st.alphaDest]);
        text += "float4(\n";
        // A bias of 3 does not index biases, which has three entries; it selects the comparison
        // forms instead. There the scale and subtract fields change meaning: a scale other than 0
        // gives black, otherwise subtract chooses between "greater" and "equal within 1/255", both
        // on the red channel alone.
        if (st.colorBias != 3) {
            text += Format("   %s*(%s%s", scales[st.colorScale], colorOperands[st.colorD], subtracts[st.colorSubtract]);
            text += Format("(lerp(%s,%s,%s)%s)),\n", colorOperands[st.colorA], colorOperands[st.colorB],
                           colorOperands[st.colorC], biases[st.colorBias]);
        } else if (st.colorScale != 0) {
            text += "float3(0,0,0),\n";
        } else if (st.colorSubtract == 0) {
            text += Format("   %s + ((%s.r > %s.r) ? %s : float3(0,0,0)),\n", colorOperands[st.colorD],
                           colorCompareOperands[st.colorA], colorCompareOperands[st.colorB], colorOperands[st.colorC]);
        } else {
            text += Format("   %s + (abs(%s.r - %s.r)<%f ? %s : float3(0,0,0)),\n", colorOperands[st.colorD],
                           colorCompareOperands[st.colorA], colorCompareOperands[st.colorB], double(oneOver255),
                           colorOperands[st.colorC]);
        }
        // Alpha has the same two modes, but its comparison form does not look at the scale.
        if (st.alphaBias != 3) {
            text += Format("   %s*(%s%s", scales[st.alphaScale], alphaOperands[st.alphaD], subtracts[st.alphaSubtract]);
            text += Format("(lerp(%s,%s,%s)%s))\n", alphaOperands[st.alphaA], alphaOperands[st.alphaB],
                           alphaOperands[st.alphaC], biases[st.alphaBias]);
        } else if (st.alphaSubtract == 0) {
            text += Format("   %s + ((%s > %s) ? %s : 0)\n", alphaOperands[st.alphaD], alphaOperands[st.alphaA],
                           alphaOperands[st.alphaB], alphaOperands[st.alphaC]);
        } else {
            text += Format("   %s + (abs(%s - %s)<%f ? %s : 0)\n", alphaOperands[st.alphaD], alphaOperands[st.alphaA],
                           alphaOperands[st.alphaB], double(oneOver255), alphaOperands[st.alphaC]);
        }
        text += ");";
        text += "\n";
    }
    // The test reads prev.a after the last stage, whichever register that stage wrote.
    if (AlphaBlockWritten(setup)) {
        text += "float res0,res1;\n";
        text += Format("  res%i = ", 0) + ComparisonText(setup.compare0, "alphaRef.x");
        text += Format("  res%i = ", 1) + ComparisonText(setup.compare1, "alphaRef.y");
        text += "res0=max(res0,0);\n";
        text += "res1=max(res1,0);\n";
        // clip drops the pixel when its argument is negative. For logic 0, results of 0 and 0.1
        // give -0.1 + 0.003922, so one failure is enough; for logic 1 their product is 0 and the
        // margin keeps the pixel. The other two turn a failure into 0.5 and a pass into -0.5, so
        // the sign of the product tells whether the results agree: logic 2 keeps pixels where they
        // differ, the default those where they agree.
        switch (setup.logic) {
        case 0: text += Format("clip(-(res0+res1)+%f);\n", double(oneOver255)); break;
        case 1: text += Format("clip(-res0*res1+%f);\n", double(oneOver255 * oneOver255)); break;
        case 2: text += "res0=(res0>0?1:0)-.5;\n" "res1=(res1>0?1:0)-.5;\n" "clip(-res0*res1);\n"; break;
        default: text += "res0=(res0>0?1:0)-.5;\n" "res1=(res1>0?1:0)-.5;\n" "clip(res0*res1);\n"; break;
        }
    }
    text += setup.constantAlpha ? "  return float4(prev.rgb,constalpha.x);\n" : "  return prev;\n";
    text += "}\n";
    return text;
}

// A formula in place of an image, so that a wrong map, coordinate or channel shows up in the
// colour. Map 2 at (0.2, 0.8) gives 0.3, 0.6, 0.35 and 0.7.
Float4 SampleTexture(uint32_t map, float u, float v)
{
    float m = float(map);
    return {u * 0.5f + 0.1f * m, v * 0.75f, (u + v) * 0.25f + 0.05f * m, 0.9f - 0.1f * m};
}

// Register numbers follow the declarations in TevShaderText. All eight texture coordinates are
// supplied, however many the shader declares.
VmInputs TevVmInputs(const TevInputs& in)
{
    VmInputs vm;
    for (int i = 0; i < 3; ++i)
        vm.constants[uint32_t(1 + i)] = in.registers[i];
    for (int i = 0; i < 4; ++i)
        vm.constants[uint32_t(4 + i)] = in.konst[i];
    vm.constants[8] = {in.constAlpha, 0, 0, 0};
    vm.constants[9] = {in.alphaRef[0], in.alphaRef[1], 0, 0};
    for (uint32_t i = 0; i < 2; ++i)
        vm.varyings[{usageColor, i}] = in.colors[i];
    for (uint32_t i = 0; i < 8; ++i)
        vm.varyings[{usageTexCoord, i}] = in.uv[i];
    vm.sample = SampleTexture;
    return vm;
}

namespace {

using F3 = std::array<float, 3>;

F3 Rgb(const Float4& v) { return {v[0], v[1], v[2]}; }
F3 Aaa(const Float4& v) { return {v[3], v[3], v[3]}; }
F3 Splat(float f) { return {f, f, f}; }

// Each letter of the swap names the source channel for that position: "bgra" puts v[2] into r[0].
// The string needs at least four letters, all from "rgba", because the result of find is used as
// an index unchecked.
Float4 Swap(const Float4& v, const std::string& swap)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r[i] = v[size_t(std::string("rgba").find(swap[size_t(i)]))];
    return r;
}

// Computes what the fractions table spells out: 3 gives 1 - 0.375 = 0.625.
float KonstFraction(int select) { return 1.0f - 0.125f * float(select); }

}  // namespace

// Follows the generated text stage by stage on plain floats. Nothing is clamped between stages, as
// the text has no saturate either, so values outside 0 to 1 carry on into the next stage.
TevOutcome EvaluateTev(const TevSetup& setup, const TevInputs& in)
{
    Float4 c[3] = {in.registers[0], in.registers[1], in.registers[2]};
    Float4 prev = {0, 0, 0, 0};
    for (const TevStage& st : setup.stages) {
        Float4 raster = st.rasterChannel <= 1 ? in.colors[st.rasterChannel]
                        : st.rasterChannel == 7 ? Float4{0, 0, 0, 0} : Float4{0, 1, 0, 1};
        Float4 ras = Swap(raster, setup.swap[st.rasterSwap]);
        Float4 tex = {1, 1, 1, 1};
        if (st.textureEnable) {
            const Float4& uv = in.uv[st.textureCoordinate];
            float u = uv[0], v = uv[1];
            // tex2Dproj divides the coordinates by w before sampling; the inputs must keep uv[3]
            // away from zero for projected stages.
            if (st.projected) {
                u /= uv[3];
                v /= uv[3];
            }
            tex = Swap(SampleTexture(uint32_t(st.textureMap), u, v), setup.swap[st.textureSwap]);
        }
        Float4 konst;
        if (st.konstColor < 8) {
            float f = KonstFraction(st.konstColor);
            konst = {f, f, f, 0};
        } else {
            const Float4& k = in.konst[st.konstColor % 4];
            // Part 0 is the whole rgb and parts 1 to 4 a single channel repeated, hence the part -
            // 1. Select 22 gives part 2 and so k[1], the green that KonstColor writes.
            int part = (st.konstColor - 12) / 4;
            konst = part == 0 ? Float4{k[0], k[1], k[2], 0} : Float4{k[size_t(part - 1)], k[size_t(part - 1)], k[size_t(part - 1)], 0};
        }
        konst[3] = st.konstAlpha < 8 ? KonstFraction(st.konstAlpha) : in.konst[st.konstAlpha % 4][size_t((st.konstAlpha - 16) / 4)];
        Float4* regs[4] = {&prev, &c[0], &c[1], &c[2]};
        // These are copies taken before the stage writes anything, which gives the colour and
        // alpha sums the same old values that the single assignment in the text reads.
        F3 colorValues[16] = {Rgb(prev), Aaa(prev), Rgb(c[0]), Aaa(c[0]), Rgb(c[1]), Aaa(c[1]), Rgb(c[2]), Aaa(c[2]),
                              Rgb(tex), Aaa(tex), Rgb(ras), Aaa(ras), Splat(1), Splat(0.5f), Rgb(konst), Splat(0)};
        float alphaValues[8] = {prev[3], c[0][3], c[1][3], c[2][3], tex[3], ras[3], konst[3], 0};
        const float scaleValues[4] = {1, 2, 4, 0.5f};
        const float biasValues[3] = {0, 0.5f, -0.5f};
        F3 color;
        for (int i = 0; i < 3; ++i) {
            const F3& a = colorValues[st.colorA];
            const F3& b = colorValues[st.colorB];
            const F3& cc = colorValues[st.colorC];
            const F3& d = colorValues[st.colorD];
            if (st.colorBias != 3) {
                // For a = 0.2, b = 0.6, c = 0.5 and a bias of 0.5 this is 0.4 + 0.5 = 0.9; with d
                // = 0.1 and a scale of 2 the stage gives 2, or -1.6 when subtracting.
                float lerp = a[i] + cc[i] * (b[i] - a[i]) + biasValues[st.colorBias];
                color[i] = scaleValues[st.colorScale] * (st.colorSubtract ? d[i] - lerp : d[i] + lerp);
            } else if (st.colorScale != 0) {
                color[i] = 0;
            } else if (st.colorSubtract == 0) {
                // Red decides for all three channels, so the index on a and b is 0 and not i.
                color[i] = d[i] + (a[0] > b[0] ? cc[i] : 0);
            } else {
                color[i] = d[i] + (std::fabs(a[0] - b[0]) < oneOver255 ? cc[i] : 0);
            }
        }
        float a = alphaValues[st.alphaA], b = alphaValues[st.alphaB], cc = alphaValues[st.alphaC], d = alphaValues[st.alphaD];
        float alpha;
        if (st.alphaBias != 3) {
            float lerp = a + cc * (b - a) + biasValues[st.alphaBias];
            alpha = scaleValues[st.alphaScale] * (st.alphaSubtract ? d - lerp : d + lerp);
        } else if (st.alphaSubtract == 0) {
            alpha = d + (a > b ? cc : 0);
        } else {
            alpha = d + (std::fabs(a - b) < oneOver255 ? cc : 0);
        }
        // Written only once both results are known; colour and alpha may go to different
        // registers.
        for (size_t i = 0; i < 3; ++i)
            (*regs[st.colorDest])[i] = color[i];
        (*regs[st.alphaDest])[3] = alpha;
    }
    TevOutcome outcome;
    if (AlphaBlockWritten(setup)) {
        float e = oneOver255 * 2;
        auto compare = [&](int comparison, float ref) {
            switch (comparison) {
            case 0: return 1.0f;
            case 1: return prev[3] - ref + e;
            case 2: return std::fabs(ref - prev[3]) - e;
            case 3: return prev[3] - ref;
            case 4: return ref - prev[3] + e;
            case 5: return e - std::fabs(ref - prev[3]);
            case 6: return ref - prev[3];
            default: return 0.0f;
            }
        };
        // Without the floor at zero, a comparison that passes by a wide margin would cancel a
        // failing one in the sum: -0.3 and 0.1 would add up to a pass.
        float res0 = std::max(compare(setup.compare0, in.alphaRef[0]), 0.0f);
        float res1 = std::max(compare(setup.compare1, in.alphaRef[1]), 0.0f);
        float clipValue;
        switch (setup.logic) {
        case 0: clipValue = -(res0 + res1) + oneOver255; break;
        case 1: clipValue = -res0 * res1 + oneOver255 * oneOver255; break;
        default: {
            float x = (res0 > 0 ? 1.0f : 0.0f) - 0.5f, y = (res1 > 0 ? 1.0f : 0.0f) - 0.5f;
            clipValue = setup.logic == 2 ? -x * y : x * y;
        }
        }
        // As with clip, exactly zero survives.
        outcome.killed = clipValue < 0;
    }
    outcome.color = prev;
    // Replaced after the alpha test, which has to see the alpha of the stages and not the
    // constant.
    if (setup.constantAlpha)
        outcome.color[3] = in.constAlpha;
    return outcome;
}

// n may run from 0 to 8, as the input declares eight coordinates. With none, the output has no uv
// member at all, since HLSL has no arrays of length zero.
std::string VertexShaderText(int n)
{
    std::string text = "//Vertex Shader\n";
    text += Format("//%i uv->%i texgens, %i colors\n", 8, n, 2);
    text += "\n";
    text += "struct VS_INPUT {\n";
    text += "  float4 pos : POSITION;\n";
    text += "  float3 normal : NORMAL;\n";
    text += Format("  float4 colors[%i] : COLOR0;\n", 2);
    text += Format("  float3 uv[%i] : TEXCOORD0;\n", 8);
    text += "};\n";
    text += "\n";
    text += "struct VS_OUTPUT {\n";
    text += "  float4 pos : POSITION;\n";
    text += Format("  float4 colors[%i] : COLOR0;\n", 2);
    if (n != 0)
        text += Format("  float4 uv[%i] : TEXCOORD0;\n", n);
    text += "};\n";
    text += "\n";
    text += "uniform matrix matWorldViewProj : register(c0);\n";
    text += "\n";
    text += "VS_OUTPUT main(const VS_INPUT input)\n";
    text += "{\n";
    text += "  VS_OUTPUT output;";
    text += "\n";
    text += "  output.pos = mul(matWorldViewProj, input.pos);\n";
    // The third input component moves to w, where tex2Dproj in the pixel shader takes its divisor;
    // z is left at 0.
    for (int i = 0; i < n; ++i)
        text += Format("  output.uv[%i] = float4(input.uv[%i].xy,0,input.uv[%i].z);\n", i, i, i);
    text += "  for (int i=0; i<2; i++)\n    output.colors[i] = input.colors[i];\n";
    text += "return output;\n";
    text += "}\n";
    return text;
}

}  // namespace shadertest
