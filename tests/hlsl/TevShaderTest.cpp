// TEV pixel shaders in the generator's exact text, for tables of register
// settings: each compiles for ps_3_0 and ps_2_0 (or fails ps_2_0 only by
// its limits), keeps the target's rules and, run by the interpreter,
// computes what the text means.
#include "GeneratedShaders.h"
#include "TestSupport.h"

#include <random>

namespace shadertest {
namespace {

// Drives TEV setups through the shader compiler and compares the outcome with a reference
// evaluation. A test fills a TevSetup, and CheckSetup uses it twice: as the source of the shader
// text, which is compiled, validated and interpreted, and as the input of EvaluateTev, which gives
// the expected colour and kill state. Both sides get the same pseudo-random inputs, so a
// difference points at the translation and not at the data. The last two tests go the other way
// and expect compilation to fail with a message at an exact line and column.
constexpr uint32_t tevUniformEnd = 10;  // c1 .. c9

// The seed fixes the whole sequence, so a failing case can be repeated. Each draw depends on those
// before it: a new field filled in the middle changes the values of the later ones.
TevInputs SampleInputs(uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.05f, 0.95f);
    TevInputs in;
    auto fill = [&](Float4& v) {
        for (float& f : v)
            f = unit(random);
    };
    for (Float4& v : in.colors)
        fill(v);
    for (Float4& v : in.registers)
        fill(v);
    for (Float4& v : in.konst)
        fill(v);
    // The fourth component ends up between about 0.55 and 1.45, so dividing by it changes the
    // coordinates without blowing them up.
    for (Float4& v : in.uv) {
        fill(v);
        v[3] += 0.5f;  // a projective divisor away from 0
    }
    in.constAlpha = unit(random);
    in.alphaRef[0] = unit(random);
    in.alphaRef[1] = unit(random);
    return in;
}

::testing::AssertionResult Matches(const TevOutcome& expected, const VmResult& got)
{
    // An interpreter error comes first, because the other fields mean nothing after a run that
    // stopped early.
    if (!got.ok)
        return ::testing::AssertionFailure() << "interpreter: " << got.error;
    if (expected.killed != got.killed)
        return ::testing::AssertionFailure() << "killed " << got.killed << ", expected " << expected.killed;
    // A discarded pixel has no colour to compare, so agreeing on the kill is enough.
    if (expected.killed)
        return ::testing::AssertionSuccess();
    for (int i = 0; i < 4; ++i) {
        float e = expected.color[size_t(i)], g = got.color[0][size_t(i)];
        // The tolerance is absolute up to 1 and relative above it: 0.0001 for an expected 0.5,
        // 0.0004 for 4. The test is written as a negated <= so that NaN, which the interpreter
        // uses for unwritten components, fails instead of slipping through.
        if (!(std::fabs(e - g) <= 1e-4f * std::max(1.0f, std::fabs(e))))
            return ::testing::AssertionFailure() << "component " << i << " is " << g << ", expected " << e;
    }
    return ::testing::AssertionSuccess();
}

// Compiles for both pixel profiles and checks the meaning on a few inputs.
void CheckSetup(const TevSetup& setup, bool ps20MustFit)
{
    std::string text = TevShaderText(setup);
    for (const char* profile : {"ps_3_0", "ps_2_0"}) {
        SCOPED_TRACE(profile);
        std::vector<uint32_t> code;
        // A setup that may exceed ps_2_0 is compiled once beforehand. A failure is accepted only
        // if its message names the profile; a success goes on to the full check like any other.
        if (std::string(profile) == "ps_2_0" && !ps20MustFit) {
            Compiled c = Compile(text, profile);
            if (c.result != 0) {
                EXPECT_NE(c.messages.find("ps_2_0 "), std::string::npos) << c.messages;
                continue;
            }
        }
        // ASSERT_TRUE leaves CheckSetup on failure, so a broken ps_3_0 result also skips ps_2_0
        // for this setup. The caller carries on with its next setup.
        ASSERT_TRUE(CompilesValid(text, profile, tevUniformEnd, code));
        // One compiled stream is run with three input sets, so a value that agrees by chance for
        // one of them is unlikely to pass.
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            TevInputs inputs = SampleInputs(seed);
            EXPECT_TRUE(Matches(EvaluateTev(setup, inputs), RunShader(code, TevVmInputs(inputs))))
                << text << Listing(code);
        }
    }
}

