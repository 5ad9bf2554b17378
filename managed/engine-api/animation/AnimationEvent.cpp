#include "managed/engine-api/animation/AnimationEvent.h"

#include <cstddef>
#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/animation/Animator.h"

namespace VorelEngine
{
// The engine writes these offsets directly.
static_assert(offsetof(AnimationEvent, m_Time) == 16);
static_assert(offsetof(AnimationEvent, m_FunctionName) == 24);
static_assert(offsetof(AnimationEvent, m_ObjectReferenceParameter) == 40);
static_assert(offsetof(AnimationEvent, m_Source) == 60);
static_assert(offsetof(AnimationEvent, m_StateSender) == 64);
static_assert(offsetof(AnimationEvent, m_AnimatorStateInfo) == 72);
static_assert(offsetof(AnimationEvent, m_AnimatorClipInfo) == 108);

void AnimationEvent::ctor()
{
    m_Time = 0.0f;
    OrvaneEnsureClassInitialized(OrvaneClassOf<System::String>());
    m_FunctionName = System::String_Empty;
    m_StringParameter = System::String_Empty;
    // Object reference, float, int, options, source and state sender: bytes 40 to 71.
    std::memset(&m_ObjectReferenceParameter, 0, offsetof(AnimationEvent, m_AnimatorStateInfo) - offsetof(AnimationEvent, m_ObjectReferenceParameter));
}
}

using VorelEngine::AnimationEvent;

// Handed to state-machine behaviours by value; the engine copies its words in.
ORVANE_CLASS(VorelEngine::AnimatorStateInfo, "VorelEngine", "AnimatorStateInfo", kAnimationModule, System::ValueType) {}

ORVANE_CLASS(VorelEngine::AnimatorTransitionInfo, "VorelEngine", "AnimatorTransitionInfo", kAnimationModule, System::ValueType) {}

// The state and clip records are copied in as raw bytes by the engine, so only the fields scripts
// name are described.
ORVANE_CLASS(AnimationEvent, "VorelEngine", "AnimationEvent", kAnimationModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_Time, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FunctionName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StringParameter, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ObjectReferenceParameter, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FloatParameter, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IntParameter, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_MessageOptions, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Source, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StateSender, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &AnimationEvent::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
