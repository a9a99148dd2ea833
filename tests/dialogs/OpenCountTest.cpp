// The sheet and the about box shown by the core linked into this program
// (its dialog resources too), so that the open counter, the graphics system
// and the settings record can be watched while the dialogs are up.
#include "DialogUser.h"
#include "HostWindow.h"
#include "StoredSettings.h"

#include "config/Settings.h"
#include "plugin/Plugin.h"
#include "plugin/PluginState.h"
#include "renderer/RendererState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dialogtest;

namespace {

// These are control ids, each valid on one page only: the tests look for kGraphicsCard on page 0
// of the sheet and for the other two on page 1.
constexpr int kGraphicsCard = 1008, kForceFiltering = 1030, kPostprocess = 1017;

// The plugin's globals outlive a test here, because they belong to this program and not to a DLL.
// The fixture therefore demands a count of zero at the start and closes in TearDown whatever Open
// opened.
class OpenCountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before registering and opening, so that values stored by an earlier test are gone
        // by then.
        ClearStoredSettings();
        // The dialog resources are linked into this program, so the module to find them in is the
        // executable itself.
        pluginState.moduleInstance = GetModuleHandleA(nullptr);
        hostCell = host.handle();
        memory.assign(32 << 20, 0);
        // The plugin is handed the addresses of hostCell and of the vector's buffer, so memory
        // must not be resized after this.
        registration = {&hostCell, memory.data(), 0, nullptr};
        RegisterPlugin(&registration);
        ASSERT_EQ(pluginState.openCount, 0);
    }

    void TearDown() override
    {
        // TearDown runs even after a fatal failure in the test body, so the flag decides whether
        // there is an opening to undo.
        if (open)
            GXClose();
    }

    void Open()
    {
        GXOpen();
        open = true;
    }

    // GXConfigure while user acts on the sheet; the sheet is cancelled
    // after user is done.
    void Configure(const std::function<void(HWND sheet)>& user)
    {
        // A failed ASSERT in this lambda leaves only the lambda; the test body carries on after
        // Configure.
        WhileUserActs(GXConfigure, [&] {
            const HWND sheet = WaitForDialogOwnedBy(host.handle());
            ASSERT_NE(sheet, nullptr);
            user(sheet);
            PressSheetButton(sheet, PSBTN_CANCEL);
        });
    }

    HostWindow host{100, 80, 640, 480};
    void* hostCell = nullptr;
    std::vector<uint8_t> memory;
    PluginRegistration registration = {};
    bool open = false;
};

TEST_F(OpenCountTest, SheetOnAClosedPluginHasTheGraphicsSystemToItself)
{
    // The count goes from 0 to 1 while the sheet is up, so the sheet takes an opening of its own
    // and gives it back when it closes.
    Configure([&](HWND sheet) {
        EXPECT_EQ(pluginState.openCount, 1);
        EXPECT_NE(renderer.direct3D, nullptr);
        EXPECT_FALSE(ComboItems(ShowPage(sheet, 0), kGraphicsCard).empty()) << "the sheet lists the adapters";
    });
    EXPECT_EQ(pluginState.openCount, 0);
    EXPECT_EQ(renderer.direct3D, nullptr) << "released with the sheet";
}

TEST_F(OpenCountTest, SheetOnAnOpenPluginSharesItsState)
{
    Open();
    ASSERT_EQ(pluginState.openCount, 1);
    // Kept from before the sheet, so that the later checks compare identity: a non-null pointer
    // alone would not show that the running objects stayed.
    gfx::Direct3D* const runningSystem = renderer.direct3D;
    gfx::Device* const runningDevice = renderer.device;
    ASSERT_NE(runningDevice, nullptr);
    Configure([&](HWND) {
        EXPECT_EQ(pluginState.openCount, 2);
        EXPECT_EQ(renderer.direct3D, runningSystem);
    });
    EXPECT_EQ(pluginState.openCount, 1);
    EXPECT_EQ(renderer.direct3D, runningSystem);
    EXPECT_EQ(renderer.device, runningDevice) << "the device keeps running";
}

TEST_F(OpenCountTest, ChoicesAppliedWhileOpenReachTheRunningPluginAtOnce)
{
    Open();
    // Both settings must start out different from the choices made below, or the checks after
    // Apply would prove nothing.
    ASSERT_EQ(settings.Postprocess, 0);
    ASSERT_FALSE(settings.ForceFiltering);
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, 1);
        ChooseComboItem(page, kPostprocess, 2);
        SetTicked(page, kForceFiltering, true);
        EXPECT_EQ(settings.Postprocess, 0) << "not before Apply";
        Click(ApplyButton(sheet));
        EXPECT_EQ(settings.Postprocess, 2);
        EXPECT_TRUE(settings.ForceFiltering);
    });
    // Configure has pressed Cancel by now, so this shows that cancelling does not take back what
    // Apply has already set.
    EXPECT_EQ(settings.Postprocess, 2);
    EXPECT_TRUE(settings.ForceFiltering);
}

TEST_F(OpenCountTest, AboutBoxLeavesTheCountAlone)
{
    // Checks the same count twice, with the box up and after it has gone. The OK click ends the
    // box, so it has to follow the first check.
    const auto showAbout = [&](int expectedCount) {
        WhileUserActs([] { GXAbout(); },
                      [&] {
                          const HWND dialog = WaitForDialogOwnedBy(host.handle());
                          ASSERT_NE(dialog, nullptr);
                          EXPECT_EQ(pluginState.openCount, expectedCount);
                          Click(GetDlgItem(dialog, IDOK));
                      });
        EXPECT_EQ(pluginState.openCount, expectedCount);
    };
    showAbout(0);
    EXPECT_EQ(renderer.direct3D, nullptr) << "the about box needs no graphics system";
    Open();
    showAbout(1);
}

}  // namespace
