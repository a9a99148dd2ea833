#include "shading/Lighting.h"

#include "registers/XfMemory.h"
#include "shading/XfMatrices.h"

namespace {

// Light i takes 16 XF words from 0x600 + 16i: word 3 colour, 4 to 6 cosine
// attenuation, 7 to 9 distance attenuation, 10 to 12 position, 13 to 15
// direction.
constexpr uint32_t kLightBase = 0x600;
constexpr uint32_t kLightWords = 16;
static_assert(kLightBase + kLightWords * kLightCount <= kXfWordCount, "every light lies inside XF memory");

constexpr uint32_t kDiffuseClamp = 2;
constexpr uint32_t kAttenuationSpecular = 1;
constexpr uint32_t kAttenuationSpot = 3;

// An XF colour register or light colour, 0xRRGGBBAA, as floats.
Rgba UnpackRgba(uint32_t word)
{
    return {{float(RgbaWord::Red(word)) * kByteToFloat, float(RgbaWord::Green(word)) * kByteToFloat,
             float(RgbaWord::Blue(word)) * kByteToFloat, float(RgbaWord::Alpha(word)) * kByteToFloat}};
}

Vec3 XfVector(uint32_t address)
{
    return {XfFloat(address), XfFloat(address + 1), XfFloat(address + 2)};
}

Light LoadLight(uint32_t i)
{
    const uint32_t base = kLightBase + kLightWords * i;
    Light light;
    light.color = UnpackRgba(xfMemory.words[base + 3]);
    for (uint32_t k = 0; k < 3; ++k) {
        light.cosineAttenuation[k] = XfFloat(base + 4 + k);
        light.distanceAttenuation[k] = XfFloat(base + 7 + k);
    }
    light.position = XfVector(base + 10);
    light.direction = XfVector(base + 13);
    return light;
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
    return ChannelControl::LightMaskLow(control) | ChannelControl::LightMaskHigh(control) << 4;
}

// The entry of the vertex's term values that holds this light under this
// attenuation, added if no control has asked for it yet.
uint8_t TermFor(LightingSetup& setup, uint8_t light, Attenuation attenuation)
{
    for (int t = 0; t < setup.termCount; ++t) {
        if (setup.terms[t].light == light && setup.terms[t].attenuation == attenuation)
            return uint8_t(t);
    }
    setup.terms[setup.termCount] = {light, attenuation};
    return uint8_t(setup.termCount++);
}

ControlSetup SetUpControl(uint32_t control, uint32_t materialRegister, uint32_t ambientRegister,
                          bool hasVertexColors, LightingSetup& setup)
{
    const Rgba white = {{1.0f, 1.0f, 1.0f, 1.0f}};
    const Rgba black = {{0.0f, 0.0f, 0.0f, 0.0f}};
    ControlSetup result = {};
    const bool materialFromVertex = ChannelControl::MaterialFromVertex(control);
    result.materialFromVertex = materialFromVertex && hasVertexColors;
    result.material = materialFromVertex ? white : UnpackRgba(materialRegister);
    result.lit = ChannelControl::LightingEnable(control);
    if (!result.lit)
        return result;

    const bool ambientFromVertex = ChannelControl::AmbientFromVertex(control);
    result.ambientFromVertex = ambientFromVertex && hasVertexColors;
    result.ambient = ambientFromVertex ? black : UnpackRgba(ambientRegister);
    result.clampNegative = ChannelControl::DiffuseFunction(control) == kDiffuseClamp;
    const Attenuation attenuation = AttenuationOf(control);
    const uint32_t mask = LightMask(control);
    for (uint8_t light = 0; light < kLightCount; ++light) {
        if (mask & (1u << light)) {
            result.lights[result.lightCount] = light;
            result.terms[result.lightCount] = TermFor(setup, light, attenuation);
            ++result.lightCount;
        }
    }
    return result;
}

}  // namespace

LightingSetup SetUpLighting(const DecodedVertexList& vertices, int channelCount)
{
    LightingSetup setup = {};
    for (uint32_t i = 0; i < kLightCount; ++i)
        setup.lights[i] = LoadLight(i);
    setup.channelCount = channelCount;
    for (int c = 0; c < channelCount; ++c) {
        const bool hasVertexColors = c < vertices.colorCount;
        ChannelSetup& channel = setup.channels[c];
        channel.color = SetUpControl(xfMemory.colorControl[c], xfMemory.materialColor[c], xfMemory.ambientColor[c],
                                     hasVertexColors, setup);
        channel.alpha = SetUpControl(xfMemory.alphaControl[c], xfMemory.materialColor[c], xfMemory.ambientColor[c],
                                     hasVertexColors, setup);
        const bool readsVertexColors = channel.color.materialFromVertex || channel.color.ambientFromVertex ||
                                       channel.alpha.materialFromVertex || channel.alpha.ambientFromVertex;
        channel.vertexColors = readsVertexColors ? vertices.colors[c] : nullptr;
    }
    return setup;
}
