// CPU transform and lighting: matrix selection, the colour channels with
// every lighting path, texture coordinate generation and the limits on the
// register counts. Expected values are worked out by hand from the register
// contents each test loads.
#include "platform/MessageBox.h"
#include "platform/native/MessageLog.h"
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/TransformVertices.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/VertexRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr uint32_t kSentinelWord = 0xDEADBEEF;
constexpr float kTolerance = 1e-5f;
constexpr int kMaxVertices = 256;

// Register words, built from their fields here rather than with the
// transform's own accessors, so that a field at the wrong bit shows.
struct Control {
    bool materialFromVertex = false;
    bool lit = false;
    uint32_t lightMask = 0;  // bit i: light i
    bool ambientFromVertex = false;
    uint32_t diffuse = 0;
    uint32_t attenuation = 0;

    uint32_t Word() const
    {
        return uint32_t(materialFromVertex) | uint32_t(lit) << 1 | (lightMask & 0xF) << 2 |
               uint32_t(ambientFromVertex) << 6 | diffuse << 7 | attenuation << 9 | (lightMask >> 4) << 11;
    }
};

uint32_t TexInfo(uint32_t sourceRow, uint32_t type, bool projection)
{
    return sourceRow << 7 | type << 4 | uint32_t(projection) << 1;
}

constexpr uint32_t kTypeMatrix = 0;
constexpr uint32_t kTypeColor0 = 2;
constexpr uint32_t kTypeColor1 = 3;
constexpr uint32_t kRowPosition = 0;
constexpr uint32_t kRowNormal = 1;
constexpr uint32_t kRowZero = 3;
constexpr uint32_t kRowTexCoord0 = 5;
constexpr uint32_t kNormalize = 1u << 8;

uint32_t FloatBits(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

uint32_t RecordWord(const VertexRecord& record, size_t byteOffset)
{
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(&record) + byteOffset, sizeof word);
    return word;
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }

    // Registers and vertex data of a draw with one vertex at the origin,
    // identity position, normal and post matrix 0, no colours, no lights,
    // no texture generation, and every TEV stage sampling its own texture
    // coordinate.
    void Reset()
    {
        xfMemory = XfMemory{};
        cpRegisters = CpRegisters{};
        bpRegisters = BpRegisters{};
        platform::ClearShownMessages();

        SetMatrix34(0x000, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
        SetFloats(0x400, {1, 0, 0, 0, 1, 0, 0, 0, 1});
        SetMatrix34(0x500, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
        for (uint32_t pair = 0; pair < 4; ++pair)
            bpRegisters.regs[0x28 + pair] = (2 * pair) << 3 | (2 * pair + 1) << 15;
        SetGenMode(0, 0);

        positions.assign(kMaxVertices, Vec3{0, 0, 0});
        normals.assign(kMaxVertices, Vec3{0, 0, 1});
        for (auto& array : colors)
            array.assign(kMaxVertices, 0);
        for (auto& array : texCoords)
            array.assign(kMaxVertices, Vec2{0, 0});
        posMatrixIndex.assign(kMaxVertices, 0);
        for (auto& array : texMatrixIndex)
            array.assign(kMaxVertices, 0);

        list = DecodedVertexList{};
        list.capacity = kMaxVertices;
        list.positions = positions.data();
        list.normals[0] = normals.data();
        list.posMatrixIndex = posMatrixIndex.data();
        for (int k = 0; k < 2; ++k)
            list.colors[k] = colors[k].data();
        for (int k = 0; k < 8; ++k) {
            list.texCoords[k] = texCoords[k].data();
            list.texMatrixIndex[k] = texMatrixIndex[k].data();
        }
    }

    void SetFloats(uint32_t address, std::initializer_list<float> values)
    {
        for (float value : values)
            xfMemory.words[address++] = FloatBits(value);
    }

    void SetMatrix34(uint32_t address, std::initializer_list<float> rows) { SetFloats(address, rows); }

    // Diagonal (sx, sy, sz) with translation (tx, ty, tz).
    void SetScaleTranslate(uint32_t address, float sx, float sy, float sz, float tx, float ty, float tz)
    {
        SetMatrix34(address, {sx, 0, 0, tx, 0, sy, 0, ty, 0, 0, sz, tz});
    }

    void SetGenMode(uint32_t texCoords, uint32_t colorChannels)
    {
        bpRegisters.regs[BpReg::GenMode] = texCoords | colorChannels << 4;
    }

    void SetTexGen(int n, uint32_t texMatrixInfo, uint32_t postMatrixInfo = 0)
    {
        xfMemory.texMatrixInfo[n] = texMatrixInfo;
        xfMemory.postMatrixInfo[n] = postMatrixInfo;
    }

    void SetLight(int i, uint32_t color, std::initializer_list<float> cosine, std::initializer_list<float> distance,
                  Vec3 position, Vec3 direction)
    {
        const uint32_t base = 0x600 + 16 * i;
        xfMemory.words[base + 3] = color;
        SetFloats(base + 4, cosine);
        SetFloats(base + 7, distance);
        SetFloats(base + 10, {position.x, position.y, position.z, direction.x, direction.y, direction.z});
    }

    // Channel 0 evaluated, its colour control as given, the alpha control
    // unlit with register alpha; slot 0 generated from channel 0's colour
    // through the identity post matrix, so that the channel's red and green
    // can be read as floats.
    void LightChannel0(const Control& color)
    {
        SetGenMode(1, 1);
        xfMemory.colorControl[0] = color.Word();
        xfMemory.texGenCount = 1;
        SetTexGen(0, TexInfo(0, kTypeColor0, false));
    }

    std::vector<VertexRecord> Run(uint32_t count)
    {
        std::vector<VertexRecord> records(count + 1);
        FillSentinel(records);
        TransformVertices(count, list, records.data());
        ExpectSentinel(records[count]);
        records.pop_back();
        return records;
    }

    static void FillSentinel(std::vector<VertexRecord>& records)
    {
        for (auto& record : records) {
            for (size_t offset = 0; offset < sizeof record; offset += 4)
                std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &kSentinelWord, 4);
        }
    }

    static void ExpectSentinel(const VertexRecord& record)
    {
        for (size_t offset = 0; offset < sizeof record; offset += 4)
            ASSERT_EQ(RecordWord(record, offset), kSentinelWord) << "record written beyond count at " << offset;
    }

    static void ExpectVec(const float* actual, Vec3 expected)
    {
        EXPECT_NEAR(actual[0], expected.x, kTolerance * (1 + std::fabs(expected.x)));
        EXPECT_NEAR(actual[1], expected.y, kTolerance * (1 + std::fabs(expected.y)));
        EXPECT_NEAR(actual[2], expected.z, kTolerance * (1 + std::fabs(expected.z)));
    }

    static void ExpectOnes(const float* actual)
    {
        EXPECT_EQ(actual[0], 1.0f);
        EXPECT_EQ(actual[1], 1.0f);
        EXPECT_EQ(actual[2], 1.0f);
    }

    static void ExpectUntouched(const VertexRecord& record, int slot)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(FloatBits(record.texCoord[slot][k]), kSentinelWord) << "slot " << slot;
    }

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> colors[2];
    std::vector<Vec2> texCoords[8];
    std::vector<uint8_t> posMatrixIndex;
    std::vector<uint8_t> texMatrixIndex[8];
    DecodedVertexList list;
};

