#include "shading/Lighting.h"

#include "registers/XfMemory.h"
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

constexpr uint32_t kDiffuseClamp = 2;
constexpr uint32_t kAttenuationSpecular = 1;
constexpr uint32_t kAttenuationSpot = 3;

constexpr uint32_t kArgbColorBits = 0x00FFFFFF;
constexpr uint32_t kArgbAlphaBits = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// ---- Set-up ----------------------------------------------------------------

// An XF colour register or light colour, 0xRRGGBBAA, in all lanes.
Components UnpackRgba(uint32_t word)
{
    return {Splat(float(RgbaWord::Blue(word)) * kByteToFloat), Splat(float(RgbaWord::Green(word)) * kByteToFloat),
            Splat(float(RgbaWord::Red(word)) * kByteToFloat), Splat(float(RgbaWord::Alpha(word)) * kByteToFloat)};
}

Components Uniform(float value)
{
    return {Splat(value), Splat(value), Splat(value), Splat(value)};
}

uint32_t RgbaToArgb(uint32_t word)
{
    return RgbaWord::Alpha(word) << 24 | RgbaWord::Red(word) << 16 | RgbaWord::Green(word) << 8 | RgbaWord::Blue(word);
}

uint32_t LightWord(uint32_t light, uint32_t offset)
{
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
    uint8_t term[kAttenuationCount][2][kLightCount] = {};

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
    term.floor = Splat(clampNegative ? 0.0f : -std::numeric_limits<float>::infinity());
    term.color = UnpackRgba(xfMemory.words[LightWord(light, 3)]);
    for (uint32_t k = 0; k < 3; ++k) {
        term.cosine[k] = Splat(XfFloat(LightWord(light, 4 + k)));
        term.distance[k] = Splat(XfFloat(LightWord(light, 7 + k)));
        term.position[k] = Splat(XfFloat(LightWord(light, 10 + k)));
        term.direction[k] = Splat(XfFloat(LightWord(light, 13 + k)));
    }
    return term;
}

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

