// The glow on the real Direct3D 9 (Wine's): frames of a dark background with
// a bright block or a dim one, drawn through the plugin with each Postprocess
// value and read back from their frame dumps. The values inside the block,
// far from it and in the blue channel (below the threshold everywhere) are
// worked out from the passes' blend equations:
// - bright part b = max(s - 160, 0) per channel;
// - each blur adds eight taps, weights 64 128 192 255 255 192 128 64 divided
//   by 2 (by 3 for the additive variant's horizontal blur), clamped at 255;
// - screen composite: glow x (255 - s) / 255 + s;
// - additive composite: glow + s x 0xCF / 255, clamped at 255.
#include "EffectHost.h"
#include "EffectScenes.h"
#include "FrameImages.h"

#include "config/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace effects {
namespace {

constexpr Box kBlock = {200, 140, 440, 340};
constexpr Rgb kBright = {250, 165, 120};
constexpr Rgb kDim = {160, 150, 100};
// The glow reaches less than this far past the block's edges.
constexpr int kGlowReach = 60;
constexpr int kGoldenTolerance = 3;
constexpr double kThreshold = 160;
constexpr double kFade = 207.0 / 255.0;
constexpr int kWeights[8] = {64, 128, 192, 255, 255, 192, 128, 64};

double TapGain(int divisor)
{
    int sum = 0;
    for (int weight : kWeights)
        sum += weight / divisor;
    return sum / 255.0;
}

// The glow inside an area that every tap of both blurs reads whole.
double FlatGlow(double scene, bool additive)
{
    const double vertical = std::min(255.0, std::max(0.0, scene - kThreshold) * TapGain(2));
    return std::min(255.0, vertical * TapGain(additive ? 3 : 2));
}

double Screen(double scene, double glow)
{
    return glow * (255.0 - scene) / 255.0 + scene;
}

double AddFaded(double scene, double glow)
{
    return std::min(255.0, glow + scene * kFade);
}

// A flat area's channel after the passes of the variant.
double FlatResult(int variant, double scene)
{
    switch (variant) {
    case 1: {
        const double first = AddFaded(scene, FlatGlow(scene, true));
        return Screen(first, FlatGlow(first, false));
    }
    case 2:
    case 3:
        return Screen(scene, FlatGlow(scene, false));
    default:
        return scene;
    }
}

bool NearBlock(int x, int y)
{
    return x >= kBlock.left - kGlowReach && x < kBlock.right + kGlowReach && y >= kBlock.top - kGlowReach &&
           y < kBlock.bottom + kGlowReach;
}

class GlowFrameTest : public ::testing::Test {
protected:
    // The second frame of the block with post-processing at the variant: the
    // first frame end makes the targets, the second frame is drawn into the
    // scene target, glows at its end and is dumped.
    static gfx::Image Frame(int32_t variant, Rgb blockColor, const std::string& name)
    {
        const std::string folder = FreshWorkFolder(name);
        const std::vector<ColoredBox> boxes = {{kBlock, blockColor}};
        EffectHost host;
        host.Run(SceneSetUp());
        // As the settings loaded again while open (GXConfigure) would.
        settings.Postprocess = variant;
        host.Run(FrameOfBoxes(boxes, 1));
        host.DumpFramesTo(folder);
        host.Run(FrameOfBoxes(boxes, 2));
        gfx::Image image;
        EXPECT_TRUE(ReadPngFile(DumpedFrame(folder, 1), &image)) << name;
        EXPECT_EQ(image.width, 640u);
        EXPECT_EQ(image.height, 480u);
        return image;
    }

    static void ExpectNear(Channels actual, double r, double g, double b, double tolerance, const std::string& what)
    {
        EXPECT_NEAR(actual.r, r, tolerance) << what;
        EXPECT_NEAR(actual.g, g, tolerance) << what;
        EXPECT_NEAR(actual.b, b, tolerance) << what;
    }