// --- Output pointer -------------------------------------------------------

TEST_F(TransformTest, NullOutputShowsTheMessageAndChangesNothing)
{
    list.hasPosMatrixIndex = true;
    posMatrixIndex[0] = 7;
    TransformVertices(1, list, nullptr);

    ASSERT_EQ(platform::ShownMessages().size(), 1u);
    EXPECT_EQ(platform::ShownMessages()[0].text, "TransformVertices : vbuffer == 0");
    EXPECT_EQ(platform::ShownMessages()[0].caption, "WTF");
    EXPECT_EQ(platform::ShownMessages()[0].style, uint32_t(platform::kMessageOk));
    EXPECT_EQ(cpRegisters.matrixSelection.position, 0u);
}

// --- Matrices ---------------------------------------------------------------

TEST_F(TransformTest, PositionAndNormalTakeTheCurrentMatrices)
{
    cpRegisters.matrixSelection.position = 8;
    cpRegisters.matrixSelection.normal = 0x409;
    SetScaleTranslate(8, 2, 3, 4, 10, 20, 30);
    SetFloats(0x409, {0, 0, 2, 0, 2, 0, 2, 0, 0});
    list.normalCount = 1;
    positions[0] = {1, 1, 1};
    normals[0] = {0, 3, 4};

    const auto records = Run(1);
    ExpectVec(records[0].position, {12, 23, 34});
    // (8, 6, 0) scaled to unit length.
    ExpectVec(records[0].normal, {0.8f, 0.6f, 0});
}

TEST_F(TransformTest, PositionMatrixIndexSelectsMaskedMatricesThatStayCurrent)
{
    struct Case {
        uint8_t index;
        uint32_t positionAddress;
        uint32_t normalAddress;
        Vec3 position;
        Vec3 normal;
    };
    // Position matrix 5: scale 2, 3, 4 and translation 10, 20, 30; matrix 37:
    // translation 100, 200, 300. Normal matrix 5 swaps x and z and doubles.
    // The unmasked index 0x45 would reach matrices that give (-1, -1, -1).
    const Case cases[] = {
        {0x45, 20, 0x40F, {12, 23, 34}, {0.8f, 0.6f, 0}},
        {0x25, 148, 0x40F, {101, 201, 301}, {0.8f, 0.6f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.index));
        Reset();
        SetScaleTranslate(20, 2, 3, 4, 10, 20, 30);
        SetScaleTranslate(148, 1, 1, 1, 100, 200, 300);
        SetScaleTranslate(4 * 0x45, 0, 0, 0, -1, -1, -1);
        SetFloats(0x40F, {0, 0, 2, 0, 2, 0, 2, 0, 0});
        SetFloats(0x400 + 3 * 0x45, {-1, 0, 0, 0, -1, 0, 0, 0, -1});
        list.normalCount = 1;
        positions[0] = {1, 1, 1};
        normals[0] = {0, 3, 4};
        list.hasPosMatrixIndex = true;
        posMatrixIndex[0] = c.index;

        auto records = Run(1);
        ExpectVec(records[0].position, c.position);
        ExpectVec(records[0].normal, c.normal);
        EXPECT_EQ(cpRegisters.matrixSelection.position, c.positionAddress);
        EXPECT_EQ(cpRegisters.matrixSelection.normal, c.normalAddress);

        // A later draw without indices keeps them.
        list.hasPosMatrixIndex = false;
        posMatrixIndex[0] = 0;
        records = Run(1);
        ExpectVec(records[0].position, c.position);
        ExpectVec(records[0].normal, c.normal);
    }
}

TEST_F(TransformTest, EachVertexUsesItsOwnMatrixAndTheLastOneStays)
{
    SetScaleTranslate(12, 1, 1, 1, 5, 0, 0);
    SetScaleTranslate(24, 1, 1, 1, 0, 7, 0);
    list.hasPosMatrixIndex = true;
    posMatrixIndex[0] = 3;
    posMatrixIndex[1] = 6;

    const auto records = Run(2);
    ExpectVec(records[0].position, {5, 0, 0});
    ExpectVec(records[1].position, {0, 7, 0});
    EXPECT_EQ(cpRegisters.matrixSelection.position, 24u);
    EXPECT_EQ(cpRegisters.matrixSelection.normal, 0x400u + 3 * 6);
}

