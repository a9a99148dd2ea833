// Cost of the CPU transform alone for a full draw of 65535 decoded vertices,
// unlit and with two lit channels, next to the memcpy bandwidth of the
// machine over the same number of 128-byte records. Bytes per second count
// whole 128-byte records, so the figures compare directly with memcpy.
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/TransformVertices.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/VertexRecord.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kVertices = 65535;

// Decoded vertices with random positions, normals, colours and texture
// coordinates, the arrays the transform reads.
struct Vertices {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> colors;
    std::vector<Vec2> texCoords;
    DecodedVertexList list;

    Vertices() : positions(kVertices), normals(kVertices), colors(kVertices), texCoords(kVertices)
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (uint32_t v = 0; v < kVertices; ++v) {
            positions[v] = {coordinate(random), coordinate(random), coordinate(random)};
            normals[v] = {unit(random), unit(random), unit(random)};
            colors[v] = uint32_t(random());
            texCoords[v] = {unit(random), unit(random)};
        }
        list.capacity = int32_t(kVertices);
        list.count = int32_t(kVertices);
        list.positions = positions.data();
        list.normals[0] = normals.data();
        list.colors[0] = colors.data();
        list.texCoords[0] = texCoords.data();
        list.colorCount = 1;
        list.texCoordCount = 1;
    }
};

Vertices& SharedVertices()
{
    static Vertices vertices;
    return vertices;
}

std::vector<VertexRecord>& SharedRecords()
{
    static std::vector<VertexRecord> records(kVertices);
    return records;
}

void SetFloats(uint32_t address, std::initializer_list<float> values)
{
    for (float value : values) {
        std::memcpy(&xfMemory.words[address], &value, sizeof value);
        ++address;
    }
}

// A rotation with translation as position matrix, its rotation as normal
// matrix, a scaling texture matrix 1, the identity post matrix 0, and one
// texture coordinate from texture coordinate 0 (source row 5) through
// texture matrix 1 with two rows.
void SetUpCommonState(uint32_t colorChannels)
{
    xfMemory = XfMemory{};
    bpRegisters = BpRegisters{};
    cpRegisters = CpRegisters{};
    SetFloats(0x000, {0.8f, -0.6f, 0, 1, 0.6f, 0.8f, 0, 2, 0, 0, 1, -20});
    SetFloats(0x400, {0.8f, -0.6f, 0, 0.6f, 0.8f, 0, 0, 0, 1});
    SetFloats(0x00C, {2, 0, 0, 0.5f, 0, 2, 0, 0.5f, 0, 0, 1, 0});
    SetFloats(0x500, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    cpRegisters.matrixSelection.texture[0] = 0x00C;
    bpRegisters.regs[BpReg::GenMode] = 1u | colorChannels << 4;
    xfMemory.texGenCount = 1;
    xfMemory.texMatrixInfo[0] = 5u << 7;
    xfMemory.postMatrixInfo[0] = 0;
}

// Lights 0 to 3 around the scene, with distance and angle attenuation
// parameters for the spot function.
void SetUpLights()
{
    const float positions[4][3] = {{20, 0, 0}, {0, 20, 0}, {-20, 0, 5}, {0, -20, 5}};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t base = 0x600 + 16 * i;
        xfMemory.words[base + 3] = 0x80604020u + 0x10101010u * i;
        SetFloats(base + 4, {0.5f, 0.5f, 0.0f, 1.0f, 0.05f, 0.001f});
        SetFloats(base + 10, {positions[i][0], positions[i][1], positions[i][2]});
        SetFloats(base + 13, {-positions[i][0] / 20, -positions[i][1] / 20, 0});
    }
}

// Normals and two channels, colour and alpha lit by lights 0 to 3 with
// clamped diffuse values under the given attenuation function; channel 0's
// material from the vertex, channel 1's from its register.
void SetUpTwoLitChannels(uint32_t attenuation)
{
    SharedVertices().list.normalCount = 1;
    SetUpCommonState(2);
    SetUpLights();
    const uint32_t lit = 1u << 1 | 0xFu << 2 | 2u << 7 | attenuation << 9;
    xfMemory.colorControl[0] = lit | 1;
    xfMemory.alphaControl[0] = lit | 1;
    xfMemory.colorControl[1] = lit;
    xfMemory.alphaControl[1] = lit;
    xfMemory.ambientColor[0] = 0x20202020;
    xfMemory.ambientColor[1] = 0x10101010;
    xfMemory.materialColor[1] = 0xC0C0C0FF;
}

void Run(benchmark::State& state, const DecodedVertexList& list)
{
    std::vector<VertexRecord>& records = SharedRecords();
    for (auto _ : state) {
        TransformVertices(kVertices, list, records.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(sizeof(VertexRecord)));
}

void BM_MemcpyRecords(benchmark::State& state)
{
    std::vector<uint8_t> source(kVertices * sizeof(VertexRecord), 1);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

// Positions, colour 0 and texture coordinate 0; one unlit channel whose
// colour and alpha come from the vertex.
void BM_TransformUnlit(benchmark::State& state)
{
    Vertices& vertices = SharedVertices();
    vertices.list.normalCount = 0;
    SetUpCommonState(1);
    xfMemory.colorControl[0] = 1;
    xfMemory.alphaControl[0] = 1;
    Run(state, vertices.list);
}

// Four lights without attenuation.
void BM_TransformLit(benchmark::State& state)
{
    SetUpTwoLitChannels(0);
    Run(state, SharedVertices().list);
}

// Four spot lights.
void BM_TransformLitSpot(benchmark::State& state)
{
    SetUpTwoLitChannels(3);
    Run(state, SharedVertices().list);
}

}  // namespace

BENCHMARK(BM_MemcpyRecords);
BENCHMARK(BM_TransformUnlit);
BENCHMARK(BM_TransformLit);
BENCHMARK(BM_TransformLitSpot);