    // Inside the block and far from it the frame holds the flat results.
    static void ExpectFlatAreas(const gfx::Image& image, int variant, Rgb block, const std::string& what)
    {
        for (const auto& inside : {std::pair<int, int>{320, 240}, {270, 200}, {380, 290}})
            ExpectNear(PixelAt(image, inside.first, inside.second), FlatResult(variant, block.r),
                       FlatResult(variant, block.g), FlatResult(variant, block.b), 3,
                       what + " inside the block");
        for (const auto& outside : {std::pair<int, int>{40, 40}, {600, 440}, {100, 420}})
            ExpectNear(PixelAt(image, outside.first, outside.second), FlatResult(variant, kBackground.r),
                       FlatResult(variant, kBackground.g), FlatResult(variant, kBackground.b), 1,
                       what + " far from the block");
    }
};

TEST_F(GlowFrameTest, WithoutPostProcessingTheFrameIsTheScene)
{
    const gfx::Image plain = Frame(0, kBright, "plain_bright");
    ExpectNear(PixelAt(plain, 320, 240), kBright.r, kBright.g, kBright.b, 0, "block");
    ExpectNear(PixelAt(plain, 40, 40), kBackground.r, kBackground.g, kBackground.b, 0, "background");
    ExpectNear(PixelAt(plain, kBlock.left - 1, 240), kBackground.r, kBackground.g, kBackground.b, 0, "left of it");
}

TEST_F(GlowFrameTest, SecondVariantScreensAGlowAroundTheBrightParts)
{
    const gfx::Image plain = Frame(0, kBright, "plain_bright");
    const gfx::Image glow = Frame(2, kBright, "glow2_bright");
    ExpectFlatAreas(glow, 2, kBright, "variant 2");
    EXPECT_GT(PixelAt(glow, 320, 240).g, kBright.g + 8) << "the block itself glows";
    // Screening only brightens; blue is below the threshold everywhere, so it
    // keeps the scene's values; far from the block nothing changes.
    int brighterOutside = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Channels before = PixelAt(plain, x, y), after = PixelAt(glow, x, y);
            ASSERT_GE(after.r, before.r - 1) << x << ", " << y;
            ASSERT_GE(after.g, before.g - 1) << x << ", " << y;
            ASSERT_NEAR(after.b, before.b, 1) << "blue at " << x << ", " << y;
            if (!NearBlock(x, y))
                ASSERT_NEAR(after.r, before.r, 1) << "no glow this far out, at " << x << ", " << y;
            else if ((x < kBlock.left || x >= kBlock.right) && after.r > before.r + 8)
                ++brighterOutside;
        }
    }
    EXPECT_GT(brighterOutside, 2000) << "a halo around the block";
    // The halo fades with the distance from the block's edge.
    EXPECT_GT(PixelAt(glow, kBlock.left - 4, 240).r, PixelAt(glow, kBlock.left - 16, 240).r);
    EXPECT_GT(PixelAt(glow, kBlock.left - 16, 240).r, PixelAt(glow, kBlock.left - 40, 240).r - 1);
    EXPECT_GT(PixelAt(glow, kBlock.left - 4, 240).r, kBackground.r + 30);
    EXPECT_EQ(CompareWithGolden(glow, "glow2_bright", kGoldenTolerance), "");
}

TEST_F(GlowFrameTest, FirstVariantFadesTheSceneAddsAGlowAndScreensASecond)
{
    const gfx::Image plain = Frame(0, kBright, "plain_bright");
    const gfx::Image glow = Frame(1, kBright, "glow1_bright");
    ExpectFlatAreas(glow, 1, kBright, "variant 1");
    // Blue stays below the threshold through both passes: only the fade
    // of the additive composite changes it.
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3)
            ASSERT_NEAR(PixelAt(glow, x, y).b, PixelAt(plain, x, y).b * kFade, 1.01) << x << ", " << y;
    EXPECT_GT(PixelAt(glow, kBlock.left - 4, 240).r, FlatResult(1, kBackground.r) + 30) << "a halo";
    EXPECT_EQ(CompareWithGolden(glow, "glow1_bright", kGoldenTolerance), "");
}

TEST_F(GlowFrameTest, ThirdVariantIsTheSecondWithoutTheUnusedFade)
{
    // The darkening alpha only reaches the additive composite, which the
    // third variant does not use.
    const gfx::Image second = Frame(2, kBright, "glow2_bright");
    const gfx::Image third = Frame(3, kBright, "glow3_bright");
    ExpectFlatAreas(third, 3, kBright, "variant 3");
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const Channels a = PixelAt(second, x, y), b = PixelAt(third, x, y);
            ASSERT_NEAR(a.r, b.r, 1) << x << ", " << y;
            ASSERT_NEAR(a.g, b.g, 1) << x << ", " << y;
            ASSERT_NEAR(a.b, b.b, 1) << x << ", " << y;
        }
}

TEST_F(GlowFrameTest, DimFramesPassTheScreenVariantsUnchanged)
{
    const gfx::Image plain = Frame(0, kDim, "plain_dim");
    ExpectNear(PixelAt(plain, 320, 240), kDim.r, kDim.g, kDim.b, 0, "dim block");
    for (const int variant : {2, 3}) {
        const gfx::Image glow = Frame(variant, kDim, "glow" + std::to_string(variant) + "_dim");
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const Channels a = PixelAt(plain, x, y), b = PixelAt(glow, x, y);
                ASSERT_NEAR(a.r, b.r, 1) << "variant " << variant << " at " << x << ", " << y;
                ASSERT_NEAR(a.g, b.g, 1) << "variant " << variant << " at " << x << ", " << y;
                ASSERT_NEAR(a.b, b.b, 1) << "variant " << variant << " at " << x << ", " << y;
            }
    }
}

TEST_F(GlowFrameTest, DimFramesAreOnlyFadedByTheFirstVariant)
{
    const gfx::Image plain = Frame(0, kDim, "plain_dim");
    const gfx::Image glow = Frame(1, kDim, "glow1_dim");
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const Channels a = PixelAt(plain, x, y), b = PixelAt(glow, x, y);
            ASSERT_NEAR(b.r, a.r * kFade, 1.01) << x << ", " << y;
            ASSERT_NEAR(b.g, a.g * kFade, 1.01) << x << ", " << y;
            ASSERT_NEAR(b.b, a.b * kFade, 1.01) << x << ", " << y;
        }
    EXPECT_EQ(CompareWithGolden(glow, "glow1_dim", kGoldenTolerance), "");
}

}  // namespace
}  // namespace effects
