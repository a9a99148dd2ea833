// The block-wise SSE transform against a plain per-vertex reference kept
// here: one vertex at a time, one scalar single-precision operation at a
// time, in the order the formulas give. Random register states, matrices,
// lights and vertex data must give the same records bit for bit (a
// not-a-number value matches any not-a-number value), leave the texture
// coordinates at or beyond the output count untouched, and leave the same
// matrices current, in four lanes and, where the processor runs AVX2, in
// eight. A draw transformed chunk by chunk must give the records of one call
// over all its vertices. Eight lanes must give the records of four to the
// bit, not-a-number values included, also for vertex data that overflows or
// sits on the lights.
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/TransformVertices.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/VertexRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Read as a float this pattern is an ordinary finite number, not a NaN, so SameWord accepts it
// only where the word was really left alone.
constexpr uint32_t kSentinelWord = 0xDEADBEEF;
constexpr int kMaxVertices = 300;
// The float nearest to 1/255, a little above it. 255 times it still rounds to exactly 1.0, so a
// full byte becomes full intensity.
constexpr float kByteToFloat = 0x1.010102p-8f;

float WordFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

float Xf(uint32_t address)
{
    return WordFloat(xfMemory.words[address]);
}

// The SSE minimum and maximum: the second operand when either is NaN.
float Max0(float x)
{
    // The operand order carries the rule: a comparison with NaN is false, so a NaN x is returned,
    // and so is a negative zero. Writing it as x > 0 ? x : 0 would turn both into +0.
    return 0.0f > x ? 0.0f : x;
}

float Clamp01(float x)
{
    // A NaN fails both comparisons and comes out as NaN; ToByte is where it finally becomes 0.
    const float low = Max0(x);
    return 1.0f < low ? 1.0f : low;
}

uint32_t ToByte(float clamped)
{
    // Converting a NaN to an integer is undefined in C++, so it is caught before the cast.
    if (std::isnan(clamped))
        return 0;
    // The cast truncates and does not round: 0.5 gives 127.5 and so 127. The argument must already
    // lie in 0 to 1.
    return uint32_t(int32_t(clamped * 255.0f)) & 0xFF;
}

float Byte(uint32_t word, int shift)
{
    return float((word >> shift) & 0xFF) * kByteToFloat;
}

struct V3 {
    float x, y, z;
};

