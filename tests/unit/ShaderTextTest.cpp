// Texts and keys of the generated vertex and pixel shaders.
#include "config/Settings.h"
#include "registers/BpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/PixelShaderGenerator.h"
#include "shading/VertexShaderGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Sets global register values, has the generators write HLSL from them, and compares the result
// with whole texts, fragments or keys. The inputs are the global registers, the texture matrix
// entries and the settings; SetUp resets all three, so a test sets just the fields it cares about
// and does not depend on test order. The builders write into one shared text object, and the
// helpers hand back a std::string, so that an earlier result can be compared with a later one. Two
// derived fixtures feed tables of combiner and alpha test cases through the same path.
class ShaderTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetBpRegisters();
        xfMemory = XfMemory{};
        settings = Settings{};
    }

    std::string VertexText()
    {
        // The builder has to start the text afresh on each call: tests build twice from one
        // fixture and expect the second result to hold nothing of the first.
        BuildVertexShaderText(*text);
        return text->Text();
    }

    std::string PixelText()
    {
        BuildPixelShaderText(*text);
        return text->Text();
    }

    // The lines of the first stage block after its konstant line.
    std::string FirstCombinerLines()
    {
        const std::string shader = PixelText();
        // The needle is eight characters long with its newline, so start lands on the colour line.
        // The konstant line also contains "float4(" but has no newline directly after it, so it
        // cannot match. The cut stops at the bracket that closes the statement, which leaves the
        // newline after the alpha line in the result.
        const size_t start = shader.find("float4(\n") + 8;
        return shader.substr(start, shader.find(");\n", start) - start);
    }

    static size_t Count(const std::string& haystack, const std::string& needle)
    {
        size_t count = 0;
        for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
            ++count;
        return count;
    }

    // Points straight at the registers that the generators read, so a write through it takes
    // effect on the next text or key.
    uint32_t* regs = bpRegisters.regs;
    std::unique_ptr<ShaderText> text = std::make_unique<ShaderText>();
};

// The whole text is compared, so a change to spacing or to a generated comment line fails here
// too. With no texture coordinates the output struct has no uv member at all, while the input
// struct still declares its eight.
TEST_F(ShaderTextTest, VertexShaderWithoutTextureCoordinates)
{
    EXPECT_EQ(VertexText(),
              "//Vertex Shader\n"
              "//8 uv->0 texgens, 2 colors\n"
              "\n"
              "struct VS_INPUT {\n"
              "  float4 pos : POSITION;\n"
              "  float3 normal : NORMAL;\n"
              "  float4 colors[2] : COLOR0;\n"
              "  float3 uv[8] : TEXCOORD0;\n"
              "};\n"
              "\n"
              "struct VS_OUTPUT {\n"
              "  float4 pos : POSITION;\n"
              "  float4 colors[2] : COLOR0;\n"
              "};\n"
              "\n"
              "uniform matrix matWorldViewProj : register(c0);\n"
              "\n"
              "VS_OUTPUT main(const VS_INPUT input)\n"
              "{\n"
              "  VS_OUTPUT output;\n"
              "  output.pos = mul(matWorldViewProj, input.pos);\n"
              "  for (int i=0; i<2; i++)\n"
              "    output.colors[i] = input.colors[i];\n"
              "return output;\n"
              "}\n");
    EXPECT_EQ(VertexShaderKey(), 0u);
}

TEST_F(ShaderTextTest, VertexShaderPassesEachTextureCoordinateWithItsDivisor)
{
    // The value is 0xFFFFF3: a count of 3 with the 20 bits above it set. The second build below
    // uses a plain 3 and must give the same text and key.
    regs[BpReg::GenMode] = 3 | 0xFFFFF0;  // only bits 0 to 3 matter
    const std::string shader = VertexText();
    EXPECT_NE(shader.find("//8 uv->3 texgens, 2 colors\n"), std::string::npos);
    EXPECT_NE(shader.find("  float4 uv[3] : TEXCOORD0;\n"), std::string::npos);
    // The third input component moves to w, and z becomes 0, because tex2Dproj divides by w. With
    // the loop line in the needle, nothing can stand between uv[2] and the colour copy.
    EXPECT_NE(shader.find("  output.uv[0] = float4(input.uv[0].xy,0,input.uv[0].z);\n"
                          "  output.uv[1] = float4(input.uv[1].xy,0,input.uv[1].z);\n"
                          "  output.uv[2] = float4(input.uv[2].xy,0,input.uv[2].z);\n"
                          "  for (int i=0; i<2; i++)\n"),
              std::string::npos);
    EXPECT_EQ(Count(shader, "output.uv["), 3u);
    EXPECT_EQ(VertexShaderKey(), 408u);
    regs[BpReg::GenMode] = 3;
    EXPECT_EQ(VertexText(), shader);
    EXPECT_EQ(VertexShaderKey(), 408u);
}

