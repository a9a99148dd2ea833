/*
 * Checks what loads into XF memory leave behind, both in the xfMemory global and in the calls and
 * constants that the recording device has captured. Tests build a direct or indexed load, hand it
 * to Run, then compare the result with expected words or with a whole expected XfMemory. Indexed
 * loads also need their base and stride registers and the source words in emulated memory set up
 * before Run. Viewport and projection loads are followed through to the device, including short
 * loads that must combine new words with those already stored.
 */
#include "PluginFixture.h"

#include <cstdio>
#include <cstring>

using namespace gxtest;

namespace {

// Compares raw bytes, so floats must match bit for bit: 0.0 and -0.0 count as different. Reliable
// only between objects copied or value-initialised as a whole.
bool SameXf(const XfMemory& a, const XfMemory& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Consecutive values make each word identify its position, so a shifted or swapped word fails the
// comparison.
std::vector<uint32_t> Sequence(uint32_t first, uint32_t count)
{
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < count; ++i)
        words.push_back(first + i);
    return words;
}

class XfMemoryTest : public GxTest {};

TEST_F(XfMemoryTest, TwelveWordLoadFillsMatrixRows0To2)
{
    // Marks the word just past the load, to show that twelve words stop at index 11.
    xfMemory.words[12] = 0xDEADBEEF;
    Run(Xf(0x000, Sequence(0x3F800000, 12)));
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(xfMemory.words[i], 0x3F800000 + i) << i;
    EXPECT_EQ(xfMemory.words[12], 0xDEADBEEFu);
}

// Sixteen words from 0xFF8 end at 0x1007. The part from 0x1000 on still lands in the words array,
// because the start address decides that this is a memory load.
TEST_F(XfMemoryTest, MemoryLoadRunningPast0xFFFNeverReachesTheRegisters)
{
    Run(Xf(0xFF8, Sequence(0x40000000, 16)));
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(xfMemory.words[0xFF8 + i], 0x40000000 + i) << i;
    // Clearing the words in a copy leaves just the register fields, which must still equal a fresh
    // XfMemory.
    XfMemory registersOnly = xfMemory;
    std::memset(registersOnly.words, 0, sizeof registersOnly.words);
    EXPECT_TRUE(SameXf(registersOnly, XfMemory{}));
    EXPECT_TRUE(device->Calls().empty());
}

struct XfRegister {
    uint16_t address;
    // Returns a reference so that the test can set the field in its own expected copy.
    uint32_t& (*field)(XfMemory&);  // null: the load is ignored
};

// The explicit uint32_t& return type is needed: a deduced one would return a copy, and the
// assignment through it would not compile. Having no capture lets the lambda convert to the
// function pointer.
#define XF_FIELD(address, member) \
    XfRegister{address, [](XfMemory& xf) -> uint32_t& { return xf.member; }}
#define XF_IGNORED(address) \
    XfRegister{address, nullptr}

class XfRegisterTest : public XfMemoryTest, public ::testing::WithParamInterface<XfRegister> {};

// An eight-word load at a register address sets that one register to the
// first word; the other words are dropped.
TEST_P(XfRegisterTest, LoadSetsOnlyTheRegisterAtItsStartAddress)
{
    // The copy is taken before the load and changed in at most one field, so the full comparison
    // also catches a stray write to a neighbouring register or to memory.
    XfMemory expected = xfMemory;
    if (GetParam().field)
        GetParam().field(expected) = 0xCAFE0000;
    Run(Xf(GetParam().address, Sequence(0xCAFE0000, 8)));
    EXPECT_TRUE(SameXf(xfMemory, expected));
    EXPECT_TRUE(device->Calls().empty());
}

// In the 0x1000 to 0x1FFF range, bit 6 marks a generator register, bit 4 selects postMatrixInfo
// over texMatrixInfo, and the low three bits are the index. 0x10F6 has both bits set and ends in
// 6, giving postMatrixInfo[6]; 0x1F2F lacks bit 6 and is ignored, as is 0x2040, which lies outside
// the range.
INSTANTIATE_TEST_SUITE_P(
    Registers, XfRegisterTest,
    ::testing::Values(XF_FIELD(0x100A, ambientColor[0]), XF_FIELD(0x100B, ambientColor[1]),
                      XF_FIELD(0x100C, materialColor[0]), XF_FIELD(0x100D, materialColor[1]),
                      XF_FIELD(0x100E, colorControl[0]), XF_FIELD(0x100F, colorControl[1]),
                      XF_FIELD(0x1010, alphaControl[0]), XF_FIELD(0x1011, alphaControl[1]),
                      XF_FIELD(0x103F, texGenCount), XF_FIELD(0x1040, texMatrixInfo[0]),
                      XF_FIELD(0x1047, texMatrixInfo[7]), XF_FIELD(0x1050, postMatrixInfo[0]),
                      XF_FIELD(0x1057, postMatrixInfo[7]),
                      // Generator registers also answer 8 above their own
                      // address and wherever the same two bits are set.
                      XF_FIELD(0x1049, texMatrixInfo[1]), XF_FIELD(0x105F, postMatrixInfo[7]),
                      XF_FIELD(0x1063, texMatrixInfo[3]), XF_FIELD(0x10F6, postMatrixInfo[6]),
                      XF_FIELD(0x1FC2, texMatrixInfo[2]), XF_FIELD(0x1FFF, postMatrixInfo[7]),
                      XF_IGNORED(0x1000), XF_IGNORED(0x1009), XF_IGNORED(0x1012), XF_IGNORED(0x1019),
                      XF_IGNORED(0x101B), XF_IGNORED(0x101F), XF_IGNORED(0x1021), XF_IGNORED(0x1026),
                      XF_IGNORED(0x1030), XF_IGNORED(0x103E), XF_IGNORED(0x1100), XF_IGNORED(0x1F2F),
                      XF_IGNORED(0x2000), XF_IGNORED(0x2040), XF_IGNORED(0x8000), XF_IGNORED(0xFFFF)),
    [](const ::testing::TestParamInfo<XfRegister>& info) {
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique,
        // which the address ensures. "At100A" needs seven bytes with its terminator.
        char name[16];
        std::snprintf(name, sizeof name, "At%04X", info.param.address);
        return std::string(name);
    });

// The six floats stand in load order, starting at 0x101A.
struct ViewportCase {
    const char* name;
    float wd, ht, zRange, xOrig, yOrig, farZ;
    gfx::Viewport expected;
};

class XfViewportTest : public XfMemoryTest, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(XfViewportTest, SetsTheDeviceViewport)
{
    const ViewportCase& c = GetParam();
    Run(XfFloats(0x101A, {c.wd, c.ht, c.zRange, c.xOrig, c.yOrig, c.farZ}));
    // Stops the test here unless exactly one viewport was set, so the values below belong to this
    // load.
    ASSERT_EQ(CallsStartingWith("SetViewport").size(), 1u);
    const gfx::Viewport& viewport = device->CurrentViewport();
    EXPECT_EQ(viewport.x, c.expected.x);
    EXPECT_EQ(viewport.y, c.expected.y);
    EXPECT_EQ(viewport.width, c.expected.width);
    EXPECT_EQ(viewport.height, c.expected.height);
    EXPECT_EQ(viewport.minZ, c.expected.minZ);
    EXPECT_EQ(viewport.maxZ, c.expected.maxZ);
}

// The rows follow x = xOrig - wd - 342, y = yOrig + ht - 342, width = 2 * wd and height = -2 * ht.
// Depth runs from (farZ - zRange) / 16777216 to farZ / 16777216. For Offset: 512 - 160 - 342 = 10,
// 482 - 120 - 342 = 20, and (16777216 - 8388608) / 16777216 = 0.5.
INSTANTIATE_TEST_SUITE_P(
    Viewports, XfViewportTest,
    ::testing::Values(
        ViewportCase{"FullFrame", 320, -240, 16777215, 662, 582, 16777215, {0, 0, 640, 480, 0.0f, 0.99999994f}},
        ViewportCase{"Offset", 160, -120, 8388608, 512, 482, 16777216, {10, 20, 320, 240, 0.5f, 1.0f}},
        // -0.75 and -0.25 truncate toward zero, 200.5 and 101.5 down.
        ViewportCase{"TruncatedTowardZero", 100.25f, -50.75f, 0, 441.5f, 392.5f, 4194304,
                     {0, 0, 200, 101, 0.25f, 0.25f}}),
    [](const ::testing::TestParamInfo<ViewportCase>& info) { return std::string(info.param.name); });

TEST_F(XfMemoryTest, ViewportIsInEfbPixelsWhateverTheBackBuffer)
{
    // Twice the frame size in each direction, so a viewport scaled to the window would come out as
    // 1280 by 960.
    OpenWithWindow(1280, 960);
    Run(XfFloats(0x101A, {320, -240, 16777215, 662, 582, 16777215}));
    const gfx::Viewport& viewport = device->CurrentViewport();
    EXPECT_EQ(viewport.width, 640u);
    EXPECT_EQ(viewport.height, 480u);
}

TEST_F(XfMemoryTest, ShortViewportLoadKeepsTheOldWordsForTheRest)
{
    Run(XfFloats(0x101A, {320, -240, 16777215, 662, 582, 16777215}));
    // Puts unrelated values through a longer load, so the missing three words can only be right if
    // they come from the stored viewport.
    Run(Xf(0x0100, std::vector<uint32_t>(16, FloatBits(-1000.0f))));  // other words in between
    Run(XfFloats(0x101A, {160, -120, 0}));
    EXPECT_EQ(xfMemory.viewport[0], 160.0f);
    EXPECT_EQ(xfMemory.viewport[2], 0.0f);
    EXPECT_EQ(xfMemory.viewport[3], 662.0f);
    EXPECT_EQ(xfMemory.viewport[5], 16777215.0f);
    const gfx::Viewport& viewport = device->CurrentViewport();
    // 662 - 160 - 342 = 160 and 582 - 120 - 342 = 120: new size, old origin.
    EXPECT_EQ(viewport.x, 160u);
    EXPECT_EQ(viewport.y, 120u);
    EXPECT_EQ(viewport.width, 320u);
    EXPECT_EQ(viewport.height, 240u);
    // The new zRange of 0 collapses the depth range onto the old farZ.
    EXPECT_EQ(viewport.minZ, viewport.maxZ);
}

// All six differ, so a coefficient in the wrong matrix slot shows up.
const float kP[6] = {1.5f, 0.25f, 2.0f, -0.125f, -1.001f, -0.1001f};

void ExpectConstant(const gfx::RecordingDevice& device, uint32_t reg, float x, float y, float z, float w)
{
    const std::array<float, 4>& c = device.VertexConstant(reg);
    EXPECT_FLOAT_EQ(c[0], x) << "c" << reg << ".x";
    EXPECT_FLOAT_EQ(c[1], y) << "c" << reg << ".y";
    EXPECT_FLOAT_EQ(c[2], z) << "c" << reg << ".z";
    EXPECT_FLOAT_EQ(c[3], w) << "c" << reg << ".w";
}

class XfProjectionTest : public XfMemoryTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    // Sends all seven words, 0x1020 to 0x1026, with the type last as raw bits rather than as a
    // converted number.
    void LoadProjection(uint32_t type)
    {
        Run(Xf(0x1020, {FloatBits(kP[0]), FloatBits(kP[1]), FloatBits(kP[2]), FloatBits(kP[3]), FloatBits(kP[4]),
                        FloatBits(kP[5]), type}));
    }
};

