// The glow passes at the frame end. Every pass is a screen quad through
// texture stage 0, whose alpha is the quad's vertex alpha:
// - bright pass: the scene minus 160/255 per channel, into blur 0;
// - vertical blur: eight weighted taps of blur 0 added into blur 1;
// - horizontal blur: eight taps of blur 1 added into blur 0;
// - composite: blur 0 over the scene, added to the scene faded by the quad's
//   alpha, or screened onto it (glow x (1 - scene) + scene).
// Then the scene is stretched onto the back buffer.
#include "renderer/PostProcess.h"

#include "config/Settings.h"
#include "renderer/RendererState.h"
#include "renderer/TextOverlay.h"

namespace {

constexpr int kTapCount = 8;
constexpr uint32_t kTapWeights[kTapCount] = {64, 128, 192, 255, 255, 192, 128, 64};
constexpr float kTapCentre = 3.5f;
// Distances between taps in texture coordinates.
constexpr float kVerticalTapStep = 0.0106666675f;
constexpr float kHorizontalTapStep = 0.008f;

// The bright pass subtracts this colour; its alpha is the quad's.
constexpr uint32_t kBrightThreshold = 0xA0A0A0A0;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
// Composite colour when darkening: the additive composite keeps the scene at
// 0xCF / 255 of its brightness.
constexpr uint32_t kDarkenedWhite = 0xCFFFFFFF;

constexpr float kBlurSize = float(kBlurTargetSize);

// A colour whose four bytes are all the weight.
uint32_t WeightColor(uint32_t weight)
{
    return weight * 0x01010101u;
}

void ClearTarget()
{
    renderer.device->Clear(gfx::CLEAR_TARGET, 0, 1.0f, 0);
}

void SetBlend(uint32_t source, uint32_t destination)
{
    renderer.device->SetRenderState(gfx::RS_SRCBLEND, source);
    renderer.device->SetRenderState(gfx::RS_DESTBLEND, destination);
}

void SetSamplerAddress(uint32_t mode)
{
    renderer.device->SetSamplerState(0, gfx::SAMP_ADDRESSU, mode);
    renderer.device->SetSamplerState(0, gfx::SAMP_ADDRESSV, mode);
}

void BrightPass()
{
    gfx::Device* device = renderer.device;
    device->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SUBTRACT);
    device->SetRenderState(gfx::RS_ALPHABLENDENABLE, gfx::kTrue);
    SetBlend(gfx::BLEND_ONE, gfx::BLEND_ONE);
    device->SetDepthStencilSurface(nullptr);
    device->SetTexture(0, postProcess.sceneTexture);
    device->SetRenderTarget(0, postProcess.blurSurfaces[0]);
    SetSamplerAddress(gfx::TADDRESS_CLAMP);
    device->SetSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    device->SetSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
    device->SetSamplerState(0, gfx::SAMP_MIPFILTER, gfx::TEXF_LINEAR);
    ClearTarget();
    DrawScreenQuad(0, 0, kBlurSize, kBlurSize, kBrightThreshold, 0, 0, 1, 1);
}

// Eight taps of one blur target added into the other, each shifted along
// one axis and weighted by the table divided by divisor.
void BlurPass(int from, bool vertical, float step, uint32_t divisor)
{
    gfx::Device* device = renderer.device;
    device->SetTexture(0, postProcess.blurTextures[from]);
    device->SetRenderTarget(0, postProcess.blurSurfaces[1 - from]);
    ClearTarget();
    for (int i = 0; i < kTapCount; ++i) {
        const uint32_t color = WeightColor(kTapWeights[i] / divisor);
        const float offset = (float(i) - kTapCentre) * step;
        if (vertical)
            DrawScreenQuad(0, 0, kBlurSize, kBlurSize, color, 0, offset, 1, 1 + offset);
        else
            DrawScreenQuad(0, 0, kBlurSize, kBlurSize, color, offset, 0, 1 + offset, 1);
    }
}

void Composite(bool additive, bool darken)
{
    gfx::Device* device = renderer.device;
    device->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
    if (additive)
        SetBlend(gfx::BLEND_ONE, gfx::BLEND_SRCALPHA);
    else
        SetBlend(gfx::BLEND_INVDESTCOLOR, gfx::BLEND_ONE);
    device->SetTexture(0, postProcess.blurTextures[0]);
    device->SetRenderTarget(0, postProcess.sceneSurface);
    DrawScreenQuad(0, 0, float(kSceneTargetWidth), float(kSceneTargetHeight), darken ? kDarkenedWhite : kOpaqueWhite,
                   0, 0, 1, 1);
}

}  // namespace

void GlowPass(bool additive, bool darken)
{
    BrightPass();
    renderer.device->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
    BlurPass(0, true, kVerticalTapStep, 2);
    BlurPass(1, false, kHorizontalTapStep, additive ? 3 : 2);
    Composite(additive, darken);
    renderer.device->SetRenderState(gfx::RS_ALPHABLENDENABLE, gfx::kFalse);
    SetSamplerAddress(gfx::TADDRESS_WRAP);
}

void RunPostProcess()
{
    gfx::Device* device = renderer.device;
    if (!postProcess.targetsCreated || !device)
        return;
    device->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    device->SetRenderState(gfx::RS_ZENABLE, gfx::kFalse);
    device->SetRenderState(gfx::RS_FOGENABLE, gfx::kFalse);
    device->SetTextureStageState(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
    device->SetTextureStageState(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
    device->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
    device->SetTextureStageState(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
    device->SetTextureStageState(0, gfx::TSS_ALPHAARG2, gfx::TA_DIFFUSE);
    device->SetTextureStageState(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG2);

    switch (settings.Postprocess) {
    case 1:
        GlowPass(true, true);
        GlowPass(false, true);
        break;
    case 2:
        GlowPass(false, true);
        break;
    case 3:
        GlowPass(false, false);
        break;
    default:
        break;
    }

    device->SetRenderTarget(0, postProcess.savedRenderTarget);
    device->SetDepthStencilSurface(postProcess.savedDepthSurface);
    device->SetTexture(0, postProcess.sceneTexture);
    // Without a glow pass before it, blending is still what the frame left.
    device->SetRenderState(gfx::RS_ALPHABLENDENABLE, gfx::kFalse);
    DrawScreenQuad(0, 0, float(postProcess.savedTargetWidth), float(postProcess.savedTargetHeight), kOpaqueWhite, 0, 0,
                   1, 1);
}
