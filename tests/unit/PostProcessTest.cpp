// The glow against the recording device: the targets remembered at open and
// made, used and released as the Postprocess setting changes, the passes of
// each variant with their states, quads, weights and offsets, failed targets
// and the release at close.
#include "OverlayTestSupport.h"

#include "platform/SettingsStore.h"
#include "renderer/FrameEnd.h"
#include "renderer/PostProcess.h"
#include "textures/TextureCache.h"
#include "textures/TextureDecoder.h"

namespace gxtest {
namespace {

// Brightness of the eight blur taps, symmetric about the middle. ExpectBlur divides them by 2 or 3
// in integers: 255 becomes 127 or 85, and 64 becomes 32 or 21.
constexpr uint32_t kWeights[8] = {64, 128, 192, 255, 255, 192, 128, 64};

using Draws = std::vector<gfx::RecordingDevice::Draw>;

// Each test starts with an open 640 x 480 plugin and the glow off. The helpers describe the
// expected draws by their index in a frame, so a change in the number or order of the passes
// shifts every later index.
class PostProcessTest : public GxTest {
protected:
    // Turns post-processing on as a reload of the settings would; the next
    // frame end makes the targets, the one after runs the glow.
    void TurnOn(int32_t variant)
    {
        // Only the setting changes here; the frame end compares it with the targets it has. The
        // assertion below leaves just this helper, so the calling test carries on after a failure.
        settings.Postprocess = variant;
        EndOfFrame();
        ASSERT_TRUE(postProcess.targetsCreated);
    }

    // Both logs are cleared first, so the draws returned, and the calls a test reads afterwards,
    // belong to exactly one frame end and the start of the next frame.
    Draws FrameDraws()
    {
        device->ClearCalls();
        device->ClearDraws();
        EndOfFrame();
        return device->Draws();
    }

    // Render targets are compared by surface address, so the tests ask the device for level 0 of
    // the texture instead of keeping a surface.
    const gfx::Surface* SceneSurface() const { return device->TextureLevelSurface(postProcess.sceneTexture, 0); }
    const gfx::Surface* BlurSurface(int i) const { return device->TextureLevelSurface(postProcess.blurTextures[i], 0); }

    // Checks a full-target quad by two opposite corners of its four-vertex fan. Direct3D 9 puts
    // pixel centres on whole coordinates, so the quad is shifted by half a pixel: a 256-wide one
    // runs from -0.5 to 255.5. The texture range is always 1 wide, whatever offset uMin and vMin
    // add.
    static void ExpectQuad(const gfx::RecordingDevice::Draw& draw, const gfx::Texture* texture,
                           const gfx::Surface* target, float width, float height, uint32_t color, float uMin,
                           float vMin, const std::string& what)
    {
        EXPECT_EQ(draw.texture0, texture) << what;
        EXPECT_EQ(draw.renderTarget, target) << what;
        EXPECT_EQ(draw.type, uint32_t(gfx::PT_TRIANGLEFAN)) << what;
        const auto vertices = VerticesOf(draw);
        ASSERT_EQ(vertices.size(), 4u) << what;
        ExpectVertex(vertices[0], {-0.5f, -0.5f, 0, 1, color, uMin, vMin}, what);
        ExpectVertex(vertices[2], {width - 0.5f, height - 0.5f, 0, 1, color, uMin + 1, vMin + 1}, what);
    }

    // The eight taps of a blur from one target into the other.
    void ExpectBlur(const Draws& draws, size_t first, int from, bool vertical, uint32_t divisor,
                    const std::string& what)
    {
        // Tap i samples (i - 3.5) steps off centre, so horizontal offsets run from -0.028 to
        // 0.028. The vertical step is 4/3 of the horizontal one, which makes both 5.12 pixels on a
        // 640 x 480 picture.
        for (int i = 0; i < 8; ++i) {
            const float offset = (float(i) - 3.5f) * (vertical ? 0.0106666675f : 0.008f);
            // The weight fills all four colour bytes: 64 / 2 = 32 gives 0x20202020.
            const uint32_t weight = kWeights[i] / divisor;
            ExpectQuad(draws.at(first + size_t(i)), postProcess.blurTextures[from], BlurSurface(1 - from), 256, 256,
                       weight | weight << 8 | weight << 16 | weight << 24, vertical ? 0 : offset,
                       vertical ? offset : 0, what + " tap " + std::to_string(i));
        }
    }