TEST_F(TransformTest, TextureMatrixIndexUsesTheWholeByteAndStays)
{
    SetGenMode(1, 0);
    xfMemory.texGenCount = 1;
    SetTexGen(0, TexInfo(kRowTexCoord0, kTypeMatrix, true));
    list.texCoordCount = 1;
    texCoords[0][0] = {0.25f, 0.5f};
    texCoords[0][1] = {0.25f, 0.5f};
    // Matrix 200 (word 800) translates by (5, 6, 7); matrix 255 (word 1020)
    // scales by 2 and translates by (-1, -2, -3).
    SetScaleTranslate(800, 1, 1, 1, 5, 6, 7);
    SetScaleTranslate(1020, 2, 2, 2, -1, -2, -3);
    list.hasTexMatrixIndex[0] = true;
    texMatrixIndex[0][0] = 200;
    texMatrixIndex[0][1] = 255;
    // Slot 3 carries an index that no generator uses; it is selected all the same.
    list.hasTexMatrixIndex[3] = true;
    texMatrixIndex[3][1] = 0x90;

    auto records = Run(2);
    ExpectVec(records[0].texCoord[0], {5.25f, 6.5f, 8});
    ExpectVec(records[1].texCoord[0], {-0.5f, -1, -1});
    EXPECT_EQ(cpRegisters.matrixSelection.texture[0], 1020u);
    EXPECT_EQ(cpRegisters.matrixSelection.texture[3], 4u * 0x90);
    EXPECT_EQ(cpRegisters.matrixSelection.texture[1], 0u);

    list.hasTexMatrixIndex[0] = false;
    list.hasTexMatrixIndex[3] = false;
    records = Run(1);
    ExpectVec(records[0].texCoord[0], {-0.5f, -1, -1});
}

TEST_F(TransformTest, ManyVerticesWithIndicesOfTheirOwn)
{
    // 70 vertices: blocks and groups of four with a short one at the end.
    // Vertex v at (v, 0, 0) takes position matrix 3 (1 + v % 3), a
    // translation by (0, 10 (1 + v % 3), 0), and its colour passes through.
    // Generator 0 takes texture coordinate (v / 2, v / 4) through texture
    // matrix 30 + 3 (v % 5), a translation by (v % 5, 0, 0), with two rows;
    // generator 1
    // takes the raw position through texture matrix 0 (identity) with two
    // rows. No generator writes q, so q stays 0 in every vertex.
    const uint32_t count = 70;
    for (uint32_t k = 1; k <= 3; ++k)
        SetScaleTranslate(4 * 3 * k, 1, 1, 1, 0, 10.0f * k, 0);
    for (uint32_t k = 0; k < 5; ++k)
        SetScaleTranslate(4 * (30 + 3 * k), 1, 1, 1, float(k), 0, 0);
    SetScaleTranslate(0x4F0, 1, 1, 1, 0, 0, 0);
    cpRegisters.matrixSelection.texture[1] = 0x4F0;
    SetGenMode(2, 1);
    Control vertexMaterial;
    vertexMaterial.materialFromVertex = true;
    xfMemory.colorControl[0] = vertexMaterial.Word();
    xfMemory.alphaControl[0] = vertexMaterial.Word();
    xfMemory.texGenCount = 2;
    SetTexGen(0, TexInfo(kRowTexCoord0, kTypeMatrix, false));
    SetTexGen(1, TexInfo(kRowPosition, kTypeMatrix, false));
    list.hasPosMatrixIndex = true;
    list.hasTexMatrixIndex[0] = true;
    list.colorCount = 1;
    list.texCoordCount = 1;
    for (uint32_t v = 0; v < count; ++v) {
        positions[v] = {float(v), 0, 0};
        posMatrixIndex[v] = uint8_t(3 * (1 + v % 3));
        texMatrixIndex[0][v] = uint8_t(30 + 3 * (v % 5));
        texCoords[0][v] = {0.5f * v, 0.25f * v};
        colors[0][v] = 0x01000000u * v + 0x00030507u * (v + 1);
    }

    const auto records = Run(count);
    for (uint32_t v = 0; v < count; ++v) {
        SCOPED_TRACE(v);
        ExpectVec(records[v].position, {float(v), 10.0f * (1 + v % 3), 0});
        ExpectVec(records[v].normal, {0, 0, 0});
        EXPECT_EQ(records[v].color[0], colors[0][v]);
        EXPECT_EQ(records[v].color[1], 0xFFFFFFFFu);
        ExpectVec(records[v].texCoord[0], {0.5f * v + float(v % 5), 0.25f * v, 0});
        ExpectVec(records[v].texCoord[1], {float(v), 0, 0});
    }
    EXPECT_EQ(cpRegisters.matrixSelection.position, 4u * 3 * (1 + 69 % 3));
    EXPECT_EQ(cpRegisters.matrixSelection.texture[0], 4u * (30 + 3 * (69 % 5)));
}

TEST_F(TransformTest, EveryColourByteComesBackUnchangedLitOrNot)
{
    // Vertex v has the bytes v, 255 - v, v ^ 0x5A and 3v & 0xFF. Unlit with
    // the material from the vertex, and lit without lights with a white
    // ambient register: either way the result is byte / 255, which packs
    // back to the same byte, and texture generation reads red and green as
    // byte / 255.
    const uint32_t count = 256;
    for (uint32_t v = 0; v < count; ++v)
        colors[0][v] = v << 24 | (255 - v) << 16 | (v ^ 0x5A) << 8 | ((3 * v) & 0xFF);
    const float oneOver255 = 1.0f / 255.0f;
    Control unlit;
    unlit.materialFromVertex = true;
    Control litWithoutLights = unlit;
    litWithoutLights.lit = true;
    for (const Control& control : {unlit, litWithoutLights}) {
        SCOPED_TRACE(control.lit ? "lit" : "unlit");
        list.colorCount = 1;
        xfMemory.ambientColor[0] = 0xFFFFFFFF;
        xfMemory.colorControl[0] = control.Word();
        xfMemory.alphaControl[0] = control.Word();
        LightChannel0(control);
        const auto records = Run(count);
        for (uint32_t v = 0; v < count; ++v) {
            SCOPED_TRACE(v);
            const uint32_t red = (colors[0][v] >> 16) & 0xFF;
            const uint32_t green = (colors[0][v] >> 8) & 0xFF;
            ASSERT_EQ(uint32_t(float(red) * oneOver255 * 255.0f), red);
            EXPECT_EQ(records[v].color[0], colors[0][v]);
            EXPECT_EQ(records[v].texCoord[0][0], float(red) * oneOver255);
            EXPECT_EQ(records[v].texCoord[0][1], float(green) * oneOver255);
        }
    }
}

// --- Colour channels ----------------------------------------------------------