ControlSetup SetUpControl(uint32_t control, uint32_t materialRegister, uint32_t ambientRegister,
                          bool hasVertexColors, const TermTable& table)
{
    ControlSetup result;
    result.lightCount = 0;
    result.ambientFromVertex = false;
    const bool materialFromVertex = ChannelControl::MaterialFromVertex(control);
    result.materialFromVertex = materialFromVertex && hasVertexColors;
    result.material = materialFromVertex ? Uniform(1.0f) : UnpackRgba(materialRegister);
    result.lit = ChannelControl::LightingEnable(control);
    if (!result.lit)
        return result;

    const bool ambientFromVertex = ChannelControl::AmbientFromVertex(control);
    result.ambientFromVertex = ambientFromVertex && hasVertexColors;
    result.ambient = ambientFromVertex ? Uniform(0.0f) : UnpackRgba(ambientRegister);
    const ControlLights lights = LightsOf(control);
    for (uint32_t light = 0; light < kLightCount; ++light) {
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
    if (!ChannelControl::MaterialFromVertex(control))
        channel.fixedBits |= RgbaToArgb(materialRegister) & partBits;
    else if (hasVertexColors)
        channel.vertexBits |= partBits;
    else
        channel.fixedBits |= partBits;  // white
}

// ---- Per block -------------------------------------------------------------

LANES_INLINE Float4 Polynomial(const Float4 c[3], Float4 x)
{
    return c[0] + c[1] * x + c[2] * (x * x);
}

// Value of the term's light for four vertices, before the diffuse function.
template <Attenuation kAttenuation>
LANES_INLINE Float4 AttenuatedValues(const LightTerm& term, const Vec3x4& p, const Vec3x4& n)
{
    if constexpr (kAttenuation == Attenuation::kSpecular) {
        // Zero unless dot(light position, N) > 0; the position and direction
        // are used as they are.
        const Float4 facing = term.position[0] * n.x + term.position[1] * n.y + term.position[2] * n.z;
        const Float4 d = term.direction[0] * n.x + term.direction[1] * n.y + term.direction[2] * n.z;
        const Float4 value =
            ClampNegative(d) * ClampNegative(Polynomial(term.cosine, d)) / Polynomial(term.distance, d);
        return KeepWhereGreater(value, facing, Zero4());
    } else {
        const Float4 dx = term.position[0] - p.x;
        const Float4 dy = term.position[1] - p.y;
        const Float4 dz = term.position[2] - p.z;
        const Float4 distance = Sqrt(dx * dx + dy * dy + dz * dz);
        if constexpr (kAttenuation == Attenuation::kNone) {
            // The direction to the light normalised as a normal is: times the
            // reciprocal of its length.
            const Float4 scale = Splat(1.0f) / distance;
            return dx * scale * n.x + dy * scale * n.y + dz * scale * n.z;
        } else {
            // Spot: L = D / dist.
            const Float4 lx = dx / distance;
            const Float4 ly = dy / distance;
            const Float4 lz = dz / distance;
            const Float4 value = lx * n.x + ly * n.y + lz * n.z;
            const Float4 cosine = lx * term.direction[0] + ly * term.direction[1] + lz * term.direction[2];
            return value * ClampNegative(Polynomial(term.cosine, cosine)) / Polynomial(term.distance, distance);
        }
    }
}

// The weighted light colours of every term for the vertices of a block:
// each term's light value through its diffuse function, times its light's
// colour. This is what each control that names the term adds to its sum,
// computed once however many controls name it.
struct BlockLights {
    Components weighted[kBlockSize / 4][kMaxLightTerms];  // by group of four and term
};

// Terms first to end - 1, all of one attenuation, one term at a time over
// the whole block. A group's value is computed a few groups before it is
// weighed and stored: its square root and divisions then run while the
// arithmetic of the groups in between goes on, instead of the values'
// consumers waiting for them in the same iteration.
template <Attenuation kAttenuation>
void WeighTerms(const LightingSetup& setup, int first, int end, const VertexBlock& block, BlockLights& lights)
{
    constexpr int kAhead = 3;
    constexpr int kRing = 4;  // a power of two above kAhead
    const int groups = (block.count + 3) / 4;
    for (int t = first; t < end; ++t) {
        // A copy that the stores of the loop cannot touch, so that its
        // parameters stay in registers.
        const LightTerm term = setup.terms[t];
        const auto valueAt = [&](int g) LANES_INLINE_LAMBDA {
            const Float4 value =
                AttenuatedValues<kAttenuation>(term, block.position.LoadGroup(g), block.normal.LoadGroup(g));
            return AtLeast(term.floor, value);
        };
        Float4 values[kRing];
        for (int g = 0; g < kAhead && g < groups; ++g)
            values[g] = valueAt(g);
        for (int g = 0; g < groups; ++g) {
            if (g + kAhead < groups)
                values[(g + kAhead) % kRing] = valueAt(g + kAhead);
            const Float4 value = values[g % kRing];
            lights.weighted[g][t] = {value * term.color.b, value * term.color.g, value * term.color.r,
                                     value * term.color.a};
        }
    }
}

void WeighLightColors(const LightingSetup& setup, const VertexBlock& block, BlockLights& lights)
{
    const int* const end = setup.termsEnd;
    WeighTerms<Attenuation::kNone>(setup, 0, end[int(Attenuation::kNone)], block, lights);
    WeighTerms<Attenuation::kSpecular>(setup, end[int(Attenuation::kNone)], end[int(Attenuation::kSpecular)], block,
                                       lights);
    WeighTerms<Attenuation::kSpot>(setup, end[int(Attenuation::kSpecular)], end[int(Attenuation::kSpot)], block,
                                   lights);
}

// A lit control's result for four vertices, all four components, before
// the clamp to 0..1.
LANES_INLINE Components EvaluateLitControl(const ControlSetup& control, const Components& vertexColor,
                                           const Components* groupLights)
{
    const Components material = control.materialFromVertex ? vertexColor : control.material;
    Components sum = control.ambientFromVertex ? vertexColor : control.ambient;
    for (int l = 0; l < control.lightCount; ++l) {
        const Components& light = groupLights[control.lightTerm[l]];
        sum = {sum.b + light.b, sum.g + light.g, sum.r + light.r, sum.a + light.a};
    }
    return {sum.b * material.b, sum.g * material.g, sum.r * material.r, sum.a * material.a};
}

// An unlit control's result is its material, whose bytes / 255 lie in 0..1.
LANES_INLINE Components EvaluateControl(const ControlSetup& control, const Components& vertexColor,
                                        const Components* groupLights)
{
    if (!control.lit)
        return control.materialFromVertex ? vertexColor : control.material;
    return EvaluateLitControl(control, vertexColor, groupLights);
}

LANES_INLINE Float4 BytesToFloats(__m128i bytes)
{
    return Float4{_mm_cvtepi32_ps(bytes)} * Splat(kByteToFloat);
}

LANES_INLINE Float4 ByteLane(__m128i words, int shift)
{
    return BytesToFloats(_mm_and_si128(_mm_srli_epi32(words, shift), _mm_set1_epi32(0xFF)));
}

// Four 0xAARRGGBB words.
LANES_INLINE Components UnpackArgbLanes(__m128i words)
{
    return {ByteLane(words, 0), ByteLane(words, 8), ByteLane(words, 16), BytesToFloats(_mm_srli_epi32(words, 24))};
}

// A component clamped to 0..1, times 255 and truncated toward zero, for
// the saturating packs below: clamped to at most 1 here, it comes to at
// most 255; a negative value or a NaN (which converts to 0x80000000) comes
// to a negative integer, which the packs take to 0, as clamping to 0 first
// would.
LANES_INLINE __m128i ToByteRange(Float4 component)
{
    const Float4 atMostOne = {_mm_min_ps(_mm_set1_ps(1.0f), component.v)};
    return _mm_cvttps_epi32((atMostOne * Splat(255.0f)).v);
}

// Four 0xAARRGGBB words of the components, each clamped to 0..1 first.
LANES_INLINE __m128i PackArgbLanes(const Components& c)
{
    // Bytes b0-b3, g0-g3, r0-r3, a0-a3, then interleaved twice to vertex order.
    const __m128i planes = _mm_packus_epi16(_mm_packs_epi32(ToByteRange(c.b), ToByteRange(c.g)),
                                            _mm_packs_epi32(ToByteRange(c.r), ToByteRange(c.a)));
    const __m128i blueRed = _mm_unpacklo_epi8(planes, _mm_srli_si128(planes, 8));
    return _mm_unpacklo_epi8(blueRed, _mm_srli_si128(blueRed, 8));
}

// Colours 0 and 1 of four records, one 8-byte store each.
LANES_INLINE void StoreColorLanes(VertexRecord* records, __m128i color0, __m128i color1, int lanes)
{
    static_assert(offsetof(VertexRecord, color) == 24, "the two colours lie side by side");
    const __m128 vertices01 = _mm_castsi128_ps(_mm_unpacklo_epi32(color0, color1));
    const __m128 vertices23 = _mm_castsi128_ps(_mm_unpackhi_epi32(color0, color1));
    _mm_storel_pi(reinterpret_cast<__m64*>(records[0].color), vertices01);
    if (lanes > 1)
        _mm_storeh_pi(reinterpret_cast<__m64*>(records[1].color), vertices01);
    if (lanes > 2)
        _mm_storel_pi(reinterpret_cast<__m64*>(records[2].color), vertices23);
    if (lanes > 3)
        _mm_storeh_pi(reinterpret_cast<__m64*>(records[3].color), vertices23);
}

// The packed colours of one channel for the group of four vertices at j.
template <ChannelMode kMode>
LANES_INLINE __m128i ChannelWords(const ChannelSetup& channel, int c, bool floatResultsUsed,
                                  const Components* groupLights, VertexBlock& block, int j, int lanes)
{
    if constexpr (kMode == ChannelMode::kWhite) {
        return _mm_set1_epi32(int32_t(kWhite));
    } else {
        const __m128i vertexWords = channel.vertexColors
                                        ? LoadWordLanes(channel.vertexColors + block.first + j, lanes)
                                        : _mm_setzero_si128();
        if constexpr (kMode == ChannelMode::kPassThrough) {
            const __m128i words =
                _mm_or_si128(_mm_and_si128(vertexWords, _mm_set1_epi32(int32_t(channel.vertexBits))),
                             _mm_set1_epi32(int32_t(channel.fixedBits)));
            if (floatResultsUsed) {
                Store4(&block.channelRed[c][j], ByteLane(words, 16));
                Store4(&block.channelGreen[c][j], ByteLane(words, 8));
            }
            return words;
        } else {
            const Components vertexColor = channel.vertexColors ? UnpackArgbLanes(vertexWords) : Components{};
            Components result;
            if constexpr (kMode == ChannelMode::kLit) {
                result = EvaluateLitControl(channel.color, vertexColor, groupLights);
            } else {
                result = EvaluateControl(channel.color, vertexColor, groupLights);
                result.a = EvaluateControl(channel.alpha, vertexColor, groupLights).a;
            }
            if (floatResultsUsed) {
                Store4(&block.channelRed[c][j], Clamp01(result.r));
                Store4(&block.channelGreen[c][j], Clamp01(result.g));
            }
            return PackArgbLanes(result);
        }
    }
}

// Both colours of the block. There is one loop for each pair of channel
// modes, so that the loop tests neither per vertex.
template <ChannelMode kMode0, ChannelMode kMode1>
void EvaluateChannelPair(const LightingSetup& setup, const BlockLights& lights, VertexBlock& block,
                         VertexRecord* records)
{
    // Copies that the stores of the loop cannot touch, so that they are not
    // read again after every store.
    const bool floats = setup.floatResultsUsed;
    const ChannelSetup channel0 = setup.channels[0];
    const ChannelSetup channel1 = setup.channels[1];
    ForEachGroup(0, block.count, [&](int j, int lanes) LANES_INLINE_LAMBDA {
        const Components* const groupLights = lights.weighted[j / 4];
        const __m128i color0 = ChannelWords<kMode0>(channel0, 0, floats, groupLights, block, j, lanes);
        const __m128i color1 = ChannelWords<kMode1>(channel1, 1, floats, groupLights, block, j, lanes);
        StoreColorLanes(records + j, color0, color1, lanes);
    });
}

using ChannelPairLoop = void (*)(const LightingSetup&, const BlockLights&, VertexBlock&, VertexRecord*);

template <ChannelMode kMode0>
ChannelPairLoop LoopForSecond(ChannelMode mode1)
{
    switch (mode1) {
    case ChannelMode::kWhite:
        return EvaluateChannelPair<kMode0, ChannelMode::kWhite>;
    case ChannelMode::kPassThrough:
        return EvaluateChannelPair<kMode0, ChannelMode::kPassThrough>;
    case ChannelMode::kLit:
        return EvaluateChannelPair<kMode0, ChannelMode::kLit>;
    case ChannelMode::kLitApart:
        break;
    }
    return EvaluateChannelPair<kMode0, ChannelMode::kLitApart>;
}

ChannelPairLoop LoopFor(const LightingSetup& setup)
{
    switch (setup.channels[0].mode) {
    case ChannelMode::kWhite:
        return LoopForSecond<ChannelMode::kWhite>(setup.channels[1].mode);
    case ChannelMode::kPassThrough:
        return LoopForSecond<ChannelMode::kPassThrough>(setup.channels[1].mode);
    case ChannelMode::kLit:
        return LoopForSecond<ChannelMode::kLit>(setup.channels[1].mode);
    case ChannelMode::kLitApart:
        break;
    }
    return LoopForSecond<ChannelMode::kLitApart>(setup.channels[1].mode);
}

}  // namespace

