#include "managed/engine-api/EngineRecordWrappers.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
void* (*s_AnimationCurveCreate)(OrvaneArrayOf<VorelEngine::Keyframe>*) = nullptr;
void (*s_AnimationCurveDestroy)(void*) = nullptr;
void* (*s_GradientInit)(void) = nullptr;
void (*s_GradientCleanup)(OrvaneObject*) = nullptr;
void* (*s_RectOffsetCreate)(void) = nullptr;
void (*s_RectOffsetDestroy)(void*) = nullptr;
int32_t (*s_RectOffsetGet[6])(VorelEngine::RectOffset*) = {};
void (*s_RectOffsetSet[4])(VorelEngine::RectOffset*, int32_t) = {};
}

namespace VorelEngine
{
void AnimationCurve::ctor(OrvaneArrayOf<Keyframe>* keys)
{
    m_Ptr = OrvaneInternalCall(s_AnimationCurveCreate, "VorelEngine.AnimationCurve::Internal_Create(VorelEngine.Keyframe[])")(keys);
}
void Gradient::ctor() { m_Ptr = OrvaneInternalCall(s_GradientInit, "VorelEngine.Gradient::Init()")(); }
void RectOffset::ctor() { m_Ptr = OrvaneInternalCall(s_RectOffsetCreate, "VorelEngine.RectOffset::InternalCreate()")(); }
void RectOffset::ctor(OrvaneObject* sourceStyle, void* source)
{
    m_Ptr = source;
    m_SourceStyle = sourceStyle;
}

// A wrapper whose constructor got no record (its internal call was missing) has nothing to free.
void AnimationCurve::Finalize()
{
    if (m_Ptr != nullptr)
        OrvaneInternalCall(s_AnimationCurveDestroy, "VorelEngine.AnimationCurve::Internal_Destroy(System.IntPtr)")(m_Ptr);
}

void Gradient::Finalize()
{
    if (m_Ptr != nullptr)
        OrvaneInternalCall(s_GradientCleanup, "VorelEngine.Gradient::Cleanup()")(this);
}

// A borrowed record is the style's, never freed here.
void RectOffset::Destroy()
{
    if (m_Ptr != nullptr && m_SourceStyle == nullptr)
    {
        OrvaneInternalCall(s_RectOffsetDestroy, "VorelEngine.RectOffset::InternalDestroy(System.IntPtr)")(m_Ptr);
        m_Ptr = nullptr;
    }
    System::GC::SuppressFinalize(this);
}

// A borrowed record belongs to its style, which frees it with its own record.
void RectOffset::Finalize()
{
    if (m_SourceStyle == nullptr)
        Destroy();
}

int32_t RectOffset::get_left() { return OrvaneInternalCall(s_RectOffsetGet[0], "VorelEngine.RectOffset::get_left()")(this); }
int32_t RectOffset::get_right() { return OrvaneInternalCall(s_RectOffsetGet[1], "VorelEngine.RectOffset::get_right()")(this); }
int32_t RectOffset::get_top() { return OrvaneInternalCall(s_RectOffsetGet[2], "VorelEngine.RectOffset::get_top()")(this); }
int32_t RectOffset::get_bottom() { return OrvaneInternalCall(s_RectOffsetGet[3], "VorelEngine.RectOffset::get_bottom()")(this); }
int32_t RectOffset::get_horizontal() { return OrvaneInternalCall(s_RectOffsetGet[4], "VorelEngine.RectOffset::get_horizontal()")(this); }
int32_t RectOffset::get_vertical() { return OrvaneInternalCall(s_RectOffsetGet[5], "VorelEngine.RectOffset::get_vertical()")(this); }
void RectOffset::set_left(int32_t value) { OrvaneInternalCall(s_RectOffsetSet[0], "VorelEngine.RectOffset::set_left(System.Int32)")(this, value); }
void RectOffset::set_right(int32_t value) { OrvaneInternalCall(s_RectOffsetSet[1], "VorelEngine.RectOffset::set_right(System.Int32)")(this, value); }
void RectOffset::set_top(int32_t value) { OrvaneInternalCall(s_RectOffsetSet[2], "VorelEngine.RectOffset::set_top(System.Int32)")(this, value); }
void RectOffset::set_bottom(int32_t value) { OrvaneInternalCall(s_RectOffsetSet[3], "VorelEngine.RectOffset::set_bottom(System.Int32)")(this, value); }

OrvaneString* RectOffset::ToString()
{
    OrvaneArrayOf<OrvaneObject*>* values = OrvaneNewArrayOf<OrvaneObject*>(4);
    const int32_t edges[] = { get_left(), get_right(), get_top(), get_bottom() };
    for (int32_t index = 0; index < 4; ++index)
        values->Elements()[index] = OrvaneBox(OrvaneClassOf<int32_t>(), &edges[index]);
    return System::String_Format(OrvaneNewString("RectOffset (l:{0} r:{1} t:{2} b:{3})"), values);
}
}

