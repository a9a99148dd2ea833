// Every control of the three pages and of the about box: its number, class,
// text, style and place in dialog units, and each dialog's size and font.
// A picture of each is kept in the build tree (screenshots/).
#include "PluginDialogTest.h"

#include "WindowImage.h"

#include <commctrl.h>

#include <cstring>

using namespace dialogtest;

namespace {

// Resource compilers commonly give labels one shared number, so a number cannot tell them apart;
// this value marks the rows that are searched by text.
constexpr int kLabel = -1;  // labels and group boxes: found by their text

enum Kind { kStatic, kGroupBox, kCheckBox, kPushButton, kDefaultButton, kComboList, kEdit, kTrackBar };

// One expected control, in dialog units. A null text means that the text is not checked, so a row
// without a number must have one. Rows that leave out the last member expect an enabled control.
struct ControlPlace {
    int id;
    Kind kind;
    const char* text;
    int x, y, width, height;
    bool enabled = true;
};

// The texts keep their ampersands, because a window's text contains the mnemonic mark although the
// screen shows an underline instead.
const ControlPlace kDirect3DControls[] = {
    {kLabel, kStatic, "&Graphics card:", 7, 9, 54, 8},
    {1008, kComboList, nullptr, 61, 7, 138, 84},
    {kLabel, kStatic, "This graphics card should work great.", 61, 21, 138, 8},
    {kLabel, kStatic, "&Device Type:", 7, 36, 54, 8},
    {1009, kComboList, nullptr, 61, 34, 138, 73},
    {kLabel, kStatic, "&Use Shader Ver.", 7, 53, 52, 8},
    {1013, kComboList, nullptr, 61, 51, 138, 73},
    {kLabel, kStatic, "&Fullscreen settings:", 7, 71, 82, 8},
    {kLabel, kStatic, "&Video mode:", 7, 84, 40, 8},
    {1010, kComboList, nullptr, 61, 83, 138, 73},
    {kLabel, kStatic, "&Windowed mode settings:", 7, 108, 124, 8},
    {kLabel, kStatic, "&Resolution:", 7, 122, 37, 8},
    {1011, kComboList, nullptr, 61, 120, 138, 73},
    {1015, kCheckBox, "&Rotate windowed mode 90 degrees (for Ikaruga)", 61, 139, 138, 17, false},
    {kLabel, kStatic, "&Quality settings:", 7, 154, 54, 8},
    {kLabel, kStatic, "&Antialias mode:", 7, 169, 54, 8},
    {1012, kComboList, nullptr, 61, 167, 138, 73},
    {kLabel, kStatic, "&AA Quality:", 7, 186, 54, 8},
    {1019, kTrackBar, nullptr, 61, 187, 138, 11, false},
};

// The four rows ending in false are the anisotropy and pre-upscale controls, which the page shows
// disabled.
const ControlPlace kEnhancementsControls[] = {
    {kLabel, kGroupBox, "Texture &filtering", 7, 7, 193, 50},
    {1030, kCheckBox, "&Force bi/trilinear (may cause very small glitches)", 16, 20, 170, 9},
    {1002, kCheckBox, "&Force anisotropy level:", 16, 35, 89, 10, false},
    {1027, kTrackBar, nullptr, 104, 32, 91, 16, false},
    {kLabel, kGroupBox, "Texture &enhancements", 7, 61, 193, 54},
    {1026, kCheckBox, "&Pre-upscale:", 16, 76, 54, 10, false},
    {1024, kComboList, nullptr, 74, 74, 117, 49, false},
    {1034, kCheckBox, "Use MM&X/SSE when possible", 16, 93, 112, 9},
    {kLabel, kGroupBox, "P&ost-processing", 7, 119, 193, 34},
    {1017, kComboList, nullptr, 16, 132, 175, 63},
    {1035, kCheckBox, "Enable Fog", 16, 200, 62, 9},
};

// Number 1002 also occurs on the Enhancements page; the rows are looked up within one page, so the
// two do not collide.
const ControlPlace kAdvancedControls[] = {
    {kLabel, kGroupBox, "&Settings", 7, 7, 192, 108},
    {1002, kCheckBox, "&Wireframe", 14, 19, 79, 9},
    {1022, kCheckBox, "&Overlay some statistics", 14, 32, 88, 9},
    {1033, kCheckBox, "Show s&hader compilation errors", 14, 46, 118, 9},
    {kLabel, kStatic, "&Default display list optimization level:", 14, 85, 137, 9},
    {1023, kComboList, nullptr, 14, 95, 178, 63},
    {kLabel, kGroupBox, "&Data dumping", 7, 119, 192, 44},
    {1029, kCheckBox, "&Dump textures to:", 14, 132, 70, 9},
    {1028, kEdit, nullptr, 25, 144, 148, 12},
    {1031, kPushButton, "...", 178, 144, 14, 12},
};

// Number 1 is IDOK, the button that the about box tests click.
const ControlPlace kAboutControls[] = {
    {1, kDefaultButton, "Close", 131, 77, 50, 14},
    {kLabel, kStatic, "By the Vostrel developers", 7, 7, 110, 9},
    {kLabel, kStatic,
     "Hardware requirements: Radeon 9500 or better, or Geforce FX5200 or better.\nRadeon recommended.", 7, 19, 174,
     26},
    {kLabel, kStatic, "Software requirements: DirectX 9.0b", 7, 46, 174, 10},
    {kLabel, kStatic, "May work somewhat on older GPUs but it's not being designed for them.", 7, 57, 174, 17},
};

std::string ClassOf(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Gives null when the control is missing, and also when a label's text differs by a single
// character, since the text is then its only key.
HWND FindControl(HWND dialog, const ControlPlace& control)
{
    return control.id == kLabel ? ChildWithText(dialog, control.text) : GetDlgItem(dialog, control.id);
}

void ExpectKind(HWND window, Kind kind)
{
    const std::string className = ClassOf(window);
    // The low four bits hold a button's type as a number, not as separate flags, so they are
    // compared as a whole; the value has no such meaning for the other classes and is not used
    // there.
    const LONG type = GetWindowLongA(window, GWL_STYLE) & 0x0F;
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    switch (kind) {
    case kStatic:
        EXPECT_EQ(className, "Static");
        break;
    case kGroupBox:
        EXPECT_EQ(className, "Button");
        EXPECT_EQ(type, BS_GROUPBOX);
        break;
    case kCheckBox:
        EXPECT_EQ(className, "Button");
        EXPECT_EQ(type, BS_AUTOCHECKBOX);
        break;
    case kPushButton:
        EXPECT_EQ(className, "Button");
        EXPECT_EQ(type, BS_PUSHBUTTON);
        break;
    case kDefaultButton:
        EXPECT_EQ(className, "Button");
        EXPECT_EQ(type, BS_DEFPUSHBUTTON);
        break;
    case kComboList:
        EXPECT_EQ(className, "ComboBox");
        // The drop-down list style is 3, which shares its bits with simple (1) and drop-down (2);
        // testing for a set bit would accept those as well.
        EXPECT_EQ(style & 0x3, CBS_DROPDOWNLIST);
        break;
    case kEdit:
        EXPECT_EQ(className, "Edit");
        EXPECT_TRUE(style & ES_AUTOHSCROLL);
        break;
    case kTrackBar:
        EXPECT_EQ(className, TRACKBAR_CLASSA);
        break;
    }
}

// The control's rectangle in the dialog's client area, in pixels.
RECT PlaceInDialog(HWND dialog, HWND control)
{
    RECT place;
    GetWindowRect(control, &place);
    // A rectangle is handed over as two points, so both corners are moved from screen to client
    // coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Takes the table by reference so that its length is deduced. A missing control ends the check of
// the remaining rows, but the calling test goes on and still closes its dialog.
template <size_t count>
void ExpectControls(HWND dialog, const ControlPlace (&controls)[count])
{
    for (const ControlPlace& control : controls) {
        // Names the row, by text or number, in the message of any failure below.
        SCOPED_TRACE(control.id == kLabel ? std::string(control.text) : std::to_string(control.id));
        const HWND window = FindControl(dialog, control);
        ASSERT_NE(window, nullptr);
        ExpectKind(window, control.kind);
        if (control.text) {
            EXPECT_EQ(WindowText(window), control.text);
        }
        EXPECT_EQ(IsWindowEnabled(window) != FALSE, control.enabled);
        if (control.id != kLabel) {
            EXPECT_EQ(GetDlgCtrlID(window), control.id);
        }

        // As the dialog manager does: place and size in pixels each.
        RECT expected = {control.x, control.y, control.width, control.height};
        // Sizes ride in the right and bottom members and are rounded apart from the position. With
        // base units of 6 pixels to 4 units, x 7 becomes 11 and width 193 becomes 290; converting
        // the far edge, 200, would give 300 and a width of 289.
        MapDialogRect(dialog, &expected);
        const RECT actual = PlaceInDialog(dialog, window);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        // The member named right holds a width here, so it is compared with a difference and not
        // with an edge.
        EXPECT_EQ(actual.right - actual.left, expected.right);
        // A combo box's window is as high as its field; the height of the
        // template is that of the field with its dropped-down list.
        if (control.kind != kComboList) {
            EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
        }
    }
}

// The font that the dialog's template names.
void ExpectShellDialogFont(HWND dialog)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTA description = {};
    // Fails for a null font too, so the checks below do not read an unfilled description.
    ASSERT_NE(GetObjectA(font, sizeof description, &description), 0);
    EXPECT_STREQ(description.lfFaceName, "MS Shell Dlg");
    const HDC screen = GetDC(nullptr);
    // A negative height asks for the character height without internal leading. At 96 dots per
    // inch, 8 * 96 / 72 rounds to 11, so -11 is expected.
    EXPECT_EQ(description.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72)) << "8 point";
    ReleaseDC(nullptr, screen);
}

// Width and height that the dialog resource of the DLL gives, in dialog units.
SIZE TemplateSize(HMODULE module, int resource)
{
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resource), MAKEINTRESOURCEA(5));  // RT_DIALOG
    // A missing resource gives a size of zero, which fails the comparison in the test without
    // reading through a null pointer.
    if (!found)
        return {0, 0};
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    // An extended template: version and signature, help id, extended style,
    // style, item count, x and y, then cx and cy.
    int16_t size[2];
    // The skipped fields add up to 22 bytes; cx and cy follow as two 16-bit numbers and are copied
    // out together.
    std::memcpy(size, data + 2 + 2 + 4 + 4 + 4 + 2 + 2 + 2, sizeof size);
    return {size[0], size[1]};
}

