// The command line of gxhost:
//   gxhost [--plugin PATH] [--dump-frames DIR] [--block N] [--log FILE] STREAM.gxs
#pragma once

#include <cstdint>
#include <string>

struct HostOptions {
    std::string pluginPath;     // empty: the build's default plugin
    std::string dumpFramesDir;  // empty: frame dumps stay as the settings say
    std::string logPath;        // empty: events are not logged
    std::string streamPath;
    uint32_t blockSize = 0;     // 0: one GXWriteFifo call per FIFO record
};

// What a build of gxhost can honour: only the Windows host loads a plugin
// file, and only a device that draws pixels can dump frames.
struct HostCapabilities {
    bool loadsPluginFile;
    bool dumpsFrames;
};

extern const HostCapabilities kHostCapabilities;

// False with a one-line reason for a bad command line or an option that this
// build refuses.
bool ParseHostOptions(int argc, char** argv, const HostCapabilities& capabilities, HostOptions& options,
                      std::string& error);
