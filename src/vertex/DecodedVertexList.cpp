/*
 * Allocates and frees the separate attribute arrays of the decoded list, all with room for the
 * same number of vertices. A failure part way releases whatever was obtained, so the list ends up
 * either complete or empty, which is why IsAllocated can test positions alone.
 */
#include "vertex/DecodedVertexList.h"

#include <cstdlib>

DecodedVertexList decodedVertexList;

namespace {

template <typename T>
bool AllocateArray(T*& array, int32_t capacity)
{
    array = static_cast<T*>(std::malloc(sizeof(T) * size_t(capacity)));
    return array != nullptr;
}

template <typename T>
void FreeArray(T*& array)
{
    // free accepts null, so Release also works on a list that is partly allocated or already
    // released.
    std::free(array);
    array = nullptr;
}

// Released when the library is unloaded.
struct ReleaseAtUnload {
    // The list has no destructor of its own, so its arrays are freed here.
    ~ReleaseAtUnload() { decodedVertexList.Release(); }
} releaseAtUnload;

}  // namespace

bool DecodedVertexList::Allocate(int32_t newCapacity)
{
    Release();
    // Once ok is false the short circuit skips the remaining allocations; their pointers are still
    // null from the Release above.
    bool ok = AllocateArray(posMatrixIndex, newCapacity) && AllocateArray(positions, newCapacity);
    for (auto& array : texMatrixIndex)
        ok = ok && AllocateArray(array, newCapacity);
    for (auto& array : normals)
        ok = ok && AllocateArray(array, newCapacity);
    for (auto& array : colors)
        ok = ok && AllocateArray(array, newCapacity);
    for (auto& array : texCoords)
        ok = ok && AllocateArray(array, newCapacity);
    if (!ok) {
        Release();
        return false;
    }
    capacity = newCapacity;
    return true;
}

void DecodedVertexList::Release()
{
    FreeArray(posMatrixIndex);
    FreeArray(positions);
    for (auto& array : texMatrixIndex)
        FreeArray(array);
    for (auto& array : normals)
        FreeArray(array);
    for (auto& array : colors)
        FreeArray(array);
    for (auto& array : texCoords)
        FreeArray(array);
    capacity = 0;
    count = 0;
}
