// A host for the effect tests: a 640 x 480 window and 32 MiB of emulated
// memory, with the plugin linked in and open on the real Direct3D 9.
#pragma once

#include "platform/GfxDevice.h"
#include "plugin/Plugin.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace effects {

class EffectHost {
public:
    EffectHost();
    ~EffectHost();
    EffectHost(const EffectHost&) = delete;
    EffectHost& operator=(const EffectHost&) = delete;

    // Hands the commands to the plugin in one block; it runs them all.
    void Run(const std::vector<uint8_t>& commands);
    // From now on the frame ends write their frames into the folder.
    void DumpFramesTo(const std::string& folder);
    // The back buffer as drawn so far.
    gfx::Image ReadBackBuffer();

private:
    HWND window_ = nullptr;
    void* windowCell_ = nullptr;
    std::vector<uint8_t> memory_;
    PluginRegistration registration_{};
    int32_t drawDone_ = 0, tokenInterrupt_ = 0;
    uint16_t token_ = 0;
};

}  // namespace effects
