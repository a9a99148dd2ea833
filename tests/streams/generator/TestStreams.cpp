#include "TestStreams.h"

#include "GxCommandList.h"
#include "StreamWriter.h"

#include <algorithm>

using gxs::GxCommandList;
using gxs::StreamWriter;

namespace {

constexpr uint8_t kBpDrawDone = 0x45;
constexpr uint8_t kBpToken = 0x47;
constexpr uint8_t kBpTokenInterrupt = 0x48;
constexpr uint8_t kBpMask = 0xFE;

constexpr uint32_t kFifoSize = 0x200000;

// A command runs only once at least one more byte has arrived after it, so
// most records end with a no-operation byte that lets their last command run.
std::vector<uint8_t> Ending(GxCommandList commands)
{
    return commands.Nop().Bytes();
}

GxCommandList SetToken(uint16_t token)
{
    return GxCommandList().LoadBp(kBpToken, token);
}

// Each case of the token stream ends with a draw done, so that the log shows
// where one case stops and the next begins.
std::vector<uint8_t> TokenCase(GxCommandList commands)
{
    return Ending(commands.LoadBp(kBpDrawDone, 2));
}

// The host has no OPEN or CLOS record to follow here: it opens before the
// first FIFO record and closes at the end.
std::vector<uint8_t> TokenStream()
{
    StreamWriter stream;
    // The token cell starts at 0, so an interrupt with token 0 matches.
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpTokenInterrupt, 0x0000)));
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpToken, 0x1234)));
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpTokenInterrupt, 0x1234)));
    // Interrupts whose token differs from the cell: nothing.
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpTokenInterrupt, 0x5678)));
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpTokenInterrupt, 0x1235)));
    // The same token again leaves the cell as it was: no token line.
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpToken, 0x1234)));
    // Only the low 16 bits of the 24-bit value are the token.
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpToken, 0xAB0001)));
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpTokenInterrupt, 0xCD0001)));
    // The BP write mask limits what is stored, not the token delivered.
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpMask, 0x0000FF).LoadBp(kBpToken, 0xBEEF)));
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpTokenInterrupt, 0xBEEF)));
    stream.Fifo(TokenCase(GxCommandList().LoadBp(kBpToken, 0x0000)));
    return stream.Bytes();
}

// Case i writes token i and then the draw-done register; only a low byte of
// 2 signals draw done.
std::vector<uint8_t> DrawDoneStream()
{
    const uint32_t drawDoneValues[] = {
        0x000002,  // drawdone
        0x000001, 0x000003, 0x000000, 0x0000FF, 0x000082, 0x000201,
        0x000102,  // drawdone: bits 8 to 23 do not matter
        0xFFFF02,  // drawdone
    };
    StreamWriter stream;
    stream.Open();
    uint16_t token = 1;
    for (uint32_t value : drawDoneValues)
        stream.Fifo(Ending(SetToken(token++).LoadBp(kBpDrawDone, value)));
    // A masked write still signals: the value, not the stored register, counts.
    stream.Fifo(Ending(SetToken(token++).LoadBp(kBpMask, 0x000000).LoadBp(kBpDrawDone, 0x000002)));
    stream.Close();
    return stream.Bytes();
}

std::vector<uint8_t> UnknownOpcodeStream()
{
    StreamWriter stream;
    stream.Open();
    // A lone unknown byte is reported and consumed at once.
    stream.Fifo({0x62});
    // One message per byte, each byte tested as a new command; the load after
    // them still runs.
    stream.Fifo(Ending(GxCommandList().Raw({0x01, 0x09, 0x11, 0x18, 0x41, 0x47, 0x60, 0x7F}).Append(SetToken(1))));
    // 0x44 and 0x48 are one-byte commands, not unknown ones.
    stream.Fifo(Ending(GxCommandList().Raw({0x44, 0x48}).Append(SetToken(2))));
    // Payload bytes are never taken for opcodes.
    stream.Fifo(Ending(SetToken(0x6262)));
    stream.Fifo({0x62, 0x62});
    stream.Close();
    return stream.Bytes();
}

constexpr uint32_t kInnerList = 0x00200000;
constexpr uint32_t kOuterList = 0x80100000;  // the plugin masks it to 0x00100000

