#include "shading/Lighting.h"

#include "registers/XfMemory.h"
#include "shading/TransformFields.h"
#include "shading/XfMatrices.h"

#include <cstddef>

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

LightTerm LoadLightTerm(uint32_t light, Attenuation attenuation, bool clampNegative)
{
    LightTerm term;
    term.attenuation = attenuation;
    term.clampNegative = clampNegative;
    for (uint32_t k = 0; k < 3; ++k) {
        term.cosine[k] = Splat(XfFloat(LightWord(light, 4 + k)));
        term.distance[k] = Splat(XfFloat(LightWord(light, 7 + k)));
        term.position[k] = Splat(XfFloat(LightWord(light, 10 + k)));
        term.direction[k] = Splat(XfFloat(LightWord(light, 13 + k)));
    }
    return term;
}

constexpr uint8_t kNoTerm = 0xFF;

// The light terms of the call so far, by attenuation, diffuse clamp and
// light.
struct TermTable {
    uint8_t term[3][2][kLightCount];

    TermTable()
    {
        for (auto& byAttenuation : term) {
            for (auto& terms : byAttenuation) {
                for (uint8_t& t : terms)
                    t = kNoTerm;
            }
        }
    }
};

// The term of this light under this attenuation and clamp, added if no
// control has asked for it yet.
uint8_t TermFor(LightingSetup& setup, TermTable& table, uint32_t light, Attenuation attenuation, bool clampNegative)
{
    uint8_t& term = table.term[int(attenuation)][clampNegative][light];
    if (term == kNoTerm) {
        term = uint8_t(setup.termCount++);
        setup.terms[term] = LoadLightTerm(light, attenuation, clampNegative);
    }
    return term;
}