float Dot(V3 a, V3 b)
{
    // The sum runs left to right, x and y first. Another grouping can round differently and break
    // the bit-for-bit comparison.
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Row r of the 3 × 4 matrix at address times (v, 1).
float RowPoint(uint32_t address, int r, V3 v)
{
    const uint32_t row = address + 4 * uint32_t(r);
    // Each row is four consecutive words, with the translation in the fourth. It is added last,
    // after the three products.
    return Xf(row) * v.x + Xf(row + 1) * v.y + Xf(row + 2) * v.z + Xf(row + 3);
}

V3 TimesPoint(uint32_t address, V3 v)
{
    return {RowPoint(address, 0, v), RowPoint(address, 1, v), RowPoint(address, 2, v)};
}

V3 Scaled(V3 v, float scale)
{
    return {v.x * scale, v.y * scale, v.z * scale};
}

V3 Normalized(V3 v)
{
    // One reciprocal is multiplied into all three components, which can round differently from
    // dividing each one. A zero vector gives 1/0 = infinity and then 0 times infinity, so the
    // result is NaN in every component.
    return Scaled(v, 1.0f / std::sqrt(Dot(v, v)));
}

float Polynomial(uint32_t address, float x)
{
    // Constant, linear and quadratic coefficients sit at rising addresses. The square is formed
    // first and then scaled; (c * x) * x could differ in the last bit.
    return Xf(address) + Xf(address + 1) * x + Xf(address + 2) * (x * x);
}

// Colours as R, G, B, A.
struct Rgba {
    float c[4];
};

Rgba FromRgbaWord(uint32_t word)
{
    // Register colours keep red in the top byte: 0xFF000080 gives red 1, green and blue 0, and
    // alpha 128/255.
    return {{Byte(word, 24), Byte(word, 16), Byte(word, 8), Byte(word, 0)}};
}

Rgba FromArgbWord(uint32_t word)
{
    // Vertex colours keep alpha in the top byte, the same layout Pack writes.
    return {{Byte(word, 16), Byte(word, 8), Byte(word, 0), Byte(word, 24)}};
}

// Run walks the vertices in order because three members outlive a vertex: the matrix selection,
// the source vector and the generated vector. The global selection is only read, when the object
// is created, so the object has to be built before a transform under test changes that selection.
// The other registers are read during Run. The list and the records are references and must
// outlive the object.
struct Reference {
    const DecodedVertexList& list;
    std::vector<VertexRecord>& records;
    MatrixSelection selection = cpRegisters.matrixSelection;
    // Input vector of the last texture generator that chose one. Generators whose source row
    // selects nothing reuse it, even across vertices.
    V3 source = {0, 0, 0};
    // Last generated coordinate, after any normalisation but before the post matrix. Later
    // generators and vertices can reuse all of it or only its z.
    V3 generated = {0, 0, 0};

    float LightValue(uint32_t light, uint32_t control, V3 p, V3 n) const
    {
        // Each light takes 16 words, so light 2 starts at 0x620. Word 3 is the colour, 4 to 6 the
        // numerator polynomial, 7 to 9 the denominator polynomial, 10 to 12 the position and 13 to
        // 15 the direction.
        const uint32_t base = 0x600 + 16 * light;
        const V3 lightPosition = {Xf(base + 10), Xf(base + 11), Xf(base + 12)};
        const V3 lightDirection = {Xf(base + 13), Xf(base + 14), Xf(base + 15)};
        const uint32_t attenuation = (control >> 9) & 3;
        float value;
        if (attenuation == 1) {
            // In this mode one cosine, light direction against normal, feeds both polynomials, and
            // the vertex position plays no part.
            const float d = Dot(lightDirection, n);
            value = Max0(d) * Max0(Polynomial(base + 4, d)) / Polynomial(base + 7, d);
            // Written as a negated comparison so that a NaN dot product also gives 0. The test <=
            // 0 would let the value through.
            if (!(Dot(lightPosition, n) > 0.0f))
                value = 0.0f;
        } else {
            const V3 toLight = {lightPosition.x - p.x, lightPosition.y - p.y, lightPosition.z - p.z};
            // A vertex exactly on the light has distance 0. Both branches below then produce NaN:
            // 0/0 in one, 0 times infinity in the other.
            const float distance = std::sqrt(Dot(toLight, toLight));
            if (attenuation == 3) {
                // Each component is divided by the distance here, while the unattenuated branch
                // multiplies by a reciprocal. The two round differently, so they must not be
                // merged.
                const V3 l = {toLight.x / distance, toLight.y / distance, toLight.z / distance};
                // The numerator polynomial takes the cosine between the light's direction and the
                // ray, the denominator polynomial takes the distance.
                value = Dot(l, n) * Max0(Polynomial(base + 4, Dot(l, lightDirection))) /
                        Polynomial(base + 7, distance);
            } else {
                value = Dot(Scaled(toLight, 1.0f / distance), n);
            }
        }
        // Only mode 2 of this two-bit field clamps, for example control 0x100. The other modes let
        // a light subtract from the sum.
        const bool clampNegative = ((control >> 7) & 3) == 2;
        return clampNegative ? Max0(value) : value;
    }

    // Components first to last of channel c under one control word.
    void EvaluateControl(int c, uint32_t control, int first, int last, uint32_t v, V3 p, V3 n, Rgba& result) const
    {
        // A channel the vertices carry no colour for falls back to white as material and to black
        // as ambient when the control word asks for the vertex colour.
        const bool hasColor = c < list.colorCount;
        const Rgba vertexColor = hasColor ? FromArgbWord(list.colors[c][v]) : Rgba{};
        const Rgba white = {{1, 1, 1, 1}};
        const Rgba black = {{0, 0, 0, 0}};
        const Rgba material = (control & 1) ? (hasColor ? vertexColor : white) : FromRgbaWord(xfMemory.materialColor[c]);
        // With lighting off the sum stays white, so the result is the material colour itself.
        Rgba sum = white;
        if (control & 2) {
            sum = (control & 0x40) ? (hasColor ? vertexColor : black) : FromRgbaWord(xfMemory.ambientColor[c]);
            // The light mask is split: bits 2 to 5 enable lights 0 to 3, bits 11 to 14 lights 4 to
            // 7. Control 0x0804 gives 1 | 1 << 4 = 0x11, lights 0 and 4.
            const uint32_t mask = ((control >> 2) & 0xF) | ((control >> 11) & 0xF) << 4;
            // Lights are added in rising order and the sum is not clamped in between, since float
            // addition depends on its order and a negative light may cancel an earlier one.
            for (uint32_t light = 0; light < 8; ++light) {
                if (!(mask & (1u << light)))
                    continue;
                const float value = LightValue(light, control, p, n);
                const Rgba color = FromRgbaWord(xfMemory.words[0x600 + 16 * light + 3]);
                for (int k = first; k <= last; ++k)
                    sum.c[k] = sum.c[k] + value * color.c[k];
            }
        }
        // Clamping happens once, after the product with the material. Only components first to
        // last are written, so the colour and the alpha pass can share one result.
        for (int k = first; k <= last; ++k)
            result.c[k] = Clamp01(sum.c[k] * material.c[k]);
    }

    static uint32_t Pack(const Rgba& result)
    {
        // Channel results are already clamped, and clamping again does not change them. Red and
        // alpha 1 with green and blue 0 pack to 0xFFFF0000.
        return ToByte(Clamp01(result.c[3])) << 24 | ToByte(Clamp01(result.c[0])) << 16 |
               ToByte(Clamp01(result.c[1])) << 8 | ToByte(Clamp01(result.c[2]));
    }

    static uint32_t TevStageTexCoord(int stage)
    {
        // One register serves two stages: the even stage has its coordinate number in bits 3 to 5,
        // the odd one in bits 15 to 17. Stage 3 reads bits 15 to 17 of register 0x29.
        const uint32_t order = bpRegisters.regs[0x28 + stage / 2];
        return ((stage % 2 == 0 ? order : order >> 12) >> 3) & 7;
    }

    // Picks a source vector, turns it into the generated vector, normalises that on request and
    // applies the post matrix. Generators must run in rising order, because each may read the
    // source and generated vectors left by the one before.
    void GenerateTexCoord(int i, uint32_t v, V3 raw, V3 rawNormal, const Rgba channels[2], float slot[3])
    {
        // Output slot i is controlled by the registers of coordinate j, the one stage i refers to.
        // Several slots can therefore share one set of registers.
        const uint32_t j = TevStageTexCoord(i);
        const uint32_t texInfo = xfMemory.texMatrixInfo[j];
        const uint32_t postInfo = xfMemory.postMatrixInfo[j];
        // Rows 5 to 12 name texture coordinates 0 to 7; row 7 reads set 2 and needs at least three
        // sets. Row 2, rows above 12 and sets the list lacks match no branch, so the previous
        // source stays in use.
        const uint32_t row = (texInfo >> 7) & 0x1F;
        if (row == 0)
            source = raw;
        else if (row == 1)
            source = rawNormal;
        else if (row == 3 || row == 4)
            source = {0, 0, 0};
        else if (row >= 5 && row <= 12 && int32_t(row - 5) < list.texCoordCount)
            source = {list.texCoords[row - 5][v].s, list.texCoords[row - 5][v].t, 1.0f};
        // Types 1 and 4 to 7 match neither branch and keep the generated vector as it was.
        const uint32_t type = (texInfo >> 4) & 7;
        if (type == 0) {
            const uint32_t matrix = selection.texture[j];
            // Without the third matrix row, q is the z of the previous generated vector. It is
            // read before that vector is overwritten on the next statement.
            const float q = (texInfo & 2) ? RowPoint(matrix, 2, source) : generated.z;
            generated = {RowPoint(matrix, 0, source), RowPoint(matrix, 1, source), q};
        } else if (type == 2 || type == 3) {
            const Rgba& channel = channels[type - 2];
            // Red and green of the channel become s and t as unrounded floats, not as the packed
            // bytes.
            generated = {channel.c[0], channel.c[1], kByteToFloat};
        }
        // The normalised vector replaces the member, so a later generator that keeps it sees the
        // normalised form.
        if (postInfo & 0x100)
            generated = Normalized(generated);
        // The post matrix result goes to the slot only and is not carried on. Index 64 already
        // addresses 0x600, so larger indices read light words as matrix rows.
        const V3 result = TimesPoint(0x500 + 4 * (postInfo & 0xFF), generated);
        slot[0] = result.x;
        slot[1] = result.y;
        slot[2] = result.z;
    }

    // Fills the first count records, which must exist, and leaves in selection the matrices that
    // should be current afterwards.
    void Run(uint32_t count)
    {
        const uint32_t genMode = bpRegisters.regs[BpReg::GenMode];
        // The three counts are independent. Generators beyond the output count still run and
        // change the carried vectors, though their slots are not stored; outputs beyond the
        // generator count receive the default 1.0.
        const int outputCount = std::min<int>(genMode & 0xF, 8);
        const int channelCount = std::min<int>((genMode >> 4) & 0x1F, 2);
        // The register is taken as signed, so 0xFFFFFFFF means -1 and clamps to no generators.
        const int texGenCount = std::clamp(int32_t(xfMemory.texGenCount), 0, 8);
        for (uint32_t v = 0; v < count; ++v) {
            // An index replaces the selection for good, so the last vertex decides which matrices
            // stay current after the draw.
            if (list.hasPosMatrixIndex) {
                const uint8_t index = list.posMatrixIndex[v];
                // One index picks both matrices, but with different masks. Index 37 gives position
                // matrix 4 * 37 = 148 and, as 37 & 31 = 5, normal matrix 0x400 + 15.
                selection.position = 4 * (index & 0x3Fu);
                selection.normal = 0x400 + 3 * (index & 0x1Fu);
            }
            for (int k = 0; k < 8; ++k) {
                if (list.hasTexMatrixIndex[k])
                    selection.texture[k] = 4 * uint32_t(list.texMatrixIndex[k][v]);
            }
            const V3 raw = {list.positions[v].x, list.positions[v].y, list.positions[v].z};
            const V3 p = TimesPoint(selection.position, raw);
            V3 rawNormal = {0, 0, 0};
            V3 n = {0, 0, 0};
            // Without normals both vectors stay zero. Skipping the normalisation matters here, as
            // it would turn the zero vector into NaN.
            if (list.normalCount != 0) {
                rawNormal = {list.normals[0][v].x, list.normals[0][v].y, list.normals[0][v].z};
                // Normal matrices are nine consecutive words, three per row with no translation,
                // unlike the four-word rows RowPoint reads.
                const uint32_t m = selection.normal;
                n = Normalized({Xf(m) * rawNormal.x + Xf(m + 1) * rawNormal.y + Xf(m + 2) * rawNormal.z,
                                Xf(m + 3) * rawNormal.x + Xf(m + 4) * rawNormal.y + Xf(m + 5) * rawNormal.z,
                                Xf(m + 6) * rawNormal.x + Xf(m + 7) * rawNormal.y + Xf(m + 8) * rawNormal.z});
            }
            // A channel that is not evaluated stays white, both in the packed colour and for
            // generators that read it.
            Rgba channels[2] = {{{1, 1, 1, 1}}, {{1, 1, 1, 1}}};
            for (int c = 0; c < channelCount; ++c) {
                // Colour and alpha have their own control words. Both must be finished before the
                // generators below, which may read the channels.
                EvaluateControl(c, xfMemory.colorControl[c], 0, 2, v, p, n, channels[c]);
                EvaluateControl(c, xfMemory.alphaControl[c], 3, 3, v, p, n, channels[c]);
            }
            float slots[8][3];
            for (auto& slot : slots)
                slot[0] = slot[1] = slot[2] = 1.0f;
            for (int i = 0; i < texGenCount; ++i)
                GenerateTexCoord(i, v, raw, rawNormal, channels, slots[i]);

            VertexRecord& record = records[v];
            record.position[0] = p.x;
            record.position[1] = p.y;
            record.position[2] = p.z;
            record.normal[0] = n.x;
            record.normal[1] = n.y;
            record.normal[2] = n.z;
            record.color[0] = Pack(channels[0]);
            record.color[1] = Pack(channels[1]);
            // Slots from outputCount on are not copied, so the record keeps its fill pattern there
            // and the comparison can notice a stray write.
            for (int k = 0; k < outputCount; ++k)
                std::memcpy(record.texCoord[k], slots[k], sizeof slots[k]);
        }
    }
};

void FillSentinel(std::vector<VertexRecord>& records)
{
    for (auto& record : records) {
        // Filling in steps of four relies on the record size being a multiple of four.
        for (size_t offset = 0; offset < sizeof record; offset += 4)
            std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &kSentinelWord, 4);
    }
}

