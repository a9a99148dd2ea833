// framecompare FRAMES GOLDEN PROBES [--update]
//
// Checks the frames that gxhost dumped into the folder FRAMES:
// - every pixel named in the PROBES file (written by framescenes) shows its
//   colour, and every frame has the size given there;
// - the frames are the golden ones of the folder GOLDEN, frame for frame,
//   each channel within 2/255. For a frame that differs, a difference image
//   FRAMES/diff_NNNNN.png shows the differing pixels in red over a dimmed
//   copy of the golden frame.
// --update replaces the golden frames with the dumped ones instead (after a
// deliberate change of what a scene draws), once the probes pass.
// Exit status 0 when everything matches, 1 otherwise, 2 for bad arguments.
#include "PngReader.h"

#include "platform/ImageFile.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Largest difference per channel that still counts as equal, for probes and golden frames alike:
// 200 matches 202 but not 203.
constexpr int kTolerance = 2;

struct Probe {
    int frame, x, y;
    int rgb[3];
    std::string what;
};

// A size of 0 x 0 means that no size line has been read; ReadProbes turns that into a failure.
struct ProbeFile {
    int width = 0, height = 0;
    std::vector<Probe> probes;
};

// Channel 0 is red, 1 green and 2 blue, by shifts of 16, 8 and 0 bits. The alpha byte on top is
// out of reach, so comparisons ignore it.
int Channel(uint32_t pixel, int channel)
{
    return int((pixel >> (16 - 8 * channel)) & 0xFF);
}

std::string Rgb(uint32_t pixel)
{
    return "(" + std::to_string(Channel(pixel, 0)) + ", " + std::to_string(Channel(pixel, 1)) + ", " +
           std::to_string(Channel(pixel, 2)) + ")";
}

bool Close(uint32_t a, uint32_t b)
{
    for (int channel = 0; channel < 3; ++channel)
        if (std::abs(Channel(a, channel) - Channel(b, channel)) > kTolerance)
            return false;
    return true;
}

// frame_NNNNN.png files of a folder, by frame number.
std::map<int, std::string> FrameFiles(const std::string& folder)
{
    std::map<int, std::string> files;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\frame_*.png").c_str(), &found);
    // A missing folder and a folder without matching files both give an empty map, which the
    // callers report or accept themselves.
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        int frame = -1;
        // A count of 1 shows that the number was read; leading zeros are fine, so frame_00012.png
        // gets the key 12.
        if (std::sscanf(found.cFileName, "frame_%d.png", &frame) == 1)
            files[frame] = folder + "\\" + found.cFileName;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

// Understands lines of the form "size W H" and "probe FRAME X Y R G B text"; lines of another kind
// are skipped. Fails when the file cannot be opened or gives no positive size.
bool ReadProbes(const std::string& path, ProbeFile* file)
{
    std::ifstream in(path);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "size") {
            words >> file->width >> file->height;
        } else if (kind == "probe") {
            Probe probe;
            words >> probe.frame >> probe.x >> probe.y >> probe.rgb[0] >> probe.rgb[1] >> probe.rgb[2];
            // Skipping blanks first keeps them out of the description, which then runs to the end
            // of the line, spaces included.
            std::getline(words >> std::ws, probe.what);
            file->probes.push_back(probe);
        }
    }
    return file->width > 0 && file->height > 0;
}

// Counts the failures, which decide the exit status, and keeps decoded frames so that the probes
// and the golden comparison share one decoding.
class Checker {
public:
    int failures = 0;

    void Fail(const std::string& text)
    {
        std::printf("FAIL %s\n", text.c_str());
        ++failures;
    }

    // Gives the decoded frame, or null when the file is absent or unreadable. The pointer leads
    // into images_ and stays valid as more frames are added, because std::map does not move its
    // elements.
    const gfx::Image* Frame(const std::map<int, std::string>& files, int frame)
    {
        const auto loaded = images_.find(frame);
        if (loaded != images_.end())
            return &loaded->second;
        const auto file = files.find(frame);
        gfx::Image image;
        if (file == files.end() || !ReadPngFile(file->second, &image))
            return nullptr;
        return &(images_[frame] = std::move(image));
    }

private:
    std::map<int, gfx::Image> images_;
};

// Visits the dumped frames first, so that one without probes is still read and measured, then the
// probes.
void CheckProbes(const ProbeFile& probes, const std::map<int, std::string>& frames, Checker& checker)
{
    for (const auto& [frame, path] : frames) {
        const gfx::Image* image = checker.Frame(frames, frame);
        if (!image) {
            checker.Fail(path + ": cannot be read");
        } else if (int(image->width) != probes.width || int(image->height) != probes.height) {
            checker.Fail(path + ": " + std::to_string(image->width) + " x " + std::to_string(image->height) +
                         ", the window is " + std::to_string(probes.width) + " x " + std::to_string(probes.height));
        }
    }
    for (const Probe& probe : probes.probes) {
        const gfx::Image* image = checker.Frame(frames, probe.frame);
        const std::string where = "frame " + std::to_string(probe.frame) + " pixel (" + std::to_string(probe.x) +
                                  ", " + std::to_string(probe.y) + "), " + probe.what;
        // The order matters: image is tested before it is used, and negative coordinates are
        // refused before the casts to unsigned, which would turn them into huge numbers.
        if (!image || probe.x < 0 || probe.y < 0 || uint32_t(probe.x) >= image->width ||
            uint32_t(probe.y) >= image->height) {
            checker.Fail(where + ": no such pixel");
            continue;
        }
        const uint32_t expected = uint32_t(probe.rgb[0]) << 16 | uint32_t(probe.rgb[1]) << 8 | uint32_t(probe.rgb[2]);
        // Rows follow one another without padding: at width 640, pixel (5, 2) is element 2 * 640 +
        // 5 = 1285.
        const uint32_t got = image->pixels[size_t(probe.y) * image->width + size_t(probe.x)];
        if (!Close(expected, got))
            checker.Fail(where + ": expected " + Rgb(expected) + ", got " + Rgb(got));
    }
}

