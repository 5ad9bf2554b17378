/*
 * Passes animator parameter changes and one query from managed code to the engine. Each method
 * hands a static function pointer and a signature text to OrvaneInternalCall, then calls the
 * function it gets back with the animator as first argument. The methods keep no parameter state
 * of their own. The class description exposes both the short setters and the String forms they
 * forward to.
 */
#include "managed/engine-api/animation/Animator.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace
{
using VorelEngine::Animator;

// These pointer types must agree with the engine's functions in argument order and width. The
// compiler cannot check that, since the two sides are joined only by a signature text.
void (*s_SetFloatString)(Animator*, OrvaneString*, float) = nullptr;
void (*s_SetBoolString)(Animator*, OrvaneString*, int32_t) = nullptr;
void (*s_SetTriggerString)(Animator*, OrvaneString*) = nullptr;
void (*s_ResetTriggerString)(Animator*, OrvaneString*) = nullptr;
bool (*s_GetHasBoundPlayables)(Animator*) = nullptr;
}

namespace VorelEngine
{
void Animator::SetFloatString(OrvaneString* name, float value)
{
    OrvaneInternalCall(s_SetFloatString, "VorelEngine.Animator::SetFloatString(System.String,System.Single)")(this, name, value);
}

void Animator::SetBoolString(OrvaneString* name, bool value)
{
    // The engine function takes a 32-bit integer here, so the flag is widened to exactly 0 or 1,
    // although the signature text says System.Boolean.
    OrvaneInternalCall(s_SetBoolString, "VorelEngine.Animator::SetBoolString(System.String,System.Boolean)")(this, name, value ? 1 : 0);
}

void Animator::SetTriggerString(OrvaneString* name)
{
    OrvaneInternalCall(s_SetTriggerString, "VorelEngine.Animator::SetTriggerString(System.String)")(this, name);
}

void Animator::ResetTriggerString(OrvaneString* name)
{
    OrvaneInternalCall(s_ResetTriggerString, "VorelEngine.Animator::ResetTriggerString(System.String)")(this, name);
}

bool Animator::get_hasBoundPlayables()
{
    return OrvaneInternalCall(s_GetHasBoundPlayables, "VorelEngine.Animator::get_hasBoundPlayables()")(this);
}
}

ORVANE_CLASS(VorelEngine::Animator, "VorelEngine", "Animator", kAnimationModule, VorelEngine::Behaviour)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // The short setters are inline in the header; taking their addresses here gives the runtime a
    // real function to call.
    ORVANE_METHOD("SetFloat", &Animator::SetFloat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetBool", &Animator::SetBool, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetTrigger", &Animator::SetTrigger, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ResetTrigger", &Animator::ResetTrigger, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFloatString", &Animator::SetFloatString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetBoolString", &Animator::SetBoolString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetTriggerString", &Animator::SetTriggerString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ResetTriggerString", &Animator::ResetTriggerString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_hasBoundPlayables", &Animator::get_hasBoundPlayables, kOrvaneInstance, kOrvaneNotVirtual);
}
