/*
 * Turns the XF channel controls, colours and lights into a setup that the block evaluation can use
 * without decoding registers again. The lit controls first request their light terms in a table,
 * equal requests sharing one entry. The requested terms are then numbered and loaded, and only
 * after that can each control copy the numbers of its terms. Channels with no lit control are
 * reduced to two bit masks over the packed vertex colour.
 */
#include "shading/Lighting.h"

#include "registers/XfMemory.h"
#include "shading/LightingPass.h"
#include "shading/TransformFields.h"
#include "shading/XfMatrices.h"

#include <cstddef>
#include <initializer_list>
#include <limits>

namespace {

// Light i takes 16 XF words from 0x600 + 16i: word 3 colour, 4 to 6 cosine
// attenuation, 7 to 9 distance attenuation, 10 to 12 position, 13 to 15
// direction.
constexpr uint32_t kLightBase = 0x600;
constexpr uint32_t kLightWords = 16;
static_assert(kLightBase + kLightWords * kLightCount <= kXfWordCount, "every light lies inside XF memory");

// Values of the control fields that get special treatment; other values take the default path.
constexpr uint32_t kDiffuseClamp = 2;
constexpr uint32_t kAttenuationSpecular = 1;
constexpr uint32_t kAttenuationSpot = 3;

constexpr uint32_t kArgbColorBits = 0x00FFFFFF;
constexpr uint32_t kArgbAlphaBits = 0xFF000000;

// ---- Set-up ----------------------------------------------------------------

// An XF colour register or light colour, 0xRRGGBBAA, in all lanes.
Components UnpackRgba(uint32_t word)
{
    return {Float4::Splat(float(RgbaWord::Blue(word)) * kByteToFloat), Float4::Splat(float(RgbaWord::Green(word)) * kByteToFloat),
            Float4::Splat(float(RgbaWord::Red(word)) * kByteToFloat), Float4::Splat(float(RgbaWord::Alpha(word)) * kByteToFloat)};
}

Components Uniform(float value)
{
    // Used for white and black where no register supplies the colour.
    return {Float4::Splat(value), Float4::Splat(value), Float4::Splat(value), Float4::Splat(value)};
}

uint32_t RgbaToArgb(uint32_t word)
{
    // Moves alpha from the lowest byte to the highest: 0x11223344 becomes 0x44112233.
    return RgbaWord::Alpha(word) << 24 | RgbaWord::Red(word) << 16 | RgbaWord::Green(word) << 8 | RgbaWord::Blue(word);
}

uint32_t LightWord(uint32_t light, uint32_t offset)
{
    // Word 10 of light 2, the first of its position, is at 0x600 + 32 + 10 = 0x62A.
    return kLightBase + kLightWords * light + offset;
}

Attenuation AttenuationOf(uint32_t control)
{
    switch (ChannelControl::AttenuationFunction(control)) {
    case kAttenuationSpecular:
        return Attenuation::kSpecular;
    case kAttenuationSpot:
        return Attenuation::kSpot;
    default:
        return Attenuation::kNone;
    }
}

// Bit i set for light i.
uint32_t LightMask(uint32_t control)
{
    // The high field's bit 0 stands for light 4, so its bit 1 becomes bit 5 of the mask.
    return ChannelControl::LightMaskLow(control) | ChannelControl::LightMaskHigh(control) << 4;
}

// What a lit control asks of the lights.
struct ControlLights {
    Attenuation attenuation;
    bool clampNegative;
    uint32_t mask;  // bit i for light i
};

ControlLights LightsOf(uint32_t control)
{
    return {AttenuationOf(control), ChannelControl::DiffuseFunction(control) == kDiffuseClamp, LightMask(control)};
}

// The light terms the controls of a call name, by attenuation, diffuse
// clamp and light. The controls' requests come first; then the terms are
// numbered attenuation by attenuation, so that the block loop evaluates the
// terms of each attenuation in a loop of its own.
struct TermTable {
    bool requested[kAttenuationCount][2][kLightCount] = {};
    // Meaningful only where requested is true; other entries stay 0, which is also the number of a
    // real term.
    uint8_t term[kAttenuationCount][2][kLightCount] = {};

