// The "Enhancements" page: texture filtering, the MMX decoder, fog and the
// post-processing effect.
#include "config/win/ConfigPage.h"

#include "config/Settings.h"
#include "config/win/DialogControls.h"
#include "config/win/DialogResources.h"

namespace {

void InitEnhancementsPage(HWND page)
{
    dialog::SetTicked(page, IDC_FORCE_FILTERING, settings.ForceFiltering);
    dialog::SetTicked(page, IDC_USE_MMX, settings.UseMMX);
    dialog::SetTicked(page, IDC_ENABLE_FOG, settings.Fog);
    // In the order of the Postprocess values 0, 1 and 2.
    dialog::AddComboItems(page, IDC_POSTPROCESS, {"(No postprocess)", "Zaror Uriz 1", "Zaror Uriz 2"});
    dialog::SelectComboItem(page, IDC_POSTPROCESS, settings.Postprocess);
}

void ApplyEnhancementsPage(HWND page)
{
    settings.ForceFiltering = dialog::IsTicked(page, IDC_FORCE_FILTERING);
    settings.UseMMX = dialog::IsTicked(page, IDC_USE_MMX);
    settings.Fog = dialog::IsTicked(page, IDC_ENABLE_FOG);
    settings.Postprocess = dialog::SelectedComboItem(page, IDC_POSTPROCESS);
}

}  // namespace

const ConfigPage enhancementsPage = {InitEnhancementsPage, IgnorePageCommand, ApplyEnhancementsPage};
