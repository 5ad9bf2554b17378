#include "managed/engine-api/EngineRecordWrappers.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
constexpr const char* kIMGUIModule = "VorelEngine.IMGUIModule.dll";

void* (*s_AnimationCurveCreate)(void) = nullptr;
void* (*s_GradientInit)(void) = nullptr;
void* (*s_RectOffsetCreate)(void) = nullptr;
void* (*s_GUIStyleCreate)(void) = nullptr;
}

namespace VorelEngine
{
void AnimationCurve::ctor() { m_Ptr = OrvaneInternalCall(s_AnimationCurveCreate, "VorelEngine.AnimationCurve::Internal_Create()")(); }
void Gradient::ctor() { m_Ptr = OrvaneInternalCall(s_GradientInit, "VorelEngine.Gradient::Init()")(); }
void RectOffset::ctor() { m_Ptr = OrvaneInternalCall(s_RectOffsetCreate, "VorelEngine.RectOffset::InternalCreate()")(); }
void GUIStyle::ctor() { m_Ptr = OrvaneInternalCall(s_GUIStyleCreate, "VorelEngine.GUIStyle::Internal_Create()")(); }
}

ORVANE_CLASS(VorelEngine::AnimationCurve, "VorelEngine", "AnimationCurve", kCoreModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelEngine::AnimationCurve::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::Gradient, "VorelEngine", "Gradient", kCoreModule, System::Object)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelEngine::Gradient::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::RectOffset, "VorelEngine", "RectOffset", kCoreModule, System::Object)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SourceStyle, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelEngine::RectOffset::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::GUIStyle, "VorelEngine", "GUIStyle", kIMGUIModule, System::Object)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelEngine::GUIStyle::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("InternalOnAfterDeserialize", &VorelEngine::GUIStyle::InternalOnAfterDeserialize, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::SerializeField, "VorelEngine", "SerializeField", kCoreModule, System::Attribute) {}
ORVANE_CLASS(VorelEngine::SerializePrivateVariables, "VorelEngine", "SerializePrivateVariables", kCoreModule, System::Attribute) {}

ORVANE_CLASS(VorelEngine::ISerializationCallbackReceiver, "VorelEngine", "ISerializationCallbackReceiver", kCoreModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("OnBeforeSerialize", void(), VorelEngine::ISerializationCallbackReceiver::kSlotOnBeforeSerialize);
    ORVANE_ABSTRACT_METHOD("OnAfterDeserialize", void(), VorelEngine::ISerializationCallbackReceiver::kSlotOnAfterDeserialize);
}
