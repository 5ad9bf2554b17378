/*
 * Implements the engine side of managed calls that add components, pick scripts for scriptable
 * objects, and create or release native objects. Adding a component resolves the managed type to a
 * class, then takes either a script path, which makes a missing script asset first, or a native
 * path, which finds the engine type by name. Disposing a culling group destroys it directly, while
 * its finalizer entry queues the same dispose for the main thread, so the group stays alive until
 * that queue runs.
 */
#include "Runtime/Scripting/Objects/ScriptingObjectOperations.h"

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Misc/Loading/AsyncOperation.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"

namespace
{
constexpr int32_t kAwakeFromScriptMode = 4;

MonoScript* FindScriptForClass(ScriptingClassPtr klass)
{
    // Without a manager no script counts as known, which callers see as the same null as for a
    // class without a script asset.
    MonoManager* manager = GetMonoManager();
    return manager != nullptr ? FindMonoScriptForClass(manager->m_Scripts, klass) : nullptr;
}

Component* AddScriptComponent(GameObject& gameObject, ScriptingClassPtr klass, core::string& error)
{
    // The asset is made before the component is added, so that the class already has its script
    // when the behaviour is created.
    if (FindScriptForClass(klass) == nullptr)
        CreateMonoScriptForClass(klass);
    return AddComponentByType(gameObject, &MonoBehaviour::s_TypeRecord, klass, &error);
}

// Has the signature of a queue job; the untyped pointer must be the CullingGroup that
// FinalizerFailure scheduled.
void DisposeOnMainThread(void* group)
{
    CullingGroup_Bindings::Dispose(static_cast<CullingGroup*>(group));
}
}

GameObject* CreateGameObjectForScript(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

ScriptingObjectPtr MonoAddComponentWithType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    // Kept as an id, because the game object may be gone by the time an error is logged below.
    const InstanceID gameObjectID = gameObject.GetInstanceID();
    ScriptingClassPtr klass = systemType != nullptr ? GetScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        LogFormatted(kLogModeScriptingWarning, gameObjectID, __LINE__, "AddComponent asking for invalid type");
        return nullptr;
    }
    ScriptingClassPtr monoBehaviourClass = GetCoreScriptingClasses().Class(kCoreMonoBehaviour);
    // Matches this one class only; classes derived from it go on to the script branch.
    if (klass == monoBehaviourClass)
    {
        LogFormatted(kLogModeError, gameObjectID, __LINE__, "AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it instead.");
        return nullptr;
    }
    core::string error;
    Component* component = nullptr;
    // If the MonoBehaviour class is not available, every class is treated as a native one.
    if (monoBehaviourClass != nullptr && ScriptingClassHasParent(klass, monoBehaviourClass))
    {
        component = AddScriptComponent(gameObject, klass, error);
    }
    else
    {
        // The lookup uses the class name without its namespace: OperationScripts.Unrelated is
        // searched as "Unrelated".
        const TypeRecord* type = FindTypeByName(GetScriptingClassName(klass), 0);
        if (type == nullptr)
        {
            LogFormatted(kLogModeScriptingWarning, gameObjectID, __LINE__, "AddComponent asking for \"%s\" which is not a Vorel engine type.", GetScriptingClassName(klass));
            return nullptr;
        }
        component = AddComponentByType(gameObject, type, nullptr, &error);
    }
    if (component != nullptr)
        return GetOrCreateScriptingWrapper(component);
    // A failure that leaves no error text returns null without a log entry.
    if (!error.empty())
    {
        // An id that no longer resolves is replaced by 0, so the log entry does not point at a
        // destroyed object.
        const InstanceID context = Object::IDToPointer(gameObjectID) != nullptr ? gameObjectID : 0;
        LogFormatted(kLogModeLog, context, __LINE__, "%s", error.c_str());
    }
    return nullptr;
}

MonoScript* GetScriptForScriptableObjectClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Instance couldn't be created because type was null.");
        return nullptr;
    }
    MonoScript* script = FindScriptForClass(klass);
    if (script == nullptr)
        return nullptr;
    const char* name = GetScriptingClassName(klass);
    // A script without a cache counts as not initialized; it then fails the test below and ends in
    // the message about deriving from ScriptableObject.
    const int32_t type = script->GetScriptCache() != nullptr ? script->GetScriptType() : kScriptTypeNotInitialized;
    if (script->GetScriptCache() != nullptr && IsScriptTypeUsable(type))
    {
        // A usable type alone is not enough: with no managed class behind the script there is
        // nothing to instantiate, which is reported as a compile problem.
        if (script->GetScriptClass() != nullptr)
            return script;
        LogFormatted(kLogModeError, 0, __LINE__, "Instance of %s couldn't be created. All script needs to successfully compile first!", name);
        return nullptr;
    }
    if (type == kScriptTypeClassIsAbstract)
        LogFormatted(kLogModeError, 0, __LINE__, "Can not create instance of abstract class '%s'.", name);
    else
        LogFormatted(kLogModeError, 0, __LINE__, "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name);
    return nullptr;
}

// The resets come first, so AwakeFromLoad sees the default values and not whatever the object held
// before.
void ResetAndAwakeObject(Object& object, bool awake)
{
    object.Reset();
    object.ResetDefaults();
    if (awake)
        object.AwakeFromLoad(kAwakeFromScriptMode);
}

ScriptingArrayPtr GetRequiredComponentsOfClass(ScriptingClassPtr klass)
{
    const ManagedAttributeManager* attributes = GetManagedAttributeManager();
    return attributes != nullptr ? attributes->GetRequiredComponents(klass) : nullptr;
}

namespace CullingGroup_Bindings
{
void Dispose(CullingGroup* group)
{
    CullingGroup::Destroy(group);
}

void FinalizerFailure(CullingGroup* group)
{
    // Logged before the null check, so a finalizer with no group still leaves a message.
    LogFormatted(kLogModeError, 0, __LINE__, "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash.");
    if (group == nullptr)
        return;
    // Without the job system no frame runs, so nothing on the main thread can use the group.
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue == nullptr)
    {
        Dispose(group);
        return;
    }
    queue->ScheduleMainThreadJob(DisposeOnMainThread, group);
}
}

namespace
{
// A culling group whose record is gone raises ArgumentNullException "_vorel_self".
void CullingGroup_DisposeInternal(ScriptingObjectPtr self) { CullingGroup_Bindings::Dispose(GetPointerHolderSelfOrThrow<CullingGroup>(self)); }
void CullingGroup_FinalizerFailure(ScriptingObjectPtr self) { CullingGroup_Bindings::FinalizerFailure(GetPointerHolderSelfOrThrow<CullingGroup>(self)); }
}

void RegisterCullingGroupBindings()
{
    // Managed code is bound by these exact strings, so renaming the managed class or method
    // requires the same change here.
    RegisterInternalCall("VorelEngine.CullingGroup::DisposeInternal", reinterpret_cast<const void*>(&CullingGroup_DisposeInternal));
    RegisterInternalCall("VorelEngine.CullingGroup::FinalizerFailure", reinterpret_cast<const void*>(&CullingGroup_FinalizerFailure));
}

namespace Gradient_Bindings
{
Gradient* Init()
{
    return NewObjectWithLabel<Gradient>(kMemNewDelete);
}

void Cleanup(Gradient* gradient)
{
    // The label has to be the one Init allocated with. Null is accepted.
    DeleteObjectWithLabel(gradient, kMemNewDelete);
}
}

namespace AsyncOperation_Bindings
{
void InternalDestroy(AsyncOperation* operation)
{
    AsyncOperationInternalDestroy(operation);
}
}

namespace Application_Bindings
{
const char* GetVorelVersion()
{
    return EngineVersionString();
}
}
