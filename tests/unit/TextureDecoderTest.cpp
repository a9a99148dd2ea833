// The texture format decoders: known texels of every format and palette
// format, the block order, sizes that are not whole blocks, numbers that are
// no format, and the SIMD decoders against the plain ones. Every expected
// pixel is worked out by hand from the format's fields:
// floor(v * 255 / (2^n - 1)) for an n-bit channel.
#include "DecoderSetNames.h"
#include "TexelReference.h"
#include "config/Settings.h"
#include "platform/GfxTypes.h"
#include "plugin/ExpansionTables.h"
#include "textures/TextureDecoder.h"
#include "textures/TlutMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Buffers are filled with this value before decoding, so a pixel that was not written can be told
// from one decoded as zero.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// One expected pixel at a position in the decoded image, written as alpha, red, green, blue from
// the high byte down.
struct Texel {
    uint32_t x, y;
    uint32_t pixel;
};

// Describes one block of texture data by the few bytes that matter and the pixels they must give.
// Formats without a palette leave the palette format at 0.
struct KnownTexelsCase {
    const char* name;
    uint32_t format;
    uint32_t paletteFormat;
    // (offset, bytes) pieces of a source that is zero elsewhere.
    std::vector<std::pair<uint32_t, Bytes>> source;
    std::vector<Texel> texels;
};

// Palette of the C4, C8 and C14X2 cases: 16-bit entries at this offset.
constexpr uint32_t kPaletteOffset = 3 * 512;

// Entries are stored high byte first. Entry 5 goes to offset 1536 + 10 = 1546. The offset is not
// checked against the size of palette memory.
void PutPaletteEntry(uint32_t entry, uint16_t value)
{
    tlutMemory[kPaletteOffset + 2 * entry] = uint8_t(value >> 8);
    tlutMemory[kPaletteOffset + 2 * entry + 1] = uint8_t(value);
}

// The width is also the row pitch, so it must be the padded width that was passed to the decoder.
struct Decoded {
    uint32_t width, height;
    std::vector<uint32_t> pixels;
    // The height is not checked, which lets a test look at rows below it that belong to the last
    // row of blocks.
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

// Runs the decoder that the current settings select, always with the palette at kPaletteOffset.
Decoded Decode(uint32_t format, const Bytes& source, uint32_t width, uint32_t height, uint32_t paletteFormat = 0,
               uint32_t* result = nullptr)
{
    // The 64 extra pixels serve two purposes: they take the rows a decoder writes below a height
    // that is not whole blocks, and what remains shows a write past the end. A 12 x 5 image has 60
    // pixels, but 12 x 8 = 96 are written, which fits into 124.
    Decoded decoded{width, height, std::vector<uint32_t>(width * height + 64, kUntouched)};
    const uint32_t d3dFormat =
        DecodeTexture(decoded.pixels.data(), source.data(), width, height, format, kPaletteOffset, paletteFormat);
    if (result)
        *result = d3dFormat;
    return decoded;
}

// A piece must lie inside the given size, since the copy does not check it.
Bytes BuildSource(const KnownTexelsCase& testCase, uint32_t size)
{
    Bytes source(size, 0);
    for (const auto& [offset, bytes] : testCase.source)
        std::memcpy(source.data() + offset, bytes.data(), bytes.size());
    return source;
}

// The parameter chooses between the plain and the SIMD decoders, so each test body runs once for
// both and expects identical pixels.
class TextureDecoderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The tables have to be filled before the first decode, because the plain decoders read
        // their channel values from them.
        FillExpansionTables();
        // Starting from default settings keeps the result independent of what an earlier test
        // changed; TearDown restores them in the same way.
        settings = Settings{};
        settings.UseMMX = GetParam();
        std::memset(tlutMemory, 0, kTlutMemorySize);
        // Entry 0 is not zero, so an index of 0 can be told from cleared palette memory. Read as
        // RGB565, 0x1234 is red 2, green 17, blue 20 and gives 0xFF1044A4.
        PutPaletteEntry(0, 0x1234);
        PutPaletteEntry(3, 0x80C0);
        PutPaletteEntry(5, 0x27C4);
        // Entries 15 and 255 are the largest indices that C4 and C8 can hold.
        PutPaletteEntry(15, 0xF800);
        PutPaletteEntry(255, 0x903E);
        // This is the index a C14X2 texel of 0xFFFF gives once its top two bits are dropped.
        PutPaletteEntry(0x3FFF, 0x6FFF);
    }
    void TearDown() override { settings = Settings{}; }
};

