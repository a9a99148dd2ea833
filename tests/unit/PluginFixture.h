// Fixtures shared by the unit tests: a host with 32 MiB of emulated memory, a
// window and a settings store of its own, and an open plugin drawing on a
// recording device.
#pragma once

#include "GxCommands.h"

#include "config/Settings.h"
#include "fifo/DataReader.h"
#include "fifo/GxFifo.h"
#include "platform/RecordingDevice.h"
#include "platform/Window.h"
#include "platform/MessageBox.h"
#include "platform/native/MessageLog.h"
#include "plugin/EmulatedMemory.h"
#include "plugin/Plugin.h"
#include "plugin/PluginState.h"
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "renderer/RendererState.h"
#include "renderer/Statistics.h"
#include "vertex/VertexDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gxtest {

// Points the settings store at a fresh file for the lifetime of the object.
class ScopedSettingsFile {
public:
    ScopedSettingsFile()
    {
        static int serial = 0;
        path = std::filesystem::temp_directory_path() /
               ("vostrel-unit-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".ini");
        Remove();
        ::setenv("VOSTREL_SETTINGS_FILE", path.c_str(), 1);
    }
    ~ScopedSettingsFile()
    {
        Remove();
        ::unsetenv("VOSTREL_SETTINGS_FILE");
    }
    ScopedSettingsFile(const ScopedSettingsFile&) = delete;
    ScopedSettingsFile& operator=(const ScopedSettingsFile&) = delete;

    const std::filesystem::path& Path() const { return path; }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

private:
    void Remove()
    {
        std::error_code error;
        std::filesystem::remove(path, error);
        std::filesystem::remove(path.string() + ".new", error);
    }

    std::filesystem::path path;
};

// The host's side: emulated memory and the window cell, registered with the
// plugin; the plugin is not opened.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memory.assign(kRamSize, 0);
        windowHandle = &window;
        registration = {&windowHandle, memory.data(), 0, nullptr};
        RegisterPlugin(&registration);
        settings = Settings{};
        platform::ClearShownMessages();
    }

    void TearDown() override
    {
        if (open)
            Close();
        pluginState.drawDoneCell = nullptr;
        pluginState.tokenInterruptCell = nullptr;
        pluginState.tokenCell = nullptr;
    }

    void Open()
    {
        GXOpen();
        open = true;
    }

    void Close()
    {
        GXClose();
        open = false;
    }

    void PokeBytes(uint32_t address, const Bytes& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            memory[(address + i) & kRamMask] = bytes[i];
    }

    void Poke32(uint32_t address, uint32_t value)
    {
        Bytes bytes;
        Put32(bytes, value);
        PokeBytes(address, bytes);
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : platform::ShownMessages())
            texts.push_back(message.caption + ": " + message.text);
        return texts;
    }

    ScopedSettingsFile settingsFile;
    std::vector<uint8_t> memory;
    platform::NativeWindow window{640, 480};
    void* windowHandle = nullptr;
    PluginRegistration registration{};
    bool open = false;
};

// An open plugin with clean register files, the host's token cells given,
// and its recording device keeping every call.
class GxTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        cpRegisters = CpRegisters{};
        for (CVertexDecoder& decoder : vertexDecoders)
            decoder = CVertexDecoder{};
        xfMemory = XfMemory{};
        statistics = Statistics{};
        OpenWithWindow(640, 480);
    }

    void OpenWithWindow(int width, int height)
    {
        if (open)
            Close();
        window = {width, height};
        Open();
        GXSetTokens(&drawDoneCell, &tokenInterruptCell, &tokenCell);
        device = dynamic_cast<gfx::RecordingDevice*>(renderer.device);
        ASSERT_NE(device, nullptr);
        device->SetKeepCalls(true);
        device->ClearCalls();
        platform::ClearShownMessages();
    }

    // Hands the bytes to the plugin in one block, as they are.
    void Feed(const Bytes& bytes) { GXWriteFifo(bytes.data(), uint32_t(bytes.size())); }

    // Executes every command of the bytes: one trailing no-operation byte
    // completes the last command and is all that stays pending.
    void Run(const Bytes& commands)
    {
        Bytes block = commands;
        block.push_back(0x00);
        Feed(block);
        EXPECT_EQ(gxFifo.pendingBytes, 1u) << "the commands did not use exactly their own bytes";
    }

    // Device calls whose text starts with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& call : device->Calls())
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        return found;
    }

    int32_t drawDoneCell = 0;
    int32_t tokenInterruptCell = 0;
    uint16_t tokenCell = 0;
    gfx::RecordingDevice* device = nullptr;
};

}  // namespace gxtest
