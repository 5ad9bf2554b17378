#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"

ClipMuscleConstant::ClipMuscleConstant()
{
    std::fill(m_IndexArray, m_IndexArray + kClipMuscleIndexCount, -1);
}

ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipMuscleConstant), 16);
    if (memory == nullptr)
        return nullptr;
    ClipMuscleConstant* constant = new (memory) ClipMuscleConstant();
    constant->m_Clip.Set(clip);
    if (clip == nullptr)
        return constant;
    const uint32_t curveCount = clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.curveCount;
    if (curveCount == 0)
        return constant;
    ValueDelta* deltas = static_cast<ValueDelta*>(allocator.Allocate(sizeof(ValueDelta) * curveCount, 4));
    if (deltas == nullptr)
        return constant;
    std::fill(deltas, deltas + curveCount, ValueDelta());
    constant->m_ValueArrayCount = curveCount;
    constant->m_ValueArrayDelta.Set(deltas);
    return constant;
}
