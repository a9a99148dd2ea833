#include "vertex/AttributeReaders.h"

#include "plugin/EmulatedMemory.h"
#include "plugin/ExpansionTables.h"
#include "plugin/PluginState.h"
#include "registers/CpRegisters.h"
#include "vertex/VertexDecodeState.h"

#include <cstring>

namespace {

enum ComponentFormat { kU8, kS8, kU16, kS16, kFloat };
enum ReaderMode { kDirectMode, kIndex8Mode, kIndex16Mode };
enum ColorFormat { kRgb565, kRgb8, kRgbx8, kRgba4, kRgba6, kRgba8 };

// CP arrays of the indexed attributes.
constexpr uint32_t kPositionArray = 0;
constexpr uint32_t kNormalArray = 1;
constexpr uint32_t kColorArray0 = 2;
constexpr uint32_t kTexCoordArray0 = 4;

// The largest element an indexed reader takes from memory: a float position
// or normal row.
constexpr uint32_t kMaxElementSize = 12;

// Normal components map -128..127 (or -32768..32767) onto -1..1.
constexpr uint32_t kS8NormalScaleBits = 0x3C008081;
constexpr uint32_t kS16NormalScaleBits = 0x38000080;

template <int Format>
constexpr uint32_t kComponentSize = Format <= kS8 ? 1 : Format <= kS16 ? 2 : 4;

constexpr uint32_t kColorBytes[6] = {2, 3, 4, 2, 3, 4};

inline uint32_t Load16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

inline uint32_t Load24(const uint8_t* p)
{
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

inline uint32_t Load32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline float BitsToFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <int Format>
inline float Component(const uint8_t* p)
{
    if constexpr (Format == kU8)
        return float(p[0]);
    else if constexpr (Format == kS8)
        return float(int8_t(p[0]));
    else if constexpr (Format == kU16)
        return float(Load16(p));
    else if constexpr (Format == kS16)
        return float(int16_t(Load16(p)));
    else
        return BitsToFloat(Load32(p));
}

// Element bytes in emulated memory. Near the end of memory they are gathered
// byte by byte, each address masked, so an element there wraps to the start.
inline const uint8_t* RamElement(uint32_t address, uint32_t size, uint8_t (&scratch)[kMaxElementSize])
{
    const uint32_t offset = address & kRamMask;
    if (offset <= kRamSize - size)
        return pluginState.ramBase + offset;
    for (uint32_t i = 0; i < size; ++i)
        scratch[i] = RamRead8(address + i);
    return scratch;
}

// Runs store(v, bytes) for every vertex v of the column: bytes are the
// attribute's own bytes in the stream for direct data, else elementSize bytes
// of the element that the stream's index selects in CP array `array`.
template <int Mode, typename Store>
inline void ForEachVertex(const AttributeColumn& column, uint32_t array, uint32_t elementSize, Store store)
{
    const uint32_t base = cpRegisters.arrayBase[array];
    const uint32_t stride = cpRegisters.arrayStride[array];
    // Copies, which the stores into the list cannot change, so that they are
    // not read again after each vertex.
    const uint32_t count = column.count;
    const uint32_t vertexStride = column.stride;
    const uint8_t* p = column.first;
    for (uint32_t v = 0; v < count; ++v, p += vertexStride) {
        if constexpr (Mode == kDirectMode) {
            store(v, p);
        } else {
            const uint32_t index = Mode == kIndex8Mode ? p[0] : Load16(p);
            uint8_t scratch[kMaxElementSize];
            store(v, RamElement(base + index * stride, elementSize, scratch));
        }
    }
}

void ReadPosMatrixIndex(const VatFields&, const AttributeColumn& column)
{
    uint8_t* indices = column.list->posMatrixIndex;
    const uint8_t* p = column.first;
    for (uint32_t v = 0; v < column.count; ++v, p += column.stride)
        indices[v] = *p;
}

template <int Slot>
void ReadTexMatrixIndex(const VatFields&, const AttributeColumn& column)
{
    uint8_t* indices = column.list->texMatrixIndex[Slot];
    const uint8_t* p = column.first;
    for (uint32_t v = 0; v < column.count; ++v, p += column.stride)
        indices[v] = *p;
}

// x and y, and z when the format has three elements (else 1.0); fixed-point
// formats are scaled by the draw's fraction bits.
template <int Mode, int Format>
void ReadPosition(const VatFields& vat, const AttributeColumn& column)
{
    constexpr uint32_t size = kComponentSize<Format>;
    const bool hasZ = vat.posElements != 0;
    const float scale = Format == kFloat ? 1.0f : vertexDecodeState.posScale;
    Vec3* positions = column.list->positions;
    auto store = [&](uint32_t v, const uint8_t* p) {
        if constexpr (Format == kFloat)
            positions[v] = {Component<Format>(p), Component<Format>(p + size),
                            hasZ ? Component<Format>(p + 2 * size) : 1.0f};
        else
            positions[v] = {Component<Format>(p) * scale, Component<Format>(p + size) * scale,
                            hasZ ? Component<Format>(p + 2 * size) * scale : 1.0f};
    };
    ForEachVertex<Mode>(column, kPositionArray, size * (hasZ ? 3 : 2), store);
}

template <int Format>
inline float NormalComponent(const uint8_t* p)
{
    if constexpr (Format == kS8)
        return (Component<Format>(p) + 0.5f) * BitsToFloat(kS8NormalScaleBits);
    else if constexpr (Format == kS16)
        return (Component<Format>(p) + 0.5f) * BitsToFloat(kS16NormalScaleBits);
    else
        return Component<Format>(p);
}

// The normal row; direct data with three elements also brings the binormal
// and tangent rows. An indexed normal always names just the normal row.
template <int Mode, int Format>
void ReadNormal(const VatFields& vat, const AttributeColumn& column)
{
    constexpr uint32_t size = kComponentSize<Format>;
    constexpr uint32_t rowSize = 3 * size;
    const int rows = Mode == kDirectMode && vat.normalElements ? 3 : 1;
    DecodedVertexList& list = *column.list;
    const auto row = [](const uint8_t* p) -> Vec3 {
        return {NormalComponent<Format>(p), NormalComponent<Format>(p + size), NormalComponent<Format>(p + 2 * size)};
    };
    // The normal row alone has a loop of its own, with no loop over rows
    // inside, which the compiler can vectorise as it does the positions'.
    if (rows == 1) {
        Vec3* const normals = list.normals[0];
        ForEachVertex<Mode>(column, kNormalArray, rowSize, [&](uint32_t v, const uint8_t* p) { normals[v] = row(p); });
        return;
    }
    auto store = [&](uint32_t v, const uint8_t* p) {
        for (int r = 0; r < rows; ++r, p += rowSize)
            list.normals[r][v] = row(p);
    };
    ForEachVertex<Mode>(column, kNormalArray, rowSize, store);
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// One colour as 0xAARRGGBB. Direct RGBA8 keeps its alpha only when the
// format says RGBA; indexed RGBA8 always does.
template <int Format, bool Direct>
inline uint32_t DecodeColor(const uint8_t* p, bool hasAlpha)
{
    if constexpr (Format == kRgb565) {
        const uint32_t v = Load16(p);
        return Argb(255, Convert5To8[v >> 11], Convert6To8[(v >> 5) & 0x3F], Convert5To8[v & 0x1F]);
    } else if constexpr (Format == kRgb8 || Format == kRgbx8) {
        return Argb(255, p[0], p[1], p[2]);
    } else if constexpr (Format == kRgba4) {
        const uint32_t v = Load16(p);
        return Argb(Convert4To8[v & 0xF], Convert4To8[v >> 12], Convert4To8[(v >> 8) & 0xF],
                    Convert4To8[(v >> 4) & 0xF]);
    } else if constexpr (Format == kRgba6) {
        const uint32_t v = Load24(p);
        return Argb(Convert6To8[v & 0x3F], Convert6To8[v >> 18], Convert6To8[(v >> 12) & 0x3F],
                    Convert6To8[(v >> 6) & 0x3F]);
    } else {
        // R, G, B, A: the big-endian word 0xRRGGBBAA turned right by a byte.
        const uint32_t rgba = Load32(p);
        const uint32_t argb = rgba >> 8 | rgba << 24;
        return !Direct || hasAlpha ? argb : argb | 0xFF000000;
    }
}

template <int Slot, int Mode, int Format>
void ReadColor(const VatFields& vat, const AttributeColumn& column)
{
    const bool hasAlpha = vat.colorElements[Slot] != 0;
    uint32_t* colors = column.list->colors[Slot];
    auto store = [&](uint32_t v, const uint8_t* p) { colors[v] = DecodeColor<Format, Mode == kDirectMode>(p, hasAlpha); };
    ForEachVertex<Mode>(column, kColorArray0 + Slot, kColorBytes[Format], store);
}

// s, and t when the format has two elements (else 0), both scaled by the
// slot's fraction bits, float formats included.
template <int Slot, int Mode, int Format>
void ReadTexCoord(const VatFields& vat, const AttributeColumn& column)
{
    constexpr uint32_t size = kComponentSize<Format>;
    const bool hasT = vat.tex[Slot].elements != 0;
    const float scaleS = vertexDecodeState.texScaleS[Slot];
    const float scaleT = vertexDecodeState.texScaleT[Slot];
    Vec2* texCoords = column.list->texCoords[Slot];
    auto store = [&](uint32_t v, const uint8_t* p) {
        texCoords[v] = {Component<Format>(p) * scaleS, hasT ? Component<Format>(p + size) * scaleT : 0.0f};
    };
    ForEachVertex<Mode>(column, kTexCoordArray0 + Slot, size * (hasT ? 2 : 1), store);
}

}  // namespace

#define COMPONENT_READERS(reader, ...)                                                                  \
    {                                                                                                   \
        reader<__VA_ARGS__, kU8>, reader<__VA_ARGS__, kS8>, reader<__VA_ARGS__, kU16>,                  \
            reader<__VA_ARGS__, kS16>, reader<__VA_ARGS__, kFloat>                                      \
    }
#define NORMAL_READERS(mode)                                                                           \
    {                                                                                                  \
        ReadNormal<mode, kS8>, ReadNormal<mode, kS8>, ReadNormal<mode, kS16>, ReadNormal<mode, kS16>,  \
            ReadNormal<mode, kFloat>                                                                   \
    }
#define COLOR_READERS(slot, mode)                                                                       \
    {                                                                                                   \
        ReadColor<slot, mode, kRgb565>, ReadColor<slot, mode, kRgb8>, ReadColor<slot, mode, kRgbx8>,    \
            ReadColor<slot, mode, kRgba4>, ReadColor<slot, mode, kRgba6>, ReadColor<slot, mode, kRgba8> \
    }
#define ALL_MODES(table, ...) \
    { table(__VA_ARGS__, kDirectMode), table(__VA_ARGS__, kIndex8Mode), table(__VA_ARGS__, kIndex16Mode) }
#define TEX_SLOT(slot) ALL_MODES(COMPONENT_READERS, ReadTexCoord, slot)

const AttributeReader kPosMatrixIndexReader = ReadPosMatrixIndex;
const AttributeReader kTexMatrixIndexReaders[8] = {
    ReadTexMatrixIndex<0>, ReadTexMatrixIndex<1>, ReadTexMatrixIndex<2>, ReadTexMatrixIndex<3>,
    ReadTexMatrixIndex<4>, ReadTexMatrixIndex<5>, ReadTexMatrixIndex<6>, ReadTexMatrixIndex<7>,
};
const AttributeReader kPositionReaders[kReaderModes][kComponentFormats] = {
    COMPONENT_READERS(ReadPosition, kDirectMode),
    COMPONENT_READERS(ReadPosition, kIndex8Mode),
    COMPONENT_READERS(ReadPosition, kIndex16Mode),
};
const AttributeReader kNormalReaders[kReaderModes][kComponentFormats] = {
    NORMAL_READERS(kDirectMode),
    NORMAL_READERS(kIndex8Mode),
    NORMAL_READERS(kIndex16Mode),
};
const AttributeReader kColorReaders[2][kReaderModes][kColorFormats] = {
    {COLOR_READERS(0, kDirectMode), COLOR_READERS(0, kIndex8Mode), COLOR_READERS(0, kIndex16Mode)},
    {COLOR_READERS(1, kDirectMode), COLOR_READERS(1, kIndex8Mode), COLOR_READERS(1, kIndex16Mode)},
};
const AttributeReader kTexCoordReaders[8][kReaderModes][kComponentFormats] = {
    TEX_SLOT(0), TEX_SLOT(1), TEX_SLOT(2), TEX_SLOT(3), TEX_SLOT(4), TEX_SLOT(5), TEX_SLOT(6), TEX_SLOT(7),
};
