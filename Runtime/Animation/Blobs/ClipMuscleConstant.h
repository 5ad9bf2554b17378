#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/HumanPose.h"

class RuntimeBaseAllocator;
namespace anvora::memory { class ChainedAllocator; }

// The compiled clip as blob records. Their stored forms (for the stream serializers) are
// TransferClipMuscleConstantStream's and TransferMuscleClip's.

struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;   // dataSize words
    uint32_t curveCount = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, dataSize, "dataSize");
        TransferBlobArrayField(transfer, dataSize, data, "data");
        TransferBlobField(transfer, curveCount, "curveCount");
    }
};
static_assert(sizeof(StreamedClip) == 24);

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, m_FrameCount, "m_FrameCount");
        TransferBlobField(transfer, m_CurveCount, "m_CurveCount");
        TransferBlobField(transfer, m_SampleRate, "m_SampleRate");
        TransferBlobField(transfer, m_BeginTime, "m_BeginTime");
        TransferBlobField(transfer, m_SampleArraySize, "m_SampleArraySize");
        TransferBlobArrayField(transfer, m_SampleArraySize, m_SampleArray, "m_SampleArray");
    }
};
static_assert(sizeof(DenseClip) == 32);

struct ConstantClip
{
    uint32_t curveCount = 0;
    OffsetPtr<float> data;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, curveCount, "curveCount");
        TransferBlobArrayField(transfer, curveCount, data, "data");
    }
};
static_assert(sizeof(ConstantClip) == 16);

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, m_StreamedClip, "m_StreamedClip");
        TransferBlobField(transfer, m_DenseClip, "m_DenseClip");
        TransferBlobField(transfer, m_ConstantClip, "m_ConstantClip");
        TransferOffsetPtrField(transfer, m_Binding, "m_Binding");
    }
};
static_assert(sizeof(Clip) == 80);

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    static const char* GetTypeString() { return "ValueDelta"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};
static_assert(sizeof(ValueDelta) == 8);

enum { kClipMuscleIndexCount = 200 };

struct ClipMuscleConstant
{
    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_StopX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    Float4 m_AverageSpeed = {0.0f, 0.0f, 0.0f, 0.0f};
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kClipMuscleIndexCount];   // curve index per generic binding, -1 for none
    uint32_t m_ValueArrayCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_StartAtOrigin = true;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ClipMuscleConstant) == 2400 && alignof(ClipMuscleConstant) == 16);
static_assert(offsetof(ClipMuscleConstant, m_Clip) == 1520 && offsetof(ClipMuscleConstant, m_IndexArray) == 1552);
static_assert(offsetof(ClipMuscleConstant, m_ValueArrayReferencePose) == 2376 && offsetof(ClipMuscleConstant, m_HeightFromFeet) == 2394);

// A fresh constant for clip from allocator (2400 bytes, alignment 16) with one zeroed ValueDelta
// per curve of clip; null when the allocator has no room.
ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, RuntimeBaseAllocator& allocator);

// The curves the clip samples: streamed, dense and constant together.
uint32_t GetClipCurveCount(const Clip& clip);
// True when every index a sampler follows stays in range: binding indices name curves or are
// -1, the dense samples cover every frame of every dense curve, and the constant clip has a value
// per curve.
bool IsClipMuscleConstantValid(const ClipMuscleConstant& constant);

// The stored form of the constant's fields (version 3), for the stream serializers; the records
// it points to are made in the serializer's blob allocator (its user data).
template<class TransferFunction>
void TransferClipMuscleConstantStream(TransferFunction& transfer, ClipMuscleConstant& constant);

// A clip's "m_MuscleClipSize" (the constant's blob size) and "m_MuscleClip". The serializer's user
// data becomes allocator. A clip without a constant is first given a default one (on read and on
// write), made after reserving the recorded size in one block; a read that finds corrupt data or a
// constant whose indices do not hold leaves a default constant, with an error.
template<class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, uint32_t& size, ClipMuscleConstant*& constant, anvora::memory::ChainedAllocator& allocator);

template<class TransferFunction>
void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    if constexpr (!kIsBlobTransfer<TransferFunction>)
        TransferClipMuscleConstantStream(transfer, *this);
    else
    {
        TransferBlobField(transfer, m_DeltaPose, "m_DeltaPose");
        TransferBlobField(transfer, m_StartX, "m_StartX");
        TransferBlobField(transfer, m_StopX, "m_StopX");
        TransferBlobField(transfer, m_LeftFootStartX, "m_LeftFootStartX");
        TransferBlobField(transfer, m_RightFootStartX, "m_RightFootStartX");
        TransferBlobField(transfer, m_AverageSpeed, "m_AverageSpeed");
        TransferOffsetPtrField(transfer, m_Clip, "m_Clip");
        TransferBlobField(transfer, m_StartTime, "m_StartTime");
        TransferBlobField(transfer, m_StopTime, "m_StopTime");
        TransferBlobField(transfer, m_OrientationOffsetY, "m_OrientationOffsetY");
        TransferBlobField(transfer, m_Level, "m_Level");
        TransferBlobField(transfer, m_CycleOffset, "m_CycleOffset");
        TransferBlobField(transfer, m_AverageAngularSpeed, "m_AverageAngularSpeed");
        TransferBlobField(transfer, m_IndexArray, "m_IndexArray");
        TransferBlobField(transfer, m_ValueArrayCount, "m_ValueArrayCount");
        TransferBlobArrayField(transfer, m_ValueArrayCount, m_ValueArrayDelta, "m_ValueArrayDelta");
        TransferBlobField(transfer, m_ValueArrayReferencePoseCount, "m_ValueArrayReferencePoseCount");
        TransferBlobArrayField(transfer, m_ValueArrayReferencePoseCount, m_ValueArrayReferencePose, "m_ValueArrayReferencePose");
        TransferBlobField(transfer, m_Mirror, "m_Mirror");
        TransferBlobField(transfer, m_LoopTime, "m_LoopTime");
        TransferBlobField(transfer, m_LoopBlend, "m_LoopBlend");
        TransferBlobField(transfer, m_LoopBlendOrientation, "m_LoopBlendOrientation");
        TransferBlobField(transfer, m_LoopBlendPositionY, "m_LoopBlendPositionY");
        TransferBlobField(transfer, m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        TransferBlobField(transfer, m_StartAtOrigin, "m_StartAtOrigin");
        TransferBlobField(transfer, m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        TransferBlobField(transfer, m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        TransferBlobField(transfer, m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        TransferBlobField(transfer, m_HeightFromFeet, "m_HeightFromFeet");
    }
}