// Pins down what zero means in each field. The stage field holds the count minus one, so the
// header says 0 while one stage is written, and uv is declared with one element although there are
// 0 texgens. Comparison code 0 gives 1 for both results, so the clip argument is -(1+1)+0.003922,
// which is negative and discards the pixel.
TEST_F(ShaderTextTest, OneStageWithClearedRegisters)
{
    EXPECT_EQ(PixelText(),
              "//Pixel Shader for TEV stages\n"
              "//0 TEV stages, 0 texgens, 0 IND stages, 0 COL channels\n"
              "float4 k0 : register(c4);\n"
              "float4 k1 : register(c5);\n"
              "float4 k2 : register(c6);\n"
              "float4 k3 : register(c7);\n"
              "float4 color0 : register(c1);\n"
              "float4 color1 : register(c2);\n"
              "float4 color2 : register(c3);\n"
              "float constalpha : register(c8);\n"
              "float2 alphaRef : register(c9);\n"
              "\n"
              "sampler samp[8] : register(s0);\n"
              "\n"
              "float4 main(in float4 colors[2] : COLOR0, float4 uv[1] : TEXCOORD0) : COLOR\n"
              "{\n"
              "float4 c0=color0,c1=color1,c2=color2,prev=float4(0.0f,0.0f,0.0f,0.0f),textemp,rastemp,konsttemp;\n"
              "\n"
              "rastemp=colors[0].rrrr;\n"
              "textemp=float4(1,1,1,1);\n"
              "konsttemp=float4(1,1,1,1);\n"
              "float4(prev.rgb,prev.a)=float4(\n"
              "   1*(prev.rgb+(lerp(prev.rgb,prev.rgb,prev.rgb))),\n"
              "   1*(prev.a+(lerp(prev.a,prev.a,prev.a)))\n"
              ");\n"
              "float res0,res1;\n"
              "  res0 = 1;\n"
              "  res1 = 1;\n"
              "res0=max(res0,0);\n"
              "res1=max(res1,0);\n"
              "clip(-(res0+res1)+0.003922);\n"
              "  return prev;\n"
              "}\n");
}

TEST_F(ShaderTextTest, HeaderCountsAndSixteenStages)
{
    // 16 stages, 5 texture coordinates, 2 indirect stages, 2 colour channels.
    regs[BpReg::GenMode] = 5 | 2 << 4 | 15 << 10 | 2 << 16;
    const std::string shader = PixelText();
    // The header prints the raw stage field, 15, although 16 stage blocks follow.
    EXPECT_NE(shader.find("//15 TEV stages, 5 texgens, 2 IND stages, 2 COL channels\n"), std::string::npos);
    EXPECT_NE(shader.find(", float4 uv[5] : TEXCOORD0) : COLOR\n"), std::string::npos);
    // The declaration line lists rastemp without an equals sign, so just the assignments are
    // counted, one for each stage. The next count works because a destination of 0 makes each
    // stage write prev.
    EXPECT_EQ(Count(shader, "rastemp="), 16u);
    EXPECT_EQ(Count(shader, "float4(prev.rgb,prev.a)="), 16u);
}

// The two register values of stage 0 and the two text lines they must produce, colour first, then
// alpha.
struct CombinerCase {
    const char* name;
    uint32_t color, alpha;
    const char* lines;
};

class CombinerTextTest : public ShaderTextTest, public ::testing::WithParamInterface<CombinerCase> {};

