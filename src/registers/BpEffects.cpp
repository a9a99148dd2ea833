// Device state that BP register writes set at once.
#include "registers/BpRegisters.h"

#include "config/Settings.h"
#include "plugin/FloatConversion.h"
#include "renderer/RendererState.h"

namespace {

constexpr float kOneOver255 = 1.0f / 255.0f;

const uint32_t kCullModes[4] = {gfx::CULL_NONE, gfx::CULL_CCW, gfx::CULL_CW, gfx::CULL_CCW};

const uint32_t kCompareFunctions[8] = {
    gfx::CMP_NEVER,   gfx::CMP_LESS,     gfx::CMP_EQUAL,        gfx::CMP_LESSEQUAL,
    gfx::CMP_GREATER, gfx::CMP_NOTEQUAL, gfx::CMP_GREATEREQUAL, gfx::CMP_ALWAYS,
};

// Codes 2 and 3 name the other side's colour: the destination's in this table, the source's in
// kDestFactors. The remaining codes are the same in both.
const uint32_t kSourceFactors[8] = {
    gfx::BLEND_ZERO,     gfx::BLEND_ONE,         gfx::BLEND_DESTCOLOR, gfx::BLEND_INVDESTCOLOR,
    gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, gfx::BLEND_DESTALPHA, gfx::BLEND_INVDESTALPHA,
};

const uint32_t kDestFactors[8] = {
    gfx::BLEND_ZERO,     gfx::BLEND_ONE,         gfx::BLEND_SRCCOLOR,  gfx::BLEND_INVSRCCOLOR,
    gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, gfx::BLEND_DESTALPHA, gfx::BLEND_INVDESTALPHA,
};

// Indexed by the register's wrap field; code 3 is treated like 1.
const uint32_t kWrapModes[4] = {gfx::TADDRESS_CLAMP, gfx::TADDRESS_WRAP, gfx::TADDRESS_MIRROR, gfx::TADDRESS_WRAP};

const uint32_t kMipFilters[4] = {gfx::TEXF_NONE, gfx::TEXF_POINT, gfx::TEXF_LINEAR, gfx::TEXF_LINEAR};

constexpr int kAllCulled = 3;
constexpr int kEfbOffset = 342;

// Needs a device. ApplyBpEffects returns early without one, before it reaches the functions that
// call this.
void SetRenderState(uint32_t state, uint32_t value)
{
    renderer.device->SetRenderState(state, value);
}

// Direct3D 9 has no mode that culls both windings, so mode 3 culls one of them and turns colour
// writes off for the other.
void ApplyGenMode(uint32_t value)
{
    const uint32_t cull = GenMode::CullMode(value);
    SetRenderState(gfx::RS_CULLMODE, kCullModes[cull]);
    SetRenderState(gfx::RS_COLORWRITEENABLE, cull == kAllCulled ? 0u : uint32_t(gfx::COLORWRITE_ALL));
}

void ApplyZMode(uint32_t value)
{
    if (ZMode::Enable(value)) {
        SetRenderState(gfx::RS_ZENABLE, gfx::kTrue);
        SetRenderState(gfx::RS_ZWRITEENABLE, ZMode::Update(value));
        SetRenderState(gfx::RS_ZFUNC, kCompareFunctions[ZMode::Function(value)]);
    } else {
        // The compare function can stay as it was: it is not used while depth testing is off, and
        // the enabling branch sets it again.
        SetRenderState(gfx::RS_ZENABLE, gfx::kFalse);
        SetRenderState(gfx::RS_ZWRITEENABLE, gfx::kFalse);
    }
}

// With blending off every channel is written, whatever the update bits say.
uint32_t ColorWriteMask(uint32_t cmode0)
{
    const bool blending = CMode0::BlendEnable(cmode0);
    uint32_t mask = 0;
    if (!blending || CMode0::AlphaUpdate(cmode0))
        mask |= gfx::COLORWRITE_ALPHA;
    if (!blending || CMode0::ColorUpdate(cmode0))
        mask |= gfx::COLORWRITE_RGB;
    return mask;
}

// Translates the whole register at once, because the write mask depends on the blend bit as well
// as on the two update bits.
void ApplyBlendMode(uint32_t value)
{
    SetRenderState(gfx::RS_ALPHABLENDENABLE, CMode0::BlendEnable(value));
    SetRenderState(gfx::RS_DITHERENABLE, CMode0::Dither(value));
    SetRenderState(gfx::RS_SRCBLEND, kSourceFactors[CMode0::SourceFactor(value)]);
    SetRenderState(gfx::RS_DESTBLEND, kDestFactors[CMode0::DestFactor(value)]);
    SetRenderState(gfx::RS_BLENDOP, CMode0::Subtract(value) ? gfx::BLENDOP_SUBTRACT : gfx::BLENDOP_ADD);
    SetRenderState(gfx::RS_COLORWRITEENABLE, ColorWriteMask(value));
}

void ApplyConstantAlpha(uint32_t value)
{
    // A field of 128 becomes 128 / 255, about 0.502, in the first component of constant 8.
    const float constant[4] = {float(CMode1::ConstantAlpha(value)) * kOneOver255, 0, 0, 0};
    renderer.device->SetPixelShaderConstantF(8, constant, 1);
}

// The scissor corners are offset by 342 and inclusive; the offset register
// moves the rectangle by twice its fields.
void ApplyScissorRegisters()
{
    // A write to either corner recomputes the whole rectangle from the stored registers. With an
    // offset field of 171, dx is 342 - 342 = 0; horizontal corners of 342 and 981 then give left 0
    // and right 981 - 342 + 1 = 640. The 1 turns the inclusive corner into an exclusive edge.
    const uint32_t* regs = bpRegisters.regs;
    const uint32_t topLeft = regs[BpReg::ScissorTopLeft];
    const uint32_t bottomRight = regs[BpReg::ScissorBottomRight];
    const uint32_t offset = regs[BpReg::ScissorOffset];
    const int32_t dx = 2 * int32_t(ScissorOffset::X(offset)) - kEfbOffset;
    const int32_t dy = 2 * int32_t(ScissorOffset::Y(offset)) - kEfbOffset;
    SetRenderState(gfx::RS_SCISSORTESTENABLE, gfx::kTrue);
    ApplyScissor({int32_t(Scissor::Horizontal(topLeft)) - kEfbOffset + dx,
                  int32_t(Scissor::Vertical(topLeft)) - kEfbOffset + dy,
                  int32_t(Scissor::Horizontal(bottomRight)) - kEfbOffset + dx + 1,
                  int32_t(Scissor::Vertical(bottomRight)) - kEfbOffset + dy + 1});
}

// Texture map t of registers 0x80 to 0xBF: maps 0 to 3 below 0xA0, 4 to 7 from it.
uint32_t TextureMapOf(uint32_t reg)
{
    // Registers come in groups of four, one for each map: 0x8A gives map 2, and 0xA9 gives 1 + 4 =
    // map 5.
    return (reg & 3) + (reg >= 0xA0 ? 4 : 0);
}

void ApplySamplerStates(uint32_t reg)
{
    const uint32_t map = TextureMapOf(reg);
    // Finds the map's first mode register, whichever of its mode registers was written: 0xA5 leads
    // to 0x80 + 1 + 0x20 = 0xA1.
    const uint32_t mode = bpRegisters.regs[0x80 + (reg & 3) + (reg >= 0xA0 ? 0x20 : 0)];
    uint32_t minFilter = TexMode0::MinLinear(mode) ? gfx::TEXF_LINEAR : gfx::TEXF_POINT;
    uint32_t magFilter = TexMode0::MagLinear(mode) ? gfx::TEXF_LINEAR : gfx::TEXF_POINT;
    uint32_t mipFilter = kMipFilters[TexMode0::MipMode(mode)];
    // Overrides the mip filter too, so a texture whose register asks for no mipmapping also gets
    // linear mip filtering.
    if (settings.ForceFiltering)
        minFilter = magFilter = mipFilter = gfx::TEXF_LINEAR;
    gfx::Device* device = renderer.device;
    device->SetSamplerState(map, gfx::SAMP_MINFILTER, minFilter);
    device->SetSamplerState(map, gfx::SAMP_MAGFILTER, magFilter);
    device->SetSamplerState(map, gfx::SAMP_MIPFILTER, mipFilter);
    device->SetSamplerState(map, gfx::SAMP_MAXANISOTROPY, 8);
    device->SetSamplerState(map, gfx::SAMP_ADDRESSU, kWrapModes[TexMode0::WrapS(mode)]);
    device->SetSamplerState(map, gfx::SAMP_ADDRESSV, kWrapModes[TexMode0::WrapT(mode)]);
}

// An 11-bit two's-complement colour component over 255.
float TevComponent(uint32_t field)
{
    // The left shift drops everything above bit 10 and puts that bit in the sign position; the
    // right shift copies it back down. So 0x7FF becomes -1 and 0x400 becomes -1024, about -4.02
    // after scaling. Components can therefore lie well outside 0 to 1.
    const int32_t signedField = int32_t(field << 21) >> 21;
    return float(signedField) * kOneOver255;
}

void ApplyTevRegister(uint32_t reg)
{
    // Two neighbouring registers form one colour: 0xE5 gives pair 2, which is read from 0xE4 and
    // 0xE5.
    const uint32_t pair = (reg >> 1) & 3;
    const uint32_t low = bpRegisters.regs[0xE0 + 2 * pair];
    const uint32_t high = bpRegisters.regs[0xE1 + 2 * pair];
    // The low register holds red and alpha, the high one blue and green, so the fields are picked
    // crosswise to get red, green, blue, alpha.
    const float color[4] = {
        TevComponent(TevRegister::LowerField(low)),
        TevComponent(TevRegister::UpperField(high)),
        TevComponent(TevRegister::LowerField(high)),
        TevComponent(TevRegister::UpperField(low)),
    };
    // A bit in the high register chooses between two banks of four constants, 0 to 3 and 4 to 7.
    // Constants 8 and 9 are used by ApplyConstantAlpha and ApplyAlphaCompare.
    renderer.device->SetPixelShaderConstantF(TevRegister::Konstant(high) ? 4 + pair : pair, color, 1);
}

constexpr int32_t kPixelShaderAlphaTestLevel = 3;
constexpr uint32_t kCompareAlways = 7;

// Below shader version 3 the device's own alpha test is set from the first comparison and its
// reference, and is switched off when that comparison always passes. From version 3 on, both
// references go to pixel shader constant 9 instead, scaled to the 0 to 1 range of shader colours.
void ApplyAlphaCompare(uint32_t value)
{
    if (settings.PShaderVersion < kPixelShaderAlphaTestLevel) {
        const uint32_t compare = AlphaCompare::Compare0(value);
        SetRenderState(gfx::RS_ALPHATESTENABLE, compare != kCompareAlways);
        SetRenderState(gfx::RS_ALPHAFUNC, kCompareFunctions[compare]);
        SetRenderState(gfx::RS_ALPHAREF, AlphaCompare::Ref0(value));
    } else {
        const float refs[4] = {float(AlphaCompare::Ref0(value)) * kOneOver255,
                               float(AlphaCompare::Ref1(value)) * kOneOver255, 0, 0};
        renderer.device->SetPixelShaderConstantF(9, refs, 1);
    }
}

// Registers 0x90 to 0x93 and 0xB0 to 0xB3 are left out here and in IsTextureMode, so writing them
// neither marks a texture dirty nor touches a sampler.
bool IsTextureImageOrPalette(uint32_t reg)
{
    return (reg >= 0x88 && reg <= 0x8F) || (reg >= 0x94 && reg <= 0x9F) || (reg >= 0xA8 && reg <= 0xAF) ||
           (reg >= 0xB4 && reg <= 0xBF);
}

bool IsTextureMode(uint32_t reg)
{
    return (reg >= 0x80 && reg <= 0x87) || (reg >= 0xA0 && reg <= 0xA7);
}

}  // namespace