TEST_F(TransformTest, UnlitRegisterMaterialIsExactlyTheRegister)
{
    // 0xRRGGBBAA in, 0xAARRGGBB out.
    const uint32_t materials[][2] = {
        {0x12345678, 0x78123456},
        {0xFF00807F, 0x7FFF0080},
        {0x00000000, 0x00000000},
        {0xFFFFFFFF, 0xFFFFFFFF},
        {0x01FEFD02, 0x0201FEFD},
    };
    for (const auto& material : materials) {
        SCOPED_TRACE(material[0]);
        Reset();
        SetGenMode(0, 2);
        xfMemory.materialColor[0] = material[0];
        xfMemory.materialColor[1] = material[0] ^ 0xFFFFFFFF;
        const auto records = Run(1);
        EXPECT_EQ(records[0].color[0], material[1]);
        EXPECT_EQ(records[0].color[1], material[1] ^ 0xFFFFFFFF);
    }
}

TEST_F(TransformTest, MaterialAndAmbientSources)
{
    struct Case {
        const char* name;
        Control color;
        Control alpha;
        int colorCount;
        uint32_t expected;
    };
    // Vertex colour 0x80402010 (ARGB); material register 0x11223344, ambient
    // register 0x55667788 (RGBA). No lights are on, so a lit sum is the ambient.
    Control vertexMaterial;
    vertexMaterial.materialFromVertex = true;
    Control litVertexAmbient;
    litVertexAmbient.lit = true;
    litVertexAmbient.ambientFromVertex = true;
    Control litRegisterAmbient;
    litRegisterAmbient.lit = true;
    Control litVertexMaterial = litRegisterAmbient;
    litVertexMaterial.materialFromVertex = true;
    const Control registerMaterial;
    const Case cases[] = {
        {"material from vertex", vertexMaterial, vertexMaterial, 1, 0x80402010},
        {"material from absent vertex colour is white", vertexMaterial, vertexMaterial, 0, 0xFFFFFFFF},
        {"colour and alpha choose apart", vertexMaterial, registerMaterial, 1, 0x44402010},
        {"material from register", registerMaterial, registerMaterial, 1, 0x44112233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetGenMode(0, 1);
        list.colorCount = c.colorCount;
        colors[0][0] = 0x80402010;
        xfMemory.materialColor[0] = 0x11223344;
        xfMemory.ambientColor[0] = 0x55667788;
        xfMemory.colorControl[0] = c.color.Word();
        xfMemory.alphaControl[0] = c.alpha.Word();
        const auto records = Run(1);
        EXPECT_EQ(records[0].color[0], c.expected);
    }

    // The ambient times a white material register: from the vertex, the
    // vertex colour, or black without a colour array; from the register, the
    // register.
    const struct {
        const char* name;
        Control control;
        int colorCount;
        uint32_t expected;
    } ambientCases[] = {
        {"ambient from vertex", litVertexAmbient, 1, 0x80402010},
        {"ambient from absent vertex colour is black", litVertexAmbient, 0, 0x00000000},
        {"ambient from register", litRegisterAmbient, 1, 0x88556677},
        {"lit, material from absent vertex colour is white", litVertexMaterial, 0, 0x88556677},
    };
    for (const auto& c : ambientCases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetGenMode(0, 1);
        list.colorCount = c.colorCount;
        colors[0][0] = 0x80402010;
        xfMemory.materialColor[0] = 0xFFFFFFFF;
        xfMemory.ambientColor[0] = 0x55667788;
        xfMemory.colorControl[0] = c.control.Word();
        xfMemory.alphaControl[0] = c.control.Word();
        const auto records = Run(1);
        EXPECT_EQ(records[0].color[0], c.expected);
    }
}

TEST_F(TransformTest, ChannelTwoReadsItsOwnArrayAndRegisters)
{
    SetGenMode(0, 2);
    list.colorCount = 2;
    colors[0][0] = 0x01020304;
    colors[1][0] = 0x0A0B0C0D;
    Control vertexMaterial;
    vertexMaterial.materialFromVertex = true;
    Control litAmbient;
    litAmbient.lit = true;
    xfMemory.colorControl[1] = vertexMaterial.Word();
    xfMemory.alphaControl[1] = litAmbient.Word();
    xfMemory.ambientColor[1] = 0x000000C0;
    xfMemory.materialColor[1] = 0x000000FF;
    const auto records = Run(1);
    EXPECT_EQ(records[0].color[1], 0xC00B0C0Du);
}

TEST_F(TransformTest, ChannelCountLimits)
{
    const struct {
        uint32_t count;
        uint32_t color0;
        uint32_t color1;
    } cases[] = {
        {0, 0xFFFFFFFF, 0xFFFFFFFF},
        {1, 0x44112233, 0xFFFFFFFF},
        {2, 0x44112233, 0x88556677},
        {3, 0x44112233, 0x88556677},
        {31, 0x44112233, 0x88556677},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Reset();
        SetGenMode(0, c.count);
        xfMemory.materialColor[0] = 0x11223344;
        xfMemory.materialColor[1] = 0x55667788;
        const auto records = Run(1);
        EXPECT_EQ(records[0].color[0], c.color0);
        EXPECT_EQ(records[0].color[1], c.color1);
    }
}

TEST_F(TransformTest, DiffuseFunctionTwoClampsNegativeLightValues)
{
    // Light 0 straight behind the surface at 60 degrees: dot(L, N) = -0.5.
    // Colour: ambient 200 + (-0.5) * 101 = 149.5 -> 149 with the sign kept,
    // 200 with function 2. The alpha control uses the same light with
    // function 0 throughout and stays at 149.
    const struct {
        uint32_t diffuse;
        uint32_t red;
    } cases[] = {{0, 149}, {1, 149}, {2, 200}, {3, 149}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diffuse);
        Reset();
        SetGenMode(0, 1);
        list.normalCount = 1;
        SetLight(0, 0x65656565, {1, 0, 0}, {1, 0, 0}, {std::sqrt(0.75f), 0, -0.5f}, {0, 0, 0});
        xfMemory.ambientColor[0] = 0xC8C8C8C8;
        xfMemory.materialColor[0] = 0xFFFFFFFF;
        Control color;
        color.lit = true;
        color.lightMask = 1;
        color.diffuse = c.diffuse;
        Control alpha = color;
        alpha.diffuse = 0;
        xfMemory.colorControl[0] = color.Word();
        xfMemory.alphaControl[0] = alpha.Word();
        const auto records = Run(1);
        EXPECT_EQ(records[0].color[0], 149u << 24 | c.red << 16 | c.red << 8 | c.red);
    }
}

