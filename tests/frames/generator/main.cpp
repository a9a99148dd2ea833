// framescenes OUTDIR: writes each frame-test scene as OUTDIR/NAME.gxs, with
// the pixels its frames must show in OUTDIR/NAME.probes:
//   size WIDTH HEIGHT
//   probe FRAME X Y R G B WHAT
// and the device-failure stream as OUTDIR/device_failure.gxs.
#include "FrameScenes.h"
#include "LifecycleStreams.h"
#include "StreamWriter.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: framescenes OUTDIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const FrameScene& scene : FrameScenes()) {
        if (!gxs::SaveFile(folder + "/" + scene.name + ".gxs", scene.stream)) {
            std::fprintf(stderr, "framescenes: cannot write %s.gxs\n", scene.name.c_str());
            return 1;
        }
        std::ofstream probes(folder + "/" + scene.name + ".probes");
        probes << "size " << scene.width << " " << scene.height << "\n";
        for (const Probe& probe : scene.probes)
            probes << "probe " << probe.frame << " " << probe.x << " " << probe.y << " " << int(probe.r) << " "
                   << int(probe.g) << " " << int(probe.b) << " " << probe.what << "\n";
        if (!probes) {
            std::fprintf(stderr, "framescenes: cannot write %s.probes\n", scene.name.c_str());
            return 1;
        }
    }
    if (!gxs::SaveFile(folder + "/device_failure.gxs", DeviceFailureStream())) {
        std::fprintf(stderr, "framescenes: cannot write device_failure.gxs\n");
        return 1;
    }
    return 0;
}