std::string ScreenshotPath(const char* name)
{
    return std::string(VOSTREL_SCREENSHOT_DIR) + "/" + name + ".png";
}

// Waits for the window to be drawn, then keeps its picture.
void KeepPicture(HWND window, const char* name)
{
    // Has the window and its children painted before the call returns; the pause after it leaves
    // time for drawing that is finished later.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(500);
    EXPECT_TRUE(SaveWindowImage(window, ScreenshotPath(name))) << ScreenshotPath(name);
}

class LayoutTest : public PluginDialogTest {};

TEST_F(LayoutTest, DialogResourcesHaveTheirSizes)
{
    // The sizes are read straight from the resources of the loaded module, so this test opens no
    // dialog.
    const SIZE about = TemplateSize(plugin.module, 101);
    EXPECT_EQ(about.cx, 188);
    EXPECT_EQ(about.cy, 98);
    const SIZE direct3D = TemplateSize(plugin.module, 102);
    EXPECT_EQ(direct3D.cx, 206);
    EXPECT_EQ(direct3D.cy, 211);
    const SIZE advanced = TemplateSize(plugin.module, 104);
    EXPECT_EQ(advanced.cx, 206);
    EXPECT_EQ(advanced.cy, 193);
    const SIZE enhancements = TemplateSize(plugin.module, 105);
    EXPECT_EQ(enhancements.cx, 207);
    EXPECT_EQ(enhancements.cy, 227);
}

