// The graphics system and its adapter list.
#include "renderer/RendererState.h"

#include "platform/DeviceFactory.h"

#include <algorithm>

namespace {

constexpr uint32_t kDirect3DSdkVersion = 31;

}  // namespace

int32_t StartDirect3D()
{
    renderer.direct3D = platform::CreateDirect3D(kDirect3DSdkVersion);
    if (!renderer.direct3D)
        return gfx::RESULT_FAIL;
    renderer.adapterCount = int(renderer.direct3D->GetAdapterCount());
    // The count must be stored before this loop, because GetListedAdapterCount clamps it to the
    // room in renderer.adapters.
    for (int adapter = 0; adapter < GetListedAdapterCount(); ++adapter)
        renderer.direct3D->GetAdapterIdentifier(uint32_t(adapter), 0, &renderer.adapters[adapter]);
    return gfx::RESULT_OK;
}

// Can be called again or after a failed start, since deleting null does nothing. The zero count
// makes GetListedAdapter return null for every index, although the old identifiers stay in the
// array.
void StopDirect3D()
{
    delete renderer.direct3D;
    renderer.direct3D = nullptr;
    renderer.adapterCount = 0;
}

int GetListedAdapterCount()
{
    return std::clamp(renderer.adapterCount, 0, kListedAdapterRoom);
}

const gfx::AdapterIdentifier* GetListedAdapter(int index)
{
    if (index < 0 || index >= GetListedAdapterCount())
        return nullptr;
    return &renderer.adapters[index];
}
