/*
 * Turns the shared counters into one text and draws it with a single DrawOverlayText call. The
 * counters are read when the text is built, so drawing must come before ResetFrameStatistics, or
 * the per-frame lines show 0.
 */
#include "renderer/TextOverlayStatistics.h"

#include "renderer/Statistics.h"
#include "renderer/TextOverlay.h"

#include <cstdio>

namespace {

constexpr float kLeft = 0.0f;
constexpr float kTop = 30.0f;
constexpr float kTextSize = 20.0f;
constexpr uint32_t kCyan = 0xFF00FFFF;

void AppendLine(std::string& text, const char* format, int32_t value, const char* suffix = "")
{
    // The longest line, a 22-character label with an 11-character negative number and the newline,
    // takes 34 characters. snprintf would cut a longer one and lose its newline.
    char line[64];
    // The suffix is passed even to formats without %s; printf functions ignore surplus arguments.
    std::snprintf(line, sizeof line, format, int(value), suffix);
    text += line;
}

}  // namespace

std::string FormatStatisticsText()
{
    const Statistics& s = statistics;
    std::string text;
    AppendLine(text, "Num textures created: %i\n", s.texturesCreated);
    AppendLine(text, "Num textures alive: %i\n", s.texturesAlive);
    AppendLine(text, "Num pshaders created: %i\n", s.pixelShadersCreated);
    AppendLine(text, "Num pshaders alive: %i\n", s.pixelShadersAlive);
    AppendLine(text, "Num vshaders created: %i\n", s.vertexShadersCreated);
    AppendLine(text, "Num vshaders alive: %i\n", s.vertexShadersAlive);
    AppendLine(text, "Num dlists created: %i\n", s.displayListsCreated);
    AppendLine(text, "Num dlists alive: %i\n", s.displayListsAlive);
    AppendLine(text, "Num strip joins: %i\n", s.stripJoinCount);
    AppendLine(text, "Num primitives: %i\n", s.primitives);
    AppendLine(text, "Num primitives (DL): %i\n", s.primitivesInLists);
    // Three bad commands read "3!!!", while none reads a plain 0.
    AppendLine(text, "Num bad commands: %i%s\n", s.badCommands, s.badCommands != 0 ? "!!!" : "");
    AppendLine(text, "Num XF loads: %i\n", s.xfLoads);
    AppendLine(text, "Num XF loads (DL): %i\n", s.xfLoadsInLists);
    AppendLine(text, "Num CP loads: %i\n", s.cpLoads);
    AppendLine(text, "Num CP loads (DL): %i\n", s.cpLoadsInLists);
    AppendLine(text, "Num BP loads: %i\n", s.bpLoads);
    AppendLine(text, "Num BP loads (DL): %i\n", s.bpLoadsInLists);
    return text;
}

void DrawStatisticsOverlay()
{
    // The temporary string lives until the call returns. Its 18 lines of 20 pixels reach from 30
    // to 390.
    DrawOverlayText(kLeft, kTop, kTextSize, kTextSize, 0.0f, kCyan, FormatStatisticsText().c_str(), false);
}
