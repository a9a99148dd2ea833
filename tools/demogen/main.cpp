// demogen OUTDIR: writes the bundled demo streams into OUTDIR.
#include "DemoScenes.h"
#include "StreamWriter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // argc counts the program name too, so 2 means exactly one argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen OUTDIR\n");
        return 2;
    }
    for (const gxdemo::DemoStream& demo : gxdemo::AllDemos()) {
        const std::string path = std::string(argv[1]) + "/" + demo.fileName;
        // The first failed write ends the run with status 1; streams saved before it stay on disk.
        if (!gxs::SaveFile(path, demo.bytes)) {
            std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %s\n", demo.fileName.c_str(), demo.description.c_str());
    }
    return 0;
}
