// Cost per command of FIFO intake: a block of 5-byte BP loads written in one
// GXWriteFifo call. The cost per command must not grow with the block size.
#include "fifo/GxFifo.h"
#include "plugin/Plugin.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// BP loads of a register without an immediate effect, then one no-op that
// stays pending until the next block.
std::vector<uint8_t> BpLoadBlock(size_t bytes)
{
    std::vector<uint8_t> block;
    block.reserve(bytes);
    while (block.size() + 5 < bytes) {
        const uint8_t load[5] = {0x61, 0xF4, 0x00, 0x12, 0x34};
        block.insert(block.end(), load, load + 5);
    }
    block.push_back(0x00);
    return block;
}

void BM_WriteFifoBpLoads(benchmark::State& state)
{
    static std::vector<uint8_t> ram(32 << 20);
    void* window = nullptr;
    PluginRegistration registration = {&window, ram.data(), 0, nullptr};
    RegisterPlugin(&registration);
    CreateFifo();

    const std::vector<uint8_t> block = BpLoadBlock(size_t(state.range(0)));
    const int64_t commandsPerBlock = int64_t(block.size() / 5);
    for (auto _ : state)
        GXWriteFifo(block.data(), uint32_t(block.size()));
    state.SetItemsProcessed(state.iterations() * commandsPerBlock);
    state.counters["ns_per_command"] = benchmark::Counter(
        double(state.iterations() * commandsPerBlock), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    FreeFifo();
}

}  // namespace

BENCHMARK(BM_WriteFifoBpLoads)->Arg(64 << 10)->Arg(1 << 20);