LightingSetup SetUpLighting(const DecodedVertexList& vertices, int channelCount, bool floatResultsUsed)
{
    LightingSetup setup;
    setup.floatResultsUsed = floatResultsUsed;
    TermTable table;
    for (int c = 0; c < channelCount; ++c) {
        for (uint32_t control : {xfMemory.colorControl[c], xfMemory.alphaControl[c]}) {
            if (ChannelControl::LightingEnable(control))
                table.Request(LightsOf(control));
        }
    }
    NumberTerms(table, setup);
    for (int c = channelCount; c < kMaxColorChannels; ++c) {
        setup.channels[c].mode = ChannelMode::kWhite;
        setup.channels[c].vertexColors = nullptr;
    }
    for (int c = 0; c < channelCount; ++c) {
        const bool hasVertexColors = c < vertices.colorCount;
        const uint32_t colorControl = xfMemory.colorControl[c];
        const uint32_t alphaControl = xfMemory.alphaControl[c];
        const uint32_t material = xfMemory.materialColor[c];
        const uint32_t ambient = xfMemory.ambientColor[c];
        ChannelSetup& channel = setup.channels[c];
        channel.color = SetUpControl(colorControl, material, ambient, hasVertexColors, table);
        channel.alpha = SetUpControl(alphaControl, material, ambient, hasVertexColors, table);
        const bool controlsAlike = ChannelControl::AllFields(colorControl) == ChannelControl::AllFields(alphaControl);
        if (!channel.color.lit && !channel.alpha.lit)
            channel.mode = ChannelMode::kPassThrough;
        else
            channel.mode = controlsAlike ? ChannelMode::kLit : ChannelMode::kLitApart;
        channel.vertexBits = 0;
        channel.fixedBits = 0;
        if (channel.mode == ChannelMode::kPassThrough) {
            SetUpPassThrough(colorControl, material, hasVertexColors, kArgbColorBits, channel);
            SetUpPassThrough(alphaControl, material, hasVertexColors, kArgbAlphaBits, channel);
        }
        const bool readsVertexColors = channel.color.materialFromVertex || channel.color.ambientFromVertex ||
                                       channel.alpha.materialFromVertex || channel.alpha.ambientFromVertex;
        channel.vertexColors = readsVertexColors ? vertices.colors[c] : nullptr;
    }
    return setup;
}

void EvaluateChannels(const LightingSetup& setup, VertexBlock& block, VertexRecord* records)
{
    BlockLights lights;
    WeighLightColors(setup, block, lights);
    LoopFor(setup)(setup, lights, block, records);
}
