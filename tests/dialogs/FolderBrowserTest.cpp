// The "..." button of the Advanced page opens the shell's folder browser;
// its answer goes into the texture dump path.
#include "PluginDialogTest.h"

#include <commctrl.h>
#include <shlobj.h>

using namespace dialogtest;

namespace {

constexpr int kAdvancedPage = 2;
constexpr int kTextureDumpPath = 1028, kChooseDumpPath = 1031;

// The text of the folder selected in the browser's tree.
std::string SelectedFolderName(HWND browser)
{
    char className[32] = "";
    HWND tree = nullptr;
    for (HWND child = GetWindow(browser, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetClassNameA(child, className, sizeof className);
        if (std::string(className) == WC_TREEVIEWA)
            tree = child;
    }
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    char text[MAX_PATH] = "";
    TVITEMA entry = {};
    entry.mask = TVIF_TEXT;
    entry.hItem = item;
    entry.pszText = text;
    entry.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry));
    return text;
}

// Presses "..." on the Advanced page and gives the browser that opens.
HWND OpenBrowser(HWND sheet, HWND page)
{
    // Posted: the button's handler runs the browser modally on the sheet's
    // thread while this one acts on it.
    PostMessageA(GetDlgItem(page, kChooseDumpPath), BM_CLICK, 0, 0);
    return WaitForDialogOwnedBy(sheet);
}

class FolderBrowserTest : public PluginDialogTest {};

TEST_F(FolderBrowserTest, TheChosenFolderGoesIntoThePathField)
{
    const char folder[] = "C:\\vostrel dumps";
    CreateDirectoryA(folder, nullptr);
    ASSERT_NE(GetFileAttributesA(folder), INVALID_FILE_ATTRIBUTES);
    StoreSetting("TexDumpPath", "D:\\before");
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kAdvancedPage);
        const HWND browser = OpenBrowser(sheet, page);
        ASSERT_NE(browser, nullptr) << "no folder browser";
        EXPECT_NE(ChildWithText(browser, "Choose texture dump path:"), nullptr) << "the browser's title";
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder));
        EXPECT_EQ(SelectedFolderName(browser), "vostrel dumps");
        Click(GetDlgItem(browser, IDOK));
        ASSERT_TRUE(WaitUntilGone(browser));

        EXPECT_EQ(WindowText(GetDlgItem(page, kTextureDumpPath)), folder);
        EXPECT_TRUE(IsWindowEnabled(ApplyButton(sheet)));
        PressSheetButton(sheet, PSBTN_OK);
    });
    EXPECT_EQ(StoredSetting("TexDumpPath"), folder);
}

TEST_F(FolderBrowserTest, CancellingTheBrowserEmptiesThePathField)
{
    StoreSetting("TexDumpPath", "D:\\before");
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kAdvancedPage);
        ASSERT_EQ(WindowText(GetDlgItem(page, kTextureDumpPath)), "D:\\before");
        const HWND browser = OpenBrowser(sheet, page);
        ASSERT_NE(browser, nullptr) << "no folder browser";
        Click(GetDlgItem(browser, IDCANCEL));
        ASSERT_TRUE(WaitUntilGone(browser));

        EXPECT_EQ(WindowText(GetDlgItem(page, kTextureDumpPath)), "");
        PressSheetButton(sheet, PSBTN_OK);
    });
    EXPECT_EQ(StoredSetting("TexDumpPath"), "") << "the empty path is stored";
}

}  // namespace