bool SameWord(uint32_t a, uint32_t b)
{
    // Words are compared as bits, so +0 and -0 count as different. Only NaNs are matched loosely,
    // since their sign and payload may vary.
    return a == b || (std::isnan(WordFloat(a)) && std::isnan(WordFloat(b)));
}

// The arrays of a list of up to kMaxVertices vertices.
struct VertexArrays {
    VertexArrays()
    {
        for (int k = 0; k < 8; ++k) {
            texCoords[k].resize(kMaxVertices);
            texMatrixIndex[k].resize(kMaxVertices);
        }
    }

    // The list's arrays become these.
    void Attach(DecodedVertexList& list)
    {
        // The list now holds plain pointers into these vectors. The arrays must outlive its use
        // and must not be resized.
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

    std::vector<Vec3> positions = std::vector<Vec3>(kMaxVertices);
    std::vector<Vec3> normals = std::vector<Vec3>(kMaxVertices);
    std::vector<uint32_t> colors[2] = {std::vector<uint32_t>(kMaxVertices), std::vector<uint32_t>(kMaxVertices)};
    std::vector<Vec2> texCoords[8];
    std::vector<uint8_t> posMatrixIndex = std::vector<uint8_t>(kMaxVertices);
    std::vector<uint8_t> texMatrixIndex[8];
};

// Vertex data beyond the moderate values of RandomizeVertices.
enum class VertexValues {
    kModerate,
    kOnTheLights,  // positions at light positions: zero distances
    kHuge,         // squares overflow to infinity
    kTiny,         // squares are subnormal or zero
};

// Each test parameter seeds one generator, so a failing seed repeats the same draws on the same
// standard library. RandomizeRegisters and RandomizeVertices set everything anew; the Make, Give
// and Shape methods then adjust that state and must come after them. Adding or reordering random
// calls changes every later draw of a seed.
class TransformReferenceTest : public ::testing::TestWithParam<int> {
protected:
    std::mt19937 random{uint32_t(GetParam())};