    // Repeating a request sets the same flag, so controls that use a light in the same way share
    // its term. Four controls with eight lights each can request at most 32 terms, which is the
    // capacity of the setup's array.
    void Request(const ControlLights& lights)
    {
        for (uint32_t light = 0; light < kLightCount; ++light) {
            if (lights.mask & (1u << light))
                requested[int(lights.attenuation)][lights.clampNegative][light] = true;
        }
    }
};

LightTerm LoadLightTerm(uint32_t light, bool clampNegative)
{
    LightTerm term;
    // A maximum with minus infinity leaves every number as it is, so clamped and unclamped terms
    // can go through the same arithmetic.
    term.floor = Float4::Splat(clampNegative ? 0.0f : -std::numeric_limits<float>::infinity());
    term.color = UnpackRgba(xfMemory.words[LightWord(light, 3)]);
    for (uint32_t k = 0; k < 3; ++k) {
        term.cosine[k] = Float4::Splat(XfFloat(LightWord(light, 4 + k)));
        term.distance[k] = Float4::Splat(XfFloat(LightWord(light, 7 + k)));
        term.position[k] = Float4::Splat(XfFloat(LightWord(light, 10 + k)));
        term.direction[k] = Float4::Splat(XfFloat(LightWord(light, 13 + k)));
    }
    return term;
}

// Terms are numbered in loop order. If light 3 is requested unclamped under kNone, and lights 0
// and 2 clamped under kSpot, they become terms 0, 1 and 2, and termsEnd is 1, 1, 3. The repeated 1
// gives kSpecular an empty range.
void NumberTerms(TermTable& table, LightingSetup& setup)
{
    setup.termCount = 0;
    for (int attenuation = 0; attenuation < kAttenuationCount; ++attenuation) {
        for (int clamp = 0; clamp < 2; ++clamp) {
            for (uint32_t light = 0; light < kLightCount; ++light) {
                if (!table.requested[attenuation][clamp][light])
                    continue;
                table.term[attenuation][clamp][light] = uint8_t(setup.termCount);
                setup.terms[setup.termCount++] = LoadLightTerm(light, clamp != 0);
            }
        }
        setup.termsEnd[attenuation] = setup.termCount;
    }
}

// The table must already be numbered, since the term numbers are copied from it here.
ControlSetup SetUpControl(uint32_t control, uint32_t materialRegister, uint32_t ambientRegister,
                          bool hasVertexColors, const TermTable& table)
{
    ControlSetup result;
    result.lightCount = 0;
    result.ambientFromVertex = false;
    const bool materialFromVertex = ChannelControl::MaterialFromVertex(control);
    result.materialFromVertex = materialFromVertex && hasVertexColors;
    // White stands in when the vertex colour is selected but absent. When it is present, the flag
    // above makes the evaluation read the vertex instead.
    result.material = materialFromVertex ? Uniform(1.0f) : UnpackRgba(materialRegister);
    result.lit = ChannelControl::LightingEnable(control);
    // An unlit control leaves ambient and lightTerm unset; lightCount is 0 and ambientFromVertex
    // false, so nothing points to them.
    if (!result.lit)
        return result;

    const bool ambientFromVertex = ChannelControl::AmbientFromVertex(control);
    result.ambientFromVertex = ambientFromVertex && hasVertexColors;
    // A missing vertex colour counts as black here, unlike the material's white, so it adds no
    // ambient light.
    result.ambient = ambientFromVertex ? Uniform(0.0f) : UnpackRgba(ambientRegister);
    const ControlLights lights = LightsOf(control);
    for (uint32_t light = 0; light < kLightCount; ++light) {
        // Lights are packed without gaps: mask 0b101 puts light 0's term in entry 0 and light 2's
        // in entry 1, with a count of 2.
        if (lights.mask & (1u << light))
            result.lightTerm[result.lightCount++] = table.term[int(lights.attenuation)][lights.clampNegative][light];
    }
    return result;
}

// For an unlit control: the bytes of its part of the ARGB word (partBits)
// that come from the vertex colour, or else their fixed value.
void SetUpPassThrough(uint32_t control, uint32_t materialRegister, bool hasVertexColors, uint32_t partBits,
                      ChannelSetup& channel)
{
    // Bits are added with OR, so the caller clears both masks first. With material 0xFF000080 for
    // the colour part and the vertex as alpha source, fixedBits becomes 0x00FF0000 and vertexBits
    // 0xFF000000.
    if (!ChannelControl::MaterialFromVertex(control))
        channel.fixedBits |= RgbaToArgb(materialRegister) & partBits;
    else if (hasVertexColors)
        channel.vertexBits |= partBits;
    else
        channel.fixedBits |= partBits;  // white
}

}  // namespace

