// Vertex decoding, and decoding plus transform as a drawn primitive goes
// through them, for the common vertex format
// (s16 x, y, z position, RGBA8 colour 0, s16 s, t texture coordinate 0),
// with the memcpy bandwidth of the machine over the records' size for
// comparison.
#include "fifo/DataReader.h"
#include "plugin/EmulatedMemory.h"
#include "plugin/ExpansionTables.h"
#include "plugin/Plugin.h"
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "vertex/ChunkedDraw.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/DrawSubmission.h"
#include "vertex/VertexDecodeState.h"
#include "vertex/VertexDecoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kVertices = 65535;
constexpr uint32_t kVertexDataAddress = 0x100000;

std::vector<uint8_t>& Memory()
{
    static std::vector<uint8_t> memory(kRamSize);
    return memory;
}

void LoadFloats(uint16_t address, std::initializer_list<float> values)
{
    std::vector<uint32_t> words;
    for (float value : values) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        words.push_back(word);
    }
    XfWrite(uint32_t(words.size()), address, words.data());
}

void LoadWord(uint16_t address, uint32_t word)
{
    XfWrite(1, address, &word);
}

// Plugin state for draws of the common format from slot 0, with random
// vertex bytes in emulated memory and an identity position matrix.
void SetUpCommonFormat(bool withNormals)
{
    void* window = nullptr;
    static PluginRegistration registration;
    registration = {&window, Memory().data(), 0, nullptr};
    RegisterPlugin(&registration);
    FillExpansionTables();
    BuildDequantScale();
    if (!decodedVertexList.IsAllocated())
        decodedVertexList.Allocate(kDecodedListCapacity);
    SetCurrentList(&decodedVertexList);

    const uint32_t normal = withNormals ? 1u << 11 : 0u;
    CpRegisterWrite(0x50, 1u << 9 | normal | 1u << 13);
    CpRegisterWrite(0x60, 1);
    // s16 x, y, z with 8 fraction bits; s16 normals; RGBA8; s16 s, t.
    CpRegisterWrite(0x70, 1u | 3u << 1 | 8u << 4 | 3u << 10 | 1u << 13 | 5u << 14 | 1u << 21 | 3u << 22 | 8u << 25);
    CpRegisterWrite(0x30, 0);

    std::mt19937 random(1);
    for (uint32_t i = 0; i < kVertices * 32; ++i)
        Memory()[kVertexDataAddress + i] = uint8_t(random());
    LoadFloats(0x000, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5});
    LoadFloats(0x400, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    LoadFloats(0x500, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
}

// One texture coordinate from texture coordinate 0 through matrix 0.
void SetUpTextureGeneration(uint32_t colorChannels)
{
    ResetBpRegisters();
    BpRegisterWrite(uint32_t(BpReg::GenMode) << 24 | 1u | colorChannels << 4);
    LoadWord(0x103F, 1);
    LoadWord(0x1040, 5u << 7);
    LoadWord(0x1050, 0);
    LoadFloats(0x00C, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    CpRegisterWrite(0x30, 3u << 6);
}

// Sets the decoder up as a draw command of kVertices vertices does and
// returns the vertex bytes.
const uint8_t* StartDraw(CVertexDecoder& decoder)
{
    CDataReader_Memory reader(kVertexDataAddress);
    currentReader = &reader;
    decodedVertexList.count = 0;
    decoder.BuildReaderList();
    decoder.PrepareDecode();
    const uint8_t* const bytes = decoder.ReadVertexBytes(kVertices);
    currentReader = &fifoReader;
    return bytes;
}

void DecodeDraw(CVertexDecoder& decoder)
{
    decoder.DecodeChunk(StartDraw(decoder), 0, kVertices);
}

// The path of a drawn primitive: decoded and transformed chunk by chunk.
// Argument of the transform benchmarks: 4 or 8 vector lanes (8 needs AVX2).
bool SkipUnavailableLanes(benchmark::State& state)
{
    if (state.range(0) == 8 && FastestTransformLanes() != TransformLanes::kEight) {
        state.SkipWithError("this processor has no AVX2");
        return true;
    }
    return false;
}

void DecodeAndTransformDraw(CVertexDecoder& decoder, VertexRecord* out, const benchmark::State& state)
{
    const TransformLanes lanes = state.range(0) == 8 ? TransformLanes::kEight : TransformLanes::kFour;
    DecodeAndTransform(decoder, StartDraw(decoder), kVertices, decodedVertexList, out, lanes);
}

void ReportRecords(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(sizeof(VertexRecord)));
}

void BM_MemcpyRecordSize(benchmark::State& state)
{
    std::vector<uint8_t> source(kVertices * sizeof(VertexRecord), 1), destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

void BM_DecodeCommonFormat(benchmark::State& state)
{
    SetUpCommonFormat(false);
    for (auto _ : state) {
        DecodeDraw(vertexDecoders[0]);
        benchmark::DoNotOptimize(decodedVertexList.positions);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

void BM_DecodeAndTransformUnlit(benchmark::State& state)
{
    if (SkipUnavailableLanes(state))
        return;
    SetUpCommonFormat(false);
    SetUpTextureGeneration(1);
    LoadWord(0x100E, 1);  // material from the vertex, lighting off
    LoadWord(0x1010, 1);
    std::vector<VertexRecord> records(kVertices);
    for (auto _ : state) {
        DecodeAndTransformDraw(vertexDecoders[0], records.data(), state);
        benchmark::ClobberMemory();
    }
    ReportRecords(state);
}

void BM_DecodeAndTransformTwoLitChannelsFourLights(benchmark::State& state)
{
    if (SkipUnavailableLanes(state))
        return;
    SetUpCommonFormat(true);
    SetUpTextureGeneration(2);
    // Material from the vertex, lighting on with lights 0 to 3, clamped
    // diffuse, no attenuation; the same for alpha, and for channel 1.
    const uint32_t lit = 1u | 1u << 1 | 0xFu << 2 | 2u << 7;
    for (uint16_t address : {0x100E, 0x100F, 0x1010, 0x1011})
        LoadWord(address, lit);
    LoadWord(0x100A, 0x20202020);
    LoadWord(0x100B, 0x10101010);
    for (uint16_t light = 0; light < 4; ++light) {
        const uint16_t base = uint16_t(0x600 + 16 * light);
        LoadWord(base + 3, 0x80C0FFFFu);
        LoadFloats(base + 10, {float(light) * 10.0f, 5.0f, 20.0f, 0.0f, 0.0f, -1.0f});
    }
    std::vector<VertexRecord> records(kVertices);
    for (auto _ : state) {
        DecodeAndTransformDraw(vertexDecoders[0], records.data(), state);
        benchmark::ClobberMemory();
    }
    ReportRecords(state);
}

}  // namespace

BENCHMARK(BM_MemcpyRecordSize);
BENCHMARK(BM_DecodeCommonFormat);
BENCHMARK(BM_DecodeAndTransformUnlit)->ArgName("lanes")->Arg(4)->Arg(8);
BENCHMARK(BM_DecodeAndTransformTwoLitChannelsFourLights)->ArgName("lanes")->Arg(4)->Arg(8);