std::vector<uint8_t> DisplayListStream()
{
    const GxCommandList inner = SetToken(1);
    GxCommandList outer;
    outer.CallDisplayList(kInnerList, inner.Size())
        .Raw({0x62})  // unknown: skipped without a message inside a list
        .LoadBp(kBpTokenInterrupt, 1)  // matches only if the inner list ran first
        .LoadBp(kBpDrawDone, 2)
        .Append(SetToken(2));

    StreamWriter stream;
    stream.Open();
    // Each list is followed in memory by a token load outside its size.
    stream.MemoryWrite(kInnerList, GxCommandList().Append(inner).Append(SetToken(0x99)).Bytes());
    stream.MemoryWrite(kOuterList, GxCommandList().Append(outer).Append(SetToken(0x98)).Bytes());
    stream.Fifo(Ending(GxCommandList().CallDisplayList(kOuterList, outer.Size())));
    // Bits above the 32 MiB window of the address do not matter.
    stream.Fifo(Ending(GxCommandList().CallDisplayList(0xC0000000 | kInnerList, inner.Size())));
    // The host wraps memory writes at 32 MiB: the list lands at address 0.
    stream.MemoryWrite(0x03FFFFFE, GxCommandList().Raw({0xAA, 0xBB}).Append(SetToken(7)).Bytes());
    stream.Fifo(Ending(GxCommandList().CallDisplayList(0x00000000, 5)));
    // A list of size 0 runs nothing, so the interrupt finds token 7, not 1.
    stream.Fifo(Ending(GxCommandList().CallDisplayList(kInnerList, 0).LoadBp(kBpTokenInterrupt, 1)));
    stream.Fifo(Ending(SetToken(3)));
    // A command that starts inside the list runs whole, past the list's end.
    stream.Fifo(Ending(GxCommandList().CallDisplayList(kInnerList, 1)));
    stream.Close();
    return stream.Bytes();
}

// Vertex bytes that read as commands if a draw were given the wrong size.
std::vector<uint8_t> CommandLookingVertex()
{
    return {0x61, 0x47, 0x00, 0xDE, 0xAD, 0x62, 0x61, 0x47, 0x00, 0xBE, 0xEF, 0x00, 0x61, 0x47, 0x00, 0x01};
}

// Commands split at every kind of place. The log must not depend on how the
// host cuts the records into blocks, so each record has at most one event of
// a kind, and no message after a token change.
std::vector<uint8_t> CompletenessStream()
{
    StreamWriter stream;
    stream.Open();
    // Vertices of slot 0: position (three floats) and colour 0 (RGBA8888)
    // given directly, 16 bytes in all.
    stream.Fifo(GxCommandList()
                    .LoadCp(0x50, (1u << 9) | (1u << 13))
                    .LoadCp(0x60, 0)
                    .LoadCp(0x70, (1u << 0) | (4u << 1) | (1u << 13) | (5u << 14))
                    .Append(SetToken(0x1234))
                    .Bytes());
    // The token load ended the last record exactly, so it waits for this
    // byte: the message comes before the token line.
    stream.Fifo({0x62});
    // The length field 0x0010 counts as one word: only its low four bits
    // are the count.
    stream.Fifo(Ending(GxCommandList().Raw({0x10, 0x00, 0x10, 0x00, 0x00, 0x61, 0x47, 0x00, 0x00}).Append(SetToken(0x42))));
    // A load of three XF words whose data crosses a record boundary.
    stream.Fifo(GxCommandList().Raw({0x10, 0x00, 0x02, 0x00, 0x04, 0x61, 0x47, 0x00, 0x00, 0x61, 0x47, 0x00, 0x00}).Bytes());
    stream.Fifo(Ending(GxCommandList().Raw({0x61, 0x47, 0x00, 0x00}).Append(SetToken(0x43))));
    // Three vertices of 16 bytes, then a load that runs only if the draw took
    // exactly 3 + 48 bytes.
    std::vector<uint8_t> vertices;
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> vertex = CommandLookingVertex();
        vertices.insert(vertices.end(), vertex.begin(), vertex.end());
    }
    stream.Fifo(Ending(GxCommandList().Draw(gxs::kTriangles, 0, 3, vertices).Append(SetToken(0x44))));
    // A draw of no vertices is three bytes and waits for a fourth.
    stream.Fifo(GxCommandList().Draw(gxs::kTriangles, 0, 0, {}).Bytes());
    stream.Fifo(Ending(SetToken(0x45)));
    // One load over three records; it runs when the unknown byte arrives.
    stream.Fifo({0x61, 0x47});
    stream.Fifo({0x00, 0x00});
    stream.Fifo({0x46, 0x62});
    stream.Close();
    return stream.Bytes();
}

// Fills length bytes with copies of the pattern, zeros after the last whole
// copy.
std::vector<uint8_t> Repeated(const GxCommandList& pattern, size_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    const size_t size = pattern.Size();
    for (size_t offset = 0; offset + size <= length; offset += size)
        std::copy(pattern.Bytes().begin(), pattern.Bytes().end(), bytes.begin() + long(offset));
    return bytes;
}

