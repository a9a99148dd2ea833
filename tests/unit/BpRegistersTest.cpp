/*
 * These tests send single register writes through BpRegisterWrite and check what comes out: the
 * stored word in bpRegisters, the render, sampler and pixel shader state on the recording device,
 * and the host's token cells. The fixture from PluginFixture.h supplies the device, settings,
 * memory and cells, and a derived class adds the shared helpers. Many cases clear the device's
 * call log after their preparatory writes, so that the log holds just the calls of the write under
 * test. Order matters, because a write can depend on registers written earlier, such as the mask,
 * the scissor offset or the low half of a colour pair. Parameterised classes run one body over
 * tables of register values.
 */
#include "PluginFixture.h"

#include "textures/TlutMemory.h"

#include <algorithm>
#include <cstring>

using namespace gxtest;

namespace {

constexpr float kOneOver255 = 1.0f / 255.0f;

class BpRegistersTest : public GxTest {
protected:
    // The register number goes into the top byte and the payload into the low 24 bits. The payload
    // is cut to 24 bits first, so an oversized value cannot change which register is addressed.
    static void Write(uint32_t reg, uint32_t value) { BpRegisterWrite((reg << 24) | (value & 0xFFFFFF)); }

    uint32_t State(uint32_t state) const { return device->RenderState(state); }
    uint32_t Sampler(uint32_t sampler, uint32_t state) const { return device->SamplerStateOf(sampler, state); }