// A second stage that copies the register the first one wrote into prev.
TevStage CopyToPrev(int dest)
{
    // Both tables are indexed by destination number and give the operand that reads that register
    // back: destination 2 is read as colour operand 4 (c1.rgb) and alpha operand 2.
    static const int colorOperand[4] = {0, 2, 4, 6};
    static const int alphaOperand[4] = {0, 1, 2, 3};
    TevStage copy;
    copy.colorD = colorOperand[dest];
    copy.alphaD = alphaOperand[dest];
    return copy;
}

TEST(TevShader, EveryColorOperandInEveryPosition)
{
    // The offsets 0, 5, 10 and 3 differ modulo 16, so each shader reads four different operands,
    // and over the loop each position meets all 16. For i = 7 the stage reads 7, 12, 1 and 10.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        TevSetup setup;
        TevStage stage;
        stage.textureEnable = true;
        // The selection starts at 12 to stay clear of 8 to 11, which the generator turns into
        // ERROR.
        stage.konstColor = 12 + i % 20;
        stage.colorA = i;
        stage.colorB = (i + 5) % 16;
        stage.colorC = (i + 10) % 16;
        stage.colorD = (i + 3) % 16;
        // A first stage leaves prev non-zero for the operands that read it.
        TevStage first;
        first.colorD = 10;
        first.alphaD = 5;
        first.rasterChannel = 1;
        setup.stages = {first, stage};
        CheckSetup(setup, true);
    }
}

TEST(TevShader, EveryAlphaOperandInEveryPosition)
{
    // Same scheme with eight operands and offsets 0, 3, 5 and 6: i = 4 reads 4, 7, 1 and 2.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        TevSetup setup;
        TevStage first;
        first.alphaD = 5;
        TevStage stage;
        stage.textureEnable = true;
        stage.konstAlpha = 16 + i;
        stage.alphaA = i;
        stage.alphaB = (i + 3) % 8;
        stage.alphaC = (i + 5) % 8;
        stage.alphaD = (i + 6) % 8;
        setup.stages = {first, stage};
        CheckSetup(setup, true);
    }
}

TEST(TevShader, EveryBiasSubtractScaleAndDestination)
{
    int n = 0;
    // Bias 3 is compare mode, so this loop covers it along with the ordinary biases.
    for (int bias = 0; bias < 4; ++bias) {
        for (int subtract = 0; subtract < 2; ++subtract) {
            for (int scale = 0; scale < 4; ++scale) {
                SCOPED_TRACE(::testing::Message() << "bias " << bias << " subtract " << subtract << " scale " << scale);
                // The counter runs on across all 32 combinations. As the inner loop has four
                // steps, the destination moves together with the scale: scale 2 writes destination
                // 2.
                int dest = n++ % 4;
                TevStage stage;
                stage.colorA = 10;  // rastemp.rgb
                stage.colorB = 2;   // c0.rgb
                stage.colorC = 13;  // 0.5
                stage.colorD = 4;   // c1.rgb
                stage.alphaA = 5;
                stage.alphaB = 1;
                stage.alphaC = 3;
                stage.alphaD = 2;
                stage.colorBias = stage.alphaBias = bias;
                stage.colorSubtract = stage.alphaSubtract = subtract;
                stage.colorScale = stage.alphaScale = scale;
                stage.colorDest = stage.alphaDest = dest;
                TevSetup setup;
                // The shader returns prev, so without the copy a result written to another
                // register would not be seen.
                setup.stages = {stage, CopyToPrev(dest)};
                CheckSetup(setup, true);
            }
        }
    }
}