TEST_F(TransformTest, AttenuationFunctions)
{
    struct Case {
        const char* name;
        uint32_t attenuation;
        std::initializer_list<float> cosine;
        std::initializer_list<float> distance;
        Vec3 lightPosition;
        Vec3 lightDirection;
        Vec3 vertex;
        float expected;
    };
    // The normal is (0, 0, 1) throughout; white light, white material and an
    // ambient of 0x33 (0.2), so the channel's red is 0.2 plus the light
    // value, and a negative value would show.
    const Case cases[] = {
        // d = 0.5; 0.5 * (0.2 + 0.4 * 0.5 + 0.8 * 0.25) / (1 + 0.1 * 0.5 + 0.01 * 0.25).
        {"specular", 1, {0.2f, 0.4f, 0.8f}, {1, 0.1f, 0.01f}, {0, 0, 1}, {0, 0, 0.5f}, {3, 4, 5},
         0.5f * 0.6f / 1.0525f},
        {"specular, light position facing away", 1, {0.2f, 0.4f, 0.8f}, {1, 0.1f, 0.01f}, {0, 0, -1},
         {0, 0, 0.5f}, {0, 0, 0}, 0},
        {"specular, direction facing away", 1, {0.2f, 0.4f, 0.8f}, {1, 0.1f, 0.01f}, {0, 0, 1}, {0, 0, -0.5f},
         {0, 0, 0}, 0},
        // Cosine polynomial -1 + 0.5 = -0.5 counts as 0.
        {"specular, negative cosine polynomial", 1, {-1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0.5f}, {0, 0, 0}, 0},
        // D = (0, 0, 10): dist 10, L = (0, 0, 1), a = 0.5;
        // 1 * (0.2 + 0.4 * 0.5 + 0.8 * 0.25) / (1 + 0.1 * 10 + 0.01 * 100).
        {"spot", 3, {0.2f, 0.4f, 0.8f}, {1, 0.1f, 0.01f}, {1, 2, 13}, {0, 0, 0.5f}, {1, 2, 3}, 0.6f / 3.0f},
        // D = (0, 3, 4): L = (0, 0.6, 0.8), a = 0.6 * 0.5; 0.8 * (0.5 + 0.3) / (2 + 0.5 * 5).
        {"spot, oblique", 3, {0.5f, 1, 0}, {2, 0.5f, 0}, {0, 3, 4}, {0, 0.5f, 0}, {0, 0, 0}, 0.8f * 0.8f / 4.5f},
        {"spot, negative cosine polynomial", 3, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, 0},
        // D = (0, 4, 3): L = (0, 0.8, 0.6); the attenuation parameters are
        // not used.
        {"none (0)", 0, {0.2f, 0.4f, 0.8f}, {3, 1, 1}, {1, 6, 6}, {0, 0, 1}, {1, 2, 3}, 0.6f},
        {"none (2)", 2, {0.2f, 0.4f, 0.8f}, {3, 1, 1}, {1, 6, 6}, {0, 0, 1}, {1, 2, 3}, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        list.normalCount = 1;
        positions[0] = c.vertex;
        SetLight(0, 0xFFFFFFFF, c.cosine, c.distance, c.lightPosition, c.lightDirection);
        xfMemory.materialColor[0] = 0xFFFFFFFF;
        xfMemory.ambientColor[0] = 0x33333333;
        Control color;
        color.lit = true;
        color.lightMask = 1;
        color.attenuation = c.attenuation;
        LightChannel0(color);
        const auto records = Run(1);
        EXPECT_NEAR(records[0].texCoord[0][0], 0.2f + c.expected, kTolerance);
        EXPECT_NEAR(records[0].texCoord[0][1], 0.2f + c.expected, kTolerance);
    }
}

TEST_F(TransformTest, ColourAndAlphaUseTheirOwnAttenuationForTheSameLight)
{
    // Light 0 at (0, 0, 2) above the vertex: the plain value is 1, the spot
    // value 1 * A0 / K0 = 0.5.
    SetGenMode(0, 1);
    list.normalCount = 1;
    SetLight(0, 0xFFFFFFFF, {0.5f, 0, 0}, {1, 0, 0}, {0, 0, 2}, {0, 0, 0});
    xfMemory.materialColor[0] = 0xFFFFFFFF;
    Control color;
    color.lit = true;
    color.lightMask = 1;
    color.attenuation = 3;
    Control alpha = color;
    alpha.attenuation = 0;
    xfMemory.colorControl[0] = color.Word();
    xfMemory.alphaControl[0] = alpha.Word();
    const auto records = Run(1);
    // 0.5 * 255 = 127.5 -> 127.
    EXPECT_EQ(records[0].color[0], 0xFF7F7F7Fu);
}

TEST_F(TransformTest, LightMaskSelectsLightsZeroToSeven)
{
    // Lights 1 and 6 lie straight above the vertex (value 1) with colours
    // 0x20 and 0x40 in red; every other light would add 0x80.
    for (int i = 0; i < 8; ++i)
        SetLight(i, 0x80000000, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0});
    SetLight(1, 0x20000000, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0});
    SetLight(6, 0x40000000, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0});
    list.normalCount = 1;
    xfMemory.materialColor[0] = 0xFFFFFFFF;
    Control color;
    color.lit = true;
    color.lightMask = 1u << 1 | 1u << 6;
    LightChannel0(color);
    const auto records = Run(1);
    EXPECT_NEAR(records[0].texCoord[0][0], float(0x60) / 255, kTolerance);
}