    // Compares all four components, since an upload sets a whole constant and the unused ones are
    // expected to be zero. EXPECT_FLOAT_EQ allows a few units of rounding, so the scaling need not
    // be bit-exact.
    void ExpectPixelConstant(uint32_t reg, float x, float y, float z, float w)
    {
        const std::array<float, 4>& c = device->PixelConstant(reg);
        EXPECT_FLOAT_EQ(c[0], x) << "c" << reg;
        EXPECT_FLOAT_EQ(c[1], y) << "c" << reg;
        EXPECT_FLOAT_EQ(c[2], z) << "c" << reg;
        EXPECT_FLOAT_EQ(c[3], w) << "c" << reg;
    }
};

TEST_F(BpRegistersTest, MaskAppliesToTheNextWriteOnly)
{
    Write(0x41, 0x00A0A0);
    // The next write merges as old & ~mask | value & mask: 0x00A0A0 keeps 0x0000A0, 0x123456 gives
    // 0x003400, and the result is 0x0034A0. That write uses the mask up, and 0xFE goes back to
    // 0xFFFFFF.
    Write(0xFE, 0x00FF00);
    EXPECT_EQ(bpRegisters.regs[0xFE], 0x00FF00u) << "a mask write keeps its own value";
    Write(0x41, 0x123456);
    EXPECT_EQ(bpRegisters.regs[0x41], 0x0034A0u) << "only bits 8 to 15 change";
    EXPECT_EQ(bpRegisters.regs[0xFE], 0xFFFFFFu);
    Write(0x41, 0x654321);
    EXPECT_EQ(bpRegisters.regs[0x41], 0x654321u);
}

TEST_F(BpRegistersTest, WriteThatTheMaskKeepsFromChangingSetsNoState)
{
    // The mask lets only bits 8 to 11 through, so the payload 0x0000FF leaves the register at 0.
    // The second, identical write meets the full mask again, changes the register and must reach
    // the device.
    Write(0xFE, 0x000F00);
    device->ClearCalls();
    Write(0x41, 0x0000FF);
    EXPECT_EQ(bpRegisters.regs[0x41], 0u);
    EXPECT_TRUE(device->Calls().empty());
    Write(0x41, 0x0000FF);
    EXPECT_FALSE(device->Calls().empty());
}

TEST_F(BpRegistersTest, RegistersWithoutEffectAreStoredOnly)
{
    for (uint32_t reg : {0x01u, 0x28u, 0x2Fu, 0x4Bu, 0x59u, 0xC0u, 0xDFu, 0xE0u, 0xF6u, 0xFDu}) {
        // Each value carries its own register number in the low byte, so a word stored in the
        // wrong slot would not match.
        Write(reg, 0xABC000 | reg);
        EXPECT_EQ(bpRegisters.regs[reg], 0xABC000 | reg) << reg;
    }
    EXPECT_TRUE(device->Calls().empty());
}

// The whole low byte must equal 2. 0x06 and 0x42 have bit 1 set and still leave the cell at 0,
// 0x102 and 0xFFFF02 set it despite their upper bits, and 0x200 has a zero low byte.
struct DrawDoneCase {
    uint32_t value;
    int32_t cell;
};

class DrawDoneTest : public BpRegistersTest, public ::testing::WithParamInterface<DrawDoneCase> {};

TEST_P(DrawDoneTest, SetsTheCellOnlyForLowByte2)
{
    Write(0x45, GetParam().value);
    EXPECT_EQ(drawDoneCell, GetParam().cell);
    EXPECT_EQ(bpRegisters.regs[0x45], GetParam().value) << "stored either way";
    EXPECT_EQ(tokenCell, 0);
    EXPECT_EQ(tokenInterruptCell, 0);
}

INSTANTIATE_TEST_SUITE_P(Values, DrawDoneTest,
                         ::testing::Values(DrawDoneCase{0x02, 1}, DrawDoneCase{0x00, 0}, DrawDoneCase{0x01, 0},
                                           DrawDoneCase{0x03, 0}, DrawDoneCase{0x102, 1},
                                           DrawDoneCase{0xFFFF02, 1}, DrawDoneCase{0x000200, 0},
                                           DrawDoneCase{0x000006, 0}, DrawDoneCase{0x000042, 0}));

TEST_F(BpRegistersTest, TokenTakesTheLow16Bits)
{
    Write(0x47, 0xAB1234);
    EXPECT_EQ(tokenCell, 0x1234);
    EXPECT_EQ(bpRegisters.regs[0x47], 0xAB1234u);
    EXPECT_EQ(tokenInterruptCell, 0);
    EXPECT_EQ(drawDoneCell, 0);
}

TEST_F(BpRegistersTest, TokenInterruptFiresOnlyForTheCurrentToken)
{
    Write(0x47, 0x1234);
    // One off from the token 0x1234 that register 0x47 set, so no interrupt is expected and the
    // token cell keeps its value.
    Write(0x48, 0x001235);
    EXPECT_EQ(tokenCell, 0x1234);
    EXPECT_EQ(tokenInterruptCell, 0);
    // The low 16 bits match the current token; the 0xFF above them must not take part in the
    // comparison.
    Write(0x48, 0xFF1234);
    EXPECT_EQ(tokenCell, 0x1234);
    EXPECT_EQ(tokenInterruptCell, 1);
    EXPECT_EQ(drawDoneCell, 0);
}

TEST_F(BpRegistersTest, HostCellsFollowThePayloadWhateverTheMask)
{
    // A zero mask keeps the stored registers at 0, yet the cells must still see the raw payload.
    // The mask is written again before 0x47 because the write to 0x45 has used up the first one.
    Write(0xFE, 0);
    Write(0x45, 0x02);
    Write(0xFE, 0);
    Write(0x47, 0x4321);
    EXPECT_EQ(drawDoneCell, 1);
    EXPECT_EQ(tokenCell, 0x4321);
    EXPECT_EQ(bpRegisters.regs[0x45], 0u);
    EXPECT_EQ(bpRegisters.regs[0x47], 0u);
}

TEST_F(BpRegistersTest, TokenWritesBeforeTheCellsAreGivenAreStoredOnly)
{
    // Null pointers take the place of the fixture's cells, so the writes below have nowhere to
    // report. They must still store their values, and the fixture's own variables must stay at 0.
    GXSetTokens(nullptr, nullptr, nullptr);
    Write(0x45, 0x02);
    Write(0x47, 0x1234);
    Write(0x48, 0x1234);
    EXPECT_EQ(bpRegisters.regs[0x45], 0x02u);
    EXPECT_EQ(bpRegisters.regs[0x48], 0x1234u);
    EXPECT_EQ(drawDoneCell, 0);
    EXPECT_EQ(tokenCell, 0);
    EXPECT_EQ(tokenInterruptCell, 0);
}

class CullModeTest : public BpRegistersTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(CullModeTest, GenModeSetsCullingAndColourWrites)
{
    const uint32_t cull = GetParam();
    // Indexed by the two-bit cull field at bit 14. Mode 3 shares CULL_CCW with mode 1 and differs
    // by its colour write mask of 0, which is what keeps its triangles out of the picture.
    const uint32_t expectedCull[4] = {gfx::CULL_NONE, gfx::CULL_CCW, gfx::CULL_CW, gfx::CULL_CCW};
    Write(0x00, (cull << 14) | 0x000411);
    EXPECT_EQ(State(gfx::RS_CULLMODE), expectedCull[cull]);
    EXPECT_EQ(State(gfx::RS_COLORWRITEENABLE), cull == 3 ? 0u : 15u);
}

INSTANTIATE_TEST_SUITE_P(Modes, CullModeTest, ::testing::Values(0u, 1u, 2u, 3u));

TEST_F(BpRegistersTest, SameGenModeTwiceSetsNothingTheSecondTime)
{
    Write(0x00, 0x008011);
    // The two calls are the cull mode and the colour write mask. A repeated value makes neither,
    // because the register does not change.
    EXPECT_EQ(device->Calls().size(), 2u);
    device->ClearCalls();
    Write(0x00, 0x008011);
    EXPECT_TRUE(device->Calls().empty());
}

TEST_F(BpRegistersTest, LaterBlendModeWriteTurnsColourWritesBackOn)
{
    Write(0x00, 3u << 14);
    EXPECT_EQ(State(gfx::RS_COLORWRITEENABLE), 0u);
    Write(0x41, 0x000009);  // blending on, colour update, no alpha update
    EXPECT_EQ(State(gfx::RS_COLORWRITEENABLE), 7u);
    // Bit 0 makes this value differ from the first GenMode write. Sent unchanged, it would be
    // skipped and the colour mask would stay at the 7 that the blend mode write left.
    Write(0x00, (3u << 14) | 1);
    EXPECT_EQ(State(gfx::RS_COLORWRITEENABLE), 0u);
}

TEST_F(BpRegistersTest, ZModeEnabledSetsTestWriteAndFunction)
{
    const uint32_t expected[8] = {gfx::CMP_NEVER,   gfx::CMP_LESS,     gfx::CMP_EQUAL,        gfx::CMP_LESSEQUAL,
                                  gfx::CMP_GREATER, gfx::CMP_NOTEQUAL, gfx::CMP_GREATEREQUAL, gfx::CMP_ALWAYS};
    for (uint32_t function = 0; function < 8; ++function) {
        SCOPED_TRACE(function);
        // Odd functions get the update bit and even ones do not, so both write states occur.
        // Function 3 gives 1 | 6 | 0x10 = 0x17: test on, less-or-equal, depth writes on.
        const uint32_t update = function & 1;
        Write(0x40, 1 | (function << 1) | (update << 4));
        EXPECT_EQ(State(gfx::RS_ZENABLE), gfx::kTrue);
        EXPECT_EQ(State(gfx::RS_ZWRITEENABLE), update);
        EXPECT_EQ(State(gfx::RS_ZFUNC), expected[function]);
    }
}

TEST_F(BpRegistersTest, ZModeDisabledTurnsTestAndWritesOff)
{
    Write(0x40, 0x17);
    device->ClearCalls();
    Write(0x40, 0x16);  // test off, update bit still set
    EXPECT_EQ(State(gfx::RS_ZENABLE), gfx::kFalse);
    EXPECT_EQ(State(gfx::RS_ZWRITEENABLE), gfx::kFalse);
    // The log holds calls as text, and 23 is the number of the compare function state as it
    // appears there.
    EXPECT_TRUE(CallsStartingWith("SetRenderState(23,").empty()) << "no compare function without the test";
    device->ClearCalls();
    Write(0x40, 0x16);
    EXPECT_TRUE(device->Calls().empty()) << "an unchanged ZMODE sets nothing";
}

TEST_F(BpRegistersTest, BlendModeFactorsFollowTheirTables)
{
    // The two tables differ at codes 2 and 3: the source factor refers to the destination colour
    // there, and the destination factor to the source colour.
    const uint32_t source[8] = {gfx::BLEND_ZERO,     gfx::BLEND_ONE,         gfx::BLEND_DESTCOLOR,
                                gfx::BLEND_INVDESTCOLOR, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA,
                                gfx::BLEND_DESTALPHA, gfx::BLEND_INVDESTALPHA};
    const uint32_t destination[8] = {gfx::BLEND_ZERO,        gfx::BLEND_ONE,         gfx::BLEND_SRCCOLOR,
                                     gfx::BLEND_INVSRCCOLOR, gfx::BLEND_SRCALPHA,    gfx::BLEND_INVSRCALPHA,
                                     gfx::BLEND_DESTALPHA,   gfx::BLEND_INVDESTALPHA};
    for (uint32_t s = 0; s < 8; ++s) {
        // Running the destination code backwards keeps the two fields different in every round, so
        // swapped fields would show. For s = 2, d is 5 and the register value is 0x19 | 0x200 |
        // 0xA0 = 0x2B9.
        const uint32_t d = 7 - s;
        SCOPED_TRACE(s);
        Write(0x41, 0x19 | (s << 8) | (d << 5));
        EXPECT_EQ(State(gfx::RS_SRCBLEND), source[s]);
        EXPECT_EQ(State(gfx::RS_DESTBLEND), destination[d]);
    }
}

TEST_F(BpRegistersTest, BlendModeEnableDitherAndSubtract)
{
    Write(0x41, 0x000805);  // blend, dither, subtract
    EXPECT_EQ(State(gfx::RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(State(gfx::RS_DITHERENABLE), 1u);
    EXPECT_EQ(State(gfx::RS_BLENDOP), uint32_t(gfx::BLENDOP_SUBTRACT));
    Write(0x41, 0x00F002);  // logic-operation bits only
    EXPECT_EQ(State(gfx::RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(State(gfx::RS_DITHERENABLE), 0u);
    EXPECT_EQ(State(gfx::RS_BLENDOP), uint32_t(gfx::BLENDOP_ADD));
    EXPECT_EQ(State(gfx::RS_SRCBLEND), uint32_t(gfx::BLEND_ZERO));
}

// With bit 0 clear the update bits are ignored and the mask is 15. With it set, colour update adds
// 7 and alpha update adds 8, so 0x01 gives 0 and 0x19 gives 15.
struct ColourWriteCase {
    uint32_t cmode0;
    uint32_t mask;
};

class ColourWriteTest : public BpRegistersTest, public ::testing::WithParamInterface<ColourWriteCase> {};

TEST_P(ColourWriteTest, BlendModeColourWriteMask)
{
    // The added 0x100, a source factor bit, makes the 0x00 case a real change. The register starts
    // at 0, and an unchanged write would set no state to look at.
    Write(0x41, GetParam().cmode0 | 0x100);
    EXPECT_EQ(State(gfx::RS_COLORWRITEENABLE), GetParam().mask);
}

// Bit 0 blending, bit 3 colour update, bit 4 alpha update.
INSTANTIATE_TEST_SUITE_P(Masks, ColourWriteTest,
                         ::testing::Values(ColourWriteCase{0x00, 15}, ColourWriteCase{0x08, 15},
                                           ColourWriteCase{0x10, 15}, ColourWriteCase{0x01, 0},
                                           ColourWriteCase{0x09, 7}, ColourWriteCase{0x11, 8},
                                           ColourWriteCase{0x19, 15}));

TEST_F(BpRegistersTest, ConstantAlphaGoesToC8OnEveryWrite)
{
    // Only the low byte, 0x80 = 128, reaches the constant; bit 8 has no part in it. Unlike the
    // blend mode, a repeated value is uploaded again, hence two calls after the second write.
    Write(0x42, 0x000180);
    ExpectPixelConstant(8, 128 * kOneOver255, 0, 0, 0);
    Write(0x42, 0x000180);
    EXPECT_EQ(CallsStartingWith("SetPixelShaderConstantF(8,").size(), 2u);
    Write(0x42, 0x0000FF);
    ExpectPixelConstant(8, 255 * kOneOver255, 0, 0, 0);
}

// Packs a scissor corner for registers 0x20 (top left) and 0x21 (bottom right). Both coordinates
// are biased by 342, so position 0 is written as 342.
constexpr uint32_t Corner(uint32_t horizontal, uint32_t vertical)
{
    return (horizontal << 12) | vertical;
}

// Packs the scissor offset for register 0x59. The fields count in steps of two pixels and are
// biased by 171, half of the corners' 342, so 171 means no shift.
constexpr uint32_t Offset(uint32_t x, uint32_t y)
{
    return x | (y << 10);
}

TEST_F(BpRegistersTest, ScissorCornersWithOffsetGiveTheFullFrame)
{
    Write(0x59, Offset(171, 171));
    EXPECT_TRUE(device->Calls().empty()) << "the offset alone applies nothing";
    // With no shift, left is 342 - 342 = 0. The bottom right corner is inclusive and gets one
    // added: 981 - 342 + 1 = 640 and 821 - 342 + 1 = 480.
    Write(0x20, Corner(342, 342));
    Write(0x21, Corner(981, 821));
    EXPECT_EQ(State(gfx::RS_SCISSORTESTENABLE), gfx::kTrue);
    const gfx::Rect& rect = device->ScissorRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);
}

TEST_F(BpRegistersTest, ScissorIsScaledToTheBackBufferAndMovedByTheOffset)
{
    OpenWithWindow(1280, 960);
    // The shift is 2 * (200 - 171) = 58 across and 2 * (180 - 171) = 18 down. It must be written
    // before the corners, since only a corner write applies the rectangle.
    Write(0x59, Offset(200, 180));  // dx = 58, dy = 18
    Write(0x21, Corner(451, 401));
    Write(0x20, Corner(352, 362));
    const gfx::Rect& rect = device->ScissorRect();
    // The left edge is 352 - 342 = 10, moved by 58 and doubled because 1280 is twice 640, which
    // makes 136. The right edge is 451 - 342 + 1 = 110, treated the same way to give 336.
    EXPECT_EQ(rect.left, 2 * (10 + 58));
    EXPECT_EQ(rect.top, 2 * (20 + 18));
    EXPECT_EQ(rect.right, 2 * (110 + 58));
    EXPECT_EQ(rect.bottom, 2 * (60 + 18));
    EXPECT_EQ(CallsStartingWith("SetScissorRect").size(), 2u) << "each corner write applies";
}

TEST_F(BpRegistersTest, InvertedScissorIsNotApplied)
{
    Write(0x59, Offset(171, 171));
    Write(0x21, Corner(500, 500));
    device->ClearCalls();
    Write(0x20, Corner(502, 400));  // left 160 beyond right 159 + 1
    EXPECT_TRUE(CallsStartingWith("SetScissorRect").empty());
    // Skipping the inverted rectangle must not turn the scissor test off.
    EXPECT_EQ(State(gfx::RS_SCISSORTESTENABLE), gfx::kTrue);
    Write(0x20, Corner(501, 400));  // empty but not inverted
    ASSERT_EQ(CallsStartingWith("SetScissorRect").size(), 1u);
    EXPECT_EQ(device->ScissorRect().left, device->ScissorRect().right);
}

// One mode register value and the states expected from it. Registers 0x80 to 0x83 serve samplers 0
// to 3, and 0xA0 to 0xA3 serve 4 to 7. Wrap codes 0 to 3 mean clamp, wrap, mirror and wrap again;
// mip modes 0 to 3 mean none, point, linear and linear. Map4's 0x5F therefore has both wraps at
// code 3, linear magnification and mip mode 2.
struct SamplerCase {
    const char* name;
    uint32_t reg;
    uint32_t mode;
    uint32_t sampler;
    uint32_t minFilter, magFilter, mipFilter, addressU, addressV;
};

class SamplerTest : public BpRegistersTest, public ::testing::WithParamInterface<SamplerCase> {};

// Mode bits: 0-1 wrap s, 2-3 wrap t, 4 magnification linear, 5-6 mip mode,
// 7 minification linear.
TEST_P(SamplerTest, ModeRegisterSetsTheSamplerStates)
{
    const SamplerCase& c = GetParam();
    Write(c.reg, c.mode);
    EXPECT_EQ(Sampler(c.sampler, gfx::SAMP_MINFILTER), c.minFilter);
    EXPECT_EQ(Sampler(c.sampler, gfx::SAMP_MAGFILTER), c.magFilter);
    EXPECT_EQ(Sampler(c.sampler, gfx::SAMP_MIPFILTER), c.mipFilter);
    EXPECT_EQ(Sampler(c.sampler, gfx::SAMP_MAXANISOTROPY), 8u);
    EXPECT_EQ(Sampler(c.sampler, gfx::SAMP_ADDRESSU), c.addressU);
    EXPECT_EQ(Sampler(c.sampler, gfx::SAMP_ADDRESSV), c.addressV);
    // Six calls are the three filters, the anisotropy and the two address modes. Both the count
    // and the prefix are checked, so an extra state or a call for another sampler fails the test.
    const auto calls = CallsStartingWith("SetSamplerState(");
    EXPECT_EQ(calls.size(), 6u);
    for (const auto& call : calls)
        EXPECT_EQ(call.rfind("SetSamplerState(" + std::to_string(c.sampler) + ",", 0), 0u) << call;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SamplerTest,
    ::testing::Values(
        SamplerCase{"AllZero", 0x80, 0x00, 0, gfx::TEXF_POINT, gfx::TEXF_POINT, gfx::TEXF_NONE, gfx::TADDRESS_CLAMP,
                    gfx::TADDRESS_CLAMP},
        SamplerCase{"LinearRepeatMirror", 0x80, 0x80 | 0x20 | 0x10 | (2 << 2) | 1, 0, gfx::TEXF_LINEAR,
                    gfx::TEXF_LINEAR, gfx::TEXF_POINT, gfx::TADDRESS_WRAP, gfx::TADDRESS_MIRROR},
        SamplerCase{"Map2", 0x82, 0x40 | (1 << 2) | 2, 2, gfx::TEXF_POINT, gfx::TEXF_POINT, gfx::TEXF_LINEAR,
                    gfx::TADDRESS_MIRROR, gfx::TADDRESS_WRAP},
        SamplerCase{"Map4", 0xA0, 0x10 | 0x40 | 0x0F, 4, gfx::TEXF_POINT, gfx::TEXF_LINEAR, gfx::TEXF_LINEAR,
                    gfx::TADDRESS_WRAP, gfx::TADDRESS_WRAP},
        SamplerCase{"Map7", 0xA3, 0x80 | 0x60, 7, gfx::TEXF_LINEAR, gfx::TEXF_POINT, gfx::TEXF_LINEAR,
                    gfx::TADDRESS_CLAMP, gfx::TADDRESS_CLAMP}),
    [](const ::testing::TestParamInfo<SamplerCase>& info) { return std::string(info.param.name); });

TEST_F(BpRegistersTest, SecondModeRegisterAppliesTheFirstOnesValue)
{
    Write(0xA1, 0x10);  // map 5: magnification linear
    device->ClearCalls();
    // 0xA5 is the second mode register of map 5. Its 0xFF would mean linear minification and
    // wrapping if it were read as a first mode value; the point and clamp results below show that
    // the value stored in 0xA1 is used.
    Write(0xA5, 0xFF);
    EXPECT_EQ(CallsStartingWith("SetSamplerState(5,").size(), 6u);
    EXPECT_EQ(Sampler(5, gfx::SAMP_MAGFILTER), uint32_t(gfx::TEXF_LINEAR));
    EXPECT_EQ(Sampler(5, gfx::SAMP_MINFILTER), uint32_t(gfx::TEXF_POINT));
    EXPECT_EQ(Sampler(5, gfx::SAMP_ADDRESSU), uint32_t(gfx::TADDRESS_CLAMP));
}

TEST_F(BpRegistersTest, ForceFilteringMakesEveryFilterLinear)
{
    // The setting has to be in place before the write, because the states are worked out then. The
    // mode value alone asks for point filters and no mip filter; its wrap bits are still obeyed.
    settings.ForceFiltering = true;
    Write(0x81, 0x0001);
    EXPECT_EQ(Sampler(1, gfx::SAMP_MINFILTER), uint32_t(gfx::TEXF_LINEAR));
    EXPECT_EQ(Sampler(1, gfx::SAMP_MAGFILTER), uint32_t(gfx::TEXF_LINEAR));
    EXPECT_EQ(Sampler(1, gfx::SAMP_MIPFILTER), uint32_t(gfx::TEXF_LINEAR));
    EXPECT_EQ(Sampler(1, gfx::SAMP_ADDRESSU), uint32_t(gfx::TADDRESS_WRAP));
    EXPECT_EQ(Sampler(1, gfx::SAMP_ADDRESSV), uint32_t(gfx::TADDRESS_CLAMP));
    EXPECT_EQ(Sampler(1, gfx::SAMP_MAXANISOTROPY), 8u);
}

TEST_F(BpRegistersTest, SamplerStatesAreSetOnEveryWrite)
{
    Write(0x80, 0x10);
    device->ClearCalls();
    Write(0x80, 0x10);
    EXPECT_EQ(CallsStartingWith("SetSamplerState(0,").size(), 6u);
}

// In the flagged groups the low two bits select the map and bit 5 adds 4: 0x9E gives 2, and 0xBA
// gives 2 + 4 = 6. The entries with -1 are registers beside those groups, which must flag no map.
struct DirtyCase {
    uint32_t reg;
    int map;  // -1: none
};

class TextureDirtyTest : public BpRegistersTest, public ::testing::WithParamInterface<DirtyCase> {};

TEST_P(TextureDirtyTest, ImageAndPaletteRegistersFlagTheirMap)
{
    // Clears flags that are already set, so that a true flag afterwards can only come from the
    // write below.
    std::fill(std::begin(bpRegisters.textureDirty), std::end(bpRegisters.textureDirty), false);
    Write(GetParam().reg, 0);  // even a write that changes nothing
    for (int map = 0; map < 8; ++map)
        EXPECT_EQ(bpRegisters.textureDirty[map], map == GetParam().map) << "map " << map;
}

INSTANTIATE_TEST_SUITE_P(Registers, TextureDirtyTest,
                         ::testing::Values(DirtyCase{0x88, 0}, DirtyCase{0x8B, 3}, DirtyCase{0x8C, 0},
                                           DirtyCase{0x8F, 3}, DirtyCase{0x94, 0}, DirtyCase{0x97, 3},
                                           DirtyCase{0x98, 0}, DirtyCase{0x9B, 3}, DirtyCase{0x9E, 2},
                                           DirtyCase{0xA8, 4}, DirtyCase{0xAB, 7}, DirtyCase{0xAD, 5},
                                           DirtyCase{0xB4, 4}, DirtyCase{0xB7, 7}, DirtyCase{0xBA, 6},
                                           DirtyCase{0xBF, 7}, DirtyCase{0x80, -1}, DirtyCase{0x87, -1},
                                           DirtyCase{0x90, -1}, DirtyCase{0x93, -1}, DirtyCase{0xA4, -1},
                                           DirtyCase{0xB0, -1}, DirtyCase{0xB3, -1}, DirtyCase{0xC0, -1}));

TEST_F(BpRegistersTest, TevLowHalfUploadsNothingAndHighHalfUploadsThePair)
{
    // Low half: red 255, alpha 128. High half: blue -1, green -1024.
    Write(0xE2, 0x0FF | (0x080 << 12));
    EXPECT_TRUE(CallsStartingWith("SetPixelShaderConstantF").empty());
    // The fields are 11-bit signed numbers: 0x7FF is -1 and 0x400 is -1024. The high half triggers
    // the upload and takes red and alpha from the stored low half, so the low half must be written
    // first.
    Write(0xE3, 0x7FF | (0x400 << 12));
    ASSERT_EQ(CallsStartingWith("SetPixelShaderConstantF").size(), 1u);
    ExpectPixelConstant(1, 255 * kOneOver255, -1024 * kOneOver255, -1 * kOneOver255, 128 * kOneOver255);
}

TEST_F(BpRegistersTest, TevHighHalfWithBit23UploadsAKonstantColour)
{
    const uint32_t pairs[4][2] = {{0xE0, 0xE1}, {0xE2, 0xE3}, {0xE4, 0xE5}, {0xE6, 0xE7}};
    for (uint32_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        device->ClearCalls();
        // Red is 10, 20, 30 or 40 by pair, and 0x800 - 10 = 0x7F6 is -10 in 11 bits for alpha.
        // Values that vary by pair would reveal an upload that took its low half from another
        // pair.
        Write(pairs[p][0], 10 * (p + 1) | ((0x800 - 10) << 12));
        Write(pairs[p][1], 20 * (p + 1) | (30u << 12) | (1u << 23));
        ASSERT_EQ(CallsStartingWith("SetPixelShaderConstantF(" + std::to_string(4 + p) + ",").size(), 1u);
        ExpectPixelConstant(4 + p, 10.0f * (p + 1) * kOneOver255, 30 * kOneOver255, 20.0f * (p + 1) * kOneOver255,
                            -10 * kOneOver255);
        // Without bit 23 the same pair goes to constant p instead of 4 + p. Writing the high half
        // alone is enough, as the low half is still stored.
        Write(pairs[p][1], 20 * (p + 1));
        ASSERT_EQ(CallsStartingWith("SetPixelShaderConstantF(" + std::to_string(p) + ",").size(), 1u);
    }
}

// Compare code 7 always passes, so the device test is expected to be off for it, although the
// function is still set.
struct AlphaTestCase {
    uint32_t compare;
    uint32_t enable;
    uint32_t function;
};

class FixedAlphaTest : public BpRegistersTest, public ::testing::WithParamInterface<AlphaTestCase> {};

TEST_P(FixedAlphaTest, BelowShaderLevel3TheDeviceTests)
{
    settings.PShaderVersion = 2;
    // The value packs two references, 0x40 and 0x80, and the first compare code from bit 16. The
    // device's alpha test takes the first reference and compare; the 0x80 must not show up in any
    // state checked here.
    Write(0xF3, 0x40 | (0x80 << 8) | (GetParam().compare << 16));
    EXPECT_EQ(State(gfx::RS_ALPHATESTENABLE), GetParam().enable);
    EXPECT_EQ(State(gfx::RS_ALPHAFUNC), GetParam().function);
    EXPECT_EQ(State(gfx::RS_ALPHAREF), 0x40u);
    EXPECT_TRUE(CallsStartingWith("SetPixelShaderConstantF").empty());
}

INSTANTIATE_TEST_SUITE_P(Compares, FixedAlphaTest,
                         ::testing::Values(AlphaTestCase{0, 1, gfx::CMP_NEVER}, AlphaTestCase{1, 1, gfx::CMP_LESS},
                                           AlphaTestCase{2, 1, gfx::CMP_EQUAL},
                                           AlphaTestCase{3, 1, gfx::CMP_LESSEQUAL},
                                           AlphaTestCase{4, 1, gfx::CMP_GREATER},
                                           AlphaTestCase{5, 1, gfx::CMP_NOTEQUAL},
                                           AlphaTestCase{6, 1, gfx::CMP_GREATEREQUAL},
                                           AlphaTestCase{7, 0, gfx::CMP_ALWAYS}));

TEST_F(BpRegistersTest, FromShaderLevel3OnlyTheReferencesAreUploaded)
{
    settings.PShaderVersion = 3;
    // The same register now leads to a single upload of both references to c9 and touches no
    // render state, so the device's own alpha test is left alone.
    Write(0xF3, 0x40 | (0x80 << 8) | (4u << 16));
    EXPECT_TRUE(CallsStartingWith("SetRenderState").empty());
    ASSERT_EQ(device->Calls().size(), 1u);
    ExpectPixelConstant(9, 0x40 * kOneOver255, 0x80 * kOneOver255, 0, 0);
    device->ClearCalls();
    Write(0xF3, 0x40 | (0x80 << 8) | (4u << 16));
    EXPECT_TRUE(device->Calls().empty()) << "an unchanged alpha compare sets nothing";
}

TEST_F(BpRegistersTest, FogColourIsSetWhenItChanges)
{
    Write(0xF2, 0x123456);
    EXPECT_EQ(State(gfx::RS_FOGCOLOR), 0x123456u);
    device->ClearCalls();
    Write(0xF2, 0x123456);
    EXPECT_TRUE(device->Calls().empty());
}

class EfbCopyTest : public BpRegistersTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, as the window and register writes below need the device
        // it prepares.
        BpRegistersTest::SetUp();
        OpenWithWindow(1280, 960);
        // The clear colour is split over two registers: 0xAA and 0x11 are alpha and red, 0x22 and
        // 0x33 green and blue, giving 0xaa112233. The depth 0x800000 is half of the 24-bit range,
        // seen as 0.5 in the Clear calls.
        Write(0x4F, 0x00AA11);
        Write(0x50, 0x002233);
        Write(0x51, 0x800000);
    }

    // Sets the source corner and extent that the next write to 0x52 uses. The window is twice 640
    // x 480, so the expected device coordinates are doubled: an extent of 639 x 479 from the
    // origin ends at 1278, 958.
    void SetRectangle(uint32_t x, uint32_t y, uint32_t w, uint32_t h)
    {
        Write(0x49, x | (y << 10));
        Write(0x4A, w | (h << 10));
    }

    // The copy into the texture at the destination address, which comes
    // before any clear.
    static std::vector<std::string> CopyCalls(const char* rectangle)
    {
        return {"CreateTexture(512, 512, 1, 0x1, 21, 0)", "GetSurfaceLevel(0)",
                std::string("StretchRect(surface, ") + rectangle + ", surface, whole, 0)"};
    }

    // Takes the list by value and returns the extended copy. The tests compare whole logs with
    // such lists, so an extra call or a different order fails.
    static std::vector<std::string> Then(std::vector<std::string> calls, const std::string& call)
    {
        calls.push_back(call);
        return calls;
    }

    // Bits of the copy command in register 0x52. Writing that register starts the copy; the two
    // bits are independent and may be combined.
    static constexpr uint32_t kClear = 1u << 11;
    static constexpr uint32_t kToDisplay = 1u << 14;
};

TEST_F(EfbCopyTest, ClearFillsTheScaledRectangleWithTheClearColour)
{
    SetRectangle(0, 0, 639, 479);
    Write(0x41, 0x08);  // colour update
    Write(0x40, 0x00);  // no depth update
    // The update registers are written before this point so that their render state calls stay out
    // of the exact comparison below.
    device->ClearCalls();
    Write(0x52, kClear);
    EXPECT_EQ(device->Calls(),
              Then(CopyCalls("[0, 0, 1278, 958]"), "ColorFill(surface, 0, 0, 1278, 958, 0xaa112233)"));
    EXPECT_EQ(frameCount, 0);
}

TEST_F(EfbCopyTest, RectangleStartsAtTheSourceCorner)
{
    // Doubled, the corner gives 20, 40, and the far edge is 2 * (10 + 99) = 218 and 2 * (20 + 49)
    // = 138.
    SetRectangle(10, 20, 99, 49);
    Write(0x41, 0x08);
    device->ClearCalls();
    Write(0x52, kClear);
    EXPECT_EQ(device->Calls(),
              Then(CopyCalls("[20, 40, 218, 138]"), "ColorFill(surface, 20, 40, 218, 138, 0xaa112233)"));
}

TEST_F(EfbCopyTest, ClearWithDepthUpdateOnlyClearsDepthAndStencil)
{
    SetRectangle(0, 0, 639, 479);
    // The colour fill depends on the colour update bit of 0x41 and the depth clear on the update
    // bit of 0x40. Here only the second is set, so a Clear without a ColorFill is expected.
    Write(0x41, 0x10);  // alpha update only: no colour fill
    Write(0x40, 0x10);
    device->ClearCalls();
    Write(0x52, kClear);
    EXPECT_EQ(device->Calls(), Then(CopyCalls("[0, 0, 1278, 958]"), "Clear(6, 0x00000000, 0.5, 0)"));
}

TEST_F(EfbCopyTest, CopyWithoutTheClearBitClearsNothing)
{
    SetRectangle(0, 0, 639, 479);
    // Colour and depth updates are both on, so the missing clear bit is the only thing that holds
    // the clears back.
    Write(0x41, 0x08);
    Write(0x40, 0x10);
    device->ClearCalls();
    Write(0x52, 0x000003);
    EXPECT_EQ(device->Calls(), CopyCalls("[0, 0, 1278, 958]"));
    EXPECT_EQ(frameCount, 0);
}

TEST_F(EfbCopyTest, DisplayCopyEndsTheFrameBeforeTheClear)
{
    SetRectangle(0, 0, 639, 479);
    Write(0x41, 0x08);
    Write(0x40, 0x10);
    device->ClearCalls();
    Write(0x52, kToDisplay | kClear);
    EXPECT_EQ(frameCount, 1);
    // Ending a frame may log further calls, so the three of interest are searched for instead of
    // comparing the whole list. The frame has to be presented before the fill, or the clear colour
    // would replace the finished picture.
    const auto& calls = device->Calls();
    const auto present = std::find(calls.begin(), calls.end(), "Present()");
    const auto fill = std::find(calls.begin(), calls.end(), "ColorFill(surface, 0, 0, 1278, 958, 0xaa112233)");
    const auto clear = std::find(calls.begin(), calls.end(), "Clear(6, 0x00000000, 0.5, 0)");
    // A call that was not found yields end(), which would make the order checks below meaningless,
    // so its absence stops the test here.
    ASSERT_NE(present, calls.end());
    ASSERT_NE(fill, calls.end());
    ASSERT_NE(clear, calls.end());
    EXPECT_LT(present, fill);
    EXPECT_LT(fill, clear);
}

TEST_F(BpRegistersTest, TlutLoadCopiesLinesOf32BytesTo512ByteSlots)
{
    std::fill(std::begin(tlutMemory), std::end(tlutMemory), uint8_t(0xEE));
    Bytes palette;
    for (int i = 0; i < 96; ++i)
        palette.push_back(uint8_t(i + 1));
    PokeBytes(0x2000, palette);
    // A marker right behind the palette in memory, and the 0xEE filling in tlutMemory, reveal a
    // copy that runs too long. The palette bytes run from 1 to 96 and match neither.
    PokeBytes(0x2000 + 96, {0x77});
    Write(0x64, 0x100);  // 0x100 x 32 = 0x2000
    // The low 10 bits name the slot and the bits from 10 up count the lines: slot 2 starts at byte
    // 1024, and 3 lines make 96 bytes. The bytes just before and after that range must keep 0xEE.
    Write(0x65, 2 | (3 << 10));
    EXPECT_EQ(std::memcmp(tlutMemory + 2 * 512, palette.data(), 96), 0);
    EXPECT_EQ(tlutMemory[2 * 512 - 1], 0xEE);
    EXPECT_EQ(tlutMemory[2 * 512 + 96], 0xEE);
}

TEST_F(BpRegistersTest, TlutLoadWrapsAtTheEndOfMemory)
{
    std::fill(std::begin(tlutMemory), std::end(tlutMemory), uint8_t(0));
    for (uint32_t i = 0; i < 32; ++i) {
        // The last line of memory and the first one get separate value ranges, 0x80 to 0x9F and
        // 0x40 to 0x5F, so the check can tell which of them each copied byte came from.
        memory[0x1FFFFE0 + i] = uint8_t(0x80 + i);
        memory[i] = uint8_t(0x40 + i);
    }
    Write(0x64, 0xFFFFFF);  // 0xFFFFF x 32 = 0x1FFFFE0: the last 32 bytes
    // Two lines into the last slot, 0x3FF. The first is read from 0x1FFFFE0; the second would
    // start at 0x2000000 and has to come from address 0 instead.
    Write(0x65, 0x3FF | (2 << 10));
    const uint8_t* slot = tlutMemory + 0x3FF * 512;
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(slot[i], 0x80 + i) << i;
        EXPECT_EQ(slot[32 + i], 0x40 + i) << i;
    }
}

}  // namespace