    // The count must stay below 32, as a wider shift is undefined.
    uint32_t Bits(int count) { return uint32_t(random()) & ((1u << count) - 1); }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    bool OneIn(int n) { return Between(1, n) == 1; }

    // Matrices, post matrices and light parameters of moderate size; light
    // colours and the register words random.
    void RandomizeRegisters()
    {
        xfMemory = XfMemory{};
        cpRegisters = CpRegisters{};
        bpRegisters = BpRegisters{};
        // Fills the matrix and light words with plain floats first. The light loop then overwrites
        // words 3 to 12 of each light, and the directions in words 13 to 15 keep their values from
        // here.
        for (uint32_t address = 0; address < 0x1000; ++address)
            xfMemory.words[address] = FloatWord(Uniform(-2.0f, 2.0f));
        for (uint32_t light = 0; light < 8; ++light) {
            const uint32_t base = 0x600 + 16 * light;
            // The colour is four packed bytes, so any bit pattern is valid, also one that would be
            // a NaN as a float.
            xfMemory.words[base + 3] = uint32_t(random());
            for (uint32_t k = 0; k < 3; ++k) {
                xfMemory.words[base + 4 + k] = FloatWord(Uniform(-1.0f, 1.0f));
                // Coefficients of 0 or more keep the denominator from going negative for a
                // distance. For a cosine below 0 it still can.
                xfMemory.words[base + 7 + k] = FloatWord(Uniform(0.0f, 2.0f));
                xfMemory.words[base + 10 + k] = FloatWord(Uniform(-20.0f, 20.0f));
            }
        }
        for (int c = 0; c < 2; ++c) {
            xfMemory.ambientColor[c] = uint32_t(random());
            xfMemory.materialColor[c] = uint32_t(random());
            // Lit more often than not; often alike, to take the shared path.
            xfMemory.colorControl[c] = Bits(15) | (OneIn(4) ? 0 : 2u);
            xfMemory.alphaControl[c] = OneIn(2) ? xfMemory.colorControl[c] : Bits(15);
        }
        // Reaches one step past each end of the valid range 0 to 8, so the clamping is exercised
        // too.
        xfMemory.texGenCount = uint32_t(Between(-1, 9));
        for (int n = 0; n < 8; ++n) {
            // Mostly matrix and colour types from the rows that exist.
            const uint32_t row = OneIn(4) ? Bits(5) : uint32_t(Between(0, 6));
            const uint32_t type = OneIn(4) ? Bits(3) : uint32_t(Between(0, 3));
            xfMemory.texMatrixInfo[n] = row << 7 | type << 4 | Bits(1) << 1;
            xfMemory.postMatrixInfo[n] = Bits(9);
        }
        // Two times in three, stage s uses coordinate s modulo 8; pair 1 then holds 2 << 3 | 3 <<
        // 15 = 0x18010. Otherwise the order is random, and stages may share a coordinate.
        for (int pair = 0; pair < 8; ++pair)
            bpRegisters.regs[0x28 + pair] = OneIn(3) ? Bits(24) : uint32_t(2 * pair % 8) << 3 | uint32_t((2 * pair + 1) % 8) << 15;
        // Output counts up to 15 and a channel count of 3 go beyond the limits of 8 and 2.
        bpRegisters.regs[BpReg::GenMode] = (OneIn(5) ? Bits(4) : uint32_t(Between(0, 8))) | uint32_t(Between(0, 3)) << 4;
        cpRegisters.matrixSelection.position = 4 * Bits(6);
        cpRegisters.matrixSelection.normal = 0x400 + 3 * Bits(5);
        for (auto& texture : cpRegisters.matrixSelection.texture)
            texture = 4 * Bits(6);
    }

