/*
 * Connects managed MonoBehaviour and ScriptableObject calls to the native script object. Nearly
 * every function first turns the wrapper into its native object, raising if that is impossible,
 * then converts its arguments and forwards to the behaviour or to the delayed-call functions.
 * Resolving the object first means that a dead behaviour raises even when the method name is null.
 * The two ScriptableObject functions differ, because there the native object is still to be made.
 */
#include "Runtime/Export/MonoBehaviourBindings.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"

// A null method name matches no delayed call and no coroutine, and schedules nothing.
namespace
{
// Asks about any pending delayed call of this behaviour, whatever its method name.
bool MonoBehaviour_IsInvokingAll(ScriptingObjectPtr self) { return IsAnyScriptInvokePending(*GetNativeSelfOrThrow<MonoBehaviour>(self)); }
void MonoBehaviour_CancelInvokeAll(ScriptingObjectPtr self) { CancelAllScriptInvokes(*GetNativeSelfOrThrow<MonoBehaviour>(self)); }

// The time and repeat rate are passed on unchecked, so their limits are up to
// ScheduleScriptInvoke.
void MonoBehaviour_InvokeDelayed(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate)
{
    MonoBehaviour* behaviour = GetNativeSelfOrThrow<MonoBehaviour>(self);
    // A named local keeps the converted text alive for both the null test and the call that uses
    // it.
    ScriptingStringMarshaller name(methodName);
    if (name.CString() != nullptr)
        ScheduleScriptInvoke(*behaviour, name.CString(), time, repeatRate);
}

void MonoBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour* behaviour = GetNativeSelfOrThrow<MonoBehaviour>(self);
    ScriptingStringMarshaller name(methodName);
    if (name.CString() != nullptr)
        CancelScriptInvoke(*behaviour, name.CString());
}

// The null test comes first in the condition, so the look-up is never handed a null name and a
// null name answers false.
bool MonoBehaviour_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour* behaviour = GetNativeSelfOrThrow<MonoBehaviour>(self);
    ScriptingStringMarshaller name(methodName);
    return name.CString() != nullptr && IsScriptInvokePending(*behaviour, name.CString());
}

// A null or destroyed object raises here instead of answering false, because the wrapper is
// resolved before the type is asked for.
bool MonoBehaviour_IsObjectMonoBehaviour(ScriptingObjectPtr object) { return IsObjectMonoBehaviour(GetNativeSelfOrThrow<Object>(object)); }

ScriptingObjectPtr MonoBehaviour_StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value)
{
    MonoBehaviour* behaviour = GetNativeSelfOrThrow<MonoBehaviour>(self);
    ScriptingStringMarshaller name(methodName);
    // Unlike the delayed-call functions, this one does not filter a null name; it hands it to the
    // behaviour together with the argument value.
    return behaviour->StartCoroutineManaged(name.CString(), value);
}

// Starts from an enumerator the caller already made, so no method name is looked up. The
// enumerator is passed on without a null check.
ScriptingObjectPtr MonoBehaviour_StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    return GetNativeSelfOrThrow<MonoBehaviour>(self)->StartCoroutineManaged2(enumerator);
}

// Stops by the enumerator object itself, the counterpart of StartCoroutineManaged2, where the
// function below takes the Coroutine object instead.
void MonoBehaviour_StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    GetNativeSelfOrThrow<MonoBehaviour>(self)->StopCoroutineFromEnumeratorManaged(routine);
}

// The managed Coroutine's first field holds the record; a null routine passes none.
void MonoBehaviour_StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    // Resolved in a statement of its own, so a dead behaviour raises before the routine is looked
    // at.
    MonoBehaviour* behaviour = GetNativeSelfOrThrow<MonoBehaviour>(self);
    // The cached pointer is untyped, and the cast is correct just for a managed Coroutine; any
    // other object here would be misread as a coroutine record.
    behaviour->StopCoroutineManaged(static_cast<Coroutine*>(GetCachedPtrFromScriptingWrapper(routine)));
}

// Stops by method name. A null name returns quietly, but still after the behaviour has been
// checked.
void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour* behaviour = GetNativeSelfOrThrow<MonoBehaviour>(self);
    ScriptingStringMarshaller name(methodName);
    if (name.CString() != nullptr)
        behaviour->StopCoroutine(name.CString());
}

void MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self) { GetNativeSelfOrThrow<MonoBehaviour>(self)->StopAllCoroutines(); }