TEST_F(TransformTest, ChannelIsClampedOnlyAfterTheMaterialMultiply)
{
    struct Case {
        const char* name;
        uint32_t ambient;
        uint32_t material;
        Vec3 lightPosition;
        uint32_t lightMask;
        float expected;
    };
    // White light; straight above the vertex the light value is 1, straight
    // below it is -1.
    const Case cases[] = {
        // (1 + 1) * 0.4: 0.4 if the sum were clamped first.
        {"sum above one", 0xFFFFFFFF, 0x66666666, {0, 0, 1}, 1, 0.8f},
        {"product above one", 0xFFFFFFFF, 0xFFFFFFFF, {0, 0, 1}, 1, 1.0f},
        {"product below zero", 0x00000000, 0xFFFFFFFF, {0, 0, -1}, 1, 0.0f},
        // (0.4 - 1 + 1) * 1 with light 1 above: a clamp after the first light
        // would give 1.
        {"no clamp between lights", 0x66666666, 0xFFFFFFFF, {0, 0, -1}, 3, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        list.normalCount = 1;
        SetLight(0, 0xFFFFFFFF, {1, 0, 0}, {1, 0, 0}, c.lightPosition, {0, 0, 0});
        SetLight(1, 0xFFFFFFFF, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0});
        xfMemory.ambientColor[0] = c.ambient;
        xfMemory.materialColor[0] = c.material;
        Control color;
        color.lit = true;
        color.lightMask = c.lightMask;
        LightChannel0(color);
        const auto records = Run(1);
        EXPECT_NEAR(records[0].texCoord[0][0], c.expected, kTolerance);
    }
}

TEST_F(TransformTest, LitColoursFarOutsideZeroToOnePackAsTheirClampedValue)
{
    // A specular light with d = 1 and a cosine polynomial of 1 (0 for the
    // not-a-number case) has the value 1 / K0 + 0·d + 0·d²; white light,
    // material and a black ambient make that value every component of the
    // channel, colour and alpha controls alike.
    struct Case {
        const char* name;
        std::initializer_list<float> cosine;
        std::initializer_list<float> distance;
        uint32_t expected;
    };
    const Case cases[] = {
        {"a little above one", {1, 0, 0}, {1 / 1.5f, 0, 0}, 0xFFFFFFFF},
        {"far above one", {1, 0, 0}, {1e-30f, 0, 0}, 0xFFFFFFFF},
        {"plus infinity", {1, 0, 0}, {0, 0, 0}, 0xFFFFFFFF},
        {"far below zero", {1, 0, 0}, {-1e-30f, 0, 0}, 0},
        {"minus infinity", {1, 0, 0}, {-0.0f, -0.0f, -0.0f}, 0},
        {"not a number", {0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetGenMode(0, 1);
        list.normalCount = 1;
        SetLight(0, 0xFFFFFFFF, c.cosine, c.distance, {0, 0, 1}, {0, 0, 1});
        xfMemory.materialColor[0] = 0xFFFFFFFF;
        Control color;
        color.lit = true;
        color.lightMask = 1;
        color.attenuation = 1;
        xfMemory.colorControl[0] = color.Word();
        xfMemory.alphaControl[0] = color.Word();
        const auto records = Run(1);
        EXPECT_EQ(records[0].color[0], c.expected);
    }
}

TEST_F(TransformTest, WithoutNormalsTheNormalIsZeroAndLightsAddNothing)
{
    for (uint32_t attenuation : {0u, 1u, 3u}) {
        SCOPED_TRACE(attenuation);
        Reset();
        list.normalCount = 0;
        normals[0] = {0, 0, 1};
        SetLight(0, 0xFFFFFFFF, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1});
        xfMemory.ambientColor[0] = 0x40404040;
        xfMemory.materialColor[0] = 0xFFFFFFFF;
        Control color;
        color.lit = true;
        color.lightMask = 1;
        color.attenuation = attenuation;
        LightChannel0(color);
        const auto records = Run(1);
        ExpectVec(records[0].normal, {0, 0, 0});
        EXPECT_NEAR(records[0].texCoord[0][0], float(0x40) / 255, kTolerance);
    }
}

// --- Texture coordinate generation -------------------------------------------

class TransformTexGenTest : public TransformTest {
protected:
    // Generator 0 takes texture coordinate 0 = (0.5, 0.25) through the
    // identity texture matrix 0, all three rows: G = (0.5, 0.25, 1).
    // Generator 1 uses texture matrix 1 at word 12, scale (2, 3, 4) and
    // translation (1, 2, 3): slot 1 = (2 Sx + 1, 3 Sy + 2, 4 Sz + 3).
    void SetUpTwoGenerators(uint32_t texInfo1, uint32_t postInfo1 = 0)
    {
        SetGenMode(2, 1);
        xfMemory.texGenCount = 2;
        SetTexGen(0, TexInfo(kRowTexCoord0, kTypeMatrix, true));
        SetTexGen(1, texInfo1, postInfo1);
        cpRegisters.matrixSelection.texture[0] = 0;
        cpRegisters.matrixSelection.texture[1] = 12;
        SetScaleTranslate(12, 2, 3, 4, 1, 2, 3);
        list.texCoordCount = 1;
        texCoords[0][0] = {0.5f, 0.25f};
    }

    static Vec3 ThroughMatrix1(Vec3 s) { return {2 * s.x + 1, 3 * s.y + 2, 4 * s.z + 3}; }
};

TEST_F(TransformTexGenTest, SourceRows)
{
    struct Case {
        uint32_t row;
        int texCoordCount;
        Vec3 source;
    };
    // Raw position (1, 2, 3) under a position matrix that adds 100, raw
    // normal (0, 3, 4) under a normal matrix that doubles; texture coordinate
    // k is (k + 0.5, k + 0.25). Rows that keep S see generator 0's (0.5, 0.25, 1).
    const Vec3 previous = {0.5f, 0.25f, 1};
    const Case cases[] = {
        {0, 8, {1, 2, 3}},
        {1, 8, {0, 3, 4}},
        {2, 8, previous},
        {3, 8, {0, 0, 0}},
        {4, 8, {0, 0, 0}},
        {5, 8, {0.5f, 0.25f, 1}},
        {6, 8, {1.5f, 1.25f, 1}},
        {12, 8, {7.5f, 7.25f, 1}},
        {6, 1, previous},
        {12, 7, previous},
        {13, 8, previous},
        {31, 8, previous},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", arrays " << c.texCoordCount);
        Reset();
        SetUpTwoGenerators(TexInfo(c.row, kTypeMatrix, true));
        SetScaleTranslate(0, 1, 1, 1, 100, 100, 100);
        SetFloats(0x400, {2, 0, 0, 0, 2, 0, 0, 0, 2});
        SetScaleTranslate(0x4F0, 1, 1, 1, 0, 0, 0);  // texture matrix 0 moved off the position matrix
        cpRegisters.matrixSelection.texture[0] = 0x4F0;
        positions[0] = {1, 2, 3};
        list.normalCount = 1;
        normals[0] = {0, 3, 4};
        list.texCoordCount = c.texCoordCount;
        for (int k = 0; k < 8; ++k)
            texCoords[k][0] = {k + 0.5f, k + 0.25f};
        const auto records = Run(1);
        ExpectVec(records[0].texCoord[0], {0.5f, 0.25f, 1});
        ExpectVec(records[0].texCoord[1], ThroughMatrix1(c.source));
    }
}

