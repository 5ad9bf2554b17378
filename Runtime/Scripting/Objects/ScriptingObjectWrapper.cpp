/*
 * Pairs native engine objects with the managed objects that scripts see. The link runs both ways:
 * the wrapper's cached pointer leads to the native object, and the object's managed handle leads
 * back to the wrapper. A request tries the live wrapper first, then picks a managed class,
 * allocates an instance and binds it under the object-creation lock. Scriptable objects start from
 * a new MonoBehaviour, which creates or adopts the script instance. Further helpers give peers to
 * plain native records and map managed classes back to native types.
 */
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"

#include <cstring>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/Objects/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
// Mode of the awake that follows creating a scriptable object.
constexpr int32_t kScriptableObjectAwakeMode = 4;

// Holds the object-creation lock for a scope, so each return path of the function that declares it
// unlocks. A copy would unlock a second time, hence the deleted copy operations.
struct ObjectCreationLock
{
    ObjectCreationLock() { Object::LockObjectCreation(); }
    ~ObjectCreationLock() { Object::UnlockObjectCreation(); }
    ObjectCreationLock(const ObjectCreationLock&) = delete;
    ObjectCreationLock& operator=(const ObjectCreationLock&) = delete;
};

// The managed class of the object's type or of its nearest base; the root type is never asked.
ScriptingClassPtr FindWrapperClass(const Object& object)
{
    const ScriptingComponentQueries& queries = GetScriptingComponentQueries();
    for (const TypeRecord* type = object.GetTypeRecord(); type != nullptr && type != &Object::s_TypeRecord; type = type->base)
    {
        if (ScriptingClassPtr klass = queries.getClassForNativeType(type))
            return klass;
    }
    return nullptr;
}

// Both resets come before the awake call, so awake starts from default values and its own changes
// are not reset afterwards.
void ResetAndAwake(Object& object)
{
    object.Reset();
    object.ResetDefaults();
    object.AwakeFromLoad(kScriptableObjectAwakeMode);
}

// A new native half for a scriptable object: a behaviour without a game object, with an id.
MonoBehaviour* ProduceScriptableBehaviour()
{
    Object* produced = Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    return static_cast<MonoBehaviour*>(produced);
}
}

ScriptingObjectPtr GetLiveScriptingWrapper(const Object& object)
{
    return GetScriptingGCHandleTarget(object.GetManagedHandle());
}

int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    const Object* object = static_cast<const Object*>(GetCachedPtrFromScriptingWrapper(wrapper));
    return object == nullptr ? 0 : object->GetInstanceID();
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    ObjectCreationLock lock;
    // Another thread may have bound a wrapper since the caller last looked, so the check is
    // repeated under the lock. The losing wrapper stays unbound, and the caller must go on with
    // the returned one.
    if (ScriptingObjectPtr live = GetLiveScriptingWrapper(*object))
        return live;
    SetCachedPtrOnScriptingWrapper(wrapper, object);
    object->SetCachedManagedWrapper(wrapper);
    return wrapper;
}

ScriptingObjectPtr CreateScriptingWrapperForObject(ScriptingClassPtr klass, Object* object)
{
    ScriptingObjectPtr wrapper = CreateScriptingObject(klass);
    if (wrapper == nullptr)
        return nullptr;
    return ConnectScriptingWrapperToObject(wrapper, object);
}

ScriptingObjectPtr CreateScriptingWrapperForObjectAndConstruct(ScriptingClassPtr klass, Object* object, ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr wrapper = CreateScriptingWrapperForObject(klass, object);
    if (wrapper == nullptr)
        return nullptr;
    OrvaneObject* thrown = nullptr;
    orvane_runtime_object_init(reinterpret_cast<OrvaneObject*>(wrapper), &thrown);
    // A constructor that succeeds leaves null here, and one that throws still gets its wrapper
    // returned. If no wrapper could be made, the early return has left the caller's variable
    // untouched.
    if (exception != nullptr)
        *exception = reinterpret_cast<ScriptingExceptionPtr>(thrown);
    return wrapper;
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // This comes before the script test below, so a MonoBehaviour that already has its instance
    // still answers it.
    if (ScriptingObjectPtr live = GetLiveScriptingWrapper(*object))
        return live;
    // A script component's managed instance is made by the component itself, never here.
    if (object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        return nullptr;
    ScriptingClassPtr klass = FindWrapperClass(*object);
    return klass == nullptr ? nullptr : CreateScriptingWrapperForObject(klass, object);
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(Object::IDToPointer(instanceID));
}

ScriptingObjectPtr CreateScriptingObjectAndConstructLogged(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = CreateScriptingObjectAndConstruct(klass, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, nullptr, true);
    return object;
}

void RunScriptingConstructorLogged(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    OrvaneObject* thrown = nullptr;
    orvane_runtime_object_init(reinterpret_cast<OrvaneObject*>(object), &thrown);
    if (thrown != nullptr)
        LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(thrown), 0, nullptr, true);
}