// Compare mode with operands equal exactly, so that both branches are taken.
TEST(TevShader, CompareModesTakeBothBranches)
{
    for (int subtract = 0; subtract < 2; ++subtract) {
        // Operand 2 is also colorA, so the first round compares a register with itself; 4 and 10
        // compare it with different values.
        for (int b : {2, 4, 10}) {
            TevStage stage;
            stage.colorBias = stage.alphaBias = 3;
            stage.colorSubtract = stage.alphaSubtract = subtract;
            stage.colorA = 2;
            stage.colorB = b;
            stage.colorC = 8;
            stage.colorD = 10;
            stage.alphaA = 1;
            // Alpha follows the colour: both operands are 1 when b is 2, otherwise 1 is compared
            // with 2.
            stage.alphaB = b == 2 ? 1 : 2;
            stage.alphaC = 4;
            stage.alphaD = 5;
            stage.textureEnable = true;
            TevSetup setup;
            setup.stages = {stage};
            CheckSetup(setup, true);
        }
    }
}

TEST(TevShader, EveryKonstantSelect)
{
    for (int select = 0; select < 32; ++select) {
        // Colour selections 8 to 11 are undefined and belong to ErrorTextsFailWithTheirLocation.
        if (select >= 8 && select < 12)
            continue;
        SCOPED_TRACE(select);
        TevStage stage;
        stage.konstColor = select;
        // Alpha has a wider undefined range than colour, so 12 to 15 are moved to 16 to 19: 13
        // becomes 17. Other values are used as they are.
        stage.konstAlpha = select < 8 ? select : (select < 16 ? 16 + select % 4 : select);
        stage.colorD = 14;
        stage.alphaD = 6;
        TevSetup setup;
        setup.stages = {stage};
        CheckSetup(setup, true);
    }
}

TEST(TevShader, RasterChannelsAndSwapTables)
{
    const std::string swaps[4] = {"rgba", "abgr", "rrrr", "gbar"};
    // Channels 2, 3 and 4 are left out because the generator answers them with ERROR.
    for (int channel : {0, 1, 5, 6, 7}) {
        for (int swap = 0; swap < 4; ++swap) {
            SCOPED_TRACE(::testing::Message() << "channel " << channel << " swap " << swap);
            TevStage stage;
            stage.rasterChannel = channel;
            stage.rasterSwap = swap;
            // Raster and texture never share a table, since swap and 3 - swap differ for each
            // whole number; mixing up the two selections would change the result.
            stage.textureSwap = 3 - swap;
            stage.textureEnable = true;
            stage.colorA = 10;
            stage.colorB = 8;
            stage.colorC = 11;
            stage.alphaA = 5;
            stage.alphaB = 4;
            stage.alphaC = 5;
            TevSetup setup;
            for (int t = 0; t < 4; ++t)
                setup.swap[t] = swaps[t];
            setup.stages = {stage};
            CheckSetup(setup, true);
        }
    }
}

TEST(TevShader, TextureMapsCoordinatesAndProjection)
{
    for (int count = 1; count <= 8; ++count) {
        for (int projected = 0; projected < 2; ++projected) {
            SCOPED_TRACE(::testing::Message() << count << " texgens, projected " << projected);
            TevSetup setup;
            setup.texCoordCount = count;
            for (int s = 0; s < 2; ++s) {
                TevStage stage;
                stage.textureEnable = true;
                stage.textureMap = (count + s * 3) % 8;
                // The first stage takes the last declared coordinate and the second wraps round to
                // 0: with three texgens they use 2 and 0. With one texgen both use 0.
                stage.textureCoordinate = (count - 1 + s) % count;
                stage.projected = projected != 0;
                // The second stage reads operand 0, which is prev, so the first stage's sample
                // still has a part in the final colour.
                stage.colorA = s == 0 ? 15 : 0;
                stage.colorB = 8;
                stage.colorC = 12;
                stage.alphaD = 4;
                setup.stages.push_back(stage);
            }
            CheckSetup(setup, true);
        }
    }
}