// Takes a rectangle in unscaled frame buffer pixels and scales it to the render target: a right
// edge of 640 at a scale of 1.5 becomes 960. TruncateToInt keeps products that do not fit an
// integer defined.
void ApplyScissor(const gfx::Rect& rect)
{
    const gfx::Rect scaled = {
        TruncateToInt(float(rect.left) * renderer.efbScaleX),
        TruncateToInt(float(rect.top) * renderer.efbScaleY),
        TruncateToInt(float(rect.right) * renderer.efbScaleX),
        TruncateToInt(float(rect.bottom) * renderer.efbScaleY),
    };
    // An inverted rectangle, which can arise between the writes of two corners, is dropped and the
    // previous scissor stays. One with equal edges is passed on.
    if (renderer.device && scaled.right >= scaled.left && scaled.bottom >= scaled.top)
        renderer.device->SetScissorRect(scaled);
}

// Reads the new value from bpRegisters.regs, so the register must be stored before this call. A
// zero in changed skips general mode, depth, blend, fog colour and alpha compare, whose states
// would only be repeated; the other effects run at every write.
void ApplyBpEffects(uint32_t reg, uint32_t changed)
{
    // Texture images and palettes are reloaded before the next draw, device or
    // not.
    if (IsTextureImageOrPalette(reg)) {
        // Set even when the value is unchanged, so rewriting the same register still requests a
        // reload.
        bpRegisters.textureDirty[TextureMapOf(reg)] = true;
        return;
    }
    if (!renderer.device)
        return;
    const uint32_t value = bpRegisters.regs[reg];
    switch (reg) {
    case BpReg::GenMode:
        if (changed)
            ApplyGenMode(value);
        return;
    case BpReg::ScissorTopLeft:
    case BpReg::ScissorBottomRight:
        ApplyScissorRegisters();
        return;
    case BpReg::ZMode:
        if (changed)
            ApplyZMode(value);
        return;
    case BpReg::CMode0:
        if (changed)
            ApplyBlendMode(value);
        return;
    case BpReg::CMode1:
        ApplyConstantAlpha(value);
        return;
    // Only the odd register of a pair uploads the colour, so the even one has to be written first.
    // The upload ignores changed, because the even register may have a new value while this one is
    // the same.
    case 0xE1:
    case 0xE3:
    case 0xE5:
    case 0xE7:
        ApplyTevRegister(reg);
        return;
    case BpReg::FogColor:
        if (changed)
            SetRenderState(gfx::RS_FOGCOLOR, value);
        return;
    case BpReg::AlphaCompare:
        if (changed)
            ApplyAlphaCompare(value);
        return;
    default:
        break;
    }
    if (IsTextureMode(reg))
        ApplySamplerStates(reg);
}