    // One glow pass from draw index first: bright pass, blurs, composite.
    void ExpectGlowPass(const Draws& draws, size_t first, bool additive, bool darken, const std::string& what)
    {
        // A pass is 1 + 8 + 8 + 1 = 18 draws, which fixes the offsets 1, 9 and 17 used below.
        ExpectQuad(draws.at(first), postProcess.sceneTexture, BlurSurface(0), 256, 256, 0xA0A0A0A0, 0, 0,
                   what + " bright pass");
        // The first blur goes from texture 0 into 1 and the second from 1 back into 0, so the
        // composite finds the finished glow in texture 0.
        ExpectBlur(draws, first + 1, 0, true, 2, what + " vertical");
        // The divisor 3 makes the glow of the additive pass dimmer than that of the screen pass.
        ExpectBlur(draws, first + 9, 1, false, additive ? 3 : 2, what + " horizontal");
        // The darken flag lowers only the vertex alpha, to 207 of 255. It changes the scene's
        // colour where the composite uses source alpha as its destination factor, keeping about
        // 81% of it; a destination factor of one ignores it.
        ExpectQuad(draws.at(first + 17), postProcess.blurTextures[0], SceneSurface(), 640, 480,
                   darken ? 0xCFFFFFFF : 0xFFFFFFFF, 0, 0, what + " composite");
    }

