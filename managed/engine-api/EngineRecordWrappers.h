#pragma once
// Managed wrappers of engine records: the first field points to the native record, which the
// parameterless constructor creates through the engine's internal call and the finalizer frees
// through another; the runtime runs the base finalizer after it.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
// One key of a float curve, as the engine's key record.
struct Keyframe
{
    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;
    int32_t m_WeightedMode;
    float m_InWeight;
    float m_OutWeight;
};
static_assert(sizeof(Keyframe) == 28, "seven 32-bit fields, copied into the native curve");

struct AnimationCurve : OrvaneObject
{
    void* m_Ptr;  // the native curve; zero when its creation failed
    // Keys in any order; null gives a curve without keys.
    void ctor(OrvaneArrayOf<Keyframe>* keys);
    void ctor() { ctor(nullptr); }
    void Finalize();
};
struct Gradient : OrvaneObject
{
    void* m_Ptr;  // the native gradient; zero when its creation failed
    void ctor();
    void Finalize();
};
// Four edge offsets (left, right, top, bottom): padding, margins and borders. Owned, or borrowed
// from a style whose record holds it, which the wrapper keeps alive and never frees.
struct RectOffset : OrvaneObject
{
    void* m_Ptr;
    OrvaneObject* m_SourceStyle;  // the style whose record m_Ptr points into; null for an owned record

    void ctor();
    void ctor(OrvaneObject* sourceStyle, void* source);
    // Frees an owned record once; cancels finalization.
    void Destroy();
    // Frees an owned record only.
    void Finalize();

    // Each access is one internal call; a wrapper without record raises ArgumentNullException.
    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    // left + right, top + bottom.
    int32_t get_horizontal();
    int32_t get_vertical();
    OrvaneString* ToString();
};
// Marks private fields as serialized.
struct SerializeField : OrvaneObject {};
// Marks every field of a class as serialized.
struct SerializePrivateVariables : OrvaneObject {};
struct ISerializationCallbackReceiver : OrvaneObject
{
    enum : int32_t { kSlotOnBeforeSerialize, kSlotOnAfterDeserialize };
};
}
