// gxhost: plays a .gxs stream file into the video plugin as the host emulator
// would, and logs what the plugin reports. Exit status: 0 when the stream was
// played to its end, 1 when the host cannot start (plugin, log file), 2 for a
// bad command line or an unreadable or malformed stream file.
#include "EventLog.h"
#include "HostOptions.h"
#include "HostSettings.h"
#include "HostWindow.h"
#include "MessageWatcher.h"
#include "PluginExports.h"
#include "StreamPlayer.h"
#include "StreamReader.h"

#include <cstdio>

namespace {

constexpr int kPlayed = 0;
constexpr int kHostFailure = 1;
constexpr int kBadInput = 2;

int Fail(int status, const std::string& reason)
{
    std::fprintf(stderr, "gxhost: %s\n", reason.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, kHostCapabilities, options, error))
        return Fail(kBadInput, error);

    // The whole file is checked before anything of it is played.
    std::vector<gxs::StreamRecord> records;
    if (!gxs::ReadStreamFile(options.streamPath, records, error))
        return Fail(kBadInput, options.streamPath + ": " + error);

    PluginExports plugin;
    if (!BindPlugin(options.pluginPath, plugin, error))
        return Fail(kHostFailure, error);
    EventLog log;
    if (!log.OpenFile(options.logPath, error))
        return Fail(kHostFailure, error);

    if (!options.dumpFramesDir.empty()) {
        StoreSetting("DumpFrames", "0x00000001");
        StoreSetting("FrameDumpPath", options.dumpFramesDir);
    }

    MessageWatcher watcher(log);
    HostWindow window;
    StreamPlayer player(plugin, window, log, options.blockSize);
    player.Play(records);
    return kPlayed;
}
