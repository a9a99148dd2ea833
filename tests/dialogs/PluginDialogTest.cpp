/*
 * Drives the plugin's dialogs through the exports of its DLL. The DLL is loaded once into a static
 * that later tests reuse, while the host window, memory and registration are made anew for each
 * test. Configure and About run an export together with a user callback, which receives the dialog
 * owned by the host window once it appears. OpenPlugin notes a successful opening so that TearDown
 * can close it.
 */
#include "PluginDialogTest.h"

namespace dialogtest {

PluginLibrary PluginDialogTest::plugin;

void ExpectCentredOn(HWND window, const RECT& place)
{
    RECT own;
    GetWindowRect(window, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // With the host at 100 to 740, a window 300 wide must start at 100 + (640 - 300) / 2 = 270.
    EXPECT_EQ(own.left, place.left + (place.right - place.left - width) / 2);
    EXPECT_EQ(own.top, place.top + (place.bottom - place.top - height) / 2);
}

void PluginDialogTest::SetUpTestSuite()
{
    if (!plugin.module) {
        ASSERT_TRUE(LoadPlugin(plugin));
    }
}

void PluginDialogTest::SetUp()
{
    // Stops each test early when the suite's load has failed, before a null export is called.
    ASSERT_NE(plugin.module, nullptr);
    ClearStoredSettings();
    host = std::make_unique<HostWindow>(kHostPlace.left, kHostPlace.top, kHostPlace.right - kHostPlace.left,
                                        kHostPlace.bottom - kHostPlace.top);
    hostCell = host->handle();
    memory.assign(32 << 20, 0);
    registration = {&hostCell, memory.data(), 0, nullptr};
    plugin.registerPlugin(&registration);
}

void PluginDialogTest::TearDown()
{
    if (open)
        plugin.close();
    open = false;
    // The window goes last, after the plugin that was drawing into it has been closed.
    host.reset();
}

void PluginDialogTest::PlaceHost(const RECT& place)
{
    MoveWindow(host->handle(), place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

void PluginDialogTest::Configure(const std::function<void(HWND sheet)>& user)
{
    WhileUserActs([] { plugin.configure(); },
                  [&] {
                      const HWND sheet = WaitForDialogOwnedBy(host->handle());
                      ASSERT_NE(sheet, nullptr) << "no property sheet over the host window";
                      user(sheet);
                  });
}

int32_t PluginDialogTest::About(const std::function<void(HWND dialog)>& user)
{
    int32_t result = 0;
    WhileUserActs([&] { result = plugin.about(); },
                  [&] {
                      const HWND dialog = WaitForDialogOwnedBy(host->handle());
                      ASSERT_NE(dialog, nullptr) << "no about box over the host window";
                      user(dialog);
                  });
    return result;
}

void PluginDialogTest::OpenPlugin()
{
    ASSERT_EQ(plugin.open(), 1);
    open = true;
}

}  // namespace dialogtest
