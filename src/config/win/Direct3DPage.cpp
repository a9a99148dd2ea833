// The "Direct3D" page: adapter, device type, shader level, resolutions and
// antialiasing.
#include "config/win/ConfigPage.h"

#include "config/Resolutions.h"
#include "config/Settings.h"
#include "config/win/DialogControls.h"
#include "config/win/DialogResources.h"
#include "renderer/RendererState.h"

#include <cstdio>

namespace {

// Adds the modes in table order, because the settings store the list index and not the size:
// reordering kResolutions would change what a saved number means.
void FillResolutions(HWND page, int control)
{
    for (const Resolution& resolution : kResolutions) {
        char text[32];
        std::snprintf(text, sizeof text, "%ix%i", resolution.width, resolution.height);
        dialog::AddComboItem(page, control, text);
    }
}

// Each list is filled before its item is selected, since a combo box can't select an item it
// doesn't hold yet.
void InitDirect3DPage(HWND page)
{
    const int adapterCount = GetListedAdapterCount();
    for (int adapter = 0; adapter < adapterCount; ++adapter)
        dialog::AddComboItem(page, IDC_GRAPHICS_CARD, GetListedAdapter(adapter)->description);
    dialog::AddComboItems(page, IDC_DEVICE_TYPE, {"HAL (hardware accelerated)", "REF (software ref device, SLOW)"});
    dialog::AddComboItems(page, IDC_SHADER_VERSION, {"No shaders", "PS 1.1", "PS 1.4", "PS 2.0"});
    FillResolutions(page, IDC_FULLSCREEN_MODE);
    FillResolutions(page, IDC_WINDOWED_MODE);
    dialog::AddComboItems(page, IDC_ANTIALIAS_MODE,
                          {"No antialiasing", "2x multisampling", "4x multisampling", "6x multisampling"});

    dialog::SelectComboItem(page, IDC_GRAPHICS_CARD, settings.Adapter);
    // DevType counts from 1 and the list from 0: the default 1 selects item 0, HAL.
    dialog::SelectComboItem(page, IDC_DEVICE_TYPE, settings.DevType - 1);
    // The setting is the list position, not a version number: 3 selects "PS 2.0".
    dialog::SelectComboItem(page, IDC_SHADER_VERSION, settings.PShaderVersion);
    dialog::SelectComboItem(page, IDC_ANTIALIAS_MODE, settings.Multisample);
    dialog::SelectComboItem(page, IDC_FULLSCREEN_MODE, settings.FullscreenRes);
    dialog::SelectComboItem(page, IDC_WINDOWED_MODE, settings.WindowedRes);
}

// Changes only the record in memory; RunConfigurationSheet saves it once the sheet has closed.
void ApplyDirect3DPage(HWND page)
{
    settings.Adapter = dialog::SelectedComboItem(page, IDC_GRAPHICS_CARD);
    // Reverses the offset used when filling the page: REF, item 1, is stored as 2.
    settings.DevType = dialog::SelectedComboItem(page, IDC_DEVICE_TYPE) + 1;
    settings.WindowedRes = dialog::SelectedComboItem(page, IDC_WINDOWED_MODE);
    settings.FullscreenRes = dialog::SelectedComboItem(page, IDC_FULLSCREEN_MODE);
    settings.PShaderVersion = dialog::SelectedComboItem(page, IDC_SHADER_VERSION);
    settings.Multisample = dialog::SelectedComboItem(page, IDC_ANTIALIAS_MODE);
}

}  // namespace

// The choices are read back only on apply, so no command needs handling here; PageProcedure
// enables the Apply button itself.
const ConfigPage direct3DPage = {InitDirect3DPage, IgnorePageCommand, ApplyDirect3DPage};