// The type word is compared with 0.0 as a float: both zeros are perspective.
TEST_P(XfProjectionTest, ZeroTypeWordGivesThePerspectiveMatrix)
{
    OpenWithWindow(1280, 960);
    LoadProjection(GetParam());
    // The half-pixel shift follows the window size, unlike the viewport, which stays in EFB
    // pixels.
    const float W = 1280, H = 960;
    ASSERT_EQ(CallsStartingWith("SetVertexShaderConstantF(0,").size(), 1u);
    ExpectConstant(*device, 0, kP[0], 0, 0, 0);
    ExpectConstant(*device, 1, 0, kP[2], 0, 0);
    // Clip w is -z here, so the -1 beside kP[4] adds w to the depth. The orthographic case has w =
    // 1 and adds 1 to kP[5] instead.
    ExpectConstant(*device, 2, kP[1], kP[3], kP[4] - 1, -1);
    ExpectConstant(*device, 3, -0.5f / W, 0.5f / H, kP[5], 0);
}

// 0x80000000 is the bit pattern of -0.0f.
INSTANTIATE_TEST_SUITE_P(TypeWords, XfProjectionTest, ::testing::Values(0u, 0x80000000u));

// A separate suite, so that the non-zero type words are not also run through the perspective test.
class XfOrthographicTest : public XfProjectionTest {};