// Blocks larger than the free part of the 2 MiB FIFO buffer are dropped whole.
std::vector<uint8_t> OversizedBlockStream()
{
    StreamWriter stream;
    stream.Open();
    stream.Fifo(Repeated(SetToken(9), kFifoSize + 1));  // "Huh?", nothing runs
    stream.Fifo(Ending(SetToken(1)));                   // leaves its last byte pending
    // Exactly fills the buffer beside the one pending byte.
    std::vector<uint8_t> filling(kFifoSize - 1 - 6, 0);
    const std::vector<uint8_t> tail = Ending(SetToken(2));
    filling.insert(filling.end(), tail.begin(), tail.end());
    stream.Fifo(filling);
    stream.Fifo(Repeated(SetToken(3), kFifoSize));  // one byte too many: "Huh?"
    stream.Fifo(Ending(SetToken(4)));
    stream.Close();
    return stream.Bytes();
}

// Closing drops the plugin's FIFO buffer; a FIFO record while it is closed is
// refused.
std::vector<uint8_t> ReopenStream()
{
    StreamWriter stream;
    stream.Fifo({0x00});  // before the first OPEN: the host does not open for it
    stream.Open();
    stream.Fifo(Ending(SetToken(1)));
    stream.Fifo({0x61, 0x47, 0x00});  // incomplete when the plugin closes
    stream.Close();
    stream.Fifo({0x00});
    stream.Open();
    // Would complete the old load as token 0 if its bytes had survived.
    stream.Fifo({0x00, 0x00, 0x00});
    stream.Fifo(Ending(SetToken(5)));
    stream.Close();
    return stream.Bytes();
}

// Settings are stored before the plugin opens and reads them.
std::vector<uint8_t> SettingsStream()
{
    StreamWriter stream;
    stream.Window(800, 600)
        .Setting("Fog", "0x00000001")
        .Setting("TexDumpPath", "D:\\dumps")
        .Setting("HostNote", "written by gxhost")
        .Open()
        .Fifo(Ending(SetToken(1)))
        .Close();
    return stream.Bytes();
}

// Valid records that a host which played before checking would log.
StreamWriter PlayableStart()
{
    StreamWriter stream;
    stream.Open().Fifo(Ending(SetToken(1)));
    return stream;
}

std::vector<uint8_t> WithWordAt(std::vector<uint8_t> bytes, size_t offset, const char (&word)[5])
{
    std::copy(word, word + 4, bytes.begin() + long(offset));
    return bytes;
}

std::vector<uint8_t> WithoutLastBytes(std::vector<uint8_t> bytes, size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

std::vector<uint8_t> WithExtraBytes(std::vector<uint8_t> bytes, const std::vector<uint8_t>& extra)
{
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return bytes;
}

}  // namespace

std::vector<NamedStream> PlayableTestStreams()
{
    return {
        {"tokens.gxs", TokenStream()},
        {"drawdone.gxs", DrawDoneStream()},
        {"unknown_opcodes.gxs", UnknownOpcodeStream()},
        {"display_lists.gxs", DisplayListStream()},
        {"completeness.gxs", CompletenessStream()},
        {"oversized_block.gxs", OversizedBlockStream()},
        {"reopen.gxs", ReopenStream()},
        {"settings.gxs", SettingsStream()},
    };
}

std::vector<NamedStream> MalformedTestStreams()
{
    const std::vector<uint8_t> start = PlayableStart().Bytes();
    return {
        {"malformed_empty.gxs", {}},
        {"malformed_magic.gxs", WithWordAt(start, 0, "GXS2")},
        {"malformed_version.gxs", WithWordAt(start, 4, "\x02\0\0\0")},
        {"malformed_unknown_tag.gxs", PlayableStart().Record("FRAM", {}).Bytes()},
        {"malformed_record_past_end.gxs",
         WithoutLastBytes(PlayableStart().Fifo(Ending(SetToken(2))).Bytes(), 1)},
        {"malformed_record_header_past_end.gxs", WithExtraBytes(start, {'F', 'I', 'F', 'O', 0x01})},
        {"malformed_window_after_open.gxs", PlayableStart().Window(640, 480).Bytes()},
        {"malformed_window_after_first_fifo.gxs",
         StreamWriter().Fifo(Ending(SetToken(1))).Window(640, 480).Bytes()},
        {"malformed_window_payload.gxs", PlayableStart().Record("WIND", {0x80, 0x02, 0, 0}).Bytes()},
        {"malformed_setting_payload.gxs", PlayableStart().Record("SETT", {'F', 'o', 'g', 0}).Bytes()},
        {"malformed_open_payload.gxs", PlayableStart().Record("OPEN", {0}).Bytes()},
        {"malformed_memory_payload.gxs", PlayableStart().Record("MEMW", {0, 0}).Bytes()},
    };
}