    void RandomizeVertices()
    {
        // All entries are filled whatever the count of the draw, so the tests can choose the count
        // later.
        for (uint32_t v = 0; v < kMaxVertices; ++v) {
            arrays.positions[v] = {Uniform(-10.0f, 10.0f), Uniform(-10.0f, 10.0f), Uniform(-10.0f, 10.0f)};
            arrays.normals[v] = {Uniform(-1.0f, 1.0f), Uniform(-1.0f, 1.0f), Uniform(-1.0f, 1.0f)};
            // Any byte will do: the top bits are masked off when the matrices are selected.
            arrays.posMatrixIndex[v] = uint8_t(random());
            for (int k = 0; k < 2; ++k)
                arrays.colors[k][v] = uint32_t(random());
            for (int k = 0; k < 8; ++k) {
                arrays.texCoords[k][v] = {Uniform(-4.0f, 4.0f), Uniform(-4.0f, 4.0f)};
                arrays.texMatrixIndex[k][v] = uint8_t(random());
            }
        }
        list = DecodedVertexList{};
        list.capacity = kMaxVertices;
        // Resetting the list cleared its pointers, so the arrays are attached again for every
        // draw.
        arrays.Attach(list);
        for (int k = 0; k < 8; ++k)
            list.hasTexMatrixIndex[k] = OneIn(4);
        list.hasPosMatrixIndex = OneIn(3);
        list.normalCount = OneIn(4) ? 0 : 1;
        list.colorCount = Between(0, 2);
        list.texCoordCount = Between(0, 8);
    }

    // At least one texture coordinate, and the first generator takes the
    // source vector, the generated vector or its q from the previous vertex.
    void MakeFirstGeneratorReadTheCarriedVectors()
    {
        xfMemory.texGenCount = uint32_t(Between(1, 8));
        // The register to change is found through the stage order, so RandomizeRegisters must
        // already have set it. Changing entry 0 directly would miss generator 0 whenever stage 0
        // uses another coordinate.
        uint32_t& info = xfMemory.texMatrixInfo[Reference::TevStageTexCoord(0)];
        switch (Between(0, 2)) {
        case 0:  // source row 2 keeps S
            info = (info & ~(0x1Fu << 7)) | 2u << 7;
            break;
        case 1:  // type 1 keeps G
            info = (info & ~(7u << 4)) | 1u << 4;
            break;
        default:  // a two-row matrix keeps q
            // Clearing the type selects the matrix type and clearing bit 1 its two-row form, so q
            // comes from the last generator of the previous vertex, or is 0 at the first vertex.
            info &= ~(7u << 4 | 2u);
            break;
        }
    }

