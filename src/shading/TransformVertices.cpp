#include "shading/TransformVertices.h"

#include "platform/MessageBox.h"
#include "plugin/FloatConversion.h"
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/Lighting.h"
#include "shading/TexGen.h"
#include "shading/TransformFields.h"
#include "shading/XfMatrices.h"

#include <algorithm>

namespace {

constexpr int kMaxOutputTexCoords = 8;

// A per-vertex position matrix index selects position matrix index & 0x3F
// and normal matrix index & 0x1F.
constexpr uint32_t kPositionIndexMask = 0x3F;
constexpr uint32_t kNormalIndexMask = 0x1F;
static_assert(MatrixRowAddress(kPositionIndexMask) + 12 <= kXfWordCount, "position matrices lie inside XF memory");
static_assert(NormalMatrixAddress(kNormalIndexMask) + 9 <= kXfWordCount, "normal matrices lie inside XF memory");

// The record has room for two colours and eight texture coordinates; larger
// counts in the registers are limited to these.
int ColorChannelCount()
{
    const uint32_t count = GenModeCounts::ColorChannels(bpRegisters.regs[BpReg::GenMode]);
    return int(std::min<uint32_t>(count, kMaxColorChannels));
}

int OutputTexCoordCount()
{
    const uint32_t count = GenModeCounts::TexCoords(bpRegisters.regs[BpReg::GenMode]);
    return int(std::min<uint32_t>(count, kMaxOutputTexCoords));
}

// The register holds a signed count; zero or less generates nothing.
int TexGenCount()
{
    return std::clamp(int32_t(xfMemory.texGenCount), 0, kMaxTexGens);
}

uint32_t ToByte(float component)
{
    return uint32_t(TruncateToInt(Clamp01(component) * 255.0f));
}

uint32_t PackArgb(const Rgba& color)
{
    return ToByte(color.c[3]) << 24 | ToByte(color.c[0]) << 16 | ToByte(color.c[1]) << 8 | ToByte(color.c[2]);
}

// The matrices the last vertex's indices selected stay current for later
// vertices and draws.
void KeepLastMatrices(const DecodedVertexList& vertices, uint32_t last)
{
    MatrixSelection& selection = cpRegisters.matrixSelection;
    if (vertices.hasPosMatrixIndex) {
        const uint32_t index = vertices.posMatrixIndex[last];
        selection.position = MatrixRowAddress(index & kPositionIndexMask);
        selection.normal = NormalMatrixAddress(index & kNormalIndexMask);
    }
    for (int k = 0; k < kMaxTexGens; ++k) {
        if (vertices.hasTexMatrixIndex[k])
            selection.texture[k] = MatrixRowAddress(vertices.texMatrixIndex[k][last]);
    }
}

}  // namespace

void TransformVertices(uint32_t count, const DecodedVertexList& vertices, VertexRecord* out)
{
    if (!out) {
        platform::ShowMessage(nullptr, "TransformVertices : vbuffer == 0", "WTF", platform::kMessageOk);
        return;
    }

    const int outputTexCoords = OutputTexCoordCount();
    const LightingSetup lighting = SetUpLighting(vertices, ColorChannelCount());
    const TexGenSetup texGen = SetUpTexGen(vertices, TexGenCount());
    const Vec3* normals = vertices.normalCount != 0 ? vertices.normals[0] : nullptr;
    Matrix34 positionMatrix = LoadXfMatrix<Matrix34>(cpRegisters.matrixSelection.position);
    Matrix33 normalMatrix = LoadXfMatrix<Matrix33>(cpRegisters.matrixSelection.normal);

    // Channels that are not evaluated stay white.
    Rgba channels[kMaxColorChannels] = {{{1.0f, 1.0f, 1.0f, 1.0f}}, {{1.0f, 1.0f, 1.0f, 1.0f}}};
    TexGenState texGenState;

    for (uint32_t v = 0; v < count; ++v) {
        if (vertices.hasPosMatrixIndex) {
            const uint32_t index = vertices.posMatrixIndex[v];
            positionMatrix = LoadXfMatrix<Matrix34>(MatrixRowAddress(index & kPositionIndexMask));
            normalMatrix = LoadXfMatrix<Matrix33>(NormalMatrixAddress(index & kNormalIndexMask));
        }
        const Vec3& rawPosition = vertices.positions[v];
        const Vec3 position = TransformPoint(positionMatrix, rawPosition);
        Vec3 rawNormal = {0.0f, 0.0f, 0.0f};
        Vec3 normal = {0.0f, 0.0f, 0.0f};
        if (normals) {
            rawNormal = normals[v];
            normal = Normalized(TransformVector(normalMatrix, rawNormal));
        }
        EvaluateChannels(lighting, v, position, normal, channels);

        VertexRecord& record = out[v];
        record.position[0] = position.x;
        record.position[1] = position.y;
        record.position[2] = position.z;
        record.normal[0] = normal.x;
        record.normal[1] = normal.y;
        record.normal[2] = normal.z;
        record.color[0] = PackArgb(channels[0]);
        record.color[1] = PackArgb(channels[1]);
        GenerateTexCoords(texGen, v, rawPosition, rawNormal, channels, texGenState, outputTexCoords, record.texCoord);
        // Slots without a generator keep their start value.
        for (int i = texGen.count; i < outputTexCoords; ++i) {
            record.texCoord[i][0] = 1.0f;
            record.texCoord[i][1] = 1.0f;
            record.texCoord[i][2] = 1.0f;
        }
    }
    if (count > 0)
        KeepLastMatrices(vertices, count - 1);
}
