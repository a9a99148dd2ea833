// A host that has loaded the plugin DLL, made its output window and
// registered the window's cell; each test starts from an empty settings key.
#pragma once

#include "DialogUser.h"
#include "HostWindow.h"
#include "PluginLibrary.h"
#include "StoredSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace dialogtest {

// Where the host window is, unless a test moves it.
constexpr RECT kHostPlace = {100, 80, 740, 560};

// Checks that the window is centred on place (left, top, right, bottom).
void ExpectCentredOn(HWND window, const RECT& place);

class PluginDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();

    void SetUp() override;
    void TearDown() override;

    // Moves the host window to a new place (left, top, right, bottom).
    void PlaceHost(const RECT& place);

    // GXConfigure while user acts on the sheet it shows.
    void Configure(const std::function<void(HWND sheet)>& user);
    // GXAbout's result while user acts on the about box.
    int32_t About(const std::function<void(HWND dialog)>& user);

    void OpenPlugin();

    static PluginLibrary plugin;
    std::unique_ptr<HostWindow> host;
    void* hostCell = nullptr;
    std::vector<uint8_t> memory;
    PluginRegistration registration = {};
    bool open = false;
};

}  // namespace dialogtest
