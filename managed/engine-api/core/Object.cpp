#include "managed/engine-api/EngineObjects.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
constexpr int32_t kVorelExceptionHResult = static_cast<int32_t>(0x80004003u);

OrvaneString* (*s_GetName)(VorelEngine::Object*) = nullptr;
void (*s_SetName)(VorelEngine::Object*, OrvaneString*) = nullptr;
void (*s_SetHideFlags)(VorelEngine::Object*, int32_t) = nullptr;
OrvaneString* (*s_ToString)(VorelEngine::Object*) = nullptr;
VorelEngine::Object* (*s_FindObjectFromInstanceID)(int32_t) = nullptr;
VorelEngine::Object* (*s_CloneSingle)(VorelEngine::Object*) = nullptr;
VorelEngine::Object* (*s_InstantiateSingle)(VorelEngine::Object*, VorelEngine::Vector3*, VorelEngine::Quaternion*) = nullptr;
void (*s_Destroy)(VorelEngine::Object*, float) = nullptr;
void (*s_DestroyImmediate)(VorelEngine::Object*, int32_t) = nullptr;
void (*s_DontDestroyOnLoad)(VorelEngine::Object*) = nullptr;

constexpr const char* kInstantiateNull = "The Object you want to instantiate is null.";
constexpr const char* kScriptableWithPose = "Cannot instantiate a ScriptableObject with a position and rotation";
constexpr const char* kCloneDestroyed = "Instantiate failed because the clone was destroyed during creation. This can happen if DestroyImmediate is called in MonoBehaviour.Awake.";
}

namespace VorelEngine
{
VorelException* VorelException::Create(OrvaneString* message)
{
    auto* exception = static_cast<VorelException*>(OrvaneCreateException(OrvaneClassOf<VorelException>(), nullptr));
    exception->_message = message;
    exception->_HResult = kVorelExceptionHResult;
    return exception;
}

void VorelException::Raise(const char* message)
{
    auto* exception = static_cast<VorelException*>(OrvaneCreateException(OrvaneClassOf<VorelException>(), message));
    exception->_HResult = kVorelExceptionHResult;
    OrvaneRaise(exception);
}

bool Object::CompareBaseObjects(Object* a, Object* b)
{
    if (a == nullptr && b == nullptr)
        return true;
    if (b == nullptr)
        return !IsNativeObjectAlive(a);
    if (a == nullptr)
        return !IsNativeObjectAlive(b);
    return a == b;
}

bool Object::IsNativeObjectAlive(Object* object)
{
    if (object == nullptr)
        OrvaneRaiseNullReference();
    return object->m_CachedPtr != nullptr;
}

bool Object::Equals(OrvaneObject* other)
{
    Object* otherObject = OrvaneAs<Object>(other);
    if (other != nullptr && otherObject == nullptr)
        return false;
    return CompareBaseObjects(this, otherObject);
}

// The identity hash, so a wrapper keeps its hash when its native object goes.
int32_t Object::GetHashCode() { return System::Object_GetHashCode(this); }

OrvaneString* Object::ToString() { return OrvaneInternalCall(s_ToString, "VorelEngine.Object::ToString(VorelEngine.Object)")(this); }
OrvaneString* Object::get_name() { return OrvaneInternalCall(s_GetName, "VorelEngine.Object::GetName(VorelEngine.Object)")(this); }

void Object::set_name(OrvaneString* value)
{
    OrvaneInternalCall(s_SetName, "VorelEngine.Object::SetName(VorelEngine.Object,System.String)")(this, value);
}

void Object::set_hideFlags(HideFlags value)
{
    OrvaneInternalCall(s_SetHideFlags, "VorelEngine.Object::set_hideFlags(VorelEngine.HideFlags)")(this, value);
}

Object* Object::FindObjectFromInstanceID(int32_t instanceID)
{
    return OrvaneInternalCall(s_FindObjectFromInstanceID, "VorelEngine.Object::FindObjectFromInstanceID(System.Int32)")(instanceID);
}

void Object::CheckNullArgument(OrvaneObject* argument, const char* message)
{
    if (argument == nullptr)
        System::RaiseNew<System::ArgumentException>(message);
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    CheckNullArgument(original, kInstantiateNull);
    if (OrvaneIsInstance(original, OrvaneClassOf<ScriptableObject>()))
        System::RaiseNew<System::ArgumentException>(kScriptableWithPose);
    Object* clone = Internal_InstantiateSingle(original, position, rotation);
    RequireLiveClone(clone);
    return clone;
}

Object* Object::Internal_InstantiateSingle(Object* original, Vector3 position, Quaternion rotation)
{
    return OrvaneInternalCall(s_InstantiateSingle,
        "VorelEngine.Object::Internal_InstantiateSingle_Injected(VorelEngine.Object,VorelEngine.Vector3&,VorelEngine.Quaternion&)")(
        original, &position, &rotation);
}

Object* Object::Internal_CloneSingle(Object* original)
{
    return OrvaneInternalCall(s_CloneSingle, "VorelEngine.Object::Internal_CloneSingle(VorelEngine.Object)")(original);
}

Object* Object::CloneForInstantiate(Object* original)
{
    CheckNullArgument(original, kInstantiateNull);
    return Internal_CloneSingle(original);
}

void Object::RequireLiveClone(Object* clone)
{
    if (CompareBaseObjects(clone, nullptr))
        VorelException::Raise(kCloneDestroyed);
}

void Object::Destroy(Object* object, float delay)
{
    OrvaneInternalCall(s_Destroy, "VorelEngine.Object::Destroy(VorelEngine.Object,System.Single)")(object, delay);
}

void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets)
{
    OrvaneInternalCall(s_DestroyImmediate, "VorelEngine.Object::DestroyImmediate(VorelEngine.Object,System.Boolean)")(
        object, allowDestroyingAssets ? 1 : 0);
}

void Object::DontDestroyOnLoad(Object* target)
{
    OrvaneInternalCall(s_DontDestroyOnLoad, "VorelEngine.Object::DontDestroyOnLoad(VorelEngine.Object)")(target);
}
}

ORVANE_CLASS(VorelEngine::VorelException, "VorelEngine", "VorelException", kCoreModule, System::Exception) {}

ORVANE_CLASS(VorelEngine::FailedToLoadScriptObject, "VorelEngine", "FailedToLoadScriptObject", kCoreModule, VorelEngine::Object) {}

ORVANE_CLASS(VorelEngine::Object, "VorelEngine", "Object", kCoreModule, System::Object)
{
    ORVANE_FIELD(m_CachedPtr, kOrvaneFieldPrivate);
    ORVANE_METHOD("Equals", &VorelEngine::Object::Equals, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("GetHashCode", &VorelEngine::Object::GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
    ORVANE_METHOD("ToString", &VorelEngine::Object::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("get_name", &VorelEngine::Object::get_name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_name", &VorelEngine::Object::set_name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Equality", &VorelEngine::Object::op_Equality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &VorelEngine::Object::op_Inequality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Implicit", &VorelEngine::Object::op_Implicit, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FindObjectFromInstanceID", &VorelEngine::Object::FindObjectFromInstanceID, kOrvaneStatic, kOrvaneNotVirtual);
}
