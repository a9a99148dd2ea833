// The texture cache, EFB copies into textures and texture dumps, against the
// recording device: loads from the texture registers, hits and misses on the
// marker word, ageing, EFB-copy entries, memory wrapping at its end, sizes
// beyond the largest texture, dump files and their names.
#include "PluginFixture.h"
#include "VertexTestSupport.h"

#include "plugin/PluginState.h"
#include "textures/EfbCopy.h"
#include "textures/TextureCache.h"
#include "textures/TextureDecoder.h"
#include "textures/TextureDump.h"

#include <stb/stb_image.h>

#include <cstring>
#include <filesystem>

namespace gxtest {
namespace {

// The address is a multiple of 32, so SetTextureRegisters can divide it by 32 without losing bits,
// and the cache key that SetupTextures produces is the same number the tests pass to Entry.
constexpr uint32_t kAddress = 0x123400;

// 0xF800 is opaque red in RGB565, 0x001F opaque blue.
constexpr uint32_t kRed = 0xFFFF0000;
// Expected pixels are written as alpha, red, green, blue from the high byte down, the layout
// TexturePixel is compared in.
constexpr uint32_t kBlue = 0xFF0000FF;

// Tests reach the cache by two routes: through the registers with SetTextureRegisters and
// SetupTextures, or directly with LoadTexture where the register path does not matter. Results are
// read back from three places: the cache entry, the emulated memory and the device's list of
// calls.
class TextureCacheTest : public GxTest {
protected:
    // A width x height RGB565 texture at the address, every texel red except
    // the first of each block, which is blue.
    void PokeRgb565Texture(uint32_t address, uint32_t width, uint32_t height)
    {
        // Sizes round up to whole 4 x 4 blocks, because a partly used block is still stored in
        // full. A 6 x 3 texture gives 2 * 1 = 2 blocks.
        const uint32_t blocks = (width + 3) / 4 * ((height + 3) / 4);
        // A block is 16 texels of two bytes, hence the step of 32 bytes. Texels are stored high
        // byte first, so blue is 0x00, 0x1F.
        for (uint32_t block = 0; block < blocks; ++block)
            for (uint32_t texel = 0; texel < 16; ++texel)
                PokeBytes(address + 32 * block + 2 * texel, texel == 0 ? Bytes{0x00, 0x1F} : Bytes{0xF8, 0x00});
    }

    // Texture map registers: size and format, address, palette.
    void SetTextureRegisters(uint32_t map, uint32_t address, uint32_t width, uint32_t height, uint32_t format,
                             uint32_t tlut = 0)
    {
        // Maps 0 to 3 start at 0x80 and maps 4 to 7 at 0xA0, so the second bank does not follow
        // directly on the first. Map 5 gives 0xA1, and its size, address and palette registers are
        // then 0xA9, 0xB5 and 0xB9.
        const uint8_t bank = uint8_t((map < 4 ? 0x80 : 0xA0) + (map & 3));
        // Width and height are stored less one in ten bits each, with the format from bit 20 up.
        // The address register counts units of 32 bytes, so an address that is not a multiple of
        // 32 would be rounded down here.
        Run(Join({Bp(bank + 0x08, (width - 1) | (height - 1) << 10 | format << 20), Bp(bank + 0x14, address / 32),
                  Bp(bank + 0x18, tlut)}));
    }