ControlSetup SetUpControl(uint32_t control, uint32_t materialRegister, uint32_t ambientRegister,
                          bool hasVertexColors, LightingSetup& setup, TermTable& table)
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
    const bool clampNegative = ChannelControl::DiffuseFunction(control) == kDiffuseClamp;
    const Attenuation attenuation = AttenuationOf(control);
    const uint32_t mask = LightMask(control);
    for (uint32_t light = 0; light < kLightCount; ++light) {
        if (mask & (1u << light)) {
            result.lightColor[result.lightCount] = UnpackRgba(xfMemory.words[LightWord(light, 3)]);
            result.lightTerm[result.lightCount] = TermFor(setup, table, light, attenuation, clampNegative);
            ++result.lightCount;
        }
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

// The light values of every term for every vertex of a block.
struct BlockTermValues {
    alignas(16) float values[kMaxLightTerms][kBlockArraySize];
};

// One term over the whole block. The loop has no branch, so the square
// roots and divisions of consecutive groups overlap.
template <Attenuation kAttenuation, bool kClampNegative>
void EvaluateTerm(const LightTerm& term, const VertexBlock& block, float* values)
{
    for (int j = 0; j < block.count; j += 4) {
        const Float4 value = AttenuatedValues<kAttenuation>(term, block.position.Load(j), block.normal.Load(j));
        Store4(values + j, kClampNegative ? ClampNegative(value) : value);
    }
}

using TermLoop = void (*)(const LightTerm&, const VertexBlock&, float*);

TermLoop TermLoopFor(const LightTerm& term)
{
    static const TermLoop loops[3][2] = {
        {EvaluateTerm<Attenuation::kNone, false>, EvaluateTerm<Attenuation::kNone, true>},
        {EvaluateTerm<Attenuation::kSpecular, false>, EvaluateTerm<Attenuation::kSpecular, true>},
        {EvaluateTerm<Attenuation::kSpot, false>, EvaluateTerm<Attenuation::kSpot, true>},
    };
    return loops[int(term.attenuation)][term.clampNegative];
}

LANES_INLINE Components Clamp01(const Components& c)
{
    return {Clamp01(c.b), Clamp01(c.g), Clamp01(c.r), Clamp01(c.a)};
}

// A lit control's result for four vertices, all four components.
LANES_INLINE Components EvaluateLitControl(const ControlSetup& control, const Components& vertexColor,
                                           const Float4* termValues)
{
    const Components material = control.materialFromVertex ? vertexColor : control.material;
    Components sum = control.ambientFromVertex ? vertexColor : control.ambient;
    for (int l = 0; l < control.lightCount; ++l) {
        const Float4 value = termValues[control.lightTerm[l]];
        const Components& color = control.lightColor[l];
        sum = {sum.b + value * color.b, sum.g + value * color.g, sum.r + value * color.r, sum.a + value * color.a};
    }
    return Clamp01(Components{sum.b * material.b, sum.g * material.g, sum.r * material.r, sum.a * material.a});
}

LANES_INLINE Components EvaluateControl(const ControlSetup& control, const Components& vertexColor,
                                        const Float4* termValues)
{
    if (!control.lit)
        return Clamp01(control.materialFromVertex ? vertexColor : control.material);
    return EvaluateLitControl(control, vertexColor, termValues);
}

LANES_INLINE Float4 ByteLane(__m128i words, int shift)
{
    const __m128i bytes = _mm_and_si128(_mm_srli_epi32(words, shift), _mm_set1_epi32(0xFF));
    return Float4{_mm_cvtepi32_ps(bytes)} * Splat(kByteToFloat);
}

// Four 0xAARRGGBB words.
LANES_INLINE Components UnpackArgbLanes(__m128i words)
{
    return {ByteLane(words, 0), ByteLane(words, 8), ByteLane(words, 16), ByteLane(words, 24)};
}

// A component already clamped to 0..1 (clamping again would change
// nothing), times 255, truncated toward zero. A NaN gives 0.
LANES_INLINE __m128i ToByteLanes(Float4 clamped)
{
    const __m128i truncated = _mm_cvttps_epi32((clamped * Splat(255.0f)).v);
    return _mm_and_si128(truncated, _mm_set1_epi32(0xFF));
}

LANES_INLINE __m128i PackArgbLanes(const Components& clamped)
{
    const __m128i blueGreen = _mm_or_si128(ToByteLanes(clamped.b), _mm_slli_epi32(ToByteLanes(clamped.g), 8));
    const __m128i redAlpha = _mm_or_si128(ToByteLanes(clamped.r), _mm_slli_epi32(ToByteLanes(clamped.a), 8));
    return _mm_or_si128(blueGreen, _mm_slli_epi32(redAlpha, 16));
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
LANES_INLINE __m128i ChannelWords(const ChannelSetup& channel, int c, bool floatResultsUsed, const Float4* termValues,
                                  VertexBlock& block, int j, int lanes)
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
                result = EvaluateLitControl(channel.color, vertexColor, termValues);
            } else {
                result = EvaluateControl(channel.color, vertexColor, termValues);
                result.a = EvaluateControl(channel.alpha, vertexColor, termValues).a;
            }
            if (floatResultsUsed) {
                Store4(&block.channelRed[c][j], result.r);
                Store4(&block.channelGreen[c][j], result.g);
            }
            return PackArgbLanes(result);
        }
    }
}

// Both colours of the block. There is one loop for each pair of channel
// modes, so that the loop tests neither per vertex.
template <ChannelMode kMode0, ChannelMode kMode1>
void EvaluateChannelPair(const LightingSetup& setup, VertexBlock& block, VertexRecord* records)
{
    const bool floats = setup.floatResultsUsed;
    BlockTermValues blockTerms;
    for (int t = 0; t < setup.termCount; ++t)
        TermLoopFor(setup.terms[t])(setup.terms[t], block, blockTerms.values[t]);
    for (int j = 0; j < block.count; j += 4) {
        const int lanes = LanesAt(j, block.count);
        Float4 termValues[kMaxLightTerms];
        for (int t = 0; t < setup.termCount; ++t)
            termValues[t] = Load4(&blockTerms.values[t][j]);
        const __m128i color0 = ChannelWords<kMode0>(setup.channels[0], 0, floats, termValues, block, j, lanes);
        const __m128i color1 = ChannelWords<kMode1>(setup.channels[1], 1, floats, termValues, block, j, lanes);
        StoreColorLanes(records + j, color0, color1, lanes);
    }
}

using ChannelPairLoop = void (*)(const LightingSetup&, VertexBlock&, VertexRecord*);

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
    TermTable table;
    setup.termCount = 0;
    setup.floatResultsUsed = floatResultsUsed;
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
        channel.color = SetUpControl(colorControl, material, ambient, hasVertexColors, setup, table);
        channel.alpha = SetUpControl(alphaControl, material, ambient, hasVertexColors, setup, table);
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
    LoopFor(setup)(setup, block, records);
}
