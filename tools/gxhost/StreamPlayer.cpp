/*
 * Plays the records of a stream into the plugin, taking the emulator's part: it owns the main
 * memory and the cells through which the plugin reports tokens and draw-done. Play registers these
 * first, then handles the records in order, and the cells are read after each FIFO write to log
 * what changed.
 */
#include "StreamPlayer.h"

#include "HostSettings.h"

#include <algorithm>

namespace {

// Emulated main memory: the plugin masks every address to below 32 MiB.
constexpr uint32_t kMemorySize = 0x2000000;
constexpr uint32_t kMemoryMask = kMemorySize - 1;

}  // namespace

StreamPlayer::StreamPlayer(const PluginExports& plugin, HostWindow& window, EventLog& log, uint32_t blockSize)
    : plugin_(plugin), window_(window), log_(log), blockSize_(blockSize), memory_(kMemorySize, 0)
{
}

void StreamPlayer::Play(const std::vector<gxs::StreamRecord>& records)
{
    // The plugin receives pointers to members, so this object and its memory buffer must stay in
    // place while the plugin uses them.
    registration_.windowHandleCell = &windowCell_;
    registration_.ramBase = memory_.data();
    plugin_.registerPlugin(&registration_);

    const size_t opening = gxs::OpeningRecordIndex(records);
    for (size_t i = 0; i < records.size(); ++i) {
        // A stream without OPEN is opened just before its first FIFO record.
        if (i == opening && records[i].type == gxs::RecordType::Fifo)
            OpenPlugin();
        PlayRecord(records[i]);
        window_.ProcessMessages();
    }
    // Closes the plugin for a stream that ends without a CLOSE record.
    if (open_)
        ClosePlugin();
}

void StreamPlayer::PlayRecord(const gxs::StreamRecord& record)
{
    switch (record.type) {
    case gxs::RecordType::Window:
        window_.SetClientSize(int(record.width), int(record.height));
        return;
    case gxs::RecordType::Setting:
        StoreSetting(record.name, record.value);
        return;
    case gxs::RecordType::Open:
        OpenPlugin();
        return;
    case gxs::RecordType::Close:
        ClosePlugin();
        return;
    case gxs::RecordType::MemoryWrite:
        WriteMemory(record.address, record.bytes);
        return;
    case gxs::RecordType::Fifo:
        WriteFifo(record.bytes);
        return;
    }
}

void StreamPlayer::OpenPlugin()
{
    // The cell must hold the handle before open is called. Handle creates the window on first use,
    // so its size comes from the Window records played so far.
    windowCell_ = window_.Handle();
    log_.LogOpen();
    plugin_.open();
    plugin_.setTokens(&drawDoneCell_, &tokenInterruptCell_, &tokenCell_);
    open_ = true;
}

void StreamPlayer::ClosePlugin()
{
    log_.LogClose();
    plugin_.close();
    open_ = false;
}

void StreamPlayer::WriteMemory(uint32_t address, const std::vector<uint8_t>& bytes)
{
    // Address 0x80001000 becomes 0x1000. The loop masks again, so a block running past the end
    // continues at address 0.
    const uint32_t start = address & kMemoryMask;
    for (size_t i = 0; i < bytes.size(); ++i)
        memory_[(start + i) & kMemoryMask] = bytes[i];
}

void StreamPlayer::WriteFifo(const std::vector<uint8_t>& bytes)
{
    // An empty record is still one call, of length 0, with a valid pointer.
    static const uint8_t kNoBytes[1] = {};
    const uint8_t* data = bytes.empty() ? kNoBytes : bytes.data();
    // With block size 4, a 10-byte record goes out as 4, 4 and 2 bytes. The minimum of 1 covers
    // the empty record, whose single pass then has length 0.
    const size_t blockSize = blockSize_ ? blockSize_ : std::max<size_t>(bytes.size(), 1);
    size_t offset = 0;
    do {
        const size_t length = std::min(blockSize, bytes.size() - offset);
        plugin_.writeFifo(data + offset, uint32_t(length));
        ReportTokenCells();
        offset += length;
    } while (offset < bytes.size());
}

void StreamPlayer::ReportTokenCells()
{
    // Only a changed value is logged, so a token repeated with the same number leaves no line, and
    // of several within one block only the last is seen.
    if (tokenCell_ != lastSeenToken_) {
        lastSeenToken_ = tokenCell_;
        log_.LogToken(tokenCell_);
    }
    if (tokenInterruptCell_ == 1) {
        log_.LogTokenInterrupt();
        // Resetting the cell lets the next interrupt be noticed; the draw-done cell works the same
        // way.
        tokenInterruptCell_ = 0;
    }
    if (drawDoneCell_ == 1) {
        log_.LogDrawDone();
        drawDoneCell_ = 0;
    }
}