// Offsets and texel positions are inside one block unless a case says
// otherwise; texels not listed are not checked here.
const KnownTexelsCase kKnownTexels[] = {
    {"I4 nibbles, high first",
     TexFormat::I4,
     0,
     {{0, {0xF0, 0x1E, 0x87, 0x00}}, {4, {0x2F}}, {31, {0x0C}}},
     {{0, 0, 0xFFFFFFFF},
      {1, 0, 0x00000000},
      {2, 0, 0x11111111},
      {3, 0, 0xEEEEEEEE},
      {4, 0, 0x88888888},
      {5, 0, 0x77777777},
      {0, 1, 0x22222222},
      {1, 1, 0xFFFFFFFF},
      {6, 7, 0x00000000},
      {7, 7, 0xCCCCCCCC}}},
    {"I8 bytes",
     TexFormat::I8,
     0,
     {{0, {0x00, 0x01, 0x7F}}, {8 * 2 + 5, {0x80}}, {31, {0xFF}}},
     {{0, 0, 0x00000000}, {1, 0, 0x01010101}, {2, 0, 0x7F7F7F7F}, {5, 2, 0x80808080}, {7, 3, 0xFFFFFFFF}}},
    {"IA4 alpha high, intensity low",
     TexFormat::IA4,
     0,
     {{0, {0x3C, 0xF0, 0x0F, 0x12}}, {31, {0xA5}}},
     {{0, 0, 0x33CCCCCC}, {1, 0, 0xFF000000}, {2, 0, 0x00FFFFFF}, {3, 0, 0x11222222}, {7, 3, 0xAA555555}}},
    {"IA8 alpha first, intensity second",
     TexFormat::IA8,
     0,
     {{0, {0x80, 0x40, 0x00, 0xFF}}, {30, {0xFE, 0x01}}},
     {{0, 0, 0x80404040}, {1, 0, 0x00FFFFFF}, {3, 3, 0xFE010101}}},
    {"RGB565 fields and the tables' rounding down",
     TexFormat::RGB565,
     0,
     // 0x0821: 1, 1, 1. 0x27C4: red 4, green 62, blue 4 (bit copying would
     // give 33, 251, 33). 0x8410: 16, 32, 16.
     {{0, {0x08, 0x21, 0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F}}, {8, {0x27, 0xC4, 0x84, 0x10, 0xFF, 0xFF}}},
     {{0, 0, 0xFF080408},
      {1, 0, 0xFFFF0000},
      {2, 0, 0xFF00FF00},
      {3, 0, 0xFF0000FF},
      {0, 1, 0xFF20FA20},
      {1, 1, 0xFF838183},
      {2, 1, 0xFFFFFFFF},
      {3, 3, 0xFF000000}}},
    {"RGB5A3 both modes",
     TexFormat::RGB5A3,
     0,
     // 0x6FFF: alpha 6, colour 15s. 0x903E: opaque 4, 1, 30. 0x1234: alpha 1,
     // 2, 3, 4. 0x3000: alpha 3, black.
     {{0, {0x6F, 0xFF, 0x7F, 0xFF, 0x80, 0x00, 0x90, 0x3E}}, {8, {0x12, 0x34, 0x30, 0x00, 0xFF, 0xFF}}},
     {{0, 0, 0xDAFFFFFF},
      {1, 0, 0xFFFFFFFF},
      {2, 0, 0xFF000000},
      {3, 0, 0xFF2008F6},
      {0, 1, 0x24223344},
      {1, 1, 0x6D000000},
      {2, 1, 0xFFFFFFFF},
      {3, 3, 0x00000000}}},
    {"RGBA8 alpha-red pairs, then green-blue pairs",
     TexFormat::RGBA8,
     0,
     {{0, {0xFF, 0x01}}, {32, {0x02, 0x03}}, {10, {0x12, 0x34}}, {42, {0x56, 0x78}}, {30, {0x9A, 0xBC}},
      {62, {0xDE, 0xF0}}},
     {{0, 0, 0xFF010203}, {1, 1, 0x12345678}, {3, 3, 0x9ABCDEF0}, {2, 2, 0x00000000}}},
    {"C4 through an IA8 palette",
     TexFormat::C4,
     PaletteFormat::IA8,
     {{0, {0x30, 0x0F}}, {31, {0x53}}},
     {{0, 0, 0x80C0C0C0}, {1, 0, 0x12343434}, {2, 0, 0x12343434}, {3, 0, 0xF8000000}, {6, 7, 0x27C4C4C4},
      {7, 7, 0x80C0C0C0}}},
    {"C8 through an RGB565 palette",
     TexFormat::C8,
     PaletteFormat::RGB565,
     {{0, {0x05, 0x0F, 0xFF, 0x00}}},
     {{0, 0, 0xFF20FA20}, {1, 0, 0xFFFF0000}, {2, 0, 0xFF9404F6}, {3, 0, 0xFF1044A4}, {7, 3, 0xFF1044A4}}},
    {"C14X2 through an RGB5A3 palette, the top two bits ignored",
     TexFormat::C14X2,
     PaletteFormat::RGB5A3,
     {{0, {0xC0, 0x05, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0xFF}}},
     {{0, 0, 0x4877CC44}, {1, 0, 0xDAFFFFFF}, {2, 0, 0x24223344}, {3, 0, 0xFF2008F6}}},
    {"CMPR sub-blocks in order, both colour modes, the transparent texel",
     TexFormat::CMPR,
     0,
     // Top left: red over blue, four colours. Top right: blue under red,
     // three colours. Bottom left: two equal colours, three colours. Bottom
     // right: (8, 4, 8) over black, four colours, rounding down.
     {{0, {0xF8, 0x00, 0x00, 0x1F, 0x1B, 0xE4, 0x00, 0xFF}},
      {8, {0x00, 0x1F, 0xF8, 0x00, 0x1B, 0x00, 0x00, 0x00}},
      {16, {0x08, 0x21, 0x08, 0x21, 0xFF, 0xAA, 0x00, 0x00}},
      {24, {0x08, 0x21, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00}}},
     {{0, 0, 0xFFFF0000}, {1, 0, 0xFF0000FF}, {2, 0, 0xFFAA0055}, {3, 0, 0xFF5500AA}, {0, 1, 0xFF5500AA},
      {3, 1, 0xFFFF0000}, {3, 3, 0xFF5500AA}, {4, 0, 0xFF0000FF}, {5, 0, 0xFFFF0000}, {6, 0, 0xFF7F007F},
      {7, 0, 0x00AA0055}, {0, 4, 0x00080408}, {3, 4, 0x00080408}, {0, 5, 0xFF080408}, {4, 4, 0xFF080408},
      {5, 4, 0xFF000000}, {6, 4, 0xFF050205}, {7, 4, 0xFF020102}, {7, 7, 0xFF080408}}},
};