TEST_P(XfOrthographicTest, NonZeroTypeWordGivesTheOrthographicMatrix)
{
    LoadProjection(GetParam());
    const float W = 640, H = 480;
    ExpectConstant(*device, 0, kP[0], 0, 0, 0);
    ExpectConstant(*device, 1, 0, kP[2], 0, 0);
    ExpectConstant(*device, 2, 0, 0, kP[4], 0);
    ExpectConstant(*device, 3, kP[1] - 0.5f / W, kP[3] + 0.5f / H, kP[5] + 1, 1);
}

// The integer 1 read as a float is a tiny denormal, which must still count as non-zero.
INSTANTIATE_TEST_SUITE_P(TypeWords, XfOrthographicTest, ::testing::Values(1u, FloatBits(1.0f), FloatBits(-2.0f)));

TEST_F(XfMemoryTest, ShortProjectionLoadKeepsTheOldWordsAndType)
{
    Run(Xf(0x1020, {FloatBits(1), FloatBits(2), FloatBits(3), FloatBits(4), FloatBits(5), FloatBits(6), 1}));
    Run(Xf(0x0100, std::vector<uint32_t>(16, 0)));  // other words in between
    Run(XfFloats(0x1020, {7, 8}));
    EXPECT_EQ(xfMemory.projection[0], 7.0f);
    EXPECT_EQ(xfMemory.projection[1], 8.0f);
    EXPECT_EQ(xfMemory.projection[2], 3.0f);
    EXPECT_EQ(xfMemory.projection[5], 6.0f);
    EXPECT_EQ(xfMemory.projectionType, 1u);
    // Mixes both loads: 8 is new, while 4, 6 + 1 = 7 and the orthographic type come from the
    // first.
    ExpectConstant(*device, 3, 8 - 0.5f / 640, 4 + 0.5f / 480, 7, 1);
}