TEST_F(TransformTexGenTest, NormalSourceIsZeroWithoutNormals)
{
    SetUpTwoGenerators(TexInfo(kRowNormal, kTypeMatrix, true));
    list.normalCount = 0;
    normals[0] = {5, 5, 5};
    const auto records = Run(1);
    ExpectVec(records[0].texCoord[1], ThroughMatrix1({0, 0, 0}));
}

TEST_F(TransformTexGenTest, SourceAndGeneratedVectorsRunOnFromVertexToVertex)
{
    // Generator 0 keeps S (row 2) and G (type 1). Generator 1 keeps S and
    // takes it through matrix 1 with three rows. Generator 2 reads texture
    // coordinate 0 through matrix 1 with two rows, keeping q. The first
    // vertex sees the start values S = G = (0, 0, 0); every later one sees
    // what the one before left. 70 vertices cross blocks and groups of four.
    const uint32_t count = 70;
    SetGenMode(3, 0);
    xfMemory.texGenCount = 3;
    SetTexGen(0, TexInfo(2, 1, false));
    SetTexGen(1, TexInfo(2, kTypeMatrix, true));
    SetTexGen(2, TexInfo(kRowTexCoord0, kTypeMatrix, false));
    cpRegisters.matrixSelection.texture[1] = 12;
    cpRegisters.matrixSelection.texture[2] = 12;
    SetScaleTranslate(12, 2, 3, 4, 1, 2, 3);
    list.texCoordCount = 1;
    for (uint32_t v = 0; v < count; ++v)
        texCoords[0][v] = {0.5f * v, 0.25f * v};

    const auto records = Run(count);
    // Vertex v - 1 left S = (0.5 (v - 1), 0.25 (v - 1), 1) and
    // G = (2 Sx + 1, 3 Sy + 2, 7).
    ExpectVec(records[0].texCoord[0], {0, 0, 0});
    ExpectVec(records[0].texCoord[1], {1, 2, 3});
    ExpectVec(records[0].texCoord[2], {1, 2, 3});
    for (uint32_t v = 1; v < count; ++v) {
        SCOPED_TRACE(v);
        const float sx = 0.5f * (v - 1), sy = 0.25f * (v - 1);
        ExpectVec(records[v].texCoord[0], {2 * sx + 1, 3 * sy + 2, v == 1 ? 3.0f : 7.0f});
        ExpectVec(records[v].texCoord[1], {2 * sx + 1, 3 * sy + 2, 7});
        ExpectVec(records[v].texCoord[2], {2 * (0.5f * v) + 1, 3 * (0.25f * v) + 2, 7});
    }
}

