// The configuration sheet of the loaded DLL, driven through its windows: what
// each page shows, and what Apply, OK and Cancel store in the registry.
#include "PluginDialogTest.h"

#include <d3d9.h>

using namespace dialogtest;

namespace {

// Control numbers of the three pages.
constexpr int kGraphicsCard = 1008, kDeviceType = 1009, kFullscreenMode = 1010, kWindowedMode = 1011,
              kAntialiasMode = 1012, kShaderVersion = 1013;
// Numbers are unique within a page but not across pages: 1002 is the anisotropy box here and the
// wireframe box on the Advanced page. Look a control up through the window of its own page.
constexpr int kForceFiltering = 1030, kForceAnisotropy = 1002, kAnisotropyLevel = 1027, kPreUpscale = 1026,
              kPreUpscaleMode = 1024, kUseMmx = 1034, kEnableFog = 1035, kPostprocess = 1017;
constexpr int kWireframe = 1002, kOverlayStatistics = 1022, kShowShaderErrors = 1033, kDisplayListLevel = 1023,
              kDumpTextures = 1029, kTextureDumpPath = 1028;

// Positions of the tabs, counted from zero in the order that TabTitles is expected to give;
// ShowPage takes them.
constexpr int kDirect3DPage = 0, kEnhancementsPage = 1, kAdvancedPage = 2;

// The position in this list is the number stored in the registry for both video modes: 7 is
// 1280x960 and 2 is 400x300. A change of order would change the meaning of stored settings.
const std::vector<std::string> kResolutions = {"160x120", "320x240",  "400x300",  "512x384",   "640x480",
                                               "800x600", "1024x768", "1280x960", "1280x1024", "1600x1200"};

// The descriptions that Direct3D gives for the first four adapters.
std::vector<std::string> AdapterDescriptions()
{
    // Stays empty when Direct3D cannot be created, which the caller must check before it compares
    // the list with a combo box.
    std::vector<std::string> descriptions;
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3D)
        return descriptions;
    const UINT count = direct3D->GetAdapterCount();
    // Stops at the adapter count or at four, whichever comes first: two adapters give two names,
    // six give four.
    for (UINT adapter = 0; adapter < count && adapter < 4; ++adapter) {
        D3DADAPTER_IDENTIFIER9 identifier = {};
        direct3D->GetAdapterIdentifier(adapter, 0, &identifier);
        descriptions.push_back(identifier.Description);
    }
    direct3D->Release();
    return descriptions;
}

class ConfigSheetTest : public PluginDialogTest {};

