// Feeds arbitrary bytes into the plugin as emulated-memory writes and FIFO
// blocks, on the recording device. The input is a sequence of records:
//   0x00, 3-byte address, 2-byte length, bytes: written to emulated memory;
//   any other byte, 2-byte length, bytes: one GXWriteFifo block.
// A record cut short by the end of the input takes what is there.
#include "fifo/GxFifo.h"
#include "plugin/EmulatedMemory.h"
#include "plugin/Plugin.h"
#include "platform/Window.h"
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/ShaderCache.h"
#include "textures/TextureCache.h"
#include "vertex/VertexDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> memory(kRamSize);
platform::NativeWindow window{640, 480};
void* windowHandle = &window;
PluginRegistration registration{&windowHandle, memory.data(), 0, nullptr};
int32_t drawDone, tokenInterrupt;
uint16_t token;

// Emulated memory ranges written by the current input, cleared after it.
std::vector<std::pair<uint32_t, uint32_t>> writtenRanges;

class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data(data), left(size) {}

    bool AtEnd() const { return left == 0; }

    uint32_t Take(size_t bytes)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < bytes && left > 0; ++i, --left)
            value = value << 8 | *data++;
        return value;
    }

    std::pair<const uint8_t*, uint32_t> TakeBlock(uint32_t length)
    {
        const uint32_t available = uint32_t(length < left ? length : left);
        const uint8_t* block = data;
        data += available;
        left -= available;
        return {block, available};
    }

private:
    const uint8_t* data;
    size_t left;
};

void WriteMemory(uint32_t address, const uint8_t* bytes, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i)
        memory[(address + i) & kRamMask] = bytes[i];
    writtenRanges.emplace_back(address, length);
}

// Every input starts from the state of a fresh open: clean registers, empty
// caches, an empty FIFO and zeroed memory.
void ResetPluginState()
{
    for (const auto& [address, length] : writtenRanges)
        for (uint32_t i = 0; i < length; ++i)
            memory[(address + i) & kRamMask] = 0;
    writtenRanges.clear();
    cpRegisters = CpRegisters{};
    xfMemory = XfMemory{};
    for (CVertexDecoder& decoder : vertexDecoders)
        decoder = CVertexDecoder{};
    ResetBpRegisters();
    ReleaseShaderCaches();
    ShutdownTextureCache();
    InitTextureCache();
    CreateFifo();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterPlugin(&registration);
    GXOpen();
    GXSetTokens(&drawDone, &tokenInterrupt, &token);
    // Closed before the caches and the device records go, as a host would.
    std::atexit([] { GXClose(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetPluginState();
    InputReader input(data, size);
    while (!input.AtEnd()) {
        const uint32_t tag = input.Take(1);
        if (tag == 0) {
            const uint32_t address = input.Take(3) << 1;
            const auto [bytes, length] = input.TakeBlock(input.Take(2));
            WriteMemory(address, bytes, length);
        } else {
            const auto [bytes, length] = input.TakeBlock(input.Take(2));
            GXWriteFifo(bytes, length);
        }
    }
    return 0;
}
