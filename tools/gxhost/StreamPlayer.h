// Plays a checked stream file into the plugin, as the host emulator would:
// it registers the plugin with its window-handle cell and its emulated
// memory, opens and closes it, copies MEMW records into memory, hands FIFO
// records to GXWriteFifo and logs what the plugin does to the token cells.
#pragma once

#include "EventLog.h"
#include "HostWindow.h"
#include "PluginExports.h"
#include "StreamReader.h"

#include <cstdint>
#include <vector>

class StreamPlayer {
public:
    // blockSize 0 hands each FIFO record over in one call; otherwise in
    // blocks of at most blockSize bytes.
    StreamPlayer(const PluginExports& plugin, HostWindow& window, EventLog& log, uint32_t blockSize);

    void Play(const std::vector<gxs::StreamRecord>& records);

private:
    void PlayRecord(const gxs::StreamRecord& record);
    void OpenPlugin();
    void ClosePlugin();
    void WriteMemory(uint32_t address, const std::vector<uint8_t>& bytes);
    void WriteFifo(const std::vector<uint8_t>& bytes);
    void ReportTokenCells();

    const PluginExports& plugin_;
    HostWindow& window_;
    EventLog& log_;
    const uint32_t blockSize_;

    std::vector<uint8_t> memory_;
    platform::WindowHandle windowCell_ = nullptr;
    PluginRegistration registration_ = {};
    int32_t drawDoneCell_ = 0;
    int32_t tokenInterruptCell_ = 0;
    uint16_t tokenCell_ = 0;
    uint16_t lastSeenToken_ = 0;
    bool open_ = false;
};
