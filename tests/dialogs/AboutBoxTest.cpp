// The about box of the loaded DLL: over the host window, centred on it, and
// ended by its button (1) or by a cancel (2).
#include "PluginDialogTest.h"

using namespace dialogtest;

namespace {

// The tests share the fixture's host window and loaded plugin; a failed ASSERT inside a dialog
// lambda returns from that lambda alone, so the check of the result after it still runs.
class AboutBoxTest : public PluginDialogTest {};

TEST_F(AboutBoxTest, CloseButtonEndsItWithOne)
{
    const int32_t result = About([&](HWND dialog) {
        EXPECT_EQ(WindowText(dialog), "Vostrel DX9 Video Plugin");
        const LONG style = GetWindowLongA(dialog, GWL_STYLE);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_TRUE(style & WS_POPUP);
        EXPECT_TRUE(style & DS_MODALFRAME);
        EXPECT_FALSE(IsWindowEnabled(host->handle())) << "the about box is modal";
        const HWND close = GetDlgItem(dialog, IDOK);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(WindowText(close), "Close");
        Click(close);
    });
    EXPECT_EQ(result, 1);
}

TEST_F(AboutBoxTest, EscapeEndsItWithTwo)
{
    // Keyboard messages go to the control, not the dialog; the modal message loop turns Escape
    // into IDCANCEL, which is 2.
    const int32_t result = About([&](HWND dialog) { PressKey(GetDlgItem(dialog, IDOK), VK_ESCAPE); });
    EXPECT_EQ(result, 2);
}

TEST_F(AboutBoxTest, CloseBoxEndsItWithTwo)
{
    const int32_t result = About([&](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(result, 2);
}

TEST_F(AboutBoxTest, CentredOnTheHostWindowEachTime)
{
    // The centres are (420, 320) and (500, 350), so a box that kept its first position would fail
    // in the second round.
    for (const RECT& place : {RECT{100, 80, 740, 560}, RECT{300, 200, 700, 500}}) {
        PlaceHost(place);
        const int32_t result = About([&](HWND dialog) {
            ExpectCentredOn(dialog, place);
            Click(GetDlgItem(dialog, IDOK));
        });
        EXPECT_EQ(result, 1);
    }
}

TEST_F(AboutBoxTest, KeptOnTheScreenNearItsEdges)
{
    // The centre is (1150, 900): on a screen of 1024 by 768, for example, a box centred there
    // would pass the right and bottom edges.
    PlaceHost({900, 700, 1400, 1100});
    About([&](HWND dialog) {
        RECT own;
        GetWindowRect(dialog, &own);
        EXPECT_EQ(own.right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(own.bottom, GetSystemMetrics(SM_CYSCREEN));
        Click(GetDlgItem(dialog, IDOK));
    });
    // The centre is (-240, -195), so a centred box would start left of and above the screen's
    // origin.
    PlaceHost({-500, -400, 20, 10});
    About([&](HWND dialog) {
        RECT own;
        GetWindowRect(dialog, &own);
        EXPECT_EQ(own.left, 0);
        EXPECT_EQ(own.top, 0);
        Click(GetDlgItem(dialog, IDOK));
    });
}

TEST_F(AboutBoxTest, OwnerIsTheWindowNowInTheHostsCell)
{
    HostWindow other(200, 150, 500, 400);
    hostCell = other.handle();
    int32_t result = 0;
    WhileUserActs([&] { result = plugin.about(); },
                  [&] {
                      // A box owned by any other window is not matched; the wait then ends in null
                      // and WhileUserActs closes that box, so the call still returns.
                      const HWND dialog = WaitForDialogOwnedBy(other.handle());
                      ASSERT_NE(dialog, nullptr) << "the about box belongs to the window the cell holds";
                      Click(GetDlgItem(dialog, IDOK));
                  });
    EXPECT_EQ(result, 1);
}

}  // namespace