// Packs a colour combiner register: four 4-bit inputs in the low 16 bits with d lowest, then bias,
// subtract, scale and destination. Bit 19 stays clear. Color(15, 8, 10, 15) gives 0xF8AF.
// Arguments are not masked, so one that is too large would spill into its neighbour.
constexpr uint32_t Color(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t bias = 0, uint32_t sub = 0,
                         uint32_t scale = 0, uint32_t dest = 0)
{
    return d | c << 4 | b << 8 | a << 12 | bias << 16 | sub << 18 | scale << 20 | dest << 22;
}

// Alpha inputs have three bits each and start at bit 4, since the low four bits hold the raster
// and texture swap selectors; a test that needs those ORs them in. Alpha(7, 4, 5, 7) gives 0xF2F0.
constexpr uint32_t Alpha(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t bias = 0, uint32_t sub = 0,
                         uint32_t scale = 0, uint32_t dest = 0)
{
    return d << 4 | c << 7 | b << 10 | a << 13 | bias << 16 | sub << 18 | scale << 20 | dest << 22;
}

// The stage count stays 0, so there is one stage, and the pair 0xC0 and 0xC1 belongs to it.
TEST_P(CombinerTextTest, WritesTheCombinerLines)
{
    const CombinerCase& c = GetParam();
    regs[0xC0] = c.color;
    regs[0xC1] = c.alpha;
    EXPECT_EQ(FirstCombinerLines(), c.lines);
}

// Bias 0 to 2 selects the blend form, where scale codes 1, 2 and 3 print 2, 4 and 0.5, and bias
// codes 1 and 2 print +0.5 and -0.5. Bias 3 turns the stage into a comparison: d plus c if a and b
// compare true, else d plus zero. The subtract bit then picks greater (0) or equal (1), where
// equal means closer than 0.003922, about 1/255. The colour line compares red alone. In a colour
// comparison, scale 1 writes just zero, while the alpha line with scale 2 still compares.
INSTANTIATE_TEST_SUITE_P(
    Modes, CombinerTextTest,
    ::testing::Values(
        CombinerCase{"Modulate", Color(15, 8, 10, 15), Alpha(7, 4, 5, 7),
                     "   1*(float3(0,0,0)+(lerp(float3(0,0,0),textemp.rgb,rastemp.rgb))),\n"
                     "   1*(0.0+(lerp(0.0,textemp.a,rastemp.a)))\n"},
        CombinerCase{"ScaleBiasSubtract", Color(1, 3, 5, 7, 1, 1, 1), Alpha(1, 2, 3, 6, 2, 1, 3),
                     "   2*(c2.aaa-(lerp(prev.aaa,c0.aaa,c1.aaa)+0.5)),\n"
                     "   0.5*(konsttemp.a-(lerp(c0.a,c1.a,c2.a)-0.5))\n"},
        CombinerCase{"ConstantsAndKonst", Color(12, 13, 14, 9, 2, 0, 2), Alpha(0, 0, 0, 0, 0, 0, 2),
                     "   4*(textemp.aaa+(lerp(float3(1,1,1),float3(.5,.5,.5),konsttemp.rgb)-0.5)),\n"
                     "   4*(prev.a+(lerp(prev.a,prev.a,prev.a)))\n"},
        CombinerCase{"CompareGreater", Color(1, 8, 4, 0, 3), Alpha(4, 5, 6, 0, 3),
                     "   prev.rgb + (((prev.aaa).r > textemp.r) ? c1.rgb : float3(0,0,0)),\n"
                     "   prev.a + ((textemp.a > rastemp.a) ? konsttemp.a : 0)\n"},
        CombinerCase{"CompareEqual", Color(12, 15, 2, 6, 3, 1), Alpha(1, 2, 3, 4, 3, 1, 2),
                     "   c2.rgb + (abs(float3(1,1,1).r - float3(0,0,0).r)<0.003922 ? c0.rgb : float3(0,0,0)),\n"
                     "   textemp.a + (abs(c0.a - c1.a)<0.003922 ? c2.a : 0)\n"},
        CombinerCase{"CompareWithScale", Color(1, 2, 3, 4, 3, 0, 1), Alpha(1, 2, 3, 4, 3),
                     "float3(0,0,0),\n"
                     "   textemp.a + ((c0.a > c1.a) ? c2.a : 0)\n"}),
    [](const ::testing::TestParamInfo<CombinerCase>& info) { return std::string(info.param.name); });