// channelCount must not exceed kMaxColorChannels, as it bounds the writes to the channels array.
LightingSetup SetUpLighting(const DecodedVertexList& vertices, int channelCount, bool floatResultsUsed)
{
    LightingSetup setup;
    setup.floatResultsUsed = floatResultsUsed;
    TermTable table;
    // Unlit controls are skipped, so lights left in their masks cost no terms.
    for (int c = 0; c < channelCount; ++c) {
        for (uint32_t control : {xfMemory.colorControl[c], xfMemory.alphaControl[c]}) {
            if (ChannelControl::LightingEnable(control))
                table.Request(LightsOf(control));
        }
    }
    NumberTerms(table, setup);
    // Only these two fields are set for unused channels; the mode tells readers to leave the rest
    // alone.
    for (int c = channelCount; c < kMaxColorChannels; ++c) {
        setup.channels[c].mode = ChannelMode::kWhite;
        setup.channels[c].vertexColors = nullptr;
    }
    for (int c = 0; c < channelCount; ++c) {
        // Channel c takes its vertex colours from array c only.
        const bool hasVertexColors = c < vertices.colorCount;
        const uint32_t colorControl = xfMemory.colorControl[c];
        const uint32_t alphaControl = xfMemory.alphaControl[c];
        const uint32_t material = xfMemory.materialColor[c];
        const uint32_t ambient = xfMemory.ambientColor[c];
        ChannelSetup& channel = setup.channels[c];
        channel.color = SetUpControl(colorControl, material, ambient, hasVertexColors, table);
        channel.alpha = SetUpControl(alphaControl, material, ambient, hasVertexColors, table);
        // Controls that are alike share the enable bit, so once the unlit case is ruled out both
        // are lit and one evaluation serves all four components.
        const bool controlsAlike = ChannelControl::AllFields(colorControl) == ChannelControl::AllFields(alphaControl);
        if (!channel.color.lit && !channel.alpha.lit)
            channel.mode = ChannelMode::kPassThrough;
        else
            channel.mode = controlsAlike ? ChannelMode::kLit : ChannelMode::kLitApart;
        // Cleared in every mode, and before the two calls below add their parts.
        channel.vertexBits = 0;
        channel.fixedBits = 0;
        if (channel.mode == ChannelMode::kPassThrough) {
            SetUpPassThrough(colorControl, material, hasVertexColors, kArgbColorBits, channel);
            SetUpPassThrough(alphaControl, material, hasVertexColors, kArgbAlphaBits, channel);
        }
        // These flags are already false when the array is absent, so the pointer is taken only for
        // a colour array the draw has.
        const bool readsVertexColors = channel.color.materialFromVertex || channel.color.ambientFromVertex ||
                                       channel.alpha.materialFromVertex || channel.alpha.ambientFromVertex;
        channel.vertexColors = readsVertexColors ? vertices.colors[c] : nullptr;
    }
    return setup;
}

template void EvaluateChannels<Float4>(const LightingSetup& setup, VertexBlock& block, VertexRecord* records);