TEST(TevShader, AlphaTestEveryComparisonAndLogic)
{
    // prev.a is the raster alpha; refs equal to it, below and above.
    const float alphas[] = {0.25f, 0.5f, 0.75f};
    // Four logics and 8 by 8 comparisons make 256 shaders, each compiled once for ps_2_0 and run
    // with three alphas.
    for (int logic = 0; logic < 4; ++logic) {
        for (int c0 = 0; c0 < 8; ++c0) {
            for (int c1 = 0; c1 < 8; ++c1) {
                TevSetup setup;
                setup.alphaTest = true;
                setup.compare0 = c0;
                setup.compare1 = c1;
                setup.logic = logic;
                TevStage stage;
                stage.alphaD = 5;
                setup.stages = {stage};
                std::string text = TevShaderText(setup);
                std::vector<uint32_t> code;
                // A shader that does not compile or breaks a rule ends the whole test here,
                // whereas a wrong result below is noted and the loops go on.
                ASSERT_TRUE(CompilesValid(text, "ps_2_0", tevUniformEnd, code));
                for (float alpha : alphas) {
                    TevInputs in = SampleInputs(7);
                    in.colors[0][3] = alpha;
                    // Both references are 0.5, which binary floats hold exactly like the three
                    // alphas, so the equal case really is equal and not a matter of rounding.
                    in.alphaRef[0] = 0.5f;
                    in.alphaRef[1] = 0.5f;
                    EXPECT_TRUE(Matches(EvaluateTev(setup, in), RunShader(code, TevVmInputs(in))))
                        << "logic " << logic << " comparisons " << c0 << " " << c1 << " alpha " << alpha << "\n" << text;
                }
            }
        }
    }
}

TEST(TevShader, ConstantAlphaReturn)
{
    TevSetup setup;
    setup.constantAlpha = true;
    TevStage stage;
    stage.colorD = 10;
    stage.alphaD = 5;
    setup.stages = {stage};
    CheckSetup(setup, true);
}

TEST(TevShader, NoTexgensDeclaresOneCoordinate)
{
    TevSetup setup;
    // Zero texgens must still give an array of one element, as the text search below confirms.
    setup.texCoordCount = 0;
    TevStage stage;
    stage.colorD = 10;
    setup.stages = {stage};
    EXPECT_NE(TevShaderText(setup).find("float4 uv[1] : TEXCOORD0"), std::string::npos);
    CheckSetup(setup, true);
    setup.stages[0].textureEnable = true;  // uv[0] exists
    CheckSetup(setup, true);
}

TEST(TevShader, OneToSixteenStages)
{
    // One generator with a fixed seed feeds all 16 setups, so adding, removing or reordering a
    // draw changes each setup after it.
    std::mt19937 random(42);
    for (int count = 1; count <= 16; ++count) {
        SCOPED_TRACE(count);
        TevSetup setup;
        setup.texCoordCount = 8;
        setup.alphaTest = true;
        setup.compare0 = int(random() % 8);
        setup.compare1 = int(random() % 8);
        setup.logic = int(random() % 4);
        for (int s = 0; s < count; ++s) {
            TevStage st;
            st.colorA = int(random() % 16);
            st.colorB = int(random() % 16);
            st.colorC = int(random() % 16);
            st.colorD = int(random() % 16);
            // Modulo 3 keeps bias 3, the compare mode, out of these random stages; it has its own
            // test.
            st.colorBias = int(random() % 3);
            st.colorSubtract = int(random() % 2);
            st.colorScale = int(random() % 4);
            st.colorDest = int(random() % 4);
            st.alphaA = int(random() % 8);
            st.alphaB = int(random() % 8);
            st.alphaC = int(random() % 8);
            st.alphaD = int(random() % 8);
            st.alphaBias = int(random() % 3);
            st.alphaSubtract = int(random() % 2);
            st.alphaScale = int(random() % 4);
            st.alphaDest = int(random() % 4);
            st.textureEnable = random() % 4 != 0;
            st.textureMap = int(random() % 8);
            st.textureCoordinate = int(random() % 8);
            st.projected = random() % 2 != 0;
            st.rasterChannel = int(random() % 2);
            // The ranges 12 to 31 for colour and 16 to 31 for alpha avoid the selections that
            // produce ERROR.
            st.konstColor = 12 + int(random() % 20);
            st.konstAlpha = 16 + int(random() % 16);
            st.rasterSwap = int(random() % 4);
            st.textureSwap = int(random() % 4);
            setup.stages.push_back(st);
        }
        // Destination 0 is prev, so the last stage always contributes to the returned value.
        setup.stages.back().colorDest = setup.stages.back().alphaDest = 0;
        // Only one or two stages are required to fit ps_2_0. Longer chains may be turned down
        // there, but must still work in ps_3_0.
        CheckSetup(setup, count <= 2);
    }
}

