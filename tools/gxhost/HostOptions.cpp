/*
 * Parses the command line in one pass from left to right and stops at the first error, with the
 * reason in error. Options may then be partly filled, so a caller should use them only after a
 * true result.
 */
#include "HostOptions.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] = "usage: gxhost [--plugin PATH] [--dump-frames DIR] [--block N] [--log FILE] STREAM.gxs";

bool ParseBlockSize(const char* text, uint32_t& blockSize)
{
    // strtoull alone would accept a sign, leading spaces or trailing text, as in "-5" or "12k", so
    // every character must be a digit. The empty string needs its own test because both lengths
    // would be 0.
    if (!*text || std::strspn(text, "0123456789") != std::strlen(text))
        return false;
    const unsigned long long value = std::strtoull(text, nullptr, 10);
    // Zero is refused because it stands for one call per record. A number too long for strtoull
    // comes back as its maximum, which this limit also rejects.
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    blockSize = uint32_t(value);
    return true;
}

}  // namespace

bool ParseHostOptions(int argc, char** argv, const HostCapabilities& capabilities, HostOptions& options,
                      std::string& error)
{
    options = HostOptions();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool takesValue =
            argument == "--plugin" || argument == "--dump-frames" || argument == "--block" || argument == "--log";
        // Checking here lets the branches below read argv[++i] without a bounds test.
        if (takesValue && i + 1 >= argc) {
            error = argument + " needs a value (" + kUsage + ")";
            return false;
        }
        if (argument == "--plugin") {
            if (!capabilities.loadsPluginFile) {
                error = "--plugin: this host is linked with the plugin's core and loads no plugin file";
                return false;
            }
            options.pluginPath = argv[++i];
        } else if (argument == "--dump-frames") {
            if (!capabilities.dumpsFrames) {
                error = "--dump-frames: this host's recording device draws no pixels, so it cannot dump frames";
                return false;
            }
            options.dumpFramesDir = argv[++i];
        } else if (argument == "--block") {
            if (!ParseBlockSize(argv[++i], options.blockSize)) {
                error = std::string("--block needs a whole number from 1 to 4294967295, not \"") + argv[i] + "\"";
                return false;
            }
        } else if (argument == "--log") {
            options.logPath = argv[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument + " (" + kUsage + ")";
            return false;
        } else if (!options.streamPath.empty()) {
            error = std::string("more than one stream file given (") + kUsage + ")";
            return false;
        } else {
            // A lone "-" also lands here, as the option test needs a second character.
            options.streamPath = argument;
        }
    }
    if (options.streamPath.empty()) {
        error = std::string("no stream file given (") + kUsage + ")";
        return false;
    }
    return true;
}