    // Reads the four bytes at the address the way the marker and the saved word are compared: in
    // host byte order, with the address of each byte masked separately. A word that starts two
    // bytes before the end of memory therefore takes its last two bytes from offsets 0 and 1.
    uint32_t HostWord(uint32_t address) const
    {
        uint8_t bytes[4];
        for (uint32_t i = 0; i < 4; ++i)
            bytes[i] = memory[(address + i) & kRamMask];
        // Copying the bytes avoids an unaligned or wrongly typed read through a cast pointer.
        uint32_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    // Looks with find, so asking about an address does not create an entry. Null means that the
    // cache has no entry at all, which differs from an entry whose texture pointer is null;
    // several tests depend on that difference.
    const TextureEntry* Entry(uint32_t address) const
    {
        const auto found = textureCache.find(address);
        return found == textureCache.end() ? nullptr : &found->second;
    }

    // The count covers the calls recorded since the last ClearCalls, so a test clears the list
    // just before the step it measures.
    size_t CountCalls(const std::string& prefix) const { return CallsStartingWith(prefix).size(); }
};

// Follows a first load from start to end: the dirty map is read from its registers, the texels are
// decoded, the texture is bound to the same map number, and the first word in memory is swapped
// for the marker.
TEST_F(TextureCacheTest, AMissDecodesIntoAManagedTextureMarksMemoryAndBindsIt)
{
    PokeRgb565Texture(kAddress, 8, 4);
    // This has to be read before SetupTextures, which overwrites the word with the marker.
    const uint32_t firstWord = HostWord(kAddress);
    SetTextureRegisters(2, kAddress, 8, 4, TexFormat::RGB565);
    device->ClearCalls();
    SetupTextures();

    EXPECT_EQ(CallsStartingWith("CreateTexture"), std::vector<std::string>{"CreateTexture(8, 4, 0, 0x400, 21, 1)"});
    const TextureEntry* entry = Entry(kAddress);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->texture, nullptr);
    EXPECT_EQ(device->BoundTexture(2), entry->texture);
    // Loading clears the flag. If it stayed set, the map would be loaded again at the next set-up
    // without any register write.
    EXPECT_FALSE(bpRegisters.textureDirty[2]);
    // The pixels went through the locked pitch.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(device->TexturePixel(entry->texture, 0, x, y), x % 4 == 0 && y == 0 ? kBlue : kRed)
                << x << ", " << y;
    EXPECT_EQ(HostWord(kAddress), entry->marker);
    // The marker has to differ from what was there, or this test could not tell a marked word from
    // an untouched one.
    EXPECT_NE(entry->marker, firstWord);
    EXPECT_EQ(entry->savedWord, firstWord);
    EXPECT_EQ(entry->markerWordIndex, 0);
    EXPECT_FALSE(entry->keep);
    // The first counter counts creations and does not go down, while the second follows the
    // textures that currently exist.
    EXPECT_EQ(statistics.texturesCreated, 1);
    EXPECT_EQ(statistics.texturesAlive, 1);
}

// The third argument of CreateTexture is the number of levels: 0 asks for the full chain and 1 for
// a single level. The level count is also read back from the texture, since the call text alone
// does not show how long a full chain is.
TEST_F(TextureCacheTest, PowerOfTwoSizesGetAMipmapChainOthersOneLevel)
{
    struct SizeCase {
        uint32_t width, height;
        const char* creation;
        uint32_t levels;
    };
    // The larger side sets the length of the chain: 256 halves down to 1 in 9 levels, and 64 x 16
    // has 7 because 64 needs that many even after 16 has reached 1.
    const SizeCase cases[] = {
        {256, 256, "CreateTexture(256, 256, 0, 0x400, 21, 1)", 9},
        {320, 240, "CreateTexture(320, 240, 1, 0x0, 21, 1)", 1},
        {64, 16, "CreateTexture(64, 16, 0, 0x400, 21, 1)", 7},
        {3, 3, "CreateTexture(3, 3, 1, 0x0, 21, 1)", 1},
    };
    uint32_t address = 0x200000;
    for (const SizeCase& size : cases) {
        SCOPED_TRACE(size.creation);
        device->ClearCalls();
        LoadTexture(0, address, size.width, size.height, TexFormat::I8, 0, 0);
        EXPECT_EQ(CallsStartingWith("CreateTexture"), std::vector<std::string>{size.creation});
        ASSERT_NE(Entry(address), nullptr);
        EXPECT_EQ(device->TextureLevelCount(Entry(address)->texture), size.levels);
        // A new address makes the next case a miss. At the same address the marker would still be
        // in place and the earlier texture would be bound whatever the size.
        address += 0x100000;
    }
}

TEST_F(TextureCacheTest, OnlyDirtyMapsAreLoadedAndAddressZeroKeepsTheBoundTexture)
{
    PokeRgb565Texture(kAddress, 4, 4);
    SetTextureRegisters(5, kAddress, 4, 4, TexFormat::RGB565);
    SetupTextures();
    const gfx::Texture* first = device->BoundTexture(5);
    ASSERT_NE(first, nullptr);

    // These register writes flag maps 5 and 6 again, now with address 0. Map 5 already has a
    // texture bound and map 6 was not loaded in this test, so both starting points are covered.
    SetTextureRegisters(5, 0, 4, 4, TexFormat::RGB565);
    SetTextureRegisters(6, 0, 4, 4, TexFormat::RGB565);
    device->ClearCalls();
    SetupTextures();
    EXPECT_EQ(CountCalls("SetTexture"), 0u);
    EXPECT_EQ(device->BoundTexture(5), first);
    // The flags are cleared although nothing was loaded, so an address of zero is not looked at
    // again until a register of that map is written.
    EXPECT_FALSE(bpRegisters.textureDirty[5]);
    EXPECT_FALSE(bpRegisters.textureDirty[6]);

    // Nothing flagged: nothing loaded.
    SetupTextures();
    // The call list was not cleared in between, so this zero covers both set-ups.
    EXPECT_EQ(CountCalls("SetTexture"), 0u);
}

// Maps 0 and 4 share the low two bits of their number. If the bank were ignored, both would read
// the same registers and bind the same texture, so they are given different addresses.
TEST_F(TextureCacheTest, TheMapsOfTheSecondBankReadTheirOwnRegisters)
{
    PokeRgb565Texture(kAddress, 4, 4);
    PokeRgb565Texture(kAddress + 0x1000, 4, 4);
    SetTextureRegisters(0, kAddress, 4, 4, TexFormat::RGB565);
    SetTextureRegisters(4, kAddress + 0x1000, 4, 4, TexFormat::RGB565);
    device->ClearCalls();
    SetupTextures();
    // The list also fixes the order, lower map first, and shows that no other map was bound.
    EXPECT_EQ(CallsStartingWith("SetTexture"), (std::vector<std::string>{"SetTexture(0, texture)", "SetTexture(4, texture)"}));
    ASSERT_NE(Entry(kAddress + 0x1000), nullptr);
    EXPECT_EQ(device->BoundTexture(4), Entry(kAddress + 0x1000)->texture);
}

// A hit is decided by the address and the marker alone. A program that reuses an address with a
// different size or format, without writing over the first word, keeps getting the old texture.
TEST_F(TextureCacheTest, AHitWithTheMarkerInPlaceBindsTheKeptTextureWhateverSizeOrFormat)
{
    PokeRgb565Texture(kAddress, 8, 8);
    LoadTexture(0, kAddress, 8, 8, TexFormat::RGB565, 0, 0);
    const gfx::Texture* first = device->BoundTexture(0);
    // The frame number is changed after the first load so that the refresh of lastUsedFrame by a
    // hit can be seen.
    frameCount = 7;
    device->ClearCalls();

    LoadTexture(3, kAddress, 8, 8, TexFormat::RGB565, 0, 0);
    // Another size and another format at the same address, and still the texture decoded as 8 x 8
    // RGB565 is bound.
    LoadTexture(1, kAddress, 64, 32, TexFormat::CMPR, 0, 0);
    EXPECT_EQ(CountCalls("CreateTexture"), 0u);
    EXPECT_EQ(CountCalls("LockRect"), 0u);
    EXPECT_EQ(device->BoundTexture(3), first);
    EXPECT_EQ(device->BoundTexture(1), first);
    EXPECT_EQ(Entry(kAddress)->lastUsedFrame, 7);
    EXPECT_EQ(statistics.texturesCreated, 1);
}

// When the first word no longer equals the marker, the program has written new data there. The
// saved word is then out of date, and putting it back would destroy the new texels, so the reload
// must drop it and save the word it now finds.
TEST_F(TextureCacheTest, AnOverwrittenMarkerDecodesAgainWithoutRestoringTheWord)
{
    PokeRgb565Texture(kAddress, 4, 4);
    LoadTexture(0, kAddress, 4, 4, TexFormat::RGB565, 0, 0);
    const uint32_t oldSaved = Entry(kAddress)->savedWord;
    // Compared after the reload to show that the old texture was released rather than leaked.
    const int liveObjects = device->LiveObjects();

    // The program writes new texels: green over the whole first word.
    PokeBytes(kAddress, {0x07, 0xE0, 0x07, 0xE0});
    const uint32_t written = HostWord(kAddress);
    ASSERT_NE(written, oldSaved);
    device->ClearCalls();
    LoadTexture(0, kAddress, 4, 4, TexFormat::RGB565, 0, 0);

    EXPECT_EQ(CountCalls("ReleaseTexture"), 1u);
    EXPECT_EQ(CountCalls("CreateTexture"), 1u);
    EXPECT_EQ(device->LiveObjects(), liveObjects);
    const TextureEntry* entry = Entry(kAddress);
    EXPECT_EQ(entry->savedWord, written);
    EXPECT_EQ(HostWord(kAddress), entry->marker);
    // Green proves that the decoder read the new word. Had the old word been put back first, this
    // texel would be blue again.
    EXPECT_EQ(device->TexturePixel(entry->texture, 0, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(statistics.texturesCreated, 2);
    EXPECT_EQ(statistics.texturesAlive, 1);
}

// A texture goes once more than 20 frames have passed since its last use: 120 - 100 = 20 keeps it
// and 121 - 100 = 21 releases it. The test runs real frame ends, so it also covers that a frame
// end advances the counter before ageing looks at it.
TEST_F(TextureCacheTest, ATextureLastBoundInFrame100GoesAtTheFrameEndThatMakes121)
{
    PokeRgb565Texture(kAddress, 4, 4);
    const uint32_t firstWord = HostWord(kAddress);
    frameCount = 100;
    LoadTexture(0, kAddress, 4, 4, TexFormat::RGB565, 0, 0);

    frameCount = 119;
    Run(Bp(0x52, 1u << 14));  // display copy: the frame end, frame 120
    EXPECT_EQ(frameCount, 120);
    ASSERT_NE(Entry(kAddress), nullptr);
    // The marker is still in memory, as it must be while the entry lives.
    EXPECT_NE(HostWord(kAddress), firstWord);

    device->ClearCalls();
    Run(Bp(0x52, 1u << 14));
    EXPECT_EQ(frameCount, 121);
    EXPECT_EQ(Entry(kAddress), nullptr);
    // The original word returns when the entry goes, so the program finds its own data where the
    // marker had been.
    EXPECT_EQ(HostWord(kAddress), firstWord);
    EXPECT_EQ(CountCalls("ReleaseTexture"), 1u);
    EXPECT_EQ(statistics.texturesAlive, 0);
}

// The ageing counterpart of the overwritten marker: the entry is dropped, but the saved word is
// written back only where memory still holds the marker. The bytes 1, 2, 3, 4 belong to the
// program and must survive.
TEST_F(TextureCacheTest, AgeingLeavesAWordThatNoLongerHoldsTheMarker)
{
    PokeRgb565Texture(kAddress, 4, 4);
    frameCount = 0;
    LoadTexture(0, kAddress, 4, 4, TexFormat::RGB565, 0, 0);
    PokeBytes(kAddress, {1, 2, 3, 4});
    frameCount = 21;
    AgeTextures();
    EXPECT_EQ(Entry(kAddress), nullptr);
    EXPECT_EQ(memory[kAddress], 1);
    EXPECT_EQ(memory[kAddress + 3], 4);
}

TEST_F(TextureCacheTest, EfbCopyGoesIntoARenderTargetStretchedFromTheBackBuffer)
{
    // x = 0, y = 0, w = 639, h = 479 on a 1280 x 960 back buffer.
    OpenWithWindow(1280, 960);
    // Taken after the window is opened, because opening makes surfaces of its own. The later
    // comparison shows that the copy gave back the surfaces it fetched.
    const int surfaces = device->LiveSurfaces();
    // The origin, size and destination address must be in their registers before 0x52 is written,
    // since that write starts the copy. Width and height are stored less one.
    Run(Join({Bp(0x49, 0), Bp(0x4A, 639 | 479 << 10), Bp(0x4B, kAddress / 32)}));
    device->ClearCalls();
    // With bit 14 clear the copy goes to a texture. The ageing test sets that bit to get a display
    // copy and a frame end instead.
    Run(Bp(0x52, 0));

    EXPECT_EQ(CallsStartingWith("CreateTexture"), std::vector<std::string>{"CreateTexture(512, 512, 1, 0x1, 21, 0)"});
    const TextureEntry* entry = Entry(kAddress);
    ASSERT_NE(entry, nullptr);
    // The flag sets the entry apart from decoded textures: its contents come from the device, so
    // it has no marker in memory and is not aged.
    EXPECT_TRUE(entry->keep);
    EXPECT_EQ(entry->marker, 0u);
    ASSERT_EQ(device->Stretches().size(), 1u);
    const gfx::RecordingDevice::Stretch& stretch = device->Stretches()[0];
    EXPECT_EQ(stretch.source, device->BackBuffer());
    ASSERT_TRUE(stretch.hasSourceRect);
    EXPECT_EQ(stretch.sourceRect.left, 0);
    EXPECT_EQ(stretch.sourceRect.top, 0);
    // The back buffer is twice 640 x 480 in both directions, so the register values are doubled:
    // 639 * 2 = 1278 and 479 * 2 = 958.
    EXPECT_EQ(stretch.sourceRect.right, 1278);
    EXPECT_EQ(stretch.sourceRect.bottom, 958);
    EXPECT_EQ(stretch.destination, device->TextureLevelSurface(entry->texture, 0));
    // Without a destination rectangle the source is stretched over the whole 512 x 512 target,
    // whatever its own size and shape.
    EXPECT_FALSE(stretch.hasDestinationRect);
    EXPECT_EQ(stretch.filter, uint32_t(gfx::TEXF_NONE));
    EXPECT_EQ(device->LiveSurfaces(), surfaces);
    // Emulated memory is not touched by a copy.
    EXPECT_EQ(HostWord(kAddress), 0u);
}

// Reusing the target avoids creating a texture for each repeated copy, and a map that already has
// it bound keeps a valid pointer. The second rectangle has another size, which does not matter
// because the target has a fixed size.
TEST_F(TextureCacheTest, ALaterCopyToTheSameAddressReusesItsTarget)
{
    CopyEfbToTexture(kAddress, {0, 0, 640, 480});
    const gfx::Texture* target = Entry(kAddress)->texture;
    frameCount = 55;
    device->ClearCalls();
    CopyEfbToTexture(kAddress, {10, 20, 330, 260});
    EXPECT_EQ(CountCalls("CreateTexture"), 0u);
    EXPECT_EQ(Entry(kAddress)->texture, target);
    EXPECT_EQ(Entry(kAddress)->lastUsedFrame, 55);
    ASSERT_FALSE(device->Stretches().empty());
    // The last stretch is the one of interest, so the first copy does not disturb the check.
    EXPECT_EQ(device->Stretches().back().destination, device->TextureLevelSurface(target, 0));
    EXPECT_EQ(device->Stretches().back().sourceRect.left, 10);
    EXPECT_EQ(device->Stretches().back().sourceRect.bottom, 260);
}

// Frame 1000 is far past the age limit and the first word has been overwritten. Either would end a
// decoded texture's entry, yet this one must stay, because decoding from memory could not bring
// the copied image back.
TEST_F(TextureCacheTest, EfbCopiesAreNeverAgedNorComparedWithMemory)
{
    frameCount = 3;
    CopyEfbToTexture(kAddress, {0, 0, 640, 480});
    const gfx::Texture* target = Entry(kAddress)->texture;
    PokeBytes(kAddress, {0xAB, 0xCD, 0xEF, 0x01});
    frameCount = 1000;
    AgeTextures();
    ASSERT_NE(Entry(kAddress), nullptr);

    device->ClearCalls();
    // The load asks for a 16 x 16 I8 texture, but the copy at that address is bound as it is.
    LoadTexture(2, kAddress, 16, 16, TexFormat::I8, 0, 0);
    EXPECT_EQ(CountCalls("CreateTexture"), 0u);
    EXPECT_EQ(device->BoundTexture(2), target);
    EXPECT_EQ(Entry(kAddress)->lastUsedFrame, 1000);
    // The load writes no marker for such an entry, so the byte the program stored is unchanged.
    EXPECT_EQ(memory[kAddress], 0xAB);
}

// The address changes from a decoded texture to a copy. The old texture is released, and since its
// marker is still in place the saved word goes back before the entry is lost; otherwise the marker
// would stay in the program's memory with nothing left to remove it.
TEST_F(TextureCacheTest, ACopyOverADecodedTextureReplacesItAndGivesTheWordBack)
{
    PokeRgb565Texture(kAddress, 4, 4);
    const uint32_t firstWord = HostWord(kAddress);
    LoadTexture(0, kAddress, 4, 4, TexFormat::RGB565, 0, 0);
    device->ClearCalls();
    CopyEfbToTexture(kAddress, {0, 0, 640, 480});
    EXPECT_EQ(CountCalls("ReleaseTexture"), 1u);
    EXPECT_EQ(CallsStartingWith("CreateTexture"), std::vector<std::string>{"CreateTexture(512, 512, 1, 0x1, 21, 0)"});
    EXPECT_TRUE(Entry(kAddress)->keep);
    EXPECT_EQ(HostWord(kAddress), firstWord);
    EXPECT_EQ(statistics.texturesAlive, 1);
}

// A failed copy must not leave a keep entry behind, because later loads would bind its null
// texture for good and not look at memory. A failed decode is treated differently and does keep
// its entry.
TEST_F(TextureCacheTest, ACopyWithoutARenderTargetLeavesNoEntry)
{
    device->FailTextureCreation(true);
    CopyEfbToTexture(kAddress, {0, 0, 640, 480});
    EXPECT_EQ(Entry(kAddress), nullptr);
    EXPECT_TRUE(device->Stretches().empty());
    device->FailTextureCreation(false);
    // The address then loads from memory like any other.
    PokeRgb565Texture(kAddress, 4, 4);
    LoadTexture(0, kAddress, 4, 4, TexFormat::RGB565, 0, 0);
    ASSERT_NE(Entry(kAddress), nullptr);
    EXPECT_FALSE(Entry(kAddress)->keep);
}

// The back buffer here is 640 x 480, so right and bottom are cut from 1300 and 900 to 640 and 480,
// while left and top already lie inside.
TEST_F(TextureCacheTest, ACopyRectangleOutsideTheBackBufferIsCutToIt)
{
    CopyEfbToTexture(kAddress, {600, 400, 1300, 900});
    ASSERT_EQ(device->Stretches().size(), 1u);
    const gfx::Rect& rect = device->Stretches()[0].sourceRect;
    EXPECT_EQ(rect.left, 600);
    EXPECT_EQ(rect.top, 400);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);

    // Nothing left of it: the target is made, nothing is stretched.
    CopyEfbToTexture(kAddress + 32, {700, 0, 800, 100});
    EXPECT_NE(Entry(kAddress + 32), nullptr);
    EXPECT_EQ(device->Stretches().size(), 1u);
}

// The entry and its marker are kept with a null texture, so the failure is remembered. Creation is
// not tried again at each load but waits until the marker is overwritten or the entry goes.
TEST_F(TextureCacheTest, AFailedCreationIsKeptAndBoundAsNull)
{
    PokeRgb565Texture(kAddress, 4, 4);
    device->FailTextureCreation(true);
    LoadTexture(1, kAddress, 4, 4, TexFormat::RGB565, 0, 0);
    device->FailTextureCreation(false);
    ASSERT_NE(Entry(kAddress), nullptr);
    EXPECT_EQ(Entry(kAddress)->texture, nullptr);
    EXPECT_EQ(CallsStartingWith("SetTexture").back(), "SetTexture(1, null)");
    device->ClearCalls();
    // Creation would succeed by now, which makes the missing CreateTexture call proof that the
    // load was a hit.
    LoadTexture(1, kAddress, 4, 4, TexFormat::RGB565, 0, 0);
    EXPECT_EQ(CountCalls("CreateTexture"), 0u);
    EXPECT_EQ(CallsStartingWith("SetTexture"), std::vector<std::string>{"SetTexture(1, null)"});
    EXPECT_EQ(statistics.texturesCreated, 0);
}

// An entry is kept for these as well, so a texture that cannot be decoded is examined once and
// then found by its marker like any other.
TEST_F(TextureCacheTest, UndefinedFormatsAndOversizedTexturesCreateNothingAndBindNull)
{
    struct Case {
        uint32_t width, height, format;
    };
    // The sizes lie past 1024 in width, in height and in both. In the last case rounding up would
    // wrap in 32 bits: 0xFFFFFFFF + 3 is 2, so a check made after the rounding could take the
    // texture for an empty or small one.
    const Case cases[] = {{8, 8, 7}, {8, 8, 11}, {8, 8, 15}, {2048, 8, TexFormat::I8}, {8, 1025, TexFormat::RGBA8},
                          {0xFFFFFFFF, 0xFFFFFFFF, TexFormat::RGBA8}};
    uint32_t address = 0x400000;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.width << " x " << testCase.height << ", format " << testCase.format);
        device->ClearCalls();
        LoadTexture(0, address, testCase.width, testCase.height, testCase.format, 0, 0);
        EXPECT_EQ(CountCalls("CreateTexture"), 0u);
        ASSERT_NE(Entry(address), nullptr);
        EXPECT_EQ(Entry(address)->texture, nullptr);
        EXPECT_EQ(CallsStartingWith("SetTexture").back(), "SetTexture(0, null)");
        // The marker is written even though nothing was decoded, and the next load at the address
        // relies on it.
        EXPECT_EQ(HostWord(address), Entry(address)->marker);
        address += 0x100000;
    }
}

// Emulated memory ends at 0x2000000: a texture whose blocks run past the end
// reads on from the start, and the marker wraps byte by byte.
TEST_F(TextureCacheTest, TexelsAndTheMarkerPastTheEndOfMemoryWrapToItsStart)
{
    // An 8 x 4 RGBA8 texture: two blocks of 64 bytes; the first starts 32
    // bytes before the end, so its green-blue half and the second block come
    // from the start of memory.
    const uint32_t address = kRamSize - 32;
    PokeBytes(address, {0x80, 0x11});            // texel 0: alpha, red
    PokeBytes(0, {0x22, 0x33});                  // texel 0: green, blue
    PokeBytes(32, {0x40, 0x44});                 // second block, texel 0: alpha, red
    PokeBytes(64, {0x55, 0x66});                 // its green and blue
    LoadTexture(0, address, 8, 4, TexFormat::RGBA8, 0, 0);
    const TextureEntry* entry = Entry(address);
    ASSERT_NE(entry, nullptr);
    // Alpha and red come from the last 32 bytes of memory and green and blue from offset 0, so
    // this one pixel shows that the wrap happens inside a block.
    EXPECT_EQ(device->TexturePixel(entry->texture, 0, 0, 0), 0x80112233u);
    EXPECT_EQ(device->TexturePixel(entry->texture, 0, 4, 0), 0x40445566u);

    // A marker on the last two bytes: the saved word and the marker take two
    // bytes from the end and two from the start.
    const uint32_t lastBytes = kRamSize - 2;
    PokeBytes(lastBytes, {0xA1, 0xA2});
    PokeBytes(0, {0xA3, 0xA4});
    // HostWord wraps as well, so this is the word made of 0xA1, 0xA2, 0xA3 and 0xA4 from both ends
    // of memory.
    const uint32_t firstWord = HostWord(lastBytes);
    frameCount = 0;
    LoadTexture(0, lastBytes, 4, 4, TexFormat::I8, 0, 0);
    const TextureEntry* wrapped = Entry(lastBytes);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->savedWord, firstWord);
    EXPECT_EQ(HostWord(lastBytes), wrapped->marker);
    device->ClearCalls();
    LoadTexture(0, lastBytes, 4, 4, TexFormat::I8, 0, 0);
    EXPECT_EQ(CountCalls("CreateTexture"), 0u) << "the wrapped marker was not found again";
    // An age of 21 frames releases the entry, which makes the saved word go back across the end of
    // memory, two bytes at each end.
    frameCount = 21;
    AgeTextures();
    EXPECT_EQ(memory[kRamSize - 2], 0xA1);
    EXPECT_EQ(memory[kRamSize - 1], 0xA2);
    EXPECT_EQ(memory[0], 0xA3);
    EXPECT_EQ(memory[1], 0xA4);
}