    // Both channels evaluated, colour and alpha lit by all eight lights
    // under one attenuation function; the other fields stay random.
    void MakeChannelsLit(uint32_t attenuation)
    {
        // Clearing two bits is enough, because RandomizeRegisters writes a channel count of at
        // most 3.
        bpRegisters.regs[BpReg::GenMode] = (bpRegisters.regs[BpReg::GenMode] & ~(3u << 4)) | 2u << 4;
        for (int c = 0; c < 2; ++c) {
            // Bits 2 to 5 and 11 to 14 are all set to enable the eight lights. Material source,
            // ambient source and clamp mode stay random.
            for (uint32_t* control : {&xfMemory.colorControl[c], &xfMemory.alphaControl[c]})
                *control = Bits(1) | 2u | 0xFu << 2 | Bits(1) << 6 | uint32_t(Between(0, 2)) << 7 |
                           attenuation << 9 | 0xFu << 11;
        }
    }

    // Every generator takes channel 0 or 1, whose float results the
    // colour pass then keeps.
    void MakeGeneratorsTakeColours()
    {
        xfMemory.texGenCount = uint32_t(Between(1, 8));
        // All eight registers are changed, so it does not matter which of them the stage order
        // picks.
        for (uint32_t& info : xfMemory.texMatrixInfo)
            info = (info & ~(7u << 4)) | uint32_t(Between(2, 3)) << 4;
    }

    void GiveEveryVertexMatrixIndices()
    {
        // Setting the flags suffices, as RandomizeVertices has filled the index arrays already.
        list.hasPosMatrixIndex = true;
        for (bool& has : list.hasTexMatrixIndex)
            has = true;
    }

    void ShapeVertexValues(VertexValues values)
    {
        if (values == VertexValues::kOnTheLights) {
            // The identity position matrix puts each vertex on a light.
            list.hasPosMatrixIndex = false;
            // Three rows of four with zero translation, written over the currently selected
            // matrix. Vertices with their own indices would bypass it, hence the flag cleared
            // above.
            const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
            std::memcpy(&xfMemory.words[cpRegisters.matrixSelection.position], identity, sizeof identity);
        }
        for (uint32_t v = 0; v < kMaxVertices; ++v) {
            Vec3& position = arrays.positions[v];
            Vec3& normal = arrays.normals[v];
            switch (values) {
            case VertexValues::kModerate:
                break;
            case VertexValues::kOnTheLights:
                // Copies the light's exact position bits, so the difference to that light is
                // exactly zero and not merely small.
                std::memcpy(&position, &xfMemory.words[0x600 + 16 * Between(0, 7) + 10], sizeof position);
                break;
            case VertexValues::kHuge:
                // Coordinates reach 1e38, still finite, but their squares overflow, so distances
                // become infinite.
                position = {position.x * 1e37f, position.y * 1e37f, position.z * 1e37f};
                normal = {normal.x * 1e30f, normal.y * 1e30f, normal.z * 1e30f};
                break;
            case VertexValues::kTiny:
                position = {position.x * 1e-30f, position.y * 1e-30f, position.z * 1e-30f};
                // A component of 1e-25 squares to 1e-50, below the smallest subnormal of about
                // 1.4e-45. The squared length is then 0 and its reciprocal infinite.
                normal = {normal.x * 1e-25f, normal.y * 1e-25f, normal.z * 1e-25f};
                break;
            }
        }
    }