    // Takes the texture explicitly for the frame that turns the glow off, when
    // postProcess.sceneTexture is already null by the time of the check.
    void ExpectCopyToBackBuffer(const gfx::RecordingDevice::Draw& draw, const gfx::Texture* scene)
    {
        ExpectQuad(draw, scene, device->BackBuffer(), 640, 480, 0xFFFFFFFF, 0, 0, "copy");
    }
    void ExpectCopyToBackBuffer(const gfx::RecordingDevice::Draw& draw)
    {
        ExpectCopyToBackBuffer(draw, postProcess.sceneTexture);
    }
};

TEST_F(PostProcessTest, OpenRemembersTheTargetsAndStaysOffWhateverIsStored)
{
    // The fixture has already opened the plugin, and settings are loaded on opening, so the stored
    // value must be written while it is closed.
    Close();
    platform::WriteSettingValue("Postprocess", "0x00000001");
    OpenWithWindow(640, 480);
    // Opening overrides the stored 1, so the glow can only be turned on while the plugin runs.
    EXPECT_EQ(settings.Postprocess, 0);
    EXPECT_FALSE(postProcess.targetsCreated);
    EXPECT_EQ(postProcess.savedRenderTarget, device->BackBuffer());
    EXPECT_EQ(postProcess.savedDepthSurface, device->DepthStencil());
    EXPECT_EQ(postProcess.savedTargetWidth, 640);
    EXPECT_EQ(postProcess.savedTargetHeight, 480);
    EXPECT_EQ(device->CurrentRenderTarget(), device->BackBuffer());
    EXPECT_EQ(device->RenderState(gfx::RS_ZENABLE), gfx::kTrue);
    EXPECT_EQ(device->LiveSurfaces(), 3) << "the back buffer, kept twice, and the depth surface";
}

TEST_F(PostProcessTest, TurningOnMakesTheTargetsAtTheNextFrameAndDrawsIntoTheScene)
{
    settings.Postprocess = 1;
    const Draws draws = FrameDraws();
    EXPECT_TRUE(draws.empty()) << "the frame that was drawn without targets has no glow";
    ASSERT_TRUE(postProcess.targetsCreated);
    // Usage 0x401 combines D3DUSAGE_RENDERTARGET with D3DUSAGE_AUTOGENMIPMAP, and format 21 is
    // D3DFMT_A8R8G8B8. The scene texture comes first, then the two blur textures.
    EXPECT_EQ(CallsStartingWith("CreateTexture"),
              (std::vector<std::string>{"CreateTexture(640, 480, 0, 0x401, 21, 0)",
                                        "CreateTexture(256, 256, 0, 0x401, 21, 0)",
                                        "CreateTexture(256, 256, 0, 0x401, 21, 0)"}));
    // Format 75 is D3DFMT_D24S8. The size matches the scene texture, since Direct3D 9 needs a
    // depth surface at least as large as the target it is used with.
    EXPECT_EQ(CallsStartingWith("CreateDepthStencilSurface"),
              std::vector<std::string>{"CreateDepthStencilSurface(640, 480, 75, 0, 0, keep)"});
    EXPECT_EQ(device->CurrentRenderTarget(), SceneSurface());
    EXPECT_EQ(device->CurrentDepthStencil(), postProcess.sceneDepth);
    const auto& calls = device->Calls();
    // The clear is searched for from BeginScene() onward, so one made before the scene would not
    // count.
    const auto begin = std::find(calls.begin(), calls.end(), "BeginScene()");
    const auto clear = std::find(begin, calls.end(), "Clear(3, 0x00000000, 1, 0)");
    ASSERT_NE(clear, calls.end()) << "the scene target is cleared once the scene has begun";
    EXPECT_EQ(*(clear - 3), "SetRenderTarget(0, surface)");
    EXPECT_EQ(*(clear - 2), "SetDepthStencilSurface(surface)");
    EXPECT_EQ(*(clear - 1), "SetRenderState(7, 1)");
    EXPECT_EQ(*(clear + 1), "SetVertexDeclaration(declaration)") << "the stream is bound after the target";
}

TEST_F(PostProcessTest, SecondVariantIsOneDarkeningScreenPassThenTheCopy)
{
    TurnOn(2);
    const Draws draws = FrameDraws();
    // Eighteen draws of one glow pass and the copy.
    ASSERT_EQ(draws.size(), 19u);
    ExpectGlowPass(draws, 0, false, true, "pass");
    ExpectCopyToBackBuffer(draws[18]);

    // The states, in order, as the passes set them.
    std::vector<std::string> expected = {
        "SetRenderState(22, 1)", "SetRenderState(7, 0)", "SetRenderState(28, 0)",
        "SetTextureStageState(0, 2, 2)", "SetTextureStageState(0, 3, 0)", "SetTextureStageState(0, 1, 4)",
        "SetTextureStageState(0, 5, 2)", "SetTextureStageState(0, 6, 0)", "SetTextureStageState(0, 4, 3)",
        // bright pass
        "SetTextureStageState(0, 1, 10)", "SetRenderState(27, 1)", "SetRenderState(19, 2)", "SetRenderState(20, 2)",
        "SetDepthStencilSurface(null)", "SetTexture(0, texture)", "SetRenderTarget(0, surface)",
        "SetSamplerState(0, 1, 3)", "SetSamplerState(0, 2, 3)", "SetSamplerState(0, 5, 2)",
        "SetSamplerState(0, 6, 2)", "SetSamplerState(0, 7, 2)", "Clear(1, 0x00000000, 1, 0)"};
    // Type 6 is a triangle fan of two triangles with 28-byte vertices, and format 0x144 is a
    // transformed position, a diffuse colour and one texture coordinate pair. Each quad sets this
    // again, so the sequence repeats for every tap.
    const std::vector<std::string> quad = {"SetPixelShader(null)", "SetVertexShader(null)",
                                           "SetVertexDeclaration(null)", "SetFVF(0x144)",
                                           "DrawPrimitiveUP(6, 2, 28)"};
    const auto addQuads = [&](int count) {
        for (int i = 0; i < count; ++i)
            expected.insert(expected.end(), quad.begin(), quad.end());
    };
    // The bright pass uses colour operation 10, D3DTOP_SUBTRACT, with the vertex colour 0xA0: a
    // channel of 200 leaves 40, and one of 160 or less leaves 0.
    addQuads(1);
    // Operation 4 is D3DTOP_MODULATE, so from here on the vertex colour multiplies the texture and
    // acts as the weight of each tap.
    expected.push_back("SetTextureStageState(0, 1, 4)");
    // Blending is still one plus one from the bright pass, so the taps add up in the target; each
    // blur has to clear it first or old contents would be added in.
    for (int blur = 0; blur < 2; ++blur) {
        expected.insert(expected.end(),
                        {"SetTexture(0, texture)", "SetRenderTarget(0, surface)", "Clear(1, 0x00000000, 1, 0)"});
        addQuads(8);
    }
    // composite: glow x (1 - scene) + scene
    expected.insert(expected.end(), {"SetTextureStageState(0, 1, 4)", "SetRenderState(19, 10)",
                                     "SetRenderState(20, 2)", "SetTexture(0, texture)", "SetRenderTarget(0, surface)"});
    // There is no clear before this quad, because the blend needs the scene already in the target.
    // A glow of 0.5 over a scene of 0.5 gives 0.5 * 0.5 + 0.5 = 0.75, so the sum cannot pass 1.
    addQuads(1);
    // Blending goes off and texture addressing returns from clamp (3) to wrap (1). Clamping was
    // needed because the blur offsets reach outside the texture.
    expected.insert(expected.end(), {"SetRenderState(27, 0)", "SetSamplerState(0, 1, 1)", "SetSamplerState(0, 2, 1)"});
    // the copy onto the back buffer
    expected.insert(expected.end(), {"SetRenderTarget(0, surface)", "SetDepthStencilSurface(surface)",
                                     "SetTexture(0, texture)", "SetRenderState(27, 0)"});
    // With blending off, the copy replaces whatever the back buffer held.
    addQuads(1);
    expected.insert(expected.end(), {"EndScene()", "Present()"});
    const auto& calls = device->Calls();
    ASSERT_GE(calls.size(), expected.size());
    // Only the start of the log is compared; the calls after Present() belong to the next frame.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(expected.size())), expected);
}

TEST_F(PostProcessTest, FirstVariantAddsAFadingGlowThenScreensASecondOne)
{
    TurnOn(1);
    const Draws draws = FrameDraws();
    // Two passes of 18 draws and the copy.
    ASSERT_EQ(draws.size(), 37u);
    ExpectGlowPass(draws, 0, true, true, "additive pass");
    // The second pass starts from the scene texture that the first has already composited into, so
    // its order matters to the picture.
    ExpectGlowPass(draws, 18, false, true, "screen pass");
    ExpectCopyToBackBuffer(draws[36]);
    // Destination factors: bright pass one, additive composite source alpha;
    // bright pass one, screen composite one.
    EXPECT_EQ(CallsStartingWith("SetRenderState(20,"),
              (std::vector<std::string>{"SetRenderState(20, 2)", "SetRenderState(20, 5)", "SetRenderState(20, 2)",
                                        "SetRenderState(20, 2)"}));
    // Source factors in the same order: the additive composite keeps factor one, and only the
    // screen composite changes to 10, D3DBLEND_INVDESTCOLOR.
    EXPECT_EQ(CallsStartingWith("SetRenderState(19,"),
              (std::vector<std::string>{"SetRenderState(19, 2)", "SetRenderState(19, 2)", "SetRenderState(19, 2)",
                                        "SetRenderState(19, 10)"}));
}

TEST_F(PostProcessTest, ThirdVariantScreensWithoutDarkening)
{
    TurnOn(3);
    const Draws draws = FrameDraws();
    ASSERT_EQ(draws.size(), 19u);
    // Same blend as the second variant, but with a composite alpha of 0xFF instead of 0xCF.
    ExpectGlowPass(draws, 0, false, false, "pass");
    ExpectCopyToBackBuffer(draws[18]);
}

TEST_F(PostProcessTest, TheSceneIsStretchedOverABackBufferOfAnySize)
{
    // Reopens the plugin, since the back buffer takes its size from the window at opening.
    OpenWithWindow(1280, 960);
    EXPECT_EQ(postProcess.savedTargetWidth, 1280);
    EXPECT_EQ(postProcess.savedTargetHeight, 960);
    TurnOn(3);
    const Draws draws = FrameDraws();
    ASSERT_EQ(draws.size(), 19u);
    ExpectQuad(draws[17], postProcess.blurTextures[0], SceneSurface(), 640, 480, 0xFFFFFFFF, 0, 0,
               "the composite stays at 640 x 480");
    // Only this last quad follows the window, with its far corner at 1279.5, 959.5.
    ExpectQuad(draws[18], postProcess.sceneTexture, device->BackBuffer(), 1280, 960, 0xFFFFFFFF, 0, 0, "copy");
}

TEST_F(PostProcessTest, OtherValuesOnlyCopyTheScene)
{
    // A nonzero value without a glow of its own still makes the targets, so the copy is needed for
    // the frame to reach the back buffer.
    TurnOn(4);
    const Draws draws = FrameDraws();
    ASSERT_EQ(draws.size(), 1u);
    ExpectCopyToBackBuffer(draws[0]);
    EXPECT_EQ(device->CurrentRenderTarget(), SceneSurface()) << "frames still go to the scene";
}

TEST_F(PostProcessTest, TurningOffCopiesTheFrameInProgressThenReleasesTheTargets)
{
    const int surfacesBefore = device->LiveSurfaces(), objectsBefore = device->LiveObjects();
    TurnOn(1);
    EXPECT_GT(device->LiveSurfaces(), surfacesBefore);
    // Kept before the frame end clears the field. The pointer is only compared with the one in the
    // recorded draw, never followed, as the texture is released by then.
    const gfx::Texture* scene = postProcess.sceneTexture;
    settings.Postprocess = 0;
    // The frame was drawn into the scene texture, so it must be copied out before that texture is
    // released.
    const Draws draws = FrameDraws();
    ASSERT_EQ(draws.size(), 1u) << "no glow: the passes follow the current value";
    ExpectCopyToBackBuffer(draws[0], scene);
    EXPECT_FALSE(postProcess.targetsCreated);
    EXPECT_EQ(postProcess.sceneTexture, nullptr);
    EXPECT_EQ(device->CurrentRenderTarget(), device->BackBuffer());
    EXPECT_EQ(device->CurrentDepthStencil(), device->DepthStencil());
    // Returning to the counts taken before TurnOn shows that no texture or surface reference is
    // left behind.
    EXPECT_EQ(device->LiveSurfaces(), surfacesBefore);
    EXPECT_EQ(device->LiveObjects(), objectsBefore);
    EXPECT_TRUE(FrameDraws().empty()) << "later frames are drawn into the back buffer directly";
    EXPECT_EQ(device->CurrentRenderTarget(), device->BackBuffer());
}

TEST_F(PostProcessTest, TargetsThatCannotBeMadeLeaveFramesInTheBackBuffer)
{
    const int surfacesBefore = device->LiveSurfaces(), objectsBefore = device->LiveObjects();
    // Makes the device refuse textures, so that turning the glow on fails at the next frame end.
    device->FailTextureCreation(true);
    settings.Postprocess = 2;
    EXPECT_TRUE(FrameDraws().empty());
    EXPECT_FALSE(postProcess.targetsCreated);
    EXPECT_EQ(postProcess.sceneDepth, nullptr) << "what was made is released again";
    EXPECT_EQ(device->CurrentRenderTarget(), device->BackBuffer());
    EXPECT_EQ(device->LiveSurfaces(), surfacesBefore);
    EXPECT_EQ(device->LiveObjects(), objectsBefore);
    // The setting is still 2, so this frame end tries and fails again, and frames must go on
    // reaching the back buffer.
    EXPECT_TRUE(FrameDraws().empty());

    device->FailTextureCreation(false);
    EndOfFrame();
    EXPECT_TRUE(postProcess.targetsCreated) << "tried again at each frame";
}

TEST_F(PostProcessTest, ReleasingPutsTheBackBufferBackAndReleasesEverySurfaceKept)
{
    const int objectsBefore = device->LiveObjects();
    TurnOn(2);
    device->ClearCalls();
    // Called directly instead of through Close, so that the device is still there to be examined.
    ReleasePostProcessing();
    // The back buffer and its depth surface are bound again before the textures go, so no released
    // surface stays set as a target. Surface releases do not appear in this log; the live count
    // below covers them.
    EXPECT_EQ(device->Calls(),
              (std::vector<std::string>{"SetRenderTarget(0, surface)", "SetDepthStencilSurface(surface)",
                                        "ReleaseTexture()", "ReleaseTexture()", "ReleaseTexture()"}));
    EXPECT_EQ(device->CurrentRenderTarget(), device->BackBuffer());
    EXPECT_EQ(device->CurrentDepthStencil(), device->DepthStencil());
    EXPECT_FALSE(postProcess.targetsCreated);
    EXPECT_EQ(postProcess.savedRenderTarget, nullptr);
    EXPECT_EQ(postProcess.savedDepthSurface, nullptr);
    // Opening left three references; the two held by postProcess, to the back buffer and the depth
    // surface, are gone.
    EXPECT_EQ(device->LiveSurfaces(), 1) << "only the renderer's own back-buffer reference";
    EXPECT_EQ(device->LiveObjects(), objectsBefore);
}

TEST_F(PostProcessTest, EfbClearsAndCopiesReachTheSceneTargetWhileItIsUsed)
{
    EXPECT_EQ(GetBackBufferSurface(), device->BackBuffer());
    TurnOn(2);
    EXPECT_EQ(GetBackBufferSurface(), SceneSurface());
    // A copy of the EFB into a texture reads the frame being drawn.
    Run(Join({Bp(0x49, 0), Bp(0x4A, 63u << 10 | 63u), Bp(0x4B, 0x300000 >> 5), Bp(0x52, 0)}));
    // The copy size is stored less one, so 63 and 63 ask for 64 x 64 pixels, and the address is
    // stored in units of 32 bytes. The write to 0x52 comes last because it starts the copy with
    // the values set before it.
    ASSERT_FALSE(device->Stretches().empty());
    EXPECT_EQ(device->Stretches().back().source, SceneSurface());
    settings.Postprocess = 0;
    EndOfFrame();
    EXPECT_EQ(GetBackBufferSurface(), device->BackBuffer());
}

TEST_F(PostProcessTest, TheOverlayIsDrawnOnTheBackBufferAfterTheGlow)
{
    TurnOn(2);
    settings.OverlayStats = true;
    const Draws draws = FrameDraws();
    // The first 19 draws are the glow and the copy, so anything beyond them is overlay text. Drawn
    // earlier, the text would be blurred with the scene or covered by the copy.
    ASSERT_GT(draws.size(), 19u);
    ExpectCopyToBackBuffer(draws[18]);
    for (size_t i = 19; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].texture0, textOverlay.fontTexture);
        EXPECT_EQ(draws[i].renderTarget, device->BackBuffer());
    }
}