// Unlike ageing, shutting down does not write the saved words back, so memory keeps the marker.
// Both kinds of entry are present, a decoded texture and a copy, and both textures must be
// released.
TEST_F(TextureCacheTest, ShutdownReleasesEveryTextureAndLeavesTheMarkers)
{
    PokeRgb565Texture(kAddress, 4, 4);
    const int liveObjects = device->LiveObjects();
    LoadTexture(0, kAddress, 4, 4, TexFormat::RGB565, 0, 0);
    CopyEfbToTexture(kAddress + 0x100, {0, 0, 640, 480});
    // Copied out now, because the entry is gone after the shutdown.
    const uint32_t marker = Entry(kAddress)->marker;
    ASSERT_EQ(statistics.texturesAlive, 2);
    ASSERT_EQ(device->LiveObjects(), liveObjects + 2);

    ShutdownTextureCache();
    EXPECT_TRUE(textureCache.empty());
    EXPECT_EQ(device->LiveObjects(), liveObjects);
    EXPECT_EQ(statistics.texturesAlive, 0);
    EXPECT_EQ(HostWord(kAddress), marker);
    // Without the decode buffer nothing can be decoded.
    LoadTexture(0, kAddress + 0x1000, 4, 4, TexFormat::RGB565, 0, 0);
    // The entry exists but has no texture, so the load took the same path as a texture that cannot
    // be decoded.
    EXPECT_EQ(Entry(kAddress + 0x1000)->texture, nullptr);

    // Close and open again: an empty cache that decodes again.
    Close();
    EXPECT_TRUE(textureCache.empty());
    Open();
    LoadTexture(0, kAddress, 4, 4, TexFormat::RGB565, 0, 0);
    ASSERT_NE(Entry(kAddress), nullptr);
    EXPECT_NE(Entry(kAddress)->texture, nullptr);
    // Memory still holds the marker from before, but the new cache has no entry for it. It is
    // therefore taken as ordinary texel data and saved like any other first word.
    EXPECT_EQ(Entry(kAddress)->savedWord, marker);
}

