// Writes the streams of the stream tests, and the bundled demo, into a
// folder: gxstreamgen OUTDIR [FILE...] (all of them when no file is named).
#include "DemoStream.h"
#include "StreamWriter.h"
#include "TestStreams.h"

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gxstreamgen OUTDIR [FILE...]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<std::string> wanted(argv + 2, argv + argc);

    std::vector<NamedStream> streams = PlayableTestStreams();
    for (NamedStream& stream : MalformedTestStreams())
        streams.push_back(std::move(stream));
    streams.push_back({"triangle.gxs", TriangleDemoStream()});

    int written = 0;
    for (const NamedStream& stream : streams) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), stream.fileName) == wanted.end())
            continue;
        const std::string path = folder + "/" + stream.fileName;
        if (!gxs::SaveFile(path, stream.bytes)) {
            std::fprintf(stderr, "gxstreamgen: cannot write %s\n", path.c_str());
            return 1;
        }
        ++written;
    }
    if (written != int(wanted.empty() ? streams.size() : wanted.size())) {
        std::fprintf(stderr, "gxstreamgen: unknown stream name among the ones given\n");
        return 2;
    }
    return 0;
}