TEST_F(XfMemoryTest, IndexedLoadReadsFromBasePlusIndexTimesStride)
{
    // 0xAC holds the base and 0xBC the stride used by command 0x20. Index 5 therefore reads from
    // 0x8000 + 5 * 0x20 = 0x80A0.
    CpRegisterWrite(0xAC, 0x8000);
    CpRegisterWrite(0xBC, 0x20);
    for (uint32_t i = 0; i < 5; ++i)
        Poke32(0x8000 + 5 * 0x20 + 4 * i, 0xB0000000 + i);
    xfMemory.words[8] = 0xDEADBEEF;
    // The payload arguments are index, word count and XF address: four words go to 4 to 7, and the
    // checks on words 3 and 8 guard both ends.
    Run(XfIndexed(0x20, XfIndexedPayload(5, 4, 4)));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(xfMemory.words[4 + i], 0xB0000000 + i) << i;
    EXPECT_EQ(xfMemory.words[8], 0xDEADBEEFu);
    EXPECT_EQ(xfMemory.words[3], 0u);
}

TEST_F(XfMemoryTest, IndexedLoadReadsWrapInEmulatedMemory)
{
    CpRegisterWrite(0xAF, 0x1FFFFF0);
    CpRegisterWrite(0xBF, 0x10);
    // The fourth word read from 0x1FFFFF0, hence the check at 0x100 + 3.
    Poke32(0x1FFFFFC, 0x11111111);
    Poke32(0, 0x22222222);
    // Index 0 reads at 0x1FFFFF0; index 1 starts at 0x2000000, which is 0.
    Run(XfIndexed(0x38, XfIndexedPayload(0, 4, 0x100)));
    EXPECT_EQ(xfMemory.words[0x103], 0x11111111u);
    Run(XfIndexed(0x38, XfIndexedPayload(1, 1, 0x200)));
    EXPECT_EQ(xfMemory.words[0x200], 0x22222222u);
}

TEST_F(XfMemoryTest, IndexedLoadNeverWritesRegisters)
{
    CpRegisterWrite(0xAD, 0x100);
    for (uint32_t i = 0; i < 16; ++i)
        Poke32(0x100 + 4 * i, 0xC0000000 + i);
    // Index 0 makes the stride irrelevant. Sixteen words from 0xFFF reach 0x100E, passing
    // addresses that a direct load would treat as colour registers, yet they must stay in the
    // words array.
    Run(XfIndexed(0x28, XfIndexedPayload(0, 16, 0xFFF)));
    EXPECT_EQ(xfMemory.words[0xFFF], 0xC0000000u);
    EXPECT_EQ(xfMemory.words[0xFFF + 15], 0xC000000Fu);
    XfMemory registersOnly = xfMemory;
    std::memset(registersOnly.words, 0, sizeof registersOnly.words);
    EXPECT_TRUE(SameXf(registersOnly, XfMemory{}));
}

}  // namespace