// The draw itself has to load the dirty map; the test does not call SetupTextures.
TEST_F(TextureCacheTest, ADrawBindsItsTexturesBeforeItsShaders)
{
    // Describes a vertex of three one-byte coordinates, which is why the draw below carries nine
    // bytes for three vertices, and loads a 3 x 4 identity matrix.
    Run(Join({Cp(0x50, DescriptorLow(1)), Cp(0x60, 0), Cp(0x70, VatA({1, 0, 0})),
              XfFloats(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0})}));
    PokeRgb565Texture(kAddress, 4, 4);
    SetTextureRegisters(0, kAddress, 4, 4, TexFormat::RGB565);
    device->ClearCalls();
    Run(Join({DrawHeader(0x90, 3), Bytes{0, 0, 0, 1, 1, 1, 2, 2, 2}}));

    std::vector<std::string> order;
    // Reduces the recorded calls to the four kinds whose order matters. The bracket in the first
    // name keeps out other calls that merely begin with SetTexture.
    for (const std::string& call : device->Calls())
        for (const char* name : {"SetTexture(", "SetPixelShader", "SetVertexShader", "DrawIndexedPrimitive"})
            if (call.rfind(name, 0) == 0)
                order.push_back(name);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "SetTexture(");
    EXPECT_EQ(order.back(), "DrawIndexedPrimitive");
    EXPECT_FALSE(bpRegisters.textureDirty[0]);
}