TEST_F(ShaderTextTest, DestinationsTexturesSwapsAndKonstants)
{
    regs[BpReg::GenMode] = 4;
    // Stage 0: texture map 3 with coordinate 2, raster channel 1; konstant
    // colour 13 (k1.rgb) and alpha 30 (k2.a).
    regs[0x28] = 3 | 2 << 3 | 1 << 6 | 1 << 7;
    // Each swap register holds two 2-bit selectors, 0 to 3 for r, g, b and a. Here 2 and 3 give b
    // and a, and the next register's 1 and 0 give g and r, which makes .bagr. The konstant
    // selectors of stage 0 share this register at bits 4 and 9.
    regs[0xF6] = 13 << 4 | 30 << 9 | 2 | 3 << 2;      // swap table 0: b a
    regs[0xF7] = 1 | 0 << 2;                            // swap table 0: g r
    regs[0xF8] = 3 | 3 << 2;
    regs[0xF9] = 3 | 3 << 2;                            // swap table 1: aaaa
    regs[0xC0] = Color(0, 0, 0, 0, 0, 0, 0, 2);
    regs[0xC1] = Alpha(0, 0, 0, 0, 0, 0, 0, 3) | 0 | 1 << 2;  // raster swap 0, texture swap 1
    // The projection bit is looked up by stage number, not by coordinate: entry 0 makes stage 0
    // use tex2Dproj even though it samples with uv[2].
    xfMemory.texMatrixInfo[0] = 1 << 1;
    const std::string shader = PixelText();
    EXPECT_NE(shader.find("rastemp=colors[1].bagr;\n"
                          "textemp=tex2Dproj(samp[3],uv[2]).aaaa;\n"
                          "konsttemp=float4(k1.rgb,k2.a);\n"
                          "float4(c1.rgb,c2.a)=float4(\n"),
              std::string::npos);
}

// Selectors without an entry put the word ERROR into the text; raster channel 2, konstant colour 9
// and konstant alpha 12 are examples. The second half uses selectors that do have one: raster 5 is
// a fixed colour, konstant colour 7 is 0.125, and konstant alpha 31 is k3.a.
TEST_F(ShaderTextTest, RasterColoursAndKonstantsWithoutAMeaningInsertError)
{
    regs[0x28] = 2 << 7;
    regs[0xF6] = 9 << 4 | 12 << 9;
    const std::string shader = PixelText();
    EXPECT_NE(shader.find("rastemp=ERROR.rrrr;\n"), std::string::npos);
    EXPECT_NE(shader.find("konsttemp=float4(ERROR,ERROR);\n"), std::string::npos);
    regs[0x28] = 5 << 7;
    regs[0xF6] = 7 << 4 | 31 << 9;
    const std::string fixed = PixelText();
    EXPECT_NE(fixed.find("rastemp=float4(0,1,0,1).rrrr;\n"), std::string::npos);
    EXPECT_NE(fixed.find("konsttemp=float4(0.125,0.125,0.125,k3.a);\n"), std::string::npos);
}

// One order register serves two stages, the odd one in the bits from 12 up. The konstant selectors
// of the odd stage sit at bits 14 and 19, against 4 and 9 for the even one. Stage 0 is left at
// zero, so the expected lines can come from stage 1 alone.
TEST_F(ShaderTextTest, OddStagesReadTheUpperHalves)
{
    regs[BpReg::GenMode] = 1 << 10;
    regs[0x28] = (1 | 1 << 3 | 1 << 6 | 1 << 7) << 12;
    regs[0xF6] = 20u << 14 | 24u << 19;
    const std::string shader = PixelText();
    EXPECT_NE(shader.find("rastemp=colors[1].rrrr;\ntextemp=tex2D(samp[1],uv[1]).rrrr;\n"
                          "konsttemp=float4(k0.ggg,k0.b);\n"),
              std::string::npos);
}