ORVANE_CLASS(VorelEngine::Keyframe, "VorelEngine", "Keyframe", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Time, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Value, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_InTangent, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OutTangent, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_WeightedMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_InWeight, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OutWeight, kOrvaneFieldPrivate);
}

ORVANE_CLASS(VorelEngine::AnimationCurve, "VorelEngine", "AnimationCurve", kCoreModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", static_cast<void (VorelEngine::AnimationCurve::*)()>(&VorelEngine::AnimationCurve::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (VorelEngine::AnimationCurve::*)(OrvaneArrayOf<VorelEngine::Keyframe>*)>(&VorelEngine::AnimationCurve::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Finalize", &VorelEngine::AnimationCurve::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
}

ORVANE_CLASS(VorelEngine::Gradient, "VorelEngine", "Gradient", kCoreModule, System::Object)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelEngine::Gradient::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Finalize", &VorelEngine::Gradient::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
}

ORVANE_CLASS(VorelEngine::RectOffset, "VorelEngine", "RectOffset", kCoreModule, System::Object)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SourceStyle, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", static_cast<void (VorelEngine::RectOffset::*)()>(&VorelEngine::RectOffset::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (VorelEngine::RectOffset::*)(OrvaneObject*, void*)>(&VorelEngine::RectOffset::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Destroy", &VorelEngine::RectOffset::Destroy, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &VorelEngine::RectOffset::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("Finalize", &VorelEngine::RectOffset::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("get_left", &VorelEngine::RectOffset::get_left, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_left", &VorelEngine::RectOffset::set_left, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_right", &VorelEngine::RectOffset::get_right, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_right", &VorelEngine::RectOffset::set_right, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_top", &VorelEngine::RectOffset::get_top, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_top", &VorelEngine::RectOffset::set_top, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_bottom", &VorelEngine::RectOffset::get_bottom, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_bottom", &VorelEngine::RectOffset::set_bottom, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_horizontal", &VorelEngine::RectOffset::get_horizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_vertical", &VorelEngine::RectOffset::get_vertical, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::SerializeField, "VorelEngine", "SerializeField", kCoreModule, System::Attribute) {}
ORVANE_CLASS(VorelEngine::SerializePrivateVariables, "VorelEngine", "SerializePrivateVariables", kCoreModule, System::Attribute) {}

ORVANE_CLASS(VorelEngine::ISerializationCallbackReceiver, "VorelEngine", "ISerializationCallbackReceiver", kCoreModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("OnBeforeSerialize", void(), VorelEngine::ISerializationCallbackReceiver::kSlotOnBeforeSerialize);
    ORVANE_ABSTRACT_METHOD("OnAfterDeserialize", void(), VorelEngine::ISerializationCallbackReceiver::kSlotOnAfterDeserialize);
}
