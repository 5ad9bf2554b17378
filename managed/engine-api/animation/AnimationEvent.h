#pragma once
// The record the engine fills, field by field, when it hands an animation event to a script.
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
// The playing state's information, copied from the engine's nine 32-bit words.
struct AnimatorStateInfo
{
    int32_t m_Words[9];
};
static_assert(sizeof(AnimatorStateInfo) == 36, "nine words");

// A transition's information. The animation module's class table looks it up; nothing in this
// system fills one, so it carries no fields.
struct AnimatorTransitionInfo
{
};

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID;  // 0 when the clip does not exist
    float m_Weight;
};
static_assert(sizeof(AnimatorClipInfo) == 8, "id and weight");

struct AnimationEvent : OrvaneObject
{
    float m_Time;
    OrvaneString* m_FunctionName;
    OrvaneString* m_StringParameter;
    Object* m_ObjectReferenceParameter;  // may be null
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source;                 // 0 none, 1 a legacy animation state, 2 an animator
    OrvaneObject* m_StateSender;      // the legacy state that fired it; may be null
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;

    // Empty, never null, texts; everything else zero.
    void ctor();
};
}