// Each case is exactly one block, so the image size comes from the format and the first pixel
// behind it must still be untouched.
TEST_P(TextureDecoderTest, KnownTexelsOfEveryFormat)
{
    for (const KnownTexelsCase& testCase : kKnownTexels) {
        SCOPED_TRACE(testCase.name);
        const uint32_t width = TextureBlockWidth(testCase.format), height = TextureBlockHeight(testCase.format);
        // RGBA8 stores four bytes for each texel in two halves of 32 bytes; the other formats
        // listed here fill a block with 32.
        const uint32_t blockBytes = testCase.format == TexFormat::RGBA8 ? 64 : 32;
        uint32_t result = 0;
        const Decoded decoded =
            Decode(testCase.format, BuildSource(testCase, blockBytes), width, height, testCase.paletteFormat, &result);
        EXPECT_EQ(result, uint32_t(gfx::FMT_A8R8G8B8));
        for (const Texel& texel : testCase.texels)
            EXPECT_EQ(decoded.At(texel.x, texel.y), texel.pixel) << "texel " << texel.x << ", " << texel.y;
        EXPECT_EQ(decoded.pixels[width * height], kUntouched) << "wrote past the block";
    }
}

// The high nibble is the left texel. The nibble sets alpha as well as colour, so 0 is transparent
// black and not opaque black.
TEST_P(TextureDecoderTest, I4BytesOfF0GiveWhiteAndTransparentBlackColumns)
{
    const Decoded decoded = Decode(TexFormat::I4, Bytes(32, 0xF0), 8, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ(decoded.At(x, y), x % 2 == 0 ? 0xFFFFFFFFu : 0u) << x << ", " << y;
}

TEST_P(TextureDecoderTest, PaletteFormat3MakesEveryTexelOpaqueMagenta)
{
    Bytes source(32);
    // The factor is odd, so the 32 bytes all differ and give varied indices. None of them may have
    // an effect, because palette format 3 is not a defined one.
    for (uint32_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 37);
    for (uint32_t format : {TexFormat::C4, TexFormat::C8, TexFormat::C14X2}) {
        SCOPED_TRACE(format);
        const uint32_t width = TextureBlockWidth(format), height = TextureBlockHeight(format);
        const Decoded decoded = Decode(format, source, width, height, 3);
        for (uint32_t i = 0; i < width * height; ++i)
            ASSERT_EQ(decoded.pixels[i], 0xFFFF00FFu) << "pixel " << i;
    }
}

// The palette starts on the last two bytes of its memory. Entry 0 is read there as 0x11, 0x22, and
// entry 1 would begin just past the end, so it comes from offsets 0 and 1 as 0x33, 0x44.
TEST_P(TextureDecoderTest, PaletteRunningPastTheEndOfPaletteMemoryContinuesAtItsStart)
{
    std::memset(tlutMemory, 0, kTlutMemorySize);
    tlutMemory[kTlutMemorySize - 2] = 0x11;
    tlutMemory[kTlutMemorySize - 1] = 0x22;
    tlutMemory[0] = 0x33;
    tlutMemory[1] = 0x44;
    Bytes source(32, 0);
    // The two nibbles are indices 0 and 1, which puts one entry from each end of palette memory
    // into the first two pixels.
    source[0] = 0x01;
    std::vector<uint32_t> pixels(64, kUntouched);
    // Called directly, because the Decode helper fixes the palette offset.
    DecodeTexture(pixels.data(), source.data(), 8, 8, TexFormat::C4, kTlutMemorySize - 2, PaletteFormat::IA8);
    EXPECT_EQ(pixels[0], 0x11222222u);
    EXPECT_EQ(pixels[1], 0x33444444u);
}

// Blocks run left to right, then down; each block's first source byte marks
// where its first texel lands.
TEST_P(TextureDecoderTest, BlocksRunAcrossThenDown)
{
    struct OrderCase {
        uint32_t format;
        uint32_t blockBytes;
        uint32_t byteInTexel;  // which byte of the first texel carries the mark
        uint32_t shift;        // where that byte's value shows in the pixel
    };
    // I8: the byte is the intensity; I4: its high nibble 0x10 * k -> 0x11 * k;
    // IA8: the second byte is the intensity; RGBA8: the first is alpha.
    const OrderCase cases[] = {
        {TexFormat::I8, 32, 0, 0},
        {TexFormat::I4, 32, 0, 0},
        {TexFormat::IA8, 32, 1, 0},
        {TexFormat::RGBA8, 64, 0, 24},
    };
    for (const OrderCase& order : cases) {
        SCOPED_TRACE(order.format);
        const uint32_t blockWidth = TextureBlockWidth(order.format), blockHeight = TextureBlockHeight(order.format);
        // Three blocks across, two block rows.
        Bytes source(6 * order.blockBytes, 0);
        // The marks run from 0x10 to 0x60, different for each block and with a zero low nibble, so
        // the same values work for I4, where the low nibble is the neighbouring texel.
        for (uint32_t block = 0; block < 6; ++block)
            source[block * order.blockBytes + order.byteInTexel] = uint8_t(0x10 * (block + 1));
        const Decoded decoded = Decode(order.format, source, 3 * blockWidth, 2 * blockHeight);
        for (uint32_t block = 0; block < 6; ++block) {
            // Block 4, for example, is in column 1 of row 1, so with 8 x 4 blocks its first texel
            // is at (8, 4).
            const uint32_t x = (block % 3) * blockWidth, y = (block / 3) * blockHeight;
            // I4 widens its nibble to a byte by repeating it, so mark 0x50 appears as 0x55; in the
            // other formats the byte is used as it stands.
            const uint32_t mark = order.format == TexFormat::I4 ? 0x11 * (block + 1) : 0x10 * (block + 1);
            EXPECT_EQ((decoded.At(x, y) >> order.shift) & 0xFF, mark) << "block " << block;
        }
    }
}

TEST_P(TextureDecoderTest, ThreeByThreeI8IsOneWholeBlockOfFourRowsOfEight)
{
    Bytes source(32);
    for (uint32_t i = 0; i < 32; ++i)
        source[i] = uint8_t(i + 1);
    // The caller pads the width but passes the real height: 3 texels across become 8, while the 3
    // rows stay 3 and the decoder itself completes the block.
    const Decoded decoded = Decode(TexFormat::I8, source, 8, 3);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(decoded.pixels[i], (i + 1) * 0x01010101u) << "pixel " << i;
    // Four rows of eight are 32 pixels, so this is the first one that must not be written.
    EXPECT_EQ(decoded.pixels[32], kUntouched);
}

TEST_P(TextureDecoderTest, HeightNotAWholeBlockDecodesTheWholeLastBlockRow)
{
    // 12 x 5 RGB565: three blocks across, two block rows of four, so eight rows.
    Bytes source(6 * 32, 0);
    for (uint32_t block = 0; block < 6; ++block)
        source[block * 32 + 31] = uint8_t(block + 1);  // blue of the block's last texel
    const Decoded decoded = Decode(TexFormat::RGB565, source, 12, 5);
    for (uint32_t block = 0; block < 6; ++block) {
        const uint32_t x = (block % 3) * 4 + 3, y = (block / 3) * 4 + 3;
        // The last texel of blocks 3 to 5 is in row 7, below the height of 5, so it is there only
        // if the whole block row was decoded. Block 5 holds blue 6, which gives 6 * 255 / 31 = 49.
        EXPECT_EQ(decoded.At(x, y), 0xFF000000u | (block + 1) * 255 / 31) << "block " << block;
    }
    EXPECT_EQ(decoded.pixels[12 * 8], kUntouched);
}

// Nothing may be written for these, since the size of a block is not meaningful for an undefined
// format.
TEST_P(TextureDecoderTest, NumbersThatAreNoFormatWriteNothing)
{
    const Bytes source(64, 0x5A);
    // The first five are the gaps between the defined formats; the last two lie beyond the sixteen
    // values that four bits can hold.
    for (uint32_t format : {7u, 11u, 12u, 13u, 15u, 16u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(format);
        uint32_t result = 1;
        const Decoded decoded = Decode(format, source, 8, 8, 0, &result);
        EXPECT_EQ(result, uint32_t(gfx::FMT_UNKNOWN));
        for (uint32_t pixel : decoded.pixels)
            ASSERT_EQ(pixel, kUntouched);
    }
}

// The decoder must refuse a size before it writes a single pixel. The output buffer here has room
// for 64 pixels, far less than several of the sizes would need.
TEST_P(TextureDecoderTest, SizesThatDoNotFitTheDecodeBufferWriteNothing)
{
    struct SizeCase {
        uint32_t format, paddedWidth, height;
    };
    // The sizes are too wide, too high, empty, or have a width that is not whole blocks, such as
    // 12 for a block width of 8. In the last case the product wraps: 4 * 0x80000000 is 0 in 32
    // bits, so a limit tested on the pixel count alone would accept it.
    const SizeCase cases[] = {
        {TexFormat::I8, 1032, 4},  {TexFormat::I8, 8, 1025},   {TexFormat::I8, 0, 4},
        {TexFormat::I8, 8, 0},     {TexFormat::I8, 12, 4},     {TexFormat::RGB565, 6, 4},
        {TexFormat::CMPR, 2048, 8}, {TexFormat::RGBA8, 4, 0x80000000u},
    };
    const Bytes source(64, 0x5A);
    for (const SizeCase& size : cases) {
        SCOPED_TRACE(testing::Message() << size.format << ": " << size.paddedWidth << " x " << size.height);
        std::vector<uint32_t> pixels(64, kUntouched);
        EXPECT_EQ(DecodeTexture(pixels.data(), source.data(), size.paddedWidth, size.height, size.format, 0, 0),
                  uint32_t(gfx::FMT_UNKNOWN));
        for (uint32_t pixel : pixels)
            ASSERT_EQ(pixel, kUntouched);
    }
}

// Pins the upper limit from the accepted side: 1024 x 1024 still decodes, down to the last pixel.
// With equal source bytes the expected pixel does not depend on the channel order.
TEST_P(TextureDecoderTest, LargestTextureFillsTheDecodeBufferExactly)
{
    const Bytes source(1024 * 1024 * 4, 0x77);
    std::vector<uint32_t> pixels(1024 * 1024 + 16, kUntouched);
    EXPECT_EQ(DecodeTexture(pixels.data(), source.data(), 1024, 1024, TexFormat::RGBA8, 0, 0),
              uint32_t(gfx::FMT_A8R8G8B8));
    EXPECT_EQ(pixels[1024 * 1024 - 1], 0x77777777u);
    EXPECT_EQ(pixels[1024 * 1024], kUntouched);
}

// The generated names make a failing run show which decoder was used.
INSTANTIATE_TEST_SUITE_P(PlainAndSimd, TextureDecoderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Simd" : "Plain"; });

// Undefined formats report 8 x 8 blocks and a size of 0. The block size therefore stays usable as
// a divisor for any format number, while the data size tells that there is nothing to decode.
TEST(TextureFormatTest, BlockSizesAndDataSizes)
{
    struct FormatCase {
        uint32_t format, blockWidth, blockHeight, bytesOf16x16;
    };
    const FormatCase cases[] = {
        {TexFormat::I4, 8, 8, 128},     {TexFormat::I8, 8, 4, 256},    {TexFormat::IA4, 8, 4, 256},
        {TexFormat::IA8, 4, 4, 512},    {TexFormat::RGB565, 4, 4, 512}, {TexFormat::RGB5A3, 4, 4, 512},
        {TexFormat::RGBA8, 4, 4, 1024}, {7, 8, 8, 0},                  {TexFormat::C4, 8, 8, 128},
        {TexFormat::C8, 8, 4, 256},     {TexFormat::C14X2, 4, 4, 512}, {11, 8, 8, 0},
        {12, 8, 8, 0},                  {13, 8, 8, 0},                 {TexFormat::CMPR, 8, 8, 128},
        {15, 8, 8, 0},
    };
    for (const FormatCase& format : cases) {
        SCOPED_TRACE(format.format);
        EXPECT_EQ(TextureBlockWidth(format.format), format.blockWidth);
        EXPECT_EQ(TextureBlockHeight(format.format), format.blockHeight);
        // A size of 16 x 16 is whole blocks in each format, so the result is plainly 256 texels
        // times the bytes per texel, such as 128 for the half-byte I4 texels.
        EXPECT_EQ(TextureDataSize(format.format, 16, 16), format.bytesOf16x16);
    }
    // Heights round up to whole block rows.
    EXPECT_EQ(TextureDataSize(TexFormat::I4, 8, 9), 64u);
    EXPECT_EQ(TextureDataSize(TexFormat::RGBA8, 1024, 1024), 4u << 20);
}

// The SIMD decoders against the plain ones over every format and palette
// format: 256 x 256 textures whose 16-bit texels take every value once, and
// random bytes for the rest, in sizes that are and are not whole blocks.
TEST(TextureSimdTest, SimdPixelsEqualPlainPixelsForEveryFormat)
{
    FillExpansionTables();
    // A fixed seed gives the same bytes in each run, so a reported difference can be reproduced.
    std::mt19937 random(7);
    for (uint32_t i = 0; i < kTlutMemorySize; ++i)
        tlutMemory[i] = uint8_t(random());
    // Room for the largest of them, RGBA8: the 65536 values twice.
    Bytes everyValue(256 * 256 * 4), randomBytes(256 * 256 * 4);
    // The index runs past 16 bits, but the conversions keep its low 16, so the values 0 to 65535
    // appear twice in order.
    for (uint32_t i = 0; i < 2 * 65536; ++i) {
        everyValue[2 * i] = uint8_t(i >> 8);
        everyValue[2 * i + 1] = uint8_t(i);
    }
    for (uint8_t& byte : randomBytes)
        byte = uint8_t(random());

    struct Size {
        uint32_t width, height;
    };
    // The undefined format numbers are included: both decoders must return the same result for
    // them and leave their buffers equally untouched.
    for (uint32_t format = 0; format < 16; ++format) {
        const uint32_t blockWidth = TextureBlockWidth(format);
        // The small sizes reach the paths for partly used blocks, and 1 x 1 is a single block
        // where a wide SIMD loop has no second block to work on.
        for (const Size size : {Size{256, 256}, Size{20, 13}, Size{1, 1}}) {
            // Rounds up to whole blocks, as the decoder requires: a width of 20 becomes 24 with
            // 8-wide blocks and stays 20 with 4-wide ones.
            const uint32_t paddedWidth = (size.width + blockWidth - 1) / blockWidth * blockWidth;
            for (uint32_t paletteFormat = 0; paletteFormat < 4; ++paletteFormat) {
                SCOPED_TRACE(testing::Message() << "format " << format << ", " << size.width << " x " << size.height
                                                << ", palette format " << paletteFormat);
                for (const Bytes* source : {&everyValue, &randomBytes}) {
                    // Both buffers start with the same fill and have 64 pixels to spare. The
                    // comparison covers those too, so a write past the image by one decoder shows
                    // up as a difference.
                    std::vector<uint32_t> plain(256 * 256 + 64, kUntouched), simd(plain);
                    settings.UseMMX = false;
                    const uint32_t plainResult = DecodeTexture(plain.data(), source->data(), paddedWidth, size.height,
                                                               format, 0x200 * 5, paletteFormat);
                    // The setting is changed around each call because DecodeTexture chooses its
                    // decoder by it. It is put back before the assertion, which may leave the test
                    // early.
                    settings.UseMMX = true;
                    const uint32_t simdResult = DecodeTexture(simd.data(), source->data(), paddedWidth, size.height,
                                                              format, 0x200 * 5, paletteFormat);
                    settings.UseMMX = false;
                    EXPECT_EQ(plainResult, simdResult);
                    // Finds the first differing pixel, so a failure gives one message with its
                    // position instead of thousands.
                    const auto difference = std::mismatch(plain.begin(), plain.end(), simd.begin());
                    ASSERT_TRUE(difference.first == plain.end())
                        << "pixel " << difference.first - plain.begin() << ": plain " << std::hex << *difference.first
                        << ", SIMD " << *difference.second;
                }
            }
        }
    }
}

// The plain decoders of the 16-bit formats against the per-texel reference,
// which reads the expansion tables: one 256 x 256 texture holds every 16-bit
// value once, in block order.
TEST(PlainDecoderTest, EverySixteenBitValueGivesThePixelOfTheExpansionTables)
{
    struct ValueCase {
        uint32_t format;
        // Lets one reference function serve both uses, since a 16-bit texel and a palette entry
        // with the same fields give the same pixel.
        uint32_t readAs;  // the palette format that reads values the same way
    };
    const ValueCase cases[] = {
        {TexFormat::IA8, PaletteFormat::IA8},
        {TexFormat::RGB565, PaletteFormat::RGB565},
        {TexFormat::RGB5A3, PaletteFormat::RGB5A3},
    };
    FillExpansionTables();
    constexpr uint32_t kSize = 256, kBlocksPerRow = kSize / 4;
    Bytes source(2 * 65536);
    for (uint32_t value = 0; value < 65536; ++value) {
        source[2 * value] = uint8_t(value >> 8);
        source[2 * value + 1] = uint8_t(value);
    }
    for (const ValueCase& testCase : cases) {
        SCOPED_TRACE(testCase.format);
        std::vector<uint32_t> pixels(kSize * kSize, kUntouched);
        // Names the decoder set directly, so the settings play no part.
        DecodeTextureWith(DecoderSet::Plain, pixels.data(), source.data(), kSize, kSize, testCase.format, 0, 0);
        for (uint32_t value = 0; value < 65536; ++value) {
            // Turns a value into the position where its texel lands. Value 1030 is texel 6 of
            // block 64; with 64 blocks in a row that block is the first of the second row, so x =
            // 2 and y = 4 + 1 = 5.
            const uint32_t block = value / 16, texel = value % 16;
            const uint32_t x = block % kBlocksPerRow * 4 + texel % 4, y = block / kBlocksPerRow * 4 + texel / 4;
            ASSERT_EQ(pixels[y * kSize + x], ReferencePixel(testCase.readAs, uint16_t(value))) << std::hex << "value " << value;
        }
    }
}

// Each other decoder set that this processor runs against the plain decoders,
// over every format and palette format: 16-bit texels of every value, and
// random bytes, in sizes that are and are not whole blocks. Sources and
// destinations hold exactly the texture, so that a sanitizer build sees an
// access past either.
class DecoderSetTest : public ::testing::TestWithParam<DecoderSet> {
protected:
    // Enough for the largest texture here, 256 x 256 RGBA8.
    static constexpr uint32_t kSourceBytes = 256 * 256 * 4;

    // Runs once for the suite, not for each test, because the tables, the palette memory and the
    // sources are read by the tests but not changed.
    static void SetUpTestSuite()
    {
        FillExpansionTables();
        std::mt19937 random(11);
        // The generator is captured by reference, so it moves on between uses. A copy would make
        // the random source begin with the same bytes as the palette memory.
        std::generate(tlutMemory, tlutMemory + kTlutMemorySize, [&random] { return uint8_t(random()); });
        sources = {Bytes(kSourceBytes), Bytes(kSourceBytes)};
        for (uint32_t texel = 0; texel < kSourceBytes / 2; ++texel) {
            const uint16_t value = uint16_t(texel);
            sources[0][2 * texel] = uint8_t(value >> 8);
            sources[0][2 * texel + 1] = uint8_t(value);
        }
        std::generate(sources[1].begin(), sources[1].end(), [&random] { return uint8_t(random()); });
    }

    static std::vector<Bytes> sources;  // every 16-bit value in turn; random bytes
};

// A static member declared without inline needs this one definition outside the class.
std::vector<Bytes> DecoderSetTest::sources;

TEST_P(DecoderSetTest, PixelsEqualThePlainDecodersPixels)
{
    // Must come before any decoding: running instructions the processor does not have would end
    // the whole test program.
    if (!ProcessorRunsDecoderSet(GetParam()))
        GTEST_SKIP() << "this processor does not run the set";
    struct Size {
        uint32_t width, height;
    };
    const uint32_t paletteOffset = 0x200 * 1000;
    for (uint32_t format = 0; format < 16; ++format) {
        const uint32_t blockWidth = TextureBlockWidth(format), blockHeight = TextureBlockHeight(format);
        for (const Size size : {Size{256, 256}, Size{20, 13}, Size{1, 1}}) {
            const uint32_t paddedWidth = (size.width + blockWidth - 1) / blockWidth * blockWidth;
            // The decoder writes whole block rows, so the buffer needs the rounded height. A 20 x
            // 13 I8 texture takes 24 x 16 pixels and 384 source bytes.
            const uint32_t rows = (size.height + blockHeight - 1) / blockHeight * blockHeight;
            const uint32_t bytes = TextureDataSize(format, paddedWidth, size.height);
            // Undefined formats have no data size, and with exactly fitting buffers there would be
            // nothing to read or compare.
            if (bytes == 0)
                continue;
            for (uint32_t paletteFormat = 0; paletteFormat < 4; ++paletteFormat) {
                SCOPED_TRACE(testing::Message() << "format " << format << ", " << size.width << " x " << size.height
                                                << ", palette format " << paletteFormat);
                for (const Bytes& source : sources) {
                    // A copy of exactly the needed length. Decoding from the large shared source
                    // would hide a read past the end of the texture.
                    const Bytes texels(source.begin(), source.begin() + bytes);
                    std::vector<uint32_t> plain(paddedWidth * rows), simd(paddedWidth * rows);
                    DecodeTextureWith(DecoderSet::Plain, plain.data(), texels.data(), paddedWidth, size.height,
                                      format, paletteOffset, paletteFormat);
                    DecodeTextureWith(GetParam(), simd.data(), texels.data(), paddedWidth, size.height, format,
                                      paletteOffset, paletteFormat);
                    const auto difference = std::mismatch(plain.begin(), plain.end(), simd.begin());
                    // Stops at the first difference; the scoped trace adds the format, size and
                    // palette format it belongs to.
                    ASSERT_TRUE(difference.first == plain.end())
                        << "pixel " << difference.first - plain.begin() << ": plain " << std::hex << *difference.first
                        << ", other set " << *difference.second;
                }
            }
        }
    }
}

// The plain set is left out because it is the reference that the others are compared with.
INSTANTIATE_TEST_SUITE_P(OtherSets, DecoderSetTest,
                         ::testing::Values(DecoderSet::PlainAvx2, DecoderSet::Sse2, DecoderSet::Avx2),
                         DecoderSetName);

}  // namespace
