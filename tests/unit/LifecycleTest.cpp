/*
 * Drives the plugin's exported entry points the way a host would: register, set tokens, open,
 * close, configure, about and save/load. The tests share process-wide state (pluginState, gxFifo,
 * settings, bpRegisters and the expansion tables), so they first dirty or snapshot what a call
 * should reset or leave alone. The fixture registers the plugin but does not open it; a test that
 * needs a running plugin opens it itself, and the fixture closes it if it is still open at the
 * end.
 */
#include "PluginFixture.h"

#include "platform/SettingsStore.h"
#include "plugin/ExpansionTables.h"

#include <cstring>

using namespace gxtest;

namespace {

class LifecycleTest : public HostTest {};

TEST_F(LifecycleTest, RegisterPluginTakesTheHostsCellsAndNamesThePlugin)
{
    // The type is preset to 77 so that the 1 expected below can only come from the call.
    PluginRegistration record{&windowHandle, memory.data() + 0, 77, nullptr};
    // SetUp has already registered these same cells, so without clearing them the last two checks
    // would hold even if this call did nothing.
    pluginState.ramBase = nullptr;
    pluginState.windowHandleCell = nullptr;
    RegisterPlugin(&record);
    EXPECT_EQ(record.pluginType, 1u);
    ASSERT_NE(record.pluginName, nullptr);
    EXPECT_STREQ(record.pluginName, "Vostrel DX9 Video Plugin (1.0)");
    EXPECT_EQ(record.windowHandleCell, &windowHandle);
    EXPECT_EQ(record.ramBase, memory.data());
    EXPECT_EQ(pluginState.ramBase, memory.data());
    EXPECT_EQ(pluginState.windowHandleCell, &windowHandle);
}

TEST_F(LifecycleTest, SetTokensKeepsTheThreeCellsInOrder)
{
    int32_t drawDone = 0, interrupt = 0;
    uint16_t token = 0;
    // The cells are locals of the test; TearDown nulls the plugin's pointers to them.
    GXSetTokens(&drawDone, &interrupt, &token);
    EXPECT_EQ(pluginState.drawDoneCell, &drawDone);
    EXPECT_EQ(pluginState.tokenInterruptCell, &interrupt);
    EXPECT_EQ(pluginState.tokenCell, &token);
}

TEST_F(LifecycleTest, OpenStartsAFreshRun)
{
    // Everything up to the call leaves traces of an earlier run that opening has to overwrite.
    frameCount = 7;
    std::fill(std::begin(bpRegisters.regs), std::end(bpRegisters.regs), 0x123456u);
    CDataReader_Memory other(0);
    // This reader dies with the test, so opening must point currentReader back at fifoReader.
    currentReader = &other;
    platform::WriteSettingValue("PShaderVersion", "0x00000002");
    window = {1280, 960};

    EXPECT_EQ(GXOpen(), 1);
    // GXOpen is called directly to see its result, so the flag is set by hand; without it TearDown
    // would not close the plugin.
    open = true;
    EXPECT_EQ(frameCount, 0);
    ASSERT_NE(gxFifo.buffer, nullptr);
    EXPECT_EQ(gxFifo.pendingBytes, 0u);
    EXPECT_EQ(gxFifo.readPointer, gxFifo.buffer);
    EXPECT_EQ(currentReader, &fifoReader);
    for (uint32_t reg = 0; reg < 256; ++reg)
        EXPECT_EQ(bpRegisters.regs[reg], reg == 0xFE ? 0xFFFFFFu : 0u) << reg;
    EXPECT_EQ(pluginState.openCount, 1);
    EXPECT_EQ(settings.PShaderVersion, 2) << "the settings are loaded";
    ASSERT_NE(renderer.device, nullptr);
    // 1280 / 640 and 960 / 480 both give 2.
    EXPECT_EQ(renderer.efbScaleX, 2.0f) << "the back buffer takes the window's size";
    EXPECT_EQ(renderer.efbScaleY, 2.0f);
    EXPECT_TRUE(platform::ShownMessages().empty());
}

TEST_F(LifecycleTest, CloseThenOpenGivesAnEmptyFifoAndFrameZero)
{
    Open();
    // A register load is five bytes: 0x61, the register and a 24-bit value. These three therefore
    // stay pending.
    const Bytes partial{0x61, 0x47, 0x12};
    GXWriteFifo(partial.data(), uint32_t(partial.size()));
    ASSERT_EQ(gxFifo.pendingBytes, 3u);
    frameCount = 5;
    Close();
    EXPECT_EQ(gxFifo.buffer, nullptr);
    EXPECT_EQ(renderer.device, nullptr);
    EXPECT_EQ(pluginState.openCount, 0);

    Open();
    EXPECT_EQ(frameCount, 0);
    EXPECT_EQ(gxFifo.pendingBytes, 0u);
    ASSERT_NE(gxFifo.buffer, nullptr);
    EXPECT_EQ(gxFifo.buffer[0], 0) << "the new buffer starts zeroed";
    EXPECT_EQ(gxFifo.buffer[2], 0);
    // Had the old three bytes survived, 0x61 and 0x50 would have completed the value for register
    // 0x47 and register 0x50 would not get 0x42. The trailing zero byte completes the last
    // command.
    const Bytes next = Join({Bp(0x50, 0x000042), {0x00}});
    GXWriteFifo(next.data(), uint32_t(next.size()));
    EXPECT_EQ(bpRegisters.regs[0x50], 0x42u) << "nothing of the old run is left in front of it";
}

TEST_F(LifecycleTest, ConfigureWhileClosedBuildsTheSharedStateAndReleasesIt)
{
    ASSERT_EQ(pluginState.openCount, 0);
    // Clearing one entry shows whether start-up ran: the 4-bit value 1 expands to 1 * 16 + 1 = 17.
    Convert4To8[1] = 0;
    GXConfigure();
    EXPECT_EQ(pluginState.openCount, 0);
    EXPECT_EQ(Convert4To8[1], 17u) << "the first start-up fills the tables";
    EXPECT_EQ(settingsFile.Lines().size(), 15u) << "the sheet loads and stores the settings";
    EXPECT_EQ(renderer.device, nullptr);
}

TEST_F(LifecycleTest, ConfigureWhileOpenSharesTheRunningState)
{
    Open();
    ASSERT_EQ(pluginState.openCount, 1);
    gfx::Device* const runningDevice = renderer.device;
    Convert4To8[1] = 0;
    platform::WriteSettingValue("Multisample", "0x00000002");
    GXConfigure();
    EXPECT_EQ(pluginState.openCount, 1);
    EXPECT_EQ(Convert4To8[1], 0u) << "an open plugin is not started up again";
    EXPECT_EQ(renderer.device, runningDevice);
    EXPECT_NE(gxFifo.buffer, nullptr);
    EXPECT_EQ(settings.Multisample, 2) << "the running plugin reads the reloaded settings";
    // The table is global and was not rebuilt, so the right value is put back for whatever runs
    // next.
    Convert4To8[1] = 17;
}

TEST_F(LifecycleTest, AboutBoxLeavesTheOpenCountAlone)
{
    EXPECT_EQ(GXAbout(), -1) << "the native build has no dialogs";
    EXPECT_EQ(pluginState.openCount, 0);
    Open();
    GXAbout();
    EXPECT_EQ(pluginState.openCount, 1);
}

TEST_F(LifecycleTest, SaveLoadDoesNothing)
{
    Open();
    int32_t drawDone = 0, interrupt = 0;
    uint16_t token = 0;
    GXSetTokens(&drawDone, &interrupt, &token);
    // The first command delivers the token 0x1234, the second sets a register, and the last two
    // bytes start a command that stays pending, so each kind of state holds something a stray
    // reset would disturb.
    const Bytes partial = Join({Bp(0x47, 0x1234), Bp(0x41, 0x000019), {0x61, 0x45}});
    GXWriteFifo(partial.data(), uint32_t(partial.size()));
    frameCount = 3;

    const BpRegisters bpBefore = bpRegisters;
    const CpRegisters cpBefore = cpRegisters;
    const GxFifo fifoBefore = gxFifo;
    // The copy of gxFifo shares the buffer pointer, so the pending bytes need a copy of their own.
    const Bytes pendingBefore(gxFifo.buffer, gxFifo.buffer + gxFifo.pendingBytes);
    const Settings settingsBefore = settings;
    const auto fileBefore = settingsFile.Lines();
    const std::vector<uint8_t> memoryBefore = memory;

    GXSaveLoad();

    EXPECT_EQ(std::memcmp(&bpBefore, &bpRegisters, sizeof bpBefore), 0);
    EXPECT_EQ(std::memcmp(&cpBefore, &cpRegisters, sizeof cpBefore), 0);
    EXPECT_EQ(gxFifo.buffer, fifoBefore.buffer);
    EXPECT_EQ(gxFifo.pendingBytes, fifoBefore.pendingBytes);
    EXPECT_EQ(Bytes(gxFifo.buffer, gxFifo.buffer + gxFifo.pendingBytes), pendingBefore);
    EXPECT_EQ(std::memcmp(&settingsBefore, &settings, sizeof settingsBefore), 0);
    EXPECT_EQ(settingsFile.Lines(), fileBefore);
    EXPECT_EQ(frameCount, 3);
    EXPECT_EQ(pluginState.openCount, 1);
    EXPECT_EQ(token, 0x1234);
    EXPECT_EQ(drawDone, 0);
    EXPECT_TRUE(memory == memoryBefore);
    EXPECT_TRUE(platform::ShownMessages().empty());
}

}  // namespace