TEST_F(ShaderTextTest, StagesAboveEightTakeTheProjectionOfTheirGeneratorModuloEight)
{
    // A field of 9 means ten stages, 0 to 9. Register 0x2C is 0x28 + 4 and so covers stages 8 and
    // 9, and the shift by 12 selects stage 9. Entry 1 is 9 modulo 8; as no other stage samples,
    // the tex2Dproj found must be that of stage 9.
    regs[BpReg::GenMode] = 9 << 10;
    regs[0x2C] = (1 << 6) << 12;  // stage 9 samples
    xfMemory.texMatrixInfo[1] = 1 << 1;
    EXPECT_NE(PixelText().find("textemp=tex2Dproj(samp[0],uv[0])"), std::string::npos);
}

// Comparison codes run from 0 to 7: never, less, equal, less or equal, greater, not equal, greater
// or equal, always. Logic codes 0 to 3 are and, or, xor and xnor.
struct AlphaTestCase {
    const char* name;
    uint32_t compare0, compare1, logic;
    const char* block;  // empty: no block
};

class AlphaTestTextTest : public ShaderTextTest, public ::testing::WithParamInterface<AlphaTestCase> {};

TEST_P(AlphaTestTextTest, WritesTheTest)
{
    const AlphaTestCase& c = GetParam();
    // The low 16 bits hold the reference values. They are set to something other than zero to show
    // that the text names alphaRef and does not contain the numbers.
    regs[BpReg::AlphaCompare] = c.compare0 << 16 | c.compare1 << 19 | c.logic << 22 | 0x1234;
    const std::string shader = PixelText();
    const std::string stageEnd = "\n);\n";
    // The block under test lies between the end of the only stage and the return statement, so an
    // absent block leaves an empty string.
    const size_t start = shader.find(stageEnd) + stageEnd.size();
    EXPECT_EQ(shader.substr(start, shader.find("  return") - start), c.block);
}

// A result of zero or less means that the comparison passed, and max turns negative ones into 0.
// "And" adds the results, so one clear failure makes clip negative: with alpha 2/255 below the
// reference, -0.007843+0.003922 discards. "Or" multiplies them, so a single zero keeps the pixel.
// Xor and xnor first map pass to -0.5 and fail to 0.5: for xor, unlike signs give +0.25 and keep
// the pixel, like signs give -0.25 and discard it. With "and", two "always" codes need no clip,
// and with "or" one is enough.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, AlphaTestTextTest,
    ::testing::Values(
        AlphaTestCase{"AndBothAlways", 7, 7, 0, ""},
        AlphaTestCase{"AndGreaterEqualAlways", 6, 7, 0,
                      "float res0,res1;\n  res0 = alphaRef.x - prev.a;\n  res1 = 0;\n"
                      "res0=max(res0,0);\nres1=max(res1,0);\nclip(-(res0+res1)+0.003922);\n"},
        AlphaTestCase{"OrLessEqual", 1, 2, 1,
                      "float res0,res1;\n  res0 = prev.a - alphaRef.x.x + 0.007843;\n"
                      "  res1 = abs(alphaRef.y-prev.a)-0.007843;\n"
                      "res0=max(res0,0);\nres1=max(res1,0);\nclip(-res0*res1+0.000015);\n"},
        AlphaTestCase{"OrWithAlways", 3, 7, 1, ""},
        AlphaTestCase{"XorGreaterNotEqual", 4, 5, 2,
                      "float res0,res1;\n  res0 = alphaRef.x - prev.a + 0.007843;\n"
                      "  res1 = 0.007843-abs(alphaRef.y-prev.a);\n"
                      "res0=max(res0,0);\nres1=max(res1,0);\n"
                      "res0=(res0>0?1:0)-.5;\nres1=(res1>0?1:0)-.5;\nclip(-res0*res1);\n"},
        AlphaTestCase{"XorAlwaysNever", 7, 0, 2, ""},
        AlphaTestCase{"XnorLessEqualNever", 3, 0, 3,
                      "float res0,res1;\n  res0 = prev.a - alphaRef.x.x;\n  res1 = 1;\n"
                      "res0=max(res0,0);\nres1=max(res1,0);\n"
                      "res0=(res0>0?1:0)-.5;\nres1=(res1>0?1:0)-.5;\nclip(res0*res1);\n"},
        AlphaTestCase{"XnorNeverAlways", 0, 7, 3, ""},
        AlphaTestCase{"XnorAlwaysAlways", 7, 7, 3, ""}),
    [](const ::testing::TestParamInfo<AlphaTestCase>& info) { return std::string(info.param.name); });

