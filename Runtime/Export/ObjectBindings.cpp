/*
 * Implements the managed Object calls on top of native objects, which can be destroyed while their
 * managed wrappers live on. The functions differ in how they meet such a wrapper: naming, hide
 * flags, cloning and scene persistence resolve the native object and raise if it is gone, while
 * description and destruction go by instance id or cached pointer and do not raise at that step.
 * Strings and wrappers are converted at the edges, and the work itself is done by the engine
 * functions called in between.
 */
#include "Runtime/Export/ObjectBindings.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingMessaging.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"

namespace
{
// "Name (Namespace.Class)": a script object's own class, else the engine class's name.
core::string DescribeObject(const Object& object)
{
    core::string className(kMemString);
    // Script objects share one native type, so its type record could not tell one script class
    // from another; the script's own class name is asked for instead.
    if (object.IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        className = static_cast<const MonoBehaviour&>(object).GetScriptFullClassName();
    else
    {
        // Engine classes have no stored namespace here, so it is put in front: a game object named
        // Crate reads "Crate (VorelEngine.GameObject)".
        className = "VorelEngine.";
        className += object.GetTypeRecord()->className;
    }
    core::string text(kMemString);
    text = object.GetName();
    text += " (";
    text += className;
    text += ")";
    return text;
}

ScriptingStringPtr Object_ToString(ScriptingObjectPtr object)
{
    // Looks up by instance id, so a destroyed object finds nothing and is described as "null"
    // where GetName would raise.
    Object* native = Object::IDToPointer(GetInstanceIDFromScriptingWrapper(object));
    if (native == nullptr)
        return CreateScriptingString("null");
    const core::string text = DescribeObject(*native);
    return CreateScriptingStringWithLength(text.c_str(), static_cast<uint32_t>(text.size()));
}

ScriptingStringPtr Object_GetName(ScriptingObjectPtr object)
{
    return CreateScriptingString(GetNativeSelfOrThrow<Object>(object)->GetName());
}

void Object_SetName(ScriptingObjectPtr object, ScriptingStringPtr name)
{
    // The object is checked before the name is converted, so a dead one raises with no marshaller
    // alive.
    Object* native = GetNativeSelfOrThrow<Object>(object);
    ScriptingStringMarshaller marshalledName(name);
    // The pointer belongs to the marshaller's string, so the marshaller has to outlive the call.
    native->SetName(marshalledName.EngineString().c_str());
}

void Object_SetHideFlags(ScriptingObjectPtr self, int32_t flags)
{
    // The flags are a bit set; the cast to unsigned keeps the same bits, including the top one.
    GetNativeSelfOrThrow<Object>(self)->SetHideFlags(static_cast<uint32_t>(flags));
}

ScriptingObjectPtr Object_FindObjectFromInstanceID(int32_t instanceID)
{
    return GetScriptingWrapperForInstanceID(instanceID);
}

ScriptingObjectPtr Object_CloneSingle(ScriptingObjectPtr original)
{
    // The original has to be alive, but its wrapper is not reused: the result is the wrapper of
    // the new native object.
    return GetOrCreateScriptingWrapper(CloneObject(GetNativeSelfOrThrow<Object>(original)));
}

// Position and rotation are read through the pointers without a null check, so the managed side
// has to pass both.
ScriptingObjectPtr Object_InstantiateSingle(ScriptingObjectPtr original, const Vector3f* position, const Quaternionf* rotation)
{
    Object* source = GetNativeSelfOrThrow<Object>(original);
    return GetOrCreateScriptingWrapper(InstantiateObject(source, *position, *rotation));
}

void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    // Passes the id and not a pointer, so the request itself holds no address that could go stale
    // during the delay.
    Scripting::DestroyObjectFromScripting(GetInstanceIDFromScriptingWrapper(object), delay);
}

void Object_DestroyImmediate(ScriptingObjectPtr object, int32_t allowDestroyingAssets)
{
    // Reads the cached pointer directly, so a wrapper without a native object does not raise at
    // this point; the pointer is handed on as it is.
    Object* native = static_cast<Object*>(GetCachedPtrFromScriptingWrapper(object));
    Scripting::DestroyObjectFromScriptingImmediate(native, ScriptingBool(allowDestroyingAssets));
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    GetSceneManager().DontDestroyOnLoad(GetNativeSelfOrThrow<Object>(target));
}
}

// The names are registered without parameter lists. The InstantiateSingle entry needs its
// _Injected suffix, as the managed side asks for it under that name.
void RegisterObjectBindings()
{
    RegisterInternalCall("VorelEngine.Object::ToString", reinterpret_cast<const void*>(&Object_ToString));
    RegisterInternalCall("VorelEngine.Object::GetName", reinterpret_cast<const void*>(&Object_GetName));
    RegisterInternalCall("VorelEngine.Object::SetName", reinterpret_cast<const void*>(&Object_SetName));
    RegisterInternalCall("VorelEngine.Object::set_hideFlags", reinterpret_cast<const void*>(&Object_SetHideFlags));
    RegisterInternalCall("VorelEngine.Object::FindObjectFromInstanceID", reinterpret_cast<const void*>(&Object_FindObjectFromInstanceID));
    RegisterInternalCall("VorelEngine.Object::Internal_CloneSingle", reinterpret_cast<const void*>(&Object_CloneSingle));
    RegisterInternalCall("VorelEngine.Object::Internal_InstantiateSingle_Injected", reinterpret_cast<const void*>(&Object_InstantiateSingle));
    RegisterInternalCall("VorelEngine.Object::Destroy", reinterpret_cast<const void*>(&Object_Destroy));
    RegisterInternalCall("VorelEngine.Object::DestroyImmediate", reinterpret_cast<const void*>(&Object_DestroyImmediate));
    RegisterInternalCall("VorelEngine.Object::DontDestroyOnLoad", reinterpret_cast<const void*>(&Object_DontDestroyOnLoad));
}