    VertexArrays arrays;
    DecodedVertexList list;
};

// The lane widths this processor runs.
std::vector<TransformLanes> LaneWidths()
{
    if (FastestTransformLanes() == TransformLanes::kEight)
        return {TransformLanes::kFour, TransformLanes::kEight};
    return {TransformLanes::kFour};
}

TEST_P(TransformReferenceTest, RandomDrawsMatchThePerVertexReference)
{
    for (int draw = 0; draw < 20; ++draw) {
        SCOPED_TRACE(draw);
        RandomizeRegisters();
        RandomizeVertices();
        // Short draws, draws that end inside a group of four, several blocks.
        const uint32_t count = uint32_t(OneIn(3) ? Between(1, 9) : Between(1, kMaxVertices - 1));
        // The output starts at any 16-byte boundary of a cache line.
        const int offset = Between(0, 3);

        // One record more than the draw needs, left with the fill pattern, catches writes past the
        // end.
        std::vector<VertexRecord> expected(count + 1);
        FillSentinel(expected);
        const MatrixSelection before = cpRegisters.matrixSelection;
        // Copies the matrix selection here, before the first TransformVertices call can change it.
        Reference reference{list, expected};
        reference.Run(count);

        for (TransformLanes lanes : LaneWidths()) {
            SCOPED_TRACE(lanes == TransformLanes::kEight ? "eight lanes" : "four lanes");
            // Besides count + 1 records this must hold up to 63 bytes of alignment and up to 48
            // bytes of offset; the spare record and the 64 bytes cover both.
            std::vector<uint8_t> storage((count + 2) * sizeof(VertexRecord) + 64);
            // Rounds up to a multiple of 64: 0x1010 becomes 0x1040. The offset then places the
            // output at 0, 16, 32 or 48 bytes into a cache line.
            const uintptr_t aligned = (reinterpret_cast<uintptr_t>(storage.data()) + 63) & ~uintptr_t(63);
            VertexRecord* const out = reinterpret_cast<VertexRecord*>(aligned + 16 * uintptr_t(offset));
            std::vector<VertexRecord> actual(count + 1);
            FillSentinel(actual);
            std::memcpy(out, actual.data(), actual.size() * sizeof(VertexRecord));
            // The previous lane width left its own final matrices current, so each width starts
            // again from the selection the reference began with.
            cpRegisters.matrixSelection = before;
            TransformVertices(count, list, out, lanes);
            std::memcpy(actual.data(), out, actual.size() * sizeof(VertexRecord));

            // The loop includes entry count, the extra record, where both sides must still hold
            // the fill pattern.
            for (uint32_t v = 0; v <= count; ++v) {
                for (size_t offset = 0; offset < sizeof(VertexRecord); offset += 4) {
                    uint32_t want, got;
                    std::memcpy(&want, reinterpret_cast<const uint8_t*>(&expected[v]) + offset, 4);
                    std::memcpy(&got, reinterpret_cast<const uint8_t*>(&actual[v]) + offset, 4);
                    ASSERT_TRUE(SameWord(want, got)) << "vertex " << v << " of " << count << ", byte " << offset
                                                     << ": expected 0x" << std::hex << want << ", got 0x" << got;
                }
            }
            const MatrixSelection& after = cpRegisters.matrixSelection;
            EXPECT_EQ(after.position, reference.selection.position);
            EXPECT_EQ(after.normal, reference.selection.normal);
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(after.texture[k], reference.selection.texture[k]) << "texture matrix " << k;
        }
    }
}

// Register states beyond those of RandomizeRegisters, which the comparison
// of eight lanes with four makes sure to reach.
enum class RegisterShape {
    kRandom,
    kLit,                // both channels lit by all lights, one attenuation
    kColourTexGen,       // generators read the channels' float results
    kCarriedTexGen,      // vertex by vertex: generator 0 reads the state left before
    kIndexedMatrices,    // every vertex selects its own matrices
};

struct LaneCase {
    const char* name;
    RegisterShape registers;
    uint32_t attenuation;  // of kLit: 0 none, 1 specular, 3 spot
    VertexValues values;
};

// The specular function does not read the vertex position, so the cases on the lights use
// attenuation 0 and 3 only.
const LaneCase kLaneCases[] = {
    {"random registers", RegisterShape::kRandom, 0, VertexValues::kModerate},
    {"random registers, huge values", RegisterShape::kRandom, 0, VertexValues::kHuge},
    {"lit, no attenuation", RegisterShape::kLit, 0, VertexValues::kModerate},
    {"lit, specular", RegisterShape::kLit, 1, VertexValues::kModerate},
    {"lit, spot", RegisterShape::kLit, 3, VertexValues::kModerate},
    {"lit, no attenuation, on the lights", RegisterShape::kLit, 0, VertexValues::kOnTheLights},
    {"lit, spot, on the lights", RegisterShape::kLit, 3, VertexValues::kOnTheLights},
    {"lit, no attenuation, huge values", RegisterShape::kLit, 0, VertexValues::kHuge},
    {"lit, specular, tiny values", RegisterShape::kLit, 1, VertexValues::kTiny},
    {"lit, spot, tiny values", RegisterShape::kLit, 3, VertexValues::kTiny},
    {"colour texture generation", RegisterShape::kColourTexGen, 0, VertexValues::kModerate},
    {"texture generation vertex by vertex", RegisterShape::kCarriedTexGen, 0, VertexValues::kModerate},
    {"indexed matrices", RegisterShape::kIndexedMatrices, 0, VertexValues::kModerate},
};

// Runs the same draw once per width and compares whole records with memcmp. Unlike SameWord this
// also demands equal NaN bits, so the order of operands must agree between the widths.
TEST_P(TransformReferenceTest, EightLanesGiveTheBitsOfFourLanes)
{
    if (FastestTransformLanes() != TransformLanes::kEight)
        GTEST_SKIP() << "the processor does not run AVX2";
    for (const LaneCase& laneCase : kLaneCases) {
        SCOPED_TRACE(laneCase.name);
        for (int draw = 0; draw < 3; ++draw) {
            SCOPED_TRACE(draw);
            RandomizeRegisters();
            RandomizeVertices();
            switch (laneCase.registers) {
            case RegisterShape::kRandom:
                break;
            case RegisterShape::kLit:
                MakeChannelsLit(laneCase.attenuation);
                break;
            case RegisterShape::kColourTexGen:
                MakeGeneratorsTakeColours();
                break;
            case RegisterShape::kCarriedTexGen:
                MakeFirstGeneratorReadTheCarriedVectors();
                break;
            case RegisterShape::kIndexedMatrices:
                GiveEveryVertexMatrixIndices();
                break;
            }
            // Comes after the register shaping, because placing vertices on the lights turns
            // position matrix indices off and writes into the selected matrix.
            ShapeVertexValues(laneCase.values);
            // Short counts up to 17 cover less than one group of eight, exact groups, and two
            // groups with one vertex left over.
            const uint32_t count = uint32_t(OneIn(3) ? Between(1, 17) : Between(1, kMaxVertices - 1));
            const MatrixSelection before = cpRegisters.matrixSelection;

            std::vector<VertexRecord> four(count + 1);
            FillSentinel(four);
            TransformVertices(count, list, four.data(), TransformLanes::kFour);
            // Saved before the selection is reset for the second run, since that run overwrites
            // the global.
            const MatrixSelection afterFour = cpRegisters.matrixSelection;
            std::vector<VertexRecord> eight(count + 1);
            FillSentinel(eight);
            cpRegisters.matrixSelection = before;
            TransformVertices(count, list, eight.data(), TransformLanes::kEight);

            for (uint32_t v = 0; v <= count; ++v)
                ASSERT_EQ(std::memcmp(&four[v], &eight[v], sizeof(VertexRecord)), 0) << "vertex " << v << " of "
                                                                                      << count;
            EXPECT_EQ(std::memcmp(&afterFour, &cpRegisters.matrixSelection, sizeof afterFour), 0);
        }
    }
}

// Entries first to first + count - 1 of one list to entries 0 to count - 1
// of another, as a chunk of a draw is decoded.
void CopyChunk(const DecodedVertexList& from, uint32_t first, uint32_t count, DecodedVertexList& to)
{
    // All arrays are copied whether or not the list's flags use them, so both lists need every
    // array attached.
    std::copy_n(from.positions + first, count, to.positions);
    std::copy_n(from.normals[0] + first, count, to.normals[0]);
    std::copy_n(from.posMatrixIndex + first, count, to.posMatrixIndex);
    for (int k = 0; k < 2; ++k)
        std::copy_n(from.colors[k] + first, count, to.colors[k]);
    for (int k = 0; k < 8; ++k) {
        std::copy_n(from.texCoords[k] + first, count, to.texCoords[k]);
        std::copy_n(from.texMatrixIndex[k] + first, count, to.texMatrixIndex[k]);
    }
}

TEST_P(TransformReferenceTest, ChunkedDrawsMatchOneCallOverAllVertices)
{
    for (int draw = 0; draw < 20; ++draw) {
        SCOPED_TRACE(draw);
        RandomizeRegisters();
        RandomizeVertices();
        MakeFirstGeneratorReadTheCarriedVectors();
        // At least 150 vertices, so a draw normally takes several chunks.
        const uint32_t count = uint32_t(Between(kMaxVertices / 2, kMaxVertices));
        const MatrixSelection before = cpRegisters.matrixSelection;

        std::vector<VertexRecord> expected(count + 1);
        FillSentinel(expected);
        TransformVertices(count, list, expected.data());
        const MatrixSelection afterOneCall = cpRegisters.matrixSelection;

        // Chunks of any size, whole blocks or not, in a list of their own
        // with the same flags and counts.
        VertexArrays chunkArrays;
        DecodedVertexList chunk = list;
        // The copied list still points at the arrays of the whole draw. Without this, CopyChunk
        // would overwrite its own source.
        chunkArrays.Attach(chunk);
        std::vector<VertexRecord> actual(count + 1);
        FillSentinel(actual);
        cpRegisters.matrixSelection = before;
        // Created after the selection is reset and kept for all chunks. Generator 0 reads vectors
        // left by the previous vertex, so a chunk's first vertex depends on the last one of the
        // chunk before.
        DrawTransform transform(chunk, actual.data());
        for (uint32_t first = 0; first < count;) {
            // The minimum cuts the last chunk to the vertices left: with 4 remaining and 8 drawn,
            // the size is 4. A size is at least 1, so the loop ends.
            const uint32_t size = std::min(count - first, uint32_t(OneIn(2) ? Between(1, 8) : Between(9, 150)));
            CopyChunk(list, first, size, chunk);
            transform.TransformChunk(size);
            first += size;
        }

        for (uint32_t v = 0; v <= count; ++v)
            ASSERT_EQ(std::memcmp(&expected[v], &actual[v], sizeof(VertexRecord)), 0) << "vertex " << v << " of " << count;
        const MatrixSelection& after = cpRegisters.matrixSelection;
        EXPECT_EQ(after.position, afterOneCall.position);
        EXPECT_EQ(after.normal, afterOneCall.normal);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(after.texture[k], afterOneCall.texture[k]) << "texture matrix " << k;
    }
}

// The range excludes its end, giving seeds 1 to 40. With 20 draws per seed the reference
// comparison covers 800 draws.
INSTANTIATE_TEST_SUITE_P(Seeds, TransformReferenceTest, ::testing::Range(1, 41));

}  // namespace
