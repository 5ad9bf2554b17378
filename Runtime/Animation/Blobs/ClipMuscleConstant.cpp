#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"

#include <algorithm>

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"

ClipMuscleConstant::ClipMuscleConstant()
{
    std::fill(m_IndexArray, m_IndexArray + kClipMuscleIndexCount, -1);
}

ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, RuntimeBaseAllocator& allocator)
{
    ClipMuscleConstant* constant = NewRuntimeRecord<ClipMuscleConstant>(allocator, 16);
    if (constant == nullptr)
        return nullptr;
    constant->m_Clip.Set(clip);
    if (clip == nullptr)
        return constant;
    const uint32_t curveCount = clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.curveCount;
    if (curveCount == 0)
        return constant;
    ValueDelta* deltas = NewRuntimeArray(allocator, curveCount, 4, ValueDelta());
    if (deltas == nullptr)
        return constant;
    constant->m_ValueArrayCount = curveCount;
    constant->m_ValueArrayDelta.Set(deltas);
    return constant;
}
