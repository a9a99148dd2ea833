// The "Advanced" page: wireframe, the statistics overlay, shader errors, the
// display-list level and texture dumping with its folder.
#include "config/win/ConfigPage.h"

#include "config/Settings.h"
#include "config/win/DialogControls.h"
#include "config/win/DialogResources.h"
#include "config/win/FolderBrowser.h"

namespace {

// The edit field takes at most this many characters, so that a path typed
// there always fits TexDumpPath with its terminating zero.
constexpr int kDumpPathLimit = 255;

void InitAdvancedPage(HWND page)
{
    dialog::AddComboItems(page, IDC_DISPLAY_LIST_LEVEL,
                          {"0: Interpret (slowest, most compatible)", "1: Compile lists and decode vertex lists"});
    dialog::SelectComboItem(page, IDC_DISPLAY_LIST_LEVEL, settings.DLOptimize);
    dialog::SetTicked(page, IDC_OVERLAY_STATISTICS, settings.OverlayStats);
    dialog::SetTicked(page, IDC_WIREFRAME, settings.wireframe);
    dialog::SetTicked(page, IDC_DUMP_TEXTURES, settings.DumpTextures);
    dialog::SetTicked(page, IDC_SHOW_SHADER_ERRORS, settings.ShowShaderErrors);
    SetDlgItemTextA(page, IDC_TEXTURE_DUMP_PATH, settings.TexDumpPath);
    SendDlgItemMessageA(page, IDC_TEXTURE_DUMP_PATH, EM_LIMITTEXT, kDumpPathLimit, 0);
}

void AdvancedPageCommand(HWND page, WORD control, WORD notification)
{
    if (control != IDC_CHOOSE_DUMP_PATH || notification != BN_CLICKED)
        return;
    // A cancelled browser gives the empty text, which empties the field.
    const std::string folder = ChooseFolder(page, "Choose texture dump path:");
    SetDlgItemTextA(page, IDC_TEXTURE_DUMP_PATH, folder.c_str());
}

void ApplyAdvancedPage(HWND page)
{
    settings.OverlayStats = dialog::IsTicked(page, IDC_OVERLAY_STATISTICS);
    settings.wireframe = dialog::IsTicked(page, IDC_WIREFRAME);
    settings.DumpTextures = dialog::IsTicked(page, IDC_DUMP_TEXTURES);
    settings.DLOptimize = dialog::SelectedComboItem(page, IDC_DISPLAY_LIST_LEVEL);
    settings.ShowShaderErrors = dialog::IsTicked(page, IDC_SHOW_SHADER_ERRORS);
    GetDlgItemTextA(page, IDC_TEXTURE_DUMP_PATH, settings.TexDumpPath, sizeof settings.TexDumpPath);
}

}  // namespace

const ConfigPage advancedPage = {InitAdvancedPage, AdvancedPageCommand, ApplyAdvancedPage};