ScriptingObjectPtr GetOrCreateScriptingPeer(ScriptingGCHandle* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (record->handle != -1)
    {
        if (ScriptingObjectPtr live = GetScriptingGCHandleTarget(*record))
            return live;
        // The handle has outlived its target, so it is freed before the record takes a new one.
        GCHandle::Release(*record);
    }
    ScriptingObjectPtr peer = CreateScriptingObject(klass);
    if (peer == nullptr)
        return nullptr;
    // From here the record keeps the peer alive, and the peer's cached pointer leads back to the
    // record. No constructor has run on the peer.
    GCHandle::AcquireStrong(*record, peer);
    SetCachedPtrOnScriptingWrapper(peer, record);
    return peer;
}

const TypeRecord* FindNativeTypeForScriptingClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr objectClass = core.Class(kCoreObject);
    if (klass == nullptr || objectClass == nullptr || !IsScriptingClassSubclassOf(klass, objectClass))
        return nullptr;
    const bool isScript = IsScriptingClassSubclassOf(klass, core.Class(kCoreMonoBehaviour)) || IsScriptingClassSubclassOf(klass, core.Class(kCoreScriptableObject));
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
    {
        const char* name = GetScriptingClassName(current);
        // Scriptable objects have a MonoBehaviour as their native half, so the look-up is
        // redirected. The namespace test leaves a user's class of the same name alone.
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(GetScriptingClassNamespace(current), "VorelEngine") == 0)
            name = "MonoBehaviour";
        const TypeRecord* type = FindTypeByName(name, 0);
        // Names can collide: a script called Camera finds the engine's Camera type, which does not
        // derive from MonoBehaviour although isScript is true, so the walk goes on to the parent
        // class.
        if (type != nullptr && type->IsDerivedFrom(&MonoBehaviour::s_TypeRecord) == isScript)
            return type;
        if (current == objectClass)
            return nullptr;
    }
    return nullptr;
}

namespace Scripting
{
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemType, bool awake)
{
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = ProduceScriptableBehaviour();
    if (behaviour == nullptr)
        return nullptr;
    // No managed instance is passed in here, while BindScriptableObjectCreatedWithNew hands over
    // an existing one. The result is read back through the object's handle at the end.
    behaviour->CreateScriptInstance(klass, nullptr, nullptr);
    if (awake)
        ResetAndAwake(*behaviour);
    return GetLiveScriptingWrapper(*behaviour);
}
}

void BindScriptableObjectCreatedWithNew(ScriptingObjectPtr managed)
{
    // A cached pointer that is already set means the object has its native half; a second
    // behaviour must not be made for it.
    if (managed == nullptr || GetCachedPtrFromScriptingWrapper(managed) != nullptr)
        return;
    ScriptingClassPtr klass = GetScriptingObjectClass(managed);
    const char* nameSpace = GetScriptingClassNamespace(klass);
    const char* name = GetScriptingClassName(klass);
    // The dot is printed only for a class with a namespace: Game and Item give Game.Item, an empty
    // namespace gives just Item.
    LogFormatted(kLogModeScriptingWarning, 0, 0, "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
        nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    MonoBehaviour* behaviour = ProduceScriptableBehaviour();
    if (behaviour == nullptr)
        return;
    behaviour->CreateScriptInstance(klass, managed, nullptr);
    ResetAndAwake(*behaviour);
}