bool MonoBehaviour_GetUseGUILayout(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<MonoBehaviour>(self)->GetUseGUILayout(); }
// The managed Boolean arrives as a 32-bit integer and ScriptingBool turns it into a C++ bool
// before it is stored.
void MonoBehaviour_SetUseGUILayout(ScriptingObjectPtr self, int32_t value) { GetNativeSelfOrThrow<MonoBehaviour>(self)->SetUseGUILayout(ScriptingBool(value)); }

ScriptingStringPtr MonoBehaviour_GetScriptClassName(ScriptingObjectPtr self)
{
    // Held in a local so that the characters and the length passed below come from the same live
    // string.
    const core::string name = GetNativeSelfOrThrow<MonoBehaviour>(self)->GetScriptClassName();
    return CreateScriptingStringWithLength(name.c_str(), static_cast<uint32_t>(name.size()));
}

// Does not resolve a native self, since an object made with new has none yet; binding one is the
// purpose of this call.
void ScriptableObject_CreateScriptableObject(ScriptingObjectPtr self) { BindScriptableObjectCreatedWithNew(self); }

// Takes a type, not an object: here the managed instance is the result, where
// CreateScriptableObject receives one that already exists.
ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return Scripting::CreateScriptableObjectWithType(type, true);
}
}

// Names carry no parameter list, and the managed name can differ from the function's, as with
// Internal_IsInvokingAll. The casts drop the signatures, so a changed parameter has to be changed
// on the managed side too.
void RegisterMonoBehaviourBindings()
{
    RegisterInternalCall("VorelEngine.MonoBehaviour::Internal_IsInvokingAll", reinterpret_cast<const void*>(&MonoBehaviour_IsInvokingAll));
    RegisterInternalCall("VorelEngine.MonoBehaviour::Internal_CancelInvokeAll", reinterpret_cast<const void*>(&MonoBehaviour_CancelInvokeAll));
    RegisterInternalCall("VorelEngine.MonoBehaviour::InvokeDelayed", reinterpret_cast<const void*>(&MonoBehaviour_InvokeDelayed));
    RegisterInternalCall("VorelEngine.MonoBehaviour::CancelInvoke", reinterpret_cast<const void*>(&MonoBehaviour_CancelInvoke));
    RegisterInternalCall("VorelEngine.MonoBehaviour::IsInvoking", reinterpret_cast<const void*>(&MonoBehaviour_IsInvoking));
    RegisterInternalCall("VorelEngine.MonoBehaviour::IsObjectMonoBehaviour", reinterpret_cast<const void*>(&MonoBehaviour_IsObjectMonoBehaviour));
    RegisterInternalCall("VorelEngine.MonoBehaviour::StartCoroutineManaged", reinterpret_cast<const void*>(&MonoBehaviour_StartCoroutineManaged));
    RegisterInternalCall("VorelEngine.MonoBehaviour::StartCoroutineManaged2", reinterpret_cast<const void*>(&MonoBehaviour_StartCoroutineManaged2));
    RegisterInternalCall("VorelEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged",
        reinterpret_cast<const void*>(&MonoBehaviour_StopCoroutineFromEnumeratorManaged));
    RegisterInternalCall("VorelEngine.MonoBehaviour::StopCoroutineManaged", reinterpret_cast<const void*>(&MonoBehaviour_StopCoroutineManaged));
    RegisterInternalCall("VorelEngine.MonoBehaviour::StopCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_StopCoroutine));
    RegisterInternalCall("VorelEngine.MonoBehaviour::StopAllCoroutines", reinterpret_cast<const void*>(&MonoBehaviour_StopAllCoroutines));
    RegisterInternalCall("VorelEngine.MonoBehaviour::get_useGUILayout", reinterpret_cast<const void*>(&MonoBehaviour_GetUseGUILayout));
    RegisterInternalCall("VorelEngine.MonoBehaviour::set_useGUILayout", reinterpret_cast<const void*>(&MonoBehaviour_SetUseGUILayout));
    RegisterInternalCall("VorelEngine.MonoBehaviour::GetScriptClassName", reinterpret_cast<const void*>(&MonoBehaviour_GetScriptClassName));
    RegisterInternalCall("VorelEngine.ScriptableObject::CreateScriptableObject", reinterpret_cast<const void*>(&ScriptableObject_CreateScriptableObject));
    RegisterInternalCall("VorelEngine.ScriptableObject::CreateScriptableObjectInstanceFromType",
        reinterpret_cast<const void*>(&ScriptableObject_CreateInstanceFromType));
}