// Red where the frames differ, a dimmed golden frame elsewhere.
gfx::Image DifferenceImage(const gfx::Image& golden, const gfx::Image& frame)
{
    // Needs two frames of equal size, which CompareWithGolden has checked; the copy supplies the
    // dimensions.
    gfx::Image difference = golden;
    for (size_t i = 0; i < golden.pixels.size(); ++i) {
        const uint32_t pixel = golden.pixels[i];
        // Shifting by 2 quarters each channel, and the mask drops the bits that slid in from the
        // channel above: 200 becomes 50.
        difference.pixels[i] = Close(pixel, frame.pixels[i]) ? (pixel >> 2) & 0x3F3F3F : 0xFF0000;
    }
    return difference;
}

// Looks in both directions: dumped frames without a golden one, then golden frames without a
// dumped one or with other pixels. One bad frame does not stop the check of the rest.
void CompareWithGolden(const std::string& framesFolder, const std::string& goldenFolder,
                       const std::map<int, std::string>& frames, Checker& checker)
{
    const std::map<int, std::string> goldens = FrameFiles(goldenFolder);
    if (goldens.empty())
        checker.Fail(goldenFolder + ": no golden frames");
    for (const auto& [frame, path] : frames)
        if (!goldens.count(frame))
            checker.Fail(path + ": a frame that has no golden frame");
    for (const auto& [number, goldenPath] : goldens) {
        gfx::Image golden;
        const gfx::Image* frame = checker.Frame(frames, number);
        if (!ReadPngFile(goldenPath, &golden)) {
            checker.Fail(goldenPath + ": cannot be read");
            continue;
        }
        // Null also covers a dumped file that could not be decoded, which CheckProbes has reported
        // by then.
        if (!frame) {
            checker.Fail("frame " + std::to_string(number) + " is missing (golden: " + goldenPath + ")");
            continue;
        }
        if (frame->width != golden.width || frame->height != golden.height) {
            checker.Fail("frame " + std::to_string(number) + " has another size than " + goldenPath);
            continue;
        }
        size_t differing = 0, first = 0;
        // The increment runs just for differing pixels, and its old value is 0 at the first of
        // them, whose index is kept for the message.
        for (size_t i = 0; i < golden.pixels.size(); ++i)
            if (!Close(golden.pixels[i], frame->pixels[i]) && differing++ == 0)
                first = i;
        if (differing == 0)
            continue;
        char name[32];
        // The diff_ prefix keeps these images out of the frame_*.png search of FrameFiles on a
        // later run.
        std::snprintf(name, sizeof name, "\\diff_%05d.png", number);
        const std::string differencePath = framesFolder + name;
        platform::WritePngFile(differencePath.c_str(), DifferenceImage(golden, *frame));
        checker.Fail("frame " + std::to_string(number) + ": " + std::to_string(differing) +
                     " pixels differ from the golden frame by more than 2/255, the first at (" +
                     std::to_string(first % golden.width) + ", " + std::to_string(first / golden.width) +
                     "): golden " + Rgb(golden.pixels[first]) + ", drawn " + Rgb(frame->pixels[first]) +
                     "; difference image: " + differencePath);
    }
}

bool UpdateGoldens(const std::string& goldenFolder, const std::map<int, std::string>& frames)
{
    CreateDirectoryA(goldenFolder.c_str(), nullptr);
    // Old golden frames go first, since those with numbers no longer dumped would otherwise stay
    // and be reported as missing next time.
    for (const auto& [frame, path] : FrameFiles(goldenFolder))
        DeleteFileA(path.c_str());
    for (const auto& [frame, path] : frames) {
        const std::string name = path.substr(path.find_last_of('\\'));
        if (!CopyFileA(path.c_str(), (goldenFolder + name).c_str(), FALSE))
            return false;
    }
    std::printf("updated %zu golden frames in %s\n", frames.size(), goldenFolder.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool update = argc == 5 && std::string(argv[4]) == "--update";
    if (argc != 4 && !update) {
        std::fprintf(stderr, "usage: framecompare FRAMES GOLDEN PROBES [--update]\n");
        return 2;
    }
    const std::string framesFolder = argv[1], goldenFolder = argv[2];
    ProbeFile probes;
    if (!ReadProbes(argv[3], &probes)) {
        std::fprintf(stderr, "framecompare: cannot read the probes %s\n", argv[3]);
        return 2;
    }
    const std::map<int, std::string> frames = FrameFiles(framesFolder);
    Checker checker;
    if (frames.empty())
        checker.Fail(framesFolder + ": no frames were dumped");
    CheckProbes(probes, frames, checker);
    // With failures, --update changes nothing and falls through to the ordinary comparison. An
    // empty dump counts as a failure too, so it cannot wipe the golden frames.
    if (update && checker.failures == 0)
        return UpdateGoldens(goldenFolder, frames) ? 0 : 1;
    CompareWithGolden(framesFolder, goldenFolder, frames, checker);
    std::printf("%zu frames, %zu probes, %d failures\n", frames.size(), probes.probes.size(), checker.failures);
    return checker.failures == 0 ? 0 : 1;
}