TEST_F(ConfigSheetTest, OpensCentredOnTheHostWindowWithItsThreePages)
{
    Configure([&](HWND sheet) {
        EXPECT_NE(WindowText(sheet).find("Graphics Plugin"), std::string::npos) << WindowText(sheet);
        EXPECT_EQ(TabTitles(sheet), (std::vector<std::string>{"Direct3D", "Enhancements", "Advanced"}));
        ExpectCentredOn(sheet, kHostPlace);
        EXPECT_FALSE(IsWindowEnabled(ApplyButton(sheet))) << "nothing changed yet";
        EXPECT_FALSE(IsWindowEnabled(host->handle())) << "the sheet is modal";
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
    // This test stores no path of its own, so the expected text is the default one, written
    // although the sheet was cancelled with nothing changed.
    EXPECT_EQ(StoredSetting("TexDumpPath"), "C:\\") << "the sheet stores the settings when it closes";
}

TEST_F(ConfigSheetTest, CentredOncePerShowing)
{
    Configure([&](HWND sheet) {
        ExpectCentredOn(sheet, kHostPlace);
        // The user moves the sheet; opening another page leaves it there.
        SetWindowPos(sheet, nullptr, 20, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // A page's window is made when its tab is first selected, so centring tied to the making
        // of a page would move the sheet away from (20, 10) here.
        ShowPage(sheet, kAdvancedPage);
        RECT own;
        GetWindowRect(sheet, &own);
        EXPECT_EQ(own.left, 20);
        EXPECT_EQ(own.top, 10);
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
    // The centre is now (550, 400). The second showing must follow the host again and use neither
    // the user's position from the first showing nor the host's earlier place.
    const RECT moved = {250, 150, 850, 650};
    PlaceHost(moved);
    Configure([&](HWND sheet) {
        ExpectCentredOn(sheet, moved);
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(ConfigSheetTest, MovedOntoTheScreenNearTheRightAndBottomEdges)
{
    // The centre is (1020, 740). On a screen of 1024 by 768, for example, nearly half of a sheet
    // centred there would lie beyond the right and bottom edges, so it has to be pushed back until
    // it touches both.
    PlaceHost({700, 500, 1340, 980});
    Configure([&](HWND sheet) {
        RECT place;
        GetWindowRect(sheet, &place);
        EXPECT_EQ(place.right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(place.bottom, GetSystemMetrics(SM_CYSCREEN));
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(ConfigSheetTest, MovedOntoTheScreenNearTheLeftAndTopEdges)
{
    // The centre is (-280, -210), so a sheet centred there would have a negative left and top
    // whatever its size; both have to become 0.
    PlaceHost({-600, -450, 40, 30});
    Configure([&](HWND sheet) {
        RECT place;
        GetWindowRect(sheet, &place);
        EXPECT_EQ(place.left, 0);
        EXPECT_EQ(place.top, 0);
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(ConfigSheetTest, Direct3DPageShowsTheLoadedSettings)
{
    // The settings go into the registry before the sheet opens, since the test checks that the
    // controls start from what was loaded.
    StoreSetting("Adapter", "0x00000000");
    StoreSetting("DevType", "0x00000002");
    StoreSetting("PShaderVersion", "0x00000001");
    StoreSetting("Multisample", "0x00000002");
    StoreSetting("FullscreenRes", "0x00000007");
    StoreSetting("WindowedRes", "0x00000002");
    const std::vector<std::string> adapters = AdapterDescriptions();
    // Without an adapter the comparison of the card list and its selection would mean nothing, so
    // the test stops before it opens the sheet.
    ASSERT_FALSE(adapters.empty()) << "Direct3D lists no adapter";
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kDirect3DPage);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(ComboItems(page, kGraphicsCard), adapters);
        EXPECT_EQ(ComboSelection(page, kGraphicsCard), 0);
        EXPECT_EQ(ComboItems(page, kDeviceType),
                  (std::vector<std::string>{"HAL (hardware accelerated)", "REF (software ref device, SLOW)"}));
        // The stored number is the D3DDEVTYPE value, which starts at 1 for HAL, while the list
        // starts at 0: stored 2 selects entry 1, the reference device.
        EXPECT_EQ(ComboSelection(page, kDeviceType), 1);
        EXPECT_EQ(ComboItems(page, kShaderVersion),
                  (std::vector<std::string>{"No shaders", "PS 1.1", "PS 1.4", "PS 2.0"}));
        EXPECT_EQ(ComboSelection(page, kShaderVersion), 1);
        EXPECT_EQ(ComboItems(page, kAntialiasMode),
                  (std::vector<std::string>{"No antialiasing", "2x multisampling", "4x multisampling",
                                            "6x multisampling"}));
        // Here the stored number is the list position itself, not the count of samples: stored 2
        // selects the third entry, 4x multisampling.
        EXPECT_EQ(ComboSelection(page, kAntialiasMode), 2);
        EXPECT_EQ(ComboItems(page, kFullscreenMode), kResolutions);
        EXPECT_EQ(ComboSelection(page, kFullscreenMode), 7);
        EXPECT_EQ(ComboItems(page, kWindowedMode), kResolutions);
        EXPECT_EQ(ComboSelection(page, kWindowedMode), 2);
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(ConfigSheetTest, EnhancementsPageShowsTheLoadedSettings)
{
    StoreSetting("ForceFiltering", "0x00000001");
    StoreSetting("UseMMX", "0x00000000");
    StoreSetting("Fog", "0x00000001");
    StoreSetting("Postprocess", "0x00000002");
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kEnhancementsPage);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(IsTicked(page, kForceFiltering));
        EXPECT_FALSE(IsTicked(page, kUseMmx));
        EXPECT_TRUE(IsTicked(page, kEnableFog));
        EXPECT_EQ(ComboItems(page, kPostprocess),
                  (std::vector<std::string>{"(No postprocess)", "Zaror Uriz 1", "Zaror Uriz 2"}));
        EXPECT_EQ(ComboSelection(page, kPostprocess), 2);
        // These four controls are expected to be disabled whatever was loaded; the test stores no
        // setting for them. The number is printed on failure to tell which one was enabled.
        for (const int disabled : {kForceAnisotropy, kAnisotropyLevel, kPreUpscale, kPreUpscaleMode})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, disabled))) << disabled;
        EXPECT_TRUE(ComboItems(page, kPreUpscaleMode).empty());
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(ConfigSheetTest, EnhancementsPageShowsOtherLoadedSettings)
{
    // Each of the four values differs from the one in the test before, so a page that ignored the
    // registry and showed fixed values would fail in one of the two.
    StoreSetting("ForceFiltering", "0x00000000");
    StoreSetting("UseMMX", "0x00000001");
    StoreSetting("Fog", "0x00000000");
    StoreSetting("Postprocess", "0x00000001");
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kEnhancementsPage);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(IsTicked(page, kForceFiltering));
        EXPECT_TRUE(IsTicked(page, kUseMmx)) << "every processor that runs this test has MMX";
        EXPECT_FALSE(IsTicked(page, kEnableFog));
        EXPECT_EQ(ComboSelection(page, kPostprocess), 1);
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(ConfigSheetTest, AdvancedPageShowsTheLoadedSettings)
{
    StoreSetting("DLOptimize", "0x00000001");
    StoreSetting("OverlayStats", "0x00000001");
    StoreSetting("DumpTextures", "0x00000000");
    StoreSetting("ShowShaderErrors", "0x00000001");
    StoreSetting("TexDumpPath", "D:\\game dumps\\textures");
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kAdvancedPage);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(ComboItems(page, kDisplayListLevel),
                  (std::vector<std::string>{"0: Interpret (slowest, most compatible)",
                                            "1: Compile lists and decode vertex lists"}));
        EXPECT_EQ(ComboSelection(page, kDisplayListLevel), 1);
        EXPECT_TRUE(IsTicked(page, kOverlayStatistics));
        // Wireframe has no StoreSetting line above because it is not kept in the registry; its box
        // shows the value in memory.
        EXPECT_FALSE(IsTicked(page, kWireframe)) << "wireframe starts off";
        EXPECT_FALSE(IsTicked(page, kDumpTextures));
        EXPECT_TRUE(IsTicked(page, kShowShaderErrors));
        const HWND path = GetDlgItem(page, kTextureDumpPath);
        EXPECT_EQ(WindowText(path), "D:\\game dumps\\textures");
        // The field accepts at most 255 characters, so a longer path typed by a user is cut off by
        // the edit control itself.
        EXPECT_EQ(SendMessageA(path, EM_GETLIMITTEXT, 0, 0), 255);
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(ConfigSheetTest, AdvancedPageShowsOtherLoadedSettings)
{
    // The four numbers are the opposite of those in the test before, and the path is left unset so
    // that the field has to show the default.
    StoreSetting("DLOptimize", "0x00000000");
    StoreSetting("OverlayStats", "0x00000000");
    StoreSetting("DumpTextures", "0x00000001");
    StoreSetting("ShowShaderErrors", "0x00000000");
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kAdvancedPage);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(ComboSelection(page, kDisplayListLevel), 0);
        EXPECT_FALSE(IsTicked(page, kOverlayStatistics));
        EXPECT_TRUE(IsTicked(page, kDumpTextures));
        EXPECT_FALSE(IsTicked(page, kShowShaderErrors));
        EXPECT_EQ(WindowText(GetDlgItem(page, kTextureDumpPath)), "C:\\") << "the default path";
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(ConfigSheetTest, ApplyThenCancelStoresTheAppliedValues)
{
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kAdvancedPage);
        ASSERT_NE(page, nullptr);
        SetTicked(page, kOverlayStatistics, true);
        // ChooseComboItem also sends the selection notification; setting the selection alone would
        // not tell the page that something changed.
        ChooseComboItem(page, kDisplayListLevel, 1);
        SetTicked(page, kDumpTextures, true);
        TypeText(GetDlgItem(page, kTextureDumpPath), "E:\\applied");
        ASSERT_TRUE(IsWindowEnabled(ApplyButton(sheet))) << "a change enables Apply";
        // The click is sent, not posted, so the sheet has finished applying when the next line
        // looks at the button.
        Click(ApplyButton(sheet));
        EXPECT_FALSE(IsWindowEnabled(ApplyButton(sheet))) << "nothing left to apply";

        // These two changes come after Apply and are dropped by Cancel. The registry must
        // therefore hold the ticked box and the first path, not the later edits.
        SetTicked(page, kOverlayStatistics, false);
        TypeText(GetDlgItem(page, kTextureDumpPath), "E:\\not applied");
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
    EXPECT_EQ(StoredSetting("OverlayStats"), "0x00000001");
    EXPECT_EQ(StoredSetting("DLOptimize"), "0x00000001");
    EXPECT_EQ(StoredSetting("DumpTextures"), "0x00000001");
    EXPECT_EQ(StoredSetting("TexDumpPath"), "E:\\applied");
}

TEST_F(ConfigSheetTest, CancelStoresTheLoadedValues)
{
    // Neither number is usable: 5 is past the two device types offered and 0xFFFFFFFF names no
    // adapter. Loading replaces them with 1 and 0, and closing the sheet writes the replacements
    // back.
    StoreSetting("DevType", "0x00000005");
    StoreSetting("Adapter", "0xFFFFFFFF");
    StoreSetting("Postprocess", "0x00000002");
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kEnhancementsPage);
        // Changes the selection from 2 to 0 without Apply; the notification makes it a real
        // pending change, which Cancel then has to discard.
        ChooseComboItem(page, kPostprocess, 0);
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
    EXPECT_EQ(StoredSetting("DevType"), "0x00000001") << "as loaded, corrected";
    EXPECT_EQ(StoredSetting("Adapter"), "0x00000000") << "as loaded, corrected";
    EXPECT_EQ(StoredSetting("Postprocess"), "0x00000002") << "the change was not applied";
}

TEST_F(ConfigSheetTest, APageNeverOpenedKeepsItsSettings)
{
    // 5 is in no list: an applied Advanced page would store -1.
    StoreSetting("DLOptimize", "0x00000005");
    StoreSetting("OverlayStats", "0x00000001");
    StoreSetting("TexDumpPath", "Q:\\kept");
    Configure([&](HWND sheet) {
        // The property sheet makes a page on its first showing and sends the apply notification to
        // pages that exist. The Advanced page is not selected here, so its controls cannot
        // overwrite the loaded settings.
        const HWND page = ShowPage(sheet, kEnhancementsPage);
        ASSERT_NE(page, nullptr);
        ChooseComboItem(page, kPostprocess, 1);
        PressSheetButton(sheet, PSBTN_OK);
    });
    EXPECT_EQ(StoredSetting("Postprocess"), "0x00000001");
    // Reading 5 back proves that the page was not applied: its list holds entries 0 and 1, so no
    // selection there could have produced this number.
    EXPECT_EQ(StoredSetting("DLOptimize"), "0x00000005");
    EXPECT_EQ(StoredSetting("OverlayStats"), "0x00000001");
    EXPECT_EQ(StoredSetting("TexDumpPath"), "Q:\\kept");
}

TEST_F(ConfigSheetTest, OkStoresTheChoicesOfEveryPage)
{
    Configure([&](HWND sheet) {
        // The pages are visited one after another before OK, so each exists when the sheet applies
        // and keeps its choices while another page is in front.
        HWND page = ShowPage(sheet, kDirect3DPage);
        ChooseComboItem(page, kDeviceType, 1);
        ChooseComboItem(page, kShaderVersion, 2);
        ChooseComboItem(page, kAntialiasMode, 3);
        ChooseComboItem(page, kFullscreenMode, 9);
        ChooseComboItem(page, kWindowedMode, 0);

        page = ShowPage(sheet, kEnhancementsPage);
        SetTicked(page, kForceFiltering, true);
        SetTicked(page, kUseMmx, true);
        SetTicked(page, kEnableFog, true);
        ChooseComboItem(page, kPostprocess, 2);

        page = ShowPage(sheet, kAdvancedPage);
        SetTicked(page, kShowShaderErrors, true);
        SetTicked(page, kDumpTextures, true);
        TypeText(GetDlgItem(page, kTextureDumpPath), "F:\\typed path");
        PressSheetButton(sheet, PSBTN_OK);
    });
    EXPECT_EQ(StoredSetting("Adapter"), "0x00000000");
    // Entry 1 was chosen and 2 is stored, because the device type is kept as its Direct3D number;
    // the other lists of this page store the position, as 3 for the antialias mode.
    EXPECT_EQ(StoredSetting("DevType"), "0x00000002");
    EXPECT_EQ(StoredSetting("PShaderVersion"), "0x00000002");
    EXPECT_EQ(StoredSetting("Multisample"), "0x00000003");
    EXPECT_EQ(StoredSetting("FullscreenRes"), "0x00000009");
    EXPECT_EQ(StoredSetting("WindowedRes"), "0x00000000");
    EXPECT_EQ(StoredSetting("ForceFiltering"), "0x00000001");
    EXPECT_EQ(StoredSetting("UseMMX"), "0x00000001");
    EXPECT_EQ(StoredSetting("Fog"), "0x00000001");
    EXPECT_EQ(StoredSetting("Postprocess"), "0x00000002");
    EXPECT_EQ(StoredSetting("ShowShaderErrors"), "0x00000001");
    EXPECT_EQ(StoredSetting("DumpTextures"), "0x00000001");
    // The test leaves this box and the optimization list alone on the Advanced page, so OK writes
    // the values they started with, both zero.
    EXPECT_EQ(StoredSetting("OverlayStats"), "0x00000000");
    EXPECT_EQ(StoredSetting("DLOptimize"), "0x00000000");
    EXPECT_EQ(StoredSetting("TexDumpPath"), "F:\\typed path");
}

TEST_F(ConfigSheetTest, WireframeLastsInMemoryButIsNeverStored)
{
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kAdvancedPage);
        SetTicked(page, kWireframe, true);
        PressSheetButton(sheet, PSBTN_OK);
    });
    // The expected text stands for a value that is not in the registry; OK has stored the other
    // settings but not this one.
    EXPECT_EQ(StoredSetting("wireframe"), "(missing)");
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kAdvancedPage);
        EXPECT_TRUE(IsTicked(page, kWireframe)) << "the choice of the last sheet";
        // Turned off again and confirmed, so that the third showing can check that clearing the
        // box is remembered as well as ticking it.
        SetTicked(page, kWireframe, false);
        PressSheetButton(sheet, PSBTN_OK);
    });
    Configure([&](HWND sheet) {
        EXPECT_FALSE(IsTicked(ShowPage(sheet, kAdvancedPage), kWireframe));
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(ConfigSheetTest, ChoicesAppliedWhileThePluginIsOpenAreStored)
{
    // The other tests use the sheet without this call; here the settings must reach the registry
    // while the plugin is open too.
    OpenPlugin();
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, kEnhancementsPage);
        ChooseComboItem(page, kPostprocess, 1);
        // Apply takes the choice over before Cancel closes the sheet, so 1 has to be stored even
        // though the sheet ends by Cancel.
        Click(ApplyButton(sheet));
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
    EXPECT_EQ(StoredSetting("Postprocess"), "0x00000001");
}

}  // namespace