// Adds a dump folder of its own to the cache tests, so the presence or absence of files can be
// checked exactly.
class TextureDumpTest : public TextureCacheTest {
protected:
    void SetUp() override
    {
        TextureCacheTest::SetUp();
        // The process number keeps test processes that run at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() / ("vostrel-dumps-" + std::to_string(::getpid()));
        // A folder left by an earlier run with the same number would otherwise spoil the checks
        // for an empty folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        settings.DumpTextures = true;
        std::snprintf(settings.TexDumpPath, sizeof settings.TexDumpPath, "%s", folder.c_str());
    }
    void TearDown() override
    {
        // The base class finishes first, so the folder is removed once the plugin no longer needs
        // it.
        TextureCacheTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Builds the expected name independently of TextureDumpFileName. The number is padded to at
    // least four digits, as in txt_0007_14.png for number 7 and format 14.
    std::filesystem::path DumpPath(int32_t number, uint32_t format) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "txt_%04d_%u.png", int(number), format);
        return folder / name;
    }

    std::filesystem::path folder;
};

TEST_F(TextureDumpTest, NewTexturesAreWrittenAsPngFilesWithTheirAlpha)
{
    // The counter is read rather than assumed to be zero, and the checks are relative to it.
    const int32_t first = dumpCounter;
    // 4 x 4 IA8: alpha 0x80 intensity 0x40, then alpha 0 intensity 0xFF.
    for (uint32_t texel = 0; texel < 16; ++texel)
        PokeBytes(kAddress + 2 * texel, texel % 2 == 0 ? Bytes{0x80, 0x40} : Bytes{0x00, 0xFF});
    LoadTexture(0, kAddress, 4, 4, TexFormat::IA8, 0, 0);
    EXPECT_EQ(dumpCounter, first + 1);

    int width = 0, height = 0, channels = 0;
    // The last argument makes the loader return four channels in any case, while the channels
    // variable reports what the file holds. The check for 4 below therefore shows that alpha was
    // stored.
    unsigned char* pixels = stbi_load(DumpPath(first, TexFormat::IA8).c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << DumpPath(first, TexFormat::IA8);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(channels, 4);
    // The loader returns red, green, blue, alpha. The texture is a single block, so the order in
    // memory is also the order of the pixels. The second texel keeps its intensity 0xFF although
    // its alpha is 0.
    const unsigned char expected[2][4] = {{0x40, 0x40, 0x40, 0x80}, {0xFF, 0xFF, 0xFF, 0x00}};
    for (int texel = 0; texel < 16; ++texel)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(pixels[4 * texel + channel], expected[texel % 2][channel]) << texel << ", " << channel;
    stbi_image_free(pixels);

    // A hit writes nothing; the next new texture takes the next number.
    LoadTexture(0, kAddress, 4, 4, TexFormat::IA8, 0, 0);
    EXPECT_EQ(dumpCounter, first + 1);
    LoadTexture(0, kAddress + 0x1000, 8, 8, TexFormat::CMPR, 0, 0);
    EXPECT_TRUE(std::filesystem::exists(DumpPath(first + 1, TexFormat::CMPR)));
}

// The decoded rows are padded to 8 texels, two whole blocks. The file must hold 6, so the writer
// has to skip the padding at the end of each row.
TEST_F(TextureDumpTest, AWidthThatIsNotWholeBlocksIsWrittenAtItsOwnWidth)
{
    const int32_t first = dumpCounter;
    PokeRgb565Texture(kAddress, 6, 3);
    LoadTexture(0, kAddress, 6, 3, TexFormat::RGB565, 0, 0);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(DumpPath(first, TexFormat::RGB565).c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 3);
    // Texel (4, 0) is the first of the second block: blue.
    EXPECT_EQ(pixels[4 * 4 + 0], 0x00);
    // Offset 2 is the blue byte of the pixel.
    EXPECT_EQ(pixels[4 * 4 + 2], 0xFF);
    // Texel (0, 1) is red.
    EXPECT_EQ(pixels[4 * 6 + 0], 0xFF);
    // Row 1 starts after 6 pixels. If the padded width had been written, this offset would fall
    // inside row 0.
    EXPECT_EQ(pixels[4 * 6 + 2], 0x00);
    stbi_image_free(pixels);
}

// The file name, its separator and the terminator need at least 16 more characters, and 255 + 16
// is over 260. The dump is given up, but the number is still used and the texture is still made
// and usable.
TEST_F(TextureDumpTest, APathTooLongForAFileNameWritesNothing)
{
    // 255 characters of folder leave no room for the file name in 260.
    std::string longFolder = folder.string() + "/";
    longFolder.resize(255, 'x');
    std::snprintf(settings.TexDumpPath, sizeof settings.TexDumpPath, "%s", longFolder.c_str());
    const int32_t first = dumpCounter;
    PokeRgb565Texture(kAddress, 4, 4);
    LoadTexture(0, kAddress, 4, 4, TexFormat::RGB565, 0, 0);
    EXPECT_EQ(dumpCounter, first + 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    ASSERT_NE(Entry(kAddress), nullptr);
    EXPECT_NE(Entry(kAddress)->texture, nullptr);
}

// Two different failures, an undefined format and a refused creation, each use up a number, so
// gaps in the numbering are normal.
TEST_F(TextureDumpTest, ATextureThatCouldNotBeMadeTakesANumberAndWritesNothing)
{
    const int32_t first = dumpCounter;
    LoadTexture(0, kAddress, 8, 8, 7, 0, 0);
    device->FailTextureCreation(true);
    LoadTexture(0, kAddress + 0x1000, 4, 4, TexFormat::RGB565, 0, 0);
    device->FailTextureCreation(false);
    EXPECT_EQ(dumpCounter, first + 2);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(TextureDumpNameTest, NamesTakeTheFolderABackslashTheNumberAndTheFormat)
{
    char name[260];
    // The folder already ends in a backslash and still gets another one; the name is joined
    // without looking at how the folder ends.
    ASSERT_TRUE(TextureDumpFileName("C:\\", 0, TexFormat::CMPR, name, sizeof name));
    EXPECT_STREQ(name, "C:\\\\txt_0000_14.png");
    ASSERT_TRUE(TextureDumpFileName("D:\\dumps", 12345, TexFormat::I4, name, sizeof name));
    // Four digits are a minimum, so 12345 is written in full.
    EXPECT_STREQ(name, "D:\\dumps\\txt_12345_0.png");
    // One character short: refused, and nothing past the buffer is written.
    char small[20] = {};
    // The text is 17 characters long and needs 18 with its terminator. The mark sits just behind a
    // buffer of 17, where a terminator written one place too far would destroy it.
    small[17] = 'z';
    EXPECT_FALSE(TextureDumpFileName("C:", 1, 5, small, 17));
    EXPECT_EQ(small[17], 'z');
    EXPECT_TRUE(TextureDumpFileName("C:", 1, 5, small, 18));
    EXPECT_STREQ(small, "C:\\txt_0001_5.png");
}

}  // namespace
}  // namespace gxtest