// The generator inserts ERROR for undefined selections; the compiler says
// where.
TEST(TevShader, ErrorTextsFailWithTheirLocation)
{
    struct Case {
        const char* name;
        TevStage stage;
    };
    std::vector<Case> cases;
    for (int channel : {2, 3, 4}) {
        TevStage st;
        st.rasterChannel = channel;
        cases.push_back({"raster channel", st});
    }
    for (int select : {8, 9, 10, 11}) {
        TevStage st;
        st.konstColor = select;
        cases.push_back({"konstant colour", st});
    }
    for (int select : {8, 12, 15}) {
        TevStage st;
        st.konstAlpha = select;
        cases.push_back({"konstant alpha", st});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevSetup setup;
        // The bad stage comes second, after a default one, so the expected position lies further
        // into the text than the first stage.
        setup.stages = {TevStage(), c.stage};
        std::string text = TevShaderText(setup);
        size_t at = text.find("ERROR");
        ASSERT_NE(at, std::string::npos);
        size_t lineStart = text.rfind('\n', at) + 1;
        int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
        int column = 1 + int(at - lineStart);
        std::string expected = "(" + std::to_string(line) + "," + std::to_string(column) + "): error: unknown identifier 'ERROR'";
        for (const char* profile : {"ps_2_0", "ps_3_0"}) {
            Compiled compiled = Compile(text, profile);
            EXPECT_LT(compiled.result, 0);
            EXPECT_TRUE(compiled.code.empty());
            // Only the start of the messages is compared, so the compiler may report more after
            // this first error.
            EXPECT_EQ(compiled.messages.substr(0, expected.size()), expected) << compiled.messages;
        }
    }
}

TEST(TevShader, CoordinateBeyondTheDeclaredArrayFails)
{
    for (int count : {0, 1, 3}) {
        TevSetup setup;
        setup.texCoordCount = count;
        TevStage st;
        st.textureEnable = true;
        // This is the first index past the end. A count of 0 still declares one element, so index
        // 1 is needed there, just as for a count of 1.
        st.textureCoordinate = count == 0 ? 1 : count;
        setup.stages = {st};
        std::string text = TevShaderText(setup);
        // Adding 5 steps over the five characters of the search text, so the position is that of
        // the index itself and not of the name uv.
        size_t at = text.find("],uv[") + 5;
        int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
        int column = 1 + int(at - (text.rfind('\n', at) + 1));
        std::string expected = "(" + std::to_string(line) + "," + std::to_string(column) + "): error: index " +
                               std::to_string(st.textureCoordinate) + " is out of range for 'uv' of " +
                               std::to_string(std::max(count, 1)) + " elements";
        for (const char* profile : {"ps_2_0", "ps_3_0"}) {
            Compiled compiled = Compile(text, profile);
            EXPECT_LT(compiled.result, 0);
            EXPECT_EQ(compiled.messages.substr(0, expected.size()), expected) << compiled.messages;
        }
    }
}

}  // namespace
}  // namespace shadertest