TEST_F(LayoutTest, Direct3DPage)
{
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, 0);
        ASSERT_NE(page, nullptr);
        ExpectShellDialogFont(page);
        ExpectControls(page, kDirect3DControls);
        // The picture shows the whole sheet with its tabs and buttons, not the page alone, and has
        // to be taken before Cancel destroys the window.
        KeepPicture(sheet, "direct3d-page");
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(LayoutTest, EnhancementsPage)
{
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, 1);
        ASSERT_NE(page, nullptr);
        ExpectShellDialogFont(page);
        // The page must be the current one at this point, since its controls exist from its first
        // showing on.
        ExpectControls(page, kEnhancementsControls);
        KeepPicture(sheet, "enhancements-page");
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(LayoutTest, AdvancedPage)
{
    Configure([&](HWND sheet) {
        const HWND page = ShowPage(sheet, 2);
        ASSERT_NE(page, nullptr);
        ExpectShellDialogFont(page);
        ExpectControls(page, kAdvancedControls);
        KeepPicture(sheet, "advanced-page");
        PressSheetButton(sheet, PSBTN_CANCEL);
    });
}

TEST_F(LayoutTest, AboutBox)
{
    About([&](HWND dialog) {
        ExpectShellDialogFont(dialog);
        ExpectControls(dialog, kAboutControls);
        RECT client;
        GetClientRect(dialog, &client);
        // The template's size is that of the client area, without caption and frame. With base
        // units of 6 by 13 pixels, 188 by 98 units become 282 by 159 pixels.
        RECT expected = {0, 0, 188, 98};
        MapDialogRect(dialog, &expected);
        EXPECT_EQ(client.right, expected.right);
        EXPECT_EQ(client.bottom, expected.bottom);
        KeepPicture(dialog, "about-box");
        // Ends the modal call; the checks and the picture come first because they need the live
        // window.
        Click(GetDlgItem(dialog, IDOK));
    });
}

}  // namespace