TEST_F(PostProcessTest, TextureMapZeroIsBoundAgainAfterTheFrameEndTookStageZero)
{
    // An 8 x 4 RGB565 texture on map 0.
    constexpr uint32_t kTextureAddress = 0x200000;
    // 8 x 4 texels of two bytes each are 64 bytes.
    PokeBytes(kTextureAddress, Bytes(64, 0x5A));
    // Width and height are stored less one, hence 7 and 3, and the address is again in units of 32
    // bytes.
    Run(Join({Bp(0x88, 7u | 3u << 10 | TexFormat::RGB565 << 20), Bp(0x94, kTextureAddress / 32), Bp(0x98, 0)}));
    SetupTextures();
    const gfx::Texture* mapTexture = device->BoundTexture(0);
    ASSERT_NE(mapTexture, nullptr);

    // Each round has a different user of stage 0: variant 0 draws only the overlay text, variant 2
    // only the glow and the copy.
    for (const int32_t variant : {0, 2}) {
        settings.OverlayStats = variant == 0;
        if (variant)
            TurnOn(variant);
        EndOfFrame();
        EXPECT_NE(device->BoundTexture(0), mapTexture) << "variant " << variant;
        // The map's registers have not changed since the first call, so this fails if the setup
        // skips the bind on that ground alone. Getting the same pointer back also shows that the
        // texture is reused.
        SetupTextures();
        EXPECT_EQ(device->BoundTexture(0), mapTexture) << "the next draw binds the map's texture, variant " << variant;
    }
}

}  // namespace
}  // namespace gxtest