TEST_F(ShaderTextTest, NoAlphaTestBelowPixelShaderLevelThree)
{
    regs[BpReg::AlphaCompare] = 4 << 16 | 4 << 19;
    // Set explicitly on both sides of the limit. The other alpha tests rely on the default
    // settings being at level 3 or higher.
    settings.PShaderVersion = 2;
    EXPECT_EQ(PixelText().find("res0"), std::string::npos);
    settings.PShaderVersion = 3;
    EXPECT_NE(PixelText().find("res0"), std::string::npos);
}

TEST_F(ShaderTextTest, ConstantAlphaReplacesTheResultAlpha)
{
    // Bit 8 enables the replacement. The value 0x80 in the low byte does not show in the text,
    // which reads constalpha instead.
    regs[BpReg::CMode1] = 1 << 8 | 0x80;
    const std::string ending = "\n  return float4(prev.rgb,constalpha.x);\n}\n";
    const std::string shader = PixelText();
    // Stops the test before the subtraction below could wrap around and make substr throw.
    ASSERT_GT(shader.size(), ending.size());
    EXPECT_EQ(shader.substr(shader.size() - ending.size()), ending);
}

TEST_F(ShaderTextTest, KeyFollowsWhatTheTextDependsOn)
{
    // Three stages and two texture coordinates, so that the changes to stages 0, 1 and 2 below all
    // fall on stages in use.
    regs[BpReg::GenMode] = 2 << 10 | 2;
    regs[0xC2] = Color(1, 2, 3, 4);
    const uint32_t base = PixelShaderKey();
    const std::string baseText = PixelText();

    // Values that reach the shader as constants change neither.
    regs[0xE0] = 0x123;
    regs[0xE1] = 0x456;
    regs[BpReg::AlphaCompare] = 0x7F7F;
    regs[BpReg::CMode1] = 0x33;
    EXPECT_EQ(PixelShaderKey(), base);
    EXPECT_EQ(PixelText(), baseText);

    // Every field that the text shows changes the key.
    const struct {
        // Each value replaces the whole register instead of being ORed in. The GenMode entry
        // therefore repeats the stage count, so that just the coordinate count differs. Stage n
        // has its colour combiner at 0xC0 + 2n and its alpha combiner right after it: stage 2 is
        // at 0xC4, and the alpha of stage 1 at 0xC3.
        const char* what;
        uint32_t reg, value;
    } changes[] = {
        {"colour combiner of stage 2", 0xC4, 5},
        {"alpha combiner of stage 1", 0xC3, 1 << 4},
        {"raster swap of stage 1", 0xC3, 1},
        {"texture swap of stage 0", 0xC1, 1 << 2},
        {"TEV order of stage 2", 0x29, 1 << 7},
        {"konstant colour of stage 1", 0xF6, 3 << 14},
        {"konstant alpha of stage 0", 0xF6, 3 << 9},
        {"swap table", 0xF7, 1},
        {"alpha comparison", BpReg::AlphaCompare, 3 << 16},
        {"alpha logic", BpReg::AlphaCompare, 1 << 22},
        {"constant alpha enable", BpReg::CMode1, 1 << 8},
        {"texture coordinate count", BpReg::GenMode, 2 << 10 | 3},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        // Putting the register back keeps the changes apart; otherwise a field that the key
        // ignores could pass on the strength of an earlier change.
        const uint32_t saved = regs[change.reg];
        regs[change.reg] = change.value;
        EXPECT_NE(PixelShaderKey(), base);
        regs[change.reg] = saved;
    }
    // No stage has its sampling bit set here, yet the key must take in the projection bit all the
    // same.
    xfMemory.texMatrixInfo[1] = 1 << 1;
    EXPECT_NE(PixelShaderKey(), base) << "projection of stage 1";
}

}  // namespace
