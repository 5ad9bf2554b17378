/*
 * Exposes part of the Animator to scripts as internal calls. The setters by name share one path:
 * resolve the native object, marshal the string, hash it, run the operation with that hash and log
 * any result other than kParameterDone. RegisterAnimatorBindings ties each function to its
 * script-side name, so a new call needs both a function and an entry there.
 */
#include "Runtime/Animation/ScriptBindings/AnimatorBindings.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"

namespace
{
// A parameter call by name: a null or dead `this` raises before anything is looked at; a
// failure the controller playables answer is logged with the parameter's name.
template<class Operation>
void SetByName(ScriptingObjectPtr self, ScriptingStringPtr name, Operation operation)
{
    Animator* animator = GetNativeSelfOrThrow<Animator>(self);
    ScriptingStringMarshaller marshalled(name);
    // text is used again for the log after the operation, so marshalled has to stay alive until
    // the end of the function.
    const char* text = marshalled.CString();
    const int32_t result = operation(*animator, HashParameterName(text));
    if (result != kParameterDone)
        animator->LogParameterError(result, text);
}

int32_t Animator_get_hasBoundPlayables(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<Animator>(self)->GetHasBoundPlayables() ? 1 : 0;
}

void Animator_SetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    SetByName(self, name, [value](Animator& animator, uint32_t id) { return animator.SetFloatString(id, value); });
}

void Animator_SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t value)
{
    // The script's bool arrives as a 32-bit integer and is reduced to exactly 0 or 1 before it is
    // passed on.
    const uint8_t flag = ScriptingBool(value) ? 1 : 0;
    SetByName(self, name, [flag](Animator& animator, uint32_t id) { return animator.SetBoolString(id, flag); });
}

void Animator_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SetByName(self, name, [](Animator& animator, uint32_t id) { return animator.SetTriggerString(id); });
}

void Animator_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SetByName(self, name, [](Animator& animator, uint32_t id) { return animator.ResetTriggerString(id); });
}
}

void RegisterAnimatorBindings()
{
    // The cast to const void* drops the signature, so the compiler cannot notice a mismatch
    // between a function's parameters and its script declaration; change both together.
    RegisterInternalCall("VorelEngine.Animator::get_hasBoundPlayables", reinterpret_cast<const void*>(&Animator_get_hasBoundPlayables));
    RegisterInternalCall("VorelEngine.Animator::SetFloatString", reinterpret_cast<const void*>(&Animator_SetFloatString));
    RegisterInternalCall("VorelEngine.Animator::SetBoolString", reinterpret_cast<const void*>(&Animator_SetBoolString));
    RegisterInternalCall("VorelEngine.Animator::SetTriggerString", reinterpret_cast<const void*>(&Animator_SetTriggerString));
    RegisterInternalCall("VorelEngine.Animator::ResetTriggerString", reinterpret_cast<const void*>(&Animator_ResetTriggerString));
}