TEST_F(TransformTexGenTest, GenerationTypes)
{
    struct Case {
        const char* name;
        uint32_t texInfo;
        int colorChannels;
        Vec3 slot;
    };
    // Generator 0 leaves G = (0.5, 0.25, 1). Channel 0 is the material
    // register 0x336699FF, channel 1 0xCC99FFFF when evaluated.
    const Vec3 kept = {0.5f, 0.25f, 1};
    const float kByte = 1.0f / 255.0f;
    const Case cases[] = {
        {"matrix, three rows", TexInfo(kRowTexCoord0, kTypeMatrix, true), 2, {2, 2.75f, 7}},
        // s and t from the matrix, q kept from generator 0.
        {"matrix, two rows", TexInfo(kRowTexCoord0, kTypeMatrix, false), 2, {2, 2.75f, 1}},
        {"colour 0", TexInfo(kRowTexCoord0, kTypeColor0, true), 2, {0x33 * kByte, 0x66 * kByte, kByte}},
        {"colour 1", TexInfo(kRowTexCoord0, kTypeColor1, false), 2, {0xCC * kByte, 0x99 * kByte, kByte}},
        {"colour 1 not evaluated", TexInfo(kRowTexCoord0, kTypeColor1, false), 1, {1, 1, kByte}},
        {"type 1 keeps G", TexInfo(kRowTexCoord0, 1, true), 2, kept},
        {"type 4 keeps G", TexInfo(kRowTexCoord0, 4, true), 2, kept},
        {"type 5 keeps G", TexInfo(kRowTexCoord0, 5, true), 2, kept},
        {"type 6 keeps G", TexInfo(kRowTexCoord0, 6, true), 2, kept},
        {"type 7 keeps G", TexInfo(kRowTexCoord0, 7, true), 2, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetUpTwoGenerators(c.texInfo);
        SetGenMode(2, c.colorChannels);
        xfMemory.materialColor[0] = 0x336699FF;
        xfMemory.materialColor[1] = 0xCC99FFFF;
        const auto records = Run(1);
        ExpectVec(records[0].texCoord[1], c.slot);
    }
}

TEST_F(TransformTexGenTest, ColourGenerationWritesOneOver255AsQ)
{
    SetGenMode(1, 1);
    xfMemory.texGenCount = 1;
    SetTexGen(0, TexInfo(0, kTypeColor0, false));
    xfMemory.materialColor[0] = 0x80FF0000;
    const auto records = Run(1);
    EXPECT_EQ(FloatBits(records[0].texCoord[0][2]), 0x3B808081u);
    EXPECT_EQ(records[0].texCoord[0][1], 1.0f);
}

TEST_F(TransformTexGenTest, TwoRowQDoesNotReachSAndTThroughAPostMatrixWithoutThirdColumn)
{
    // Post matrix 3 (word 0x50C): rows (1, 0, 0, 0.5), (0, 1, 0, 0.25),
    // (0, 0, 2, 0). Generator 0 leaves q = 1.
    SetUpTwoGenerators(TexInfo(kRowTexCoord0, kTypeMatrix, false), 3);
    SetMatrix34(0x50C, {1, 0, 0, 0.5f, 0, 1, 0, 0.25f, 0, 0, 2, 0});
    const auto records = Run(1);
    ExpectVec(records[0].texCoord[1], {2.5f, 3.0f, 2});
}

TEST_F(TransformTexGenTest, NormaliseBitScalesGToUnitLengthBeforeThePostMatrix)
{
    // Generator 0: texture matrix 0 gives G = (3, 4, 12), normalised to
    // (3, 4, 12) / 13, then post matrix 4 doubles. Generator 1 keeps G
    // (type 1) without normalising: the normalised G carries over.
    SetGenMode(2, 0);
    xfMemory.texGenCount = 2;
    SetTexGen(0, TexInfo(kRowZero, kTypeMatrix, true), kNormalize | 4);
    SetTexGen(1, TexInfo(kRowZero, 1, true), 0);
    SetScaleTranslate(0, 1, 1, 1, 3, 4, 12);
    SetScaleTranslate(0x510, 2, 2, 2, 0, 0, 0);
    const auto records = Run(1);
    ExpectVec(records[0].texCoord[0], {6.0f / 13, 8.0f / 13, 24.0f / 13});
    ExpectVec(records[0].texCoord[1], {3.0f / 13, 4.0f / 13, 12.0f / 13});
}

TEST_F(TransformTexGenTest, PostMatrixIsAlwaysAppliedWithTheLowByteAsIndex)
{
    struct Case {
        uint32_t postInfo;
        uint32_t address;
    };
    // Bits above 8 of the post info word (here bit 9 and up) do not take part.
    const Case cases[] = {{10, 0x528}, {0xFFFFFE0A, 0x528}, {0xFF, 0x8FC}};
    for (uint32_t type : {kTypeMatrix, kTypeColor0, 1u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", post info " << c.postInfo);
            Reset();
            SetUpTwoGenerators(TexInfo(kRowTexCoord0, type, true), c.postInfo);
            xfMemory.materialColor[0] = 0x336699FF;
            SetMatrix34(c.address, {0, 1, 0, 10, 1, 0, 0, 20, 0, 0, -1, 30});
            const auto records = Run(1);
            Vec3 g = {0.5f, 0.25f, 1};
            if (type == kTypeMatrix)
                g = ThroughMatrix1(g);
            else if (type == kTypeColor0)
                g = {0x33 / 255.0f, 0x66 / 255.0f, 1 / 255.0f};
            ExpectVec(records[0].texCoord[1], {g.y + 10, g.x + 20, 30 - g.z});
        }
    }
}

TEST_F(TransformTexGenTest, SlotIsProducedByTheGeneratorTheTevStageNames)
{
    // Stages 0 to 3 sample texture coordinates 1, 0, 7 and 5. Generator j
    // takes (0, 0, 0) through texture matrix j, a translation by
    // (j + 1, 10 (j + 1), 100 (j + 1)), and post matrix 20 + 3j, which adds
    // 1000 j to q.
    bpRegisters.regs[0x28] = 1u << 3 | 0u << 15;
    bpRegisters.regs[0x29] = 7u << 3 | 5u << 15;
    SetGenMode(4, 0);
    xfMemory.texGenCount = 4;
    for (uint32_t j = 0; j < 8; ++j) {
        SetTexGen(int(j), TexInfo(kRowZero, kTypeMatrix, true), 20 + 3 * j);
        cpRegisters.matrixSelection.texture[j] = 12 * j;
        const float n = float(j + 1);
        SetScaleTranslate(12 * j, 1, 1, 1, n, 10 * n, 100 * n);
        SetScaleTranslate(0x500 + 4 * (20 + 3 * j), 1, 1, 1, 0, 0, 1000.0f * j);
    }
    const auto records = Run(1);
    const uint32_t generatorOfSlot[] = {1, 0, 7, 5};
    for (int i = 0; i < 4; ++i) {
        const float j = float(generatorOfSlot[i]);
        ExpectVec(records[0].texCoord[i], {j + 1, 10 * (j + 1), 100 * (j + 1) + 1000 * j});
    }
}

TEST_F(TransformTexGenTest, CountLimits)
{
    struct Case {
        uint32_t texGenCount;
        uint32_t genModeTexCoords;
        int generated;  // slots holding generated coordinates
        int written;    // slots written at all; the rest hold (1, 1, 1)
    };
    const Case cases[] = {
        {2, 4, 2, 4},
        {4, 2, 2, 2},
        {8, 8, 8, 8},
        {9, 8, 8, 8},
        {0x7FFFFFFF, 15, 8, 8},
        {8, 15, 8, 8},
        {0, 3, 0, 3},
        {0xFFFFFFFF, 3, 0, 3},
        {0x80000000, 8, 0, 8},
    };
    // Every generator j adds (j, 2j, 3j) to (0, 0, 0) through texture matrix j.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "XF count " << c.texGenCount << ", GENMODE " << c.genModeTexCoords);
        Reset();
        SetGenMode(c.genModeTexCoords, 0);
        xfMemory.texGenCount = c.texGenCount;
        for (int j = 0; j < 8; ++j) {
            SetTexGen(j, TexInfo(kRowZero, kTypeMatrix, true));
            cpRegisters.matrixSelection.texture[j] = 12 * j;
            SetScaleTranslate(12 * j, 1, 1, 1, float(j), 2.0f * j, 3.0f * j + 1);
        }
        const auto records = Run(1);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            if (i < c.generated)
                ExpectVec(records[0].texCoord[i], {float(i), 2.0f * i, 3.0f * i + 1});
            else if (i < c.written)
                ExpectOnes(records[0].texCoord[i]);
            else
                ExpectUntouched(records[0], i);
        }
    }
}

}  // namespace
