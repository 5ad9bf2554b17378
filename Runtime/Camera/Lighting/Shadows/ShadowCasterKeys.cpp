#include "Runtime/Camera/Lighting/Shadows/ShadowCasterKeys.h"

#include <algorithm>
#include <utility>

#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
enum : uint32_t
{
    kTwoSidedShadows = 2,
    kMirroredTransform = 4,
    kInsertionSortLimit = 31,
    kNintherAbove = 64,
};

// The caster's depth in the camera's clip space, 0..1 in 14 bits: near casters first.
uint64_t DepthOrder(const Matrix4x4f& worldToClip, const Vector3f& point)
{
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = worldToClip.Get(row, 0) * point.x + worldToClip.Get(row, 1) * point.y + worldToClip.Get(row, 2) * point.z + worldToClip.Get(row, 3);
    const float depth = clip[3] != 0.0f ? clip[2] / clip[3] : 0.0f;
    return static_cast<uint64_t>(std::clamp(depth, 0.0f, 1.0f) * 16383.0f);
}

bool KeyLess(const ShadowCasterKey& a, const ShadowCasterKey& b)
{
    return a.key < b.key;
}

ShadowCasterKey* MedianOfThree(ShadowCasterKey* a, ShadowCasterKey* b, ShadowCasterKey* c)
{
    const uint64_t ka = a->key, kb = b->key, kc = c->key;
    if (ka < kb)
        return kb < kc ? b : (ka < kc ? c : a);
    return ka < kc ? a : (kb < kc ? c : b);
}

// The pivot: a median of three, or of three medians for long ranges, from [first + 1, last),
// moved to first. Both a key no smaller and one no larger than it stay in [first + 1, last), so
// the partition's scans need no bounds.
void MovePivotToFirst(ShadowCasterKey* first, ShadowCasterKey* last)
{
    const ptrdiff_t count = last - first;
    ShadowCasterKey* middle = first + count / 2;
    ShadowCasterKey* pivot;
    if (count <= kNintherAbove)
        pivot = MedianOfThree(first + 1, middle, last - 1);
    else
    {
        const ptrdiff_t step = count / 8;
        pivot = MedianOfThree(MedianOfThree(first + 1, first + step, first + 2 * step), MedianOfThree(middle - step, middle, middle + step),
            MedianOfThree(last - 1 - 2 * step, last - 1 - step, last - 1));
    }
    std::swap(*first, *pivot);
}

// Partitions around the pivot moved to first: keys before the returned cut are no larger than
// it, keys from it on no smaller; both sides hold at least one key.
ShadowCasterKey* Partition(ShadowCasterKey* first, ShadowCasterKey* last)
{
    MovePivotToFirst(first, last);
    const uint64_t pivot = first->key;
    ShadowCasterKey* low = first + 1;
    ShadowCasterKey* high = last;
    for (;;)
    {
        while (low->key < pivot)
            ++low;
        --high;
        while (pivot < high->key)
            --high;
        if (!(low < high))
            return low;
        std::swap(*low, *high);
        ++low;
    }
}

// Moves the key down to its place; something at or before the range's start is no larger.
void InsertUnguarded(ShadowCasterKey* position)
{
    const ShadowCasterKey moving = *position;
    ShadowCasterKey* hole = position;
    for (; moving.key < hole[-1].key; --hole)
        *hole = hole[-1];
    *hole = moving;
}

void InsertionSort(ShadowCasterKey* first, ShadowCasterKey* last)
{
    for (ShadowCasterKey* next = first + 1; next < last; ++next)
    {
        if (next->key < first->key)
        {
            const ShadowCasterKey moving = *next;
            std::move_backward(first, next, next + 1);
            *first = moving;
        }
        else
            InsertUnguarded(next);
    }
}

// Leaves ranges of kInsertionSortLimit keys or fewer unsorted, each holding keys no smaller than
// any before it and no larger than any after: the final insertion pass sorts them all.
void Introsort(ShadowCasterKey* first, ShadowCasterKey* last, ptrdiff_t budget)
{
    while (last - first > kInsertionSortLimit)
    {
        if (budget <= 0)
        {
            std::make_heap(first, last, KeyLess);
            std::sort_heap(first, last, KeyLess);
            return;
        }
        budget = budget / 2 + budget / 4;
        ShadowCasterKey* split = Partition(first, last);
        // Recurse into the smaller half so the stack stays logarithmic.
        if (split - first < last - split)
        {
            Introsort(first, split, budget);
            first = split;
        }
        else
        {
            Introsort(split, last, budget);
            last = split;
        }
    }
}
}

uint64_t MakeShadowCasterKey(const RenderNode& node, const ShadowCasterPassItem& pass, const Matrix4x4f& worldToClip)
{
    const bool staticBatch = node.subMeshCount != 0;
    uint64_t key = staticBatch ? uint64_t(node.firstSubMesh) : DepthOrder(worldToClip, node.worldAABB.m_Center);
    if (!staticBatch)
        key |= uint64_t(static_cast<uint32_t>(pass.subMeshIndex) & 0xFFu) << 16;
    key |= uint64_t(static_cast<uint32_t>(node.meshID) & 0x7FFFu) << 24;
    if ((node.transformFlags & kMirroredTransform) != 0)
        key |= kShadowCasterKeyMirrored;
    const uint32_t materialKey = pass.material != nullptr ? static_cast<uint32_t>(pass.material->materialID) : 0u;
    key |= uint64_t(materialKey & 0x3FFFFFu) << 40;
    if (((node.rendererFlags >> kCastShadowsShift) & 3u) == kTwoSidedShadows)
        key |= kShadowCasterKeyTwoSided;
    return key;
}

void SortShadowCasterKeys(ShadowCasterKey* keys, size_t count)
{
    if (count < 2)
        return;
    Introsort(keys, keys + count, static_cast<ptrdiff_t>(count));
    // The first range is sorted with a guard; past it the smallest key lies somewhere before.
    const size_t guarded = std::min<size_t>(count, kInsertionSortLimit + 1);
    InsertionSort(keys, keys + guarded);
    for (ShadowCasterKey* next = keys + guarded; next < keys + count; ++next)
        InsertUnguarded(next);
}
