/*
 * Binds a native component to an instance of a script class and turns engine events into calls on
 * that instance. Setting a script retains a class cache, and the method slots in it decide which
 * update lists, GUI list, messages and image effects the behaviour takes part in. Joining the
 * managers queues the start call, then runs awake and the enable method; the update, GUI and image
 * paths run start themselves if it is still due. A script callback may destroy, rebind or disable
 * the behaviour, so an instance id read beforehand is used to look it up again before the next
 * step. Without a managed instance the object stays a plain component that keeps its name and
 * script reference.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include "Modules/Audio/Public/IAudio.h"
#include "Modules/IMGUI/BehaviourGUIState.h"
#include "Modules/IMGUI/IIMGUI.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/IPhysics.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/Objects/ScriptingComponentQueries.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord MonoBehaviour::s_TypeRecord {};

namespace
{
enum : int32_t
{
    // Runs in the first fixed-update, start-up or dynamic-frame delayed-call step that comes.
    kStartOnceMode = kDelayedFixedStep | kDelayedDynamicStep | kDelayedStartupStep,
    // A bit of the mode given to AwakeFromLoad. When it is set, an active behaviour first gets its
    // kDidApplyAnimationProperties method called.
    kAwakeFromAnimationMode = 0x10,
};
constexpr float kDueAtOnce = -10.0f;

// Installed by address in InitializeClass, so it needs static storage. It starts as a copy of the
// table in force, which keeps the entries that are not replaced there.
ScriptingComponentQueries s_Queries {};
// The table in force before InitializeClass; CleanupClass puts it back.
const ScriptingComponentQueries* s_PreviousQueries = nullptr;

// Whether the behaviour of id is still this one: script code may destroy it in any callback.
bool StillExists(const MonoBehaviour* behaviour, InstanceID id)
{
    // The pointer is only compared, never dereferenced, so it may already dangle. That is why the
    // id has to be read before the callback and passed in.
    return Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) == behaviour;
}

// Stricter than StillExists: the managed instance must also still belong to the behaviour.
// Existence is tested first because the second test reads members.
bool StillBound(const MonoBehaviour* behaviour, InstanceID id)
{
    return StillExists(behaviour, id) && behaviour->IsInstanceStillBound();
}

// These small functions give member calls the plain function signatures that the entries of
// s_Queries need.
ScriptingClassPtr QueryScriptClass(const MonoBehaviour& behaviour) { return GetBehaviourScriptClass(behaviour); }
bool QueryHasInstance(const MonoBehaviour& behaviour) { return behaviour.GetInstance() != nullptr; }
bool QueryBeingDestroyed(const MonoBehaviour& behaviour) { return behaviour.IsBeingDestroyed(); }
// The result of DisableBeforeUnload is dropped here, so users of the table cannot learn whether
// the behaviour survived its disable methods.
void QueryDisableBeforeUnload(MonoBehaviour& behaviour) { behaviour.DisableBeforeUnload(); }
ScriptingClassPtr QueryClassOfScript(const MonoScript& script) { return script.GetScriptClass(); }

// The managed class that wraps objects of the native type, from the scripting manager's table.
ScriptingClassPtr QueryClassForNativeType(const TypeRecord* type)
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->GetClassForNativeType(type) : nullptr;
}

ScriptingClassPtr QueryParentTypeDisallowingMultipleInclusion(ScriptingClassPtr scriptClass)
{
    const ManagedAttributeManager* attributes = GetManagedAttributeManager();
    return attributes != nullptr ? attributes->GetParentTypeDisallowingMultipleInclusion(scriptClass) : nullptr;
}

// A script asset takes precedence and the class is then ignored. The null instance in the other
// branch makes the behaviour construct its own managed object.
void QuerySetScript(MonoBehaviour& behaviour, MonoScript* script, ScriptingClassPtr scriptClass)
{
    if (script != nullptr)
        behaviour.SetScript(script->GetInstanceID());
    else
        behaviour.SetScriptFromClass(scriptClass, nullptr);
}

// Finds only a script that is already in memory. The name getters use it, and they also run while
// log messages are being built, where a load would be an unwelcome side effect.
MonoScript* LoadedScript(InstanceID id)
{
    Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
    return object != nullptr && object->IsDerivedFrom(&MonoScript::s_TypeRecord) ? static_cast<MonoScript*>(object) : nullptr;
}

// Does not ask for kIDToPointerNoLoad, unlike LoadedScript. Id 0 stands for no script and gives
// null without a look-up, as does an id that names an object of another type.
MonoScript* ResolveScript(InstanceID id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(&MonoScript::s_TypeRecord) ? static_cast<MonoScript*>(object) : nullptr;
}

// The receiver must have been an Object pointer before it became void*, since the cast back makes
// no adjustment for base classes.
MonoBehaviour* AsMonoBehaviour(void* receiver)
{
    Object* object = static_cast<Object*>(receiver);
    return IsObjectMonoBehaviour(object) ? static_cast<MonoBehaviour*>(object) : nullptr;
}

// The managed argument of a message; false when the message must not be delivered.
bool AddMessageArgument(const MonoBehaviour& behaviour, ScriptingMethodPtr method, const MessageData& data, ScriptingInvocation& invocation)
{
    // A method without a parameter ignores what the message carries.
    if (GetScriptingMethodParameterCount(method) == 0)
        return true;
    // The address of the type record tells how to read the payload. A bool travels as an int32_t,
    // and a type not named below is read as an Object pointer and passed as its managed wrapper.
    const TypeRecord* type = data.type;
    if (type == &PlainTypes::Int)
        invocation.arguments.AddInt(data.GetData<int32_t>());
    else if (type == &PlainTypes::Float)
        invocation.arguments.AddFloat(data.GetData<float>());
    else if (type == &PlainTypes::Bool)
        invocation.arguments.AddBoolean(data.GetData<int32_t>() != 0);
    else if (type == &PlainTypes::Collision)
    {
        // The physics module turns the collision record into the managed object; without it the
        // handler gets null.
        IPhysics* physics = GetIPhysics();
        const Collision* record = data.GetData<const Collision*>();
        invocation.arguments.AddObject(physics != nullptr && record != nullptr ? physics->CreateManagedCollision(*record) : nullptr);
    }
    else if (type == &PlainTypes::Collision2D)
        invocation.arguments.AddObject(nullptr);  // no 2D physics module makes managed collisions
    else if (type == &PlainTypes::MonoObject)
    {
        ScriptingObjectPtr object = data.scriptingObject;
        ScriptingClassPtr expected = GetScriptingClassFromType(GetScriptingMethodParameterType(method, 0));
        // The quick comparison with the exact class comes first, then the walk up the bases. A
        // null object, or a parameter whose class cannot be found, skips the check and is passed
        // on. For example, a handler that takes class A gets an A or a subclass of A; an unrelated
        // B is logged and refused.
        if (object != nullptr && expected != nullptr && GetScriptingObjectClass(object) != expected && !IsScriptingClassSubclassOf(GetScriptingObjectClass(object), expected))
        {
            LogFormatted(kLogModeError, behaviour.GetInstanceID(), __LINE__, "%s couldn't be called because the expected parameter %s doesn't match %s.",
                GetScriptingMethodName(method), GetScriptingClassName(expected), GetScriptingClassName(GetScriptingObjectClass(object)));
            return false;
        }
        invocation.arguments.AddObject(object);
    }
    else if (type != nullptr)
        invocation.arguments.AddObject(GetOrCreateScriptingWrapper(data.GetData<Object*>()));
    return true;
}

// Element type codes of method parameters and of boxed arguments.
enum : int32_t
{
    // AddInvokeArgument treats the codes from here to kKindDouble, 0x02 to 0x0d, as one range of
    // primitives. Strings, value types and classes lie above it.
    kKindFirstPrimitive = 0x02,
    kKindInt32 = 0x08,
    kKindSingle = 0x0c,
    kKindDouble = 0x0d,
    kKindString = 0x0e,
    kKindValueType = 0x11,
    kKindClass = 0x12,
    kKindObject = 0x1c,
};

// Looks at the class the object really has, so a boxed int gives kKindInt32 whatever the parameter
// is declared as.
int32_t KindOfObject(ScriptingObjectPtr object)
{
    return GetScriptingTypeKind(GetScriptingClassType(GetScriptingObjectClass(object)));
}

// The kind must have passed IsConvertibleNumberKind, since anything but double and float is read
// as a 32-bit int. A double holds each int32_t and float exactly, so nothing is lost at this
// stage.
double NumberOf(const void* value, int32_t kind)
{
    if (kind == kKindDouble)
        return *static_cast<const double*>(value);
    if (kind == kKindSingle)
        return *static_cast<const float*>(value);
    return *static_cast<const int32_t*>(value);
}

// Truncates toward zero; NaN gives 0 and values beyond the range hold at its ends.
int32_t TruncateToInt(double number)
{
    // NaN is the only value that differs from itself. It has to be caught first, because both
    // range tests below are false for it and casting it to int is undefined.
    if (number != number)
        return 0;
    // The range is checked before the cast, as casting a double that does not fit is undefined
    // too. For example, 3000000000.0 gives 2147483647.
    if (number <= -2147483648.0)
        return INT32_MIN;
    if (number >= 2147483647.0)
        return INT32_MAX;
    // Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int32_t>(number);
}

// Other primitives, such as bool or 64-bit integers, pass only when argument and parameter have
// the same kind; otherwise the call goes to reflection.
bool IsConvertibleNumberKind(int32_t kind)
{
    return kind == kKindInt32 || kind == kKindSingle || kind == kKindDouble;
}

// A new boxed int, float or double holding the argument's number; null for other kinds.
ScriptingObjectPtr ConvertNumber(ScriptingObjectPtr argument, int32_t from, int32_t to)
{
    if (!IsConvertibleNumberKind(from) || !IsConvertibleNumberKind(to))
        return nullptr;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // The kinds were checked above, so what is neither double nor float here is an int.
    ScriptingClassPtr klass = to == kKindDouble ? common.doubleClass : to == kKindSingle ? common.floatClass : common.int32;
    ScriptingObjectPtr boxed = CreateScriptingObject(klass);
    if (boxed == nullptr)
        return nullptr;
    // Goes through double for each pair of kinds. A boxed int 3 for a float parameter is read as
    // 3.0 and stored as 3.0f; a boxed float 2.7 for an int parameter becomes 2.
    const double number = NumberOf(UnboxScriptingValue(argument), from);
    // Points into the new box, so the caller's argument keeps its value.
    void* value = UnboxScriptingValue(boxed);
    if (to == kKindDouble)
        *static_cast<double*>(value) = number;
    else if (to == kKindSingle)
        *static_cast<float*>(value) = static_cast<float>(number);
    else
        *static_cast<int32_t*>(value) = TruncateToInt(number);
    return boxed;
}

// Appends the argument as the method's one parameter expects it; false when it cannot be passed
// directly. converted keeps a boxed conversion reachable for the call.
bool AddInvokeArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingObjectPtr& converted, ScriptingArguments& arguments)
{
    ScriptingTypePtr parameter = GetScriptingMethodParameterType(method, 0);
    const int32_t kind = GetScriptingTypeKind(parameter);
    const int32_t argumentKind = KindOfObject(argument);
    if (kind >= kKindFirstPrimitive && kind <= kKindDouble)
    {
        // With equal kinds the argument's own box is used and nothing is allocated. A null from
        // ConvertNumber means either that there is no conversion or that the box could not be
        // created.
        converted = argumentKind == kind ? argument : ConvertNumber(argument, argumentKind, kind);
        if (converted == nullptr)
            return false;
        // A primitive is passed as the address of its value inside the box, not as an object.
        arguments.AddStruct(UnboxScriptingValue(converted));
        return true;
    }
    ScriptingClassPtr parameterClass = GetScriptingClassFromType(parameter);
    ScriptingClassPtr argumentClass = GetScriptingObjectClass(argument);
    // A struct must have exactly the parameter's class. A string parameter takes only strings, an
    // object parameter takes whatever comes, boxed values included, and a class parameter needs
    // its class among the argument's parents. Other parameter kinds, such as arrays, return false
    // and are left to InvokeByReflection.
    if (kind == kKindValueType && argumentClass == parameterClass)
        arguments.AddStruct(UnboxScriptingValue(argument));
    else if ((kind == kKindString && argumentKind == kKindString) || kind == kKindObject)
        arguments.AddObject(argument);
    else if (kind == kKindClass && parameterClass != nullptr && ScriptingClassHasParent(argumentClass, parameterClass))
        arguments.AddObject(argument);
    else
        return false;
    return true;
}

// Leaves the call to the managed side, which finds the method by name and converts by reflection.
ScriptingObjectPtr InvokeByReflection(ScriptingObjectPtr instance, ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception)
{
    // The helper is invoked without an instance of its own; the behaviour's instance is its first
    // argument. If the core table lacks the helper, the result is null and no exception is set.
    ScriptingMethodPtr invokeMember = GetCoreScriptingClasses().Method(kCoreSetupCoroutineInvokeMember);
    if (invokeMember == nullptr)
        return nullptr;
    ScriptingInvocation invocation(invokeMember);
    // The exception is handed to the caller, and InvokeMethodOrCoroutine logs it there. Logging
    // here as well would report it twice.
    invocation.logExceptions = false;
    invocation.arguments.AddObject(instance);
    invocation.arguments.AddString(GetScriptingMethodName(method));
    invocation.arguments.AddObject(argument);
    return invocation.Invoke(exception);
}

// Scripts of these kinds do not depend on the managers for their callbacks. AwakeFromLoad awakes
// and enables them, and WillDestroyComponent or DisableBeforeUnload disables them.
bool IsAssetKind(int32_t type)
{
    return type == kScriptTypeScriptableObject || type == kScriptTypeScriptableObjectOther;
}
}

// Each list node keeps a pointer back to this object, so the behaviour must stay at one address
// for as long as it lives.
MonoBehaviour::MonoBehaviour(MemLabelId label)
    : Behaviour(label)
    , m_Name(kMemString)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
    , m_RenderObjectNode(this)
    , m_GUINode(this)
{
    // StopAllCoroutines may run on a behaviour that never started a coroutine, so the list has to
    // be a valid empty one from the beginning.
    m_Coroutines.InitializeAsHead();
}

// Repeats part of CleanupBeforeDestroy for an object that did not go through it. After that call
// the filter and cache pointers are null, so neither is released twice. The GUI state is freed
// only here.
MonoBehaviour::~MonoBehaviour()
{
    DestroyAudioCustomFilter();
    UnlinkNodes();
    if (m_GUIState != nullptr)
        DeleteObjectWithLabel(m_GUIState, kMemEditorGui);
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
}

// Resolves the handle anew on each call. Null means that no managed object is attached, and most
// entry points stop or take a shorter path then.
ScriptingObjectPtr MonoBehaviour::GetInstance() const
{
    return GetScriptingGCHandleTarget(GetManagedHandle());
}

// Checks the link in both directions: the handle must lead to an instance, and the native pointer
// in that instance must lead back here. A wrapper that has been detached or attached to another
// object fails the second half.
bool MonoBehaviour::IsInstanceStillBound() const
{
    ScriptingObjectPtr instance = GetInstance();
    return instance != nullptr && GetCachedPtrFromScriptingWrapper(instance) == this;
}

ScriptingMethodPtr MonoBehaviour::GetMethod(int32_t slot) const
{
    // m_Methods works as a switch: it is set only for a usable script type, so an unusable class
    // gives null for each slot although its cache is kept. Engine messages sit at
    // kScriptMessageCount plus the message index.
    return m_Methods != nullptr ? m_ScriptCache->GetMethod(slot) : nullptr;
}

int32_t MonoBehaviour::GetScriptExecutionOrder() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->executionOrder : 0;
}

int32_t MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

// Either method is enough to queue the start call; RunStartOnce runs whichever exist.
bool MonoBehaviour::HasStartMethod() const
{
    return GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr;
}

bool MonoBehaviour::IsGameObjectActiveNow() const
{
    // Without a game object the answer is false, so a script object that stands alone never counts
    // as active.
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// On a game object the name comes from the base class. m_Name matters only for a behaviour without
// one.
const char* MonoBehaviour::GetName() const
{
    return GetGameObjectPtr() != nullptr ? Super::GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        Super::SetName(name);
    else
        m_Name.assign(name != nullptr ? name : "");
}

// Invocation

bool MonoBehaviour::InvokeScriptMethod(ScriptingMethodPtr method)
{
    // Takes no arguments, so it suits parameterless methods only. False covers both a missing
    // instance or method and a thrown exception; a caller that must tell them apart checks the
    // method first, as CallAwake does.
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || method == nullptr)
        return false;
    ScriptingInvocation invocation(instance, method);
    invocation.contextInstanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // Reads only a local, because the script may have destroyed this behaviour during the call.
    return exception == nullptr;
}

// Calls a method with no parameter or one. The exception output is cleared before anything else,
// so the caller can test it after an early return too. A null result alone does not mean failure.
ScriptingObjectPtr MonoBehaviour::InvokeMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    // An instance method has nothing to run on without the instance.
    if (method == nullptr || (instance == nullptr && IsScriptingMethodInstance(method)))
        return nullptr;
    ScriptingInvocation invocation(instance, method);
    invocation.contextInstanceID = GetInstanceID();
    // The caller receives the exception and decides whether to log it.
    invocation.logExceptions = false;
    const int32_t parameterCount = GetScriptingMethodParameterCount(method);
    // An argument given to a parameterless method is dropped and the call still goes ahead.
    if (parameterCount == 0)
        return invocation.Invoke(exception);
    // One parameter without an argument, or more than one parameter, is refused with a log entry.
    // For a method with two parameters and an argument, the message says that it was called with 1
    // parameter but requires 2. No exception is set.
    if (argument == nullptr || parameterCount > 1)
    {
        const char* methodName = GetScriptingMethodName(method);
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Failed to call function %s of class %s\nCalling function %s with %s but the function requires %d.",
            methodName, GetScriptClassName().c_str(), methodName, argument == nullptr ? "no parameters" : "1 parameter", parameterCount);
        return nullptr;
    }
    ScriptingObjectPtr converted = nullptr;
    if (AddInvokeArgument(method, argument, converted, invocation.arguments))
        return invocation.Invoke(exception);
    return InvokeByReflection(instance, method, argument, exception);
}

// Null means only that there is no coroutine record: the method may have thrown, returned nothing,
// or returned a value that is not run as a coroutine.
Coroutine* MonoBehaviour::InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeMethodChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, GetInstanceID());
        return nullptr;
    }
    return result != nullptr ? StartCoroutineIfEnumerator(method, result) : nullptr;
}

ScriptingMethodPtr MonoBehaviour::FindScriptMethod(const char* name) const
{
    // Returns null without an instance even if the class is known. The search that follows walks
    // the class and its bases on each call.
    if (GetInstance() == nullptr)
        return nullptr;
    return FindScriptingMethodInClassOrParents(GetBehaviourScriptClass(*this), name, kScriptingMethodInstanceOnly);
}

// True says that a parameterless method of that name was found, not that it ran without an
// exception.
bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethodPtr method = FindScriptingMethodInClassOrParents(GetBehaviourScriptClass(*this), name, kScriptingMethodNoParameters);
    if (method == nullptr)
        return false;
    InvokeScriptMethod(method);
    return true;
}

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr result)
{
    // The declared return type decides, not the object that came back. A method declared to return
    // object is not started as a coroutine, even if it returns an enumerator.
    if (result == nullptr || !IsScriptingMethodCoroutine(method))
        return nullptr;
    Coroutine* record = nullptr;
    ::StartCoroutine(*this, result, method, &record);
    return record;
}

// The leading :: is needed because the free functions share their names with the members, and the
// plain name would find the member first.
ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return ::StartCoroutineManaged(*this, name, argument);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged2(ScriptingObjectPtr enumerator)
{
    return ::StartCoroutineManaged2(*this, enumerator);
}

void MonoBehaviour::StopCoroutine(const char* name) { ::StopCoroutine(*this, name); }
void MonoBehaviour::StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator) { ::StopCoroutineFromEnumeratorManaged(*this, enumerator); }
void MonoBehaviour::StopCoroutineManaged(Coroutine* record) { ::StopCoroutineManaged(*this, record); }
void MonoBehaviour::StopAllCoroutines() { ::StopAllCoroutines(*this); }

void MonoBehaviour::CallAwake()
{
    const InstanceID id = GetInstanceID();
    // Set before any script code runs, so that a callback which activates or enables the behaviour
    // again does not awake it a second time.
    m_AwakeCalled = 1;
    if (ScriptingMethodPtr internalAwake = GetMethod(kInternalAwake))
    {
        InvokeScriptMethod(internalAwake);
        // Existence is enough at this point; awake is then looked up in whatever script is bound
        // now.
        if (!StillExists(this, id))
            return;
    }
    ScriptingMethodPtr awake = GetMethod(kAwake);
    if (awake == nullptr || InvokeScriptMethod(awake))
        return;
    // Reached only when awake threw. The behaviour is disabled, and AddToManager then sees
    // GetEnabled() as false and stops before the enable method.
    if (StillBound(this, id))
        SetEnabled(false);
}

// Reached from the queued call, from the update methods, from GUI and from image effects.
// Whichever comes first does the work and the others return at once.
void MonoBehaviour::RunStartOnce()
{
    if (m_StartCalled != 0)
        return;
    // Set before the calls, since start code can lead back here, for example by causing a render.
    m_StartCalled = 1;
    const InstanceID id = GetInstanceID();
    if (ScriptingMethodPtr main = GetMethod(kCoroutineMain))
    {
        // Main runs before start, and either may be a coroutine. Destroying the behaviour in main
        // cancels start.
        InvokeMethodOrCoroutine(main);
        if (!StillExists(this, id))
            return;
    }
    if (ScriptingMethodPtr start = GetMethod(kCoroutineStart))
        InvokeMethodOrCoroutine(start);
}

// RemoveFromManager cancels the queued call by passing this same function, the same id and null
// data, so the two calls have to stay in step.
int32_t RunStartOnceCallback(Object* object, void*)
{
    if (object != nullptr && object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        static_cast<MonoBehaviour*>(object)->RunStartOnce();
    return 1;
}

void MonoBehaviour::CallMethodByCacheIndex(int32_t index)
{
    if (GetInstance() == nullptr)
        return;
    const InstanceID id = GetInstanceID();
    // Start has to come before the first update even if the queued call has not had its turn yet.
    RunStartOnce();
    if (!StillBound(this, id))
        return;
    // Read only after start has run, because start may have bound another script or deactivated
    // the game object.
    ScriptingMethodPtr method = GetMethod(index);
    if (method == nullptr || !IsGameObjectActiveNow())
        return;
    InvokeScriptMethod(method);
}

void MonoBehaviour::Update() { CallMethodByCacheIndex(kUpdate); }
void MonoBehaviour::LateUpdate() { CallMethodByCacheIndex(kLateUpdate); }
void MonoBehaviour::FixedUpdate() { CallMethodByCacheIndex(kFixedUpdate); }

// Managers

void MonoBehaviour::UnlinkNodes()
{
    // Runs on disabling, on cleanup and in the destructor, so the nodes may already be out of
    // their lists.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    m_GUINode.RemoveFromList();
}

void MonoBehaviour::AddToBehaviourManagers()
{
    // Joins only the lists whose method the script has, so a behaviour without an update method
    // costs nothing per frame. The execution order applies to the three update lists; render and
    // GUI users are added without it.
    const int32_t order = GetScriptExecutionOrder();
    if (GetMethod(kUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kRenderObject) != nullptr)
        GetRenderManager().AddOnRenderObjectBehaviour(m_RenderObjectNode);
    if (GetMethod(kGUI) != nullptr)
    {
        IIMGUI* gui = GetIIMGUI();
        // The early return skips nothing else only because GUI is handled last. A list added below
        // this block would be missed when the module is absent.
        if (gui == nullptr)
        {
            PrintToConsole("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
            return;
        }
        m_GUIDisplayMask = gui->GetDisplayMask(GetBehaviourScriptClass(*this));
        // Taken out first, so that adding it again cannot leave the node linked twice.
        m_GUINode.RemoveFromList();
        gui->AddGUIUser(m_GUINode);
    }
}

// Made at the first GUI call, so behaviours without GUI never allocate it. The behaviour owns it
// until its destructor.
BehaviourGUIState& MonoBehaviour::GetBehaviourGUIState()
{
    if (m_GUIState == nullptr)
        m_GUIState = NewObjectWithLabel<BehaviourGUIState>(kMemEditorGui);
    return *m_GUIState;
}

bool MonoBehaviour::DoGUI(int32_t layoutMode, int32_t skinMode, int32_t displayIndex)
{
    IIMGUI* gui = GetIIMGUI();
    ScriptingMethodPtr onGUI = GetMethod(kGUI);
    if (gui == nullptr || onGUI == nullptr || GetInstance() == nullptr)
        return false;
    const InstanceID id = GetInstanceID();
    // As with updates, start has to run before the first GUI call. False is returned if it
    // destroyed or unbound the behaviour.
    RunStartOnce();
    if (!StillBound(this, id))
        return false;
    return gui->DoGUI(displayIndex, GetBehaviourGUIState(), layoutMode, skinMode, onGUI, id);
}

// Script filters

AudioKit::DSP* MonoBehaviour::GetOrCreateDSPFromCustomFilter()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioCustomFilter == nullptr)
    {
        // A filter is made only for a script that reads audio and sits on an active game object.
        // One that already exists is returned without these checks.
        if (GetMethod(kAudioFilterRead) == nullptr || !IsGameObjectActiveNow())
            return nullptr;
        m_AudioCustomFilter = audio->CreateScriptFilter(this);
        if (m_AudioCustomFilter == nullptr)
            return nullptr;
        // Earlier calls of SetFilterBypass found no filter to act on, so a new one has to take
        // over the present enabled state here. A disabled behaviour gets a bypassed filter.
        audio->SetBypass(audio->GetScriptFilterDSPNoCreate(m_AudioCustomFilter), !GetEnabled());
    }
    return audio->GetScriptFilterDSP(m_AudioCustomFilter);
}

// Never creates anything, so enabling or disabling a behaviour does not bring a filter into being.
AudioKit::DSP* MonoBehaviour::GetDSPFromAudioCustomFilter() const
{
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_AudioCustomFilter != nullptr ? audio->GetScriptFilterDSPNoCreate(m_AudioCustomFilter) : nullptr;
}

void MonoBehaviour::SetFilterBypass(bool bypass)
{
    AudioKit::DSP* dsp = GetDSPFromAudioCustomFilter();
    if (dsp != nullptr)
        GetIAudio()->SetBypass(dsp, bypass);
}

void MonoBehaviour::DestroyAudioCustomFilter()
{
    AudioCustomFilter* filter = m_AudioCustomFilter;
    // Cleared before the filter is destroyed, so a second call, such as the one from the
    // destructor after cleanup, finds nothing to do.
    m_AudioCustomFilter = nullptr;
    if (filter != nullptr && GetIAudio() != nullptr)
        GetIAudio()->DestroyScriptFilter(filter);
}

void MonoBehaviour::AddToManager()
{
    // Comes before the instance check because the bypass state follows enabling alone.
    SetFilterBypass(false);
    if (GetInstance() == nullptr)
        return;
    const InstanceID id = GetInstanceID();
    if (HasStartMethod())
    {
        // Queued before awake and the enable method run. If one of them disables the behaviour,
        // RemoveFromManager finds the call and can cancel it.
        if (DelayedCallManager* delayed = GetDelayedCallManager())
            delayed->CallDelayed(RunStartOnceCallback, id, nullptr, nullptr, kStartOnceMode, kDueAtOnce, 0.0f);
    }
    // Also done before awake, so that disabling in awake takes the nodes out again instead of
    // having them added afterwards.
    AddToBehaviourManagers();
    if (m_AwakeCalled == 0)
    {
        CallAwake();
        // Awake may have destroyed, rebound or disabled the behaviour. In each case the enable
        // method and the image effect must not follow.
        if (!StillBound(this, id) || !GetEnabled())
            return;
    }
    ScriptingMethodPtr onEnable = GetMethod(kOnEnable);
    if (onEnable != nullptr && IsGameObjectActiveNow())
    {
        InvokeScriptMethod(onEnable);
        if (!StillBound(this, id) || !GetEnabled())
            return;
    }
    // Last, so that the camera gets the effect only if the behaviour is still enabled after its
    // callbacks.
    RegisterImageEffect();
}

void MonoBehaviour::RemoveFromManager()
{
    // The bypass and the unlinking do not need a managed instance, so they come before the check
    // for one.
    SetFilterBypass(true);
    UnlinkNodes();
    if (GetInstance() == nullptr)
        return;
    // Must happen before script code runs: the effect is found through the current script's method
    // slot, which a callback could change.
    UnregisterImageEffect();
    const InstanceID id = GetInstanceID();
    if (!IsInstanceStillBound())
        return;
    // A behaviour that never awoke gets no disable calls, just as it got no enable call.
    if (m_AwakeCalled != 0 && GetMethod(kOnDisable) != nullptr)
    {
        InvokeScriptMethod(GetMethod(kOnDisable));
        if (!StillBound(this, id))
            return;
    }
    if (m_AwakeCalled != 0 && GetMethod(kOnDisableInternal) != nullptr)
    {
        InvokeScriptMethod(GetMethod(kOnDisableInternal));
        if (!StillBound(this, id))
            return;
    }
    // Drops a start call that has not run yet. m_StartCalled stays 0 in that case, so enabling the
    // behaviour again queues it anew.
    if (HasStartMethod())
    {
        if (DelayedCallManager* delayed = GetDelayedCallManager())
            delayed->CancelCallDelayed(id, RunStartOnceCallback, nullptr, nullptr);
    }
}

// Image effects

namespace
{
// The cast holds because MakeImageEffect is what pairs this callback with a MonoBehaviour as user.
void RenderImageWithBehaviour(Component* user, RenderTexture* source, RenderTexture* destination)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(user);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr)
        return;
    behaviour.RunStartOnce();
    ScriptingMethodPtr method = behaviour.GetMethod(kRenderImageFilter);
    if (method == nullptr || !behaviour.IsInstanceStillBound())
        return;
    ScriptingInvocation invocation(instance, method);
    invocation.contextInstanceID = behaviour.GetInstanceID();
    invocation.arguments.AddObject(GetOrCreateScriptingWrapper(source));
    invocation.arguments.AddObject(GetOrCreateScriptingWrapper(destination));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// An attribute class the core table lacks counts as absent.
bool MethodCarries(ScriptingMethodPtr method, uint32_t attributeSlot)
{
    ScriptingClassPtr attribute = GetCoreScriptingClasses().Class(attributeSlot);
    return attribute != nullptr && ScriptingMethodHasAttribute(method, attribute);
}

// Looks on the behaviour's own game object only. An image effect method on an object without a
// camera is never registered.
Camera* CameraOf(const MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord)) : nullptr;
}

// Called once to add the effect and again to remove it, with nothing kept in between. The result
// must therefore depend only on the behaviour and the method, or removal would describe another
// effect. If a method carries both attributes, opaque wins over after-scale.
ImageEffect MakeImageEffect(MonoBehaviour& behaviour, ScriptingMethodPtr method)
{
    ImageEffect effect;
    effect.user = &behaviour;
    effect.callback = RenderImageWithBehaviour;
    effect.transformsToLDR = MethodCarries(method, kCoreImageEffectTransformsToLDR) ? 1 : 0;
    if (MethodCarries(method, kCoreImageEffectOpaque))
        effect.kind = kImageEffectOpaque;
    else if (MethodCarries(method, kCoreImageEffectAfterScale))
        effect.kind = kImageEffectAfterScale;
    else
        effect.kind = kImageEffectNormal;
    return effect;
}
}

void MonoBehaviour::RegisterImageEffect()
{
    ScriptingMethodPtr method = GetMethod(kRenderImageFilter);
    Camera* camera = method != nullptr ? CameraOf(*this) : nullptr;
    if (camera != nullptr)
        camera->GetImageFilters().AddImageEffect(MakeImageEffect(*this, method));
}

void MonoBehaviour::UnregisterImageEffect()
{
    // The camera is looked up again, not remembered, so if it has already left the game object
    // there is nothing to do.
    ScriptingMethodPtr method = GetMethod(kRenderImageFilter);
    Camera* camera = method != nullptr ? CameraOf(*this) : nullptr;
    if (camera != nullptr)
        camera->GetImageFilters().RemoveImageEffect(MakeImageEffect(*this, method));
}

// Life cycle

void MonoBehaviour::AwakeFromLoad(int32_t mode)
{
    GameObject* gameObject = GetGameObjectPtr();
    // The set of messages this behaviour answers depends on its script, so the game object has to
    // refresh its mask before messages arrive.
    if (gameObject != nullptr)
        gameObject->UpdateSupportedMessages();
    if (GetInstance() == nullptr)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    const InstanceID id = GetInstanceID();
    const bool active = IsGameObjectActiveNow();
    if ((mode & kAwakeFromAnimationMode) != 0 && active && GetMethod(kDidApplyAnimationProperties) != nullptr)
    {
        InvokeScriptMethod(GetMethod(kDidApplyAnimationProperties));
        if (!StillBound(this, id))
            return;
    }
    // Awake is not called here for an enabled behaviour on an active object; AddToManager does it,
    // so that awake, enable and registration stay in order.
    if (GetEnabled() && active)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    // A disabled behaviour on an active game object still awakes, but gets no enable call.
    const bool awakeNow = m_AwakeCalled == 0 && active;
    // Worked out before CallAwake, which sets m_AwakeCalled; testing it afterwards would be false
    // and skip the enable method below. Asset kinds need no active game object.
    const bool assetKind = m_AwakeCalled == 0 && IsAssetKind(GetScriptType());
    if (awakeNow || assetKind)
    {
        CallAwake();
        if (!StillBound(this, id))
            return;
    }
    if (assetKind && GetMethod(kOnEnable) != nullptr)
    {
        InvokeScriptMethod(GetMethod(kOnEnable));
        if (!StillBound(this, id))
            return;
    }
    Super::AwakeFromLoad(mode);
}

void MonoBehaviour::Deactivate(int32_t mode)
{
    // Coroutines end with deactivation, not with disabling: RemoveFromManager leaves them running.
    StopAllCoroutines();
    Super::Deactivate(mode);
}

void MonoBehaviour::WillDestroyComponent()
{
    if (m_Destroying != 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        return;
    }
    // Set before the callbacks, so that destroying the object again from inside one of them ends
    // in the error above and does not repeat the calls.
    m_Destroying = 1;
    // No disable or destroy method runs for a behaviour that never awoke.
    if (GetInstance() == nullptr || m_AwakeCalled == 0)
        return;
    const InstanceID id = GetInstanceID();
    // Asset kinds get their disable calls here, while other behaviours get theirs from
    // RemoveFromManager.
    if (IsAssetKind(GetScriptType()))
    {
        if (GetMethod(kOnDisable) != nullptr)
            InvokeScriptMethod(GetMethod(kOnDisable));
        if (!StillBound(this, id))
            return;
        if (GetMethod(kOnDisableInternal) != nullptr)
            InvokeScriptMethod(GetMethod(kOnDisableInternal));
    }
    if (StillBound(this, id) && GetMethod(kOnDestroy) != nullptr)
        InvokeScriptMethod(GetMethod(kOnDestroy));
}

// Returns false if the behaviour did not survive its disable methods, or is no longer bound to its
// instance. Without an instance there is nothing to disable and the answer is true. For kinds
// other than assets no script method runs.
bool MonoBehaviour::DisableBeforeUnload()
{
    if (GetInstance() == nullptr)
        return true;
    const InstanceID id = GetInstanceID();
    if (IsAssetKind(GetScriptType()))
    {
        if (GetMethod(kOnDisable) != nullptr)
            InvokeScriptMethod(GetMethod(kOnDisable));
        if (StillBound(this, id) && GetMethod(kOnDisableInternal) != nullptr)
            InvokeScriptMethod(GetMethod(kOnDisableInternal));
    }
    return StillBound(this, id);
}

void MonoBehaviour::CleanupBeforeDestroy()
{
    // Pending resumptions name this behaviour; none may outlive it.
    StopAllCoroutines();
    DestroyAudioCustomFilter();
    Super::CleanupBeforeDestroy();
    UnlinkNodes();
    // Points into the method table of the cache, so it must not outlast the reference released
    // below.
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr || m_Methods == nullptr)
        return 0;
    uint32_t mask = 0;
    const dynamic_array<MessageIdentifier*>& messages = GetMessageIdentifierList();
    for (const MessageIdentifier* message : messages)
    {
        const bool masked = (message->options & kSendToScripts) != 0 && (message->options & kSupportedMessagesMaskBit) != 0;
        // A negative index has no slot. Message 5, if the script has its method, sets bit 5, which
        // adds 0x20 to the mask. The & 31 keeps the shift within the 32 bits.
        if (masked && message->messageIndex >= 0 && GetMethod(kScriptMessageCount + message->messageIndex) != nullptr)
            mask |= 1u << (message->messageIndex & 31);
    }
    return mask;
}

// Script binding

void MonoBehaviour::ReleaseScriptInstance()
{
    // Detaches the managed object; from here GetInstance gives null until another one is
    // connected.
    if (GetInstance() != nullptr)
        SetCachedManagedWrapper(nullptr);
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void MonoBehaviour::CreateScriptInstance(ScriptingClassPtr scriptClass, ScriptingObjectPtr instance, MonoScript* script)
{
    // The old wrapper and cache reference go first, so the behaviour never holds two of either.
    ReleaseScriptInstance();
    if (script != nullptr)
    {
        // A behaviour may be bound before its script awoke.
        if (script->GetScriptCache() == nullptr)
            script->RebuildCache();
        // With a script asset, its own class and execution order are used and the scriptClass
        // argument is ignored.
        m_ScriptCache = GetScriptCacheForClassID(script->GetScriptClass(), this, script->m_ExecutionOrder);
    }
    else
    {
        // A class without a script asset has no stored order and runs at 0.
        m_ScriptCache = GetScriptCacheForClassID(scriptClass, this, 0);
    }
    // Taken for unusable classes as well, so that each cache set here is matched by one Release.
    m_ScriptCache->Retain();

    // The cache stays for its type and names, but m_Methods remains null. The behaviour then has
    // no callbacks and no managed object.
    if (!IsScriptTypeUsable(m_ScriptCache->scriptType))
    {
        const core::string name = GetScriptFullClassName();
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "%s", CheckScriptClassUsable(m_ScriptCache->scriptType, name.c_str()).c_str());
        return;
    }
    m_Methods = m_ScriptCache->methods.data();
    // The managed object already exists, so it is only linked. Constructing another would leave
    // two objects for one behaviour.
    if (instance != nullptr)
    {
        ConnectScriptingWrapperToObject(instance, this);
        return;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr created = CreateScriptingWrapperForObjectAndConstruct(m_ScriptCache->klass, this, &exception);
    if (created == nullptr)
    {
        if (IsPlaying())
            LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str());
        return;
    }
    // A constructor can throw and still leave an object. The exception is logged and the object
    // stays bound.
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceID());
}

void MonoBehaviour::RebuildScriptInstance(ScriptingClassPtr scriptClass, ScriptingObjectPtr instance)
{
    const bool wasAdded = IsAddedToManager();
    // Disabling first lets the old script get its disable call and leave its lists while its
    // method slots are still there. Enabling afterwards registers by the slots of the new script.
    if (wasAdded)
        UpdateEnabledState(false);
    CreateScriptInstance(scriptClass, instance, ResolveScript(m_Script.GetInstanceID()));
    if (wasAdded)
        UpdateEnabledState(IsGameObjectActiveNow());
}

bool MonoBehaviour::IsScriptAcceptable(InstanceID scriptID) const
{
    MonoScript* script = ResolveScript(scriptID);
    // An id that resolves to no script is accepted, so SetScript keeps a reference to a missing
    // script and does not replace it with 0.
    if (script == nullptr)
        return true;
    // A script without a cache has no known type yet. It is not an asset kind and not a
    // MonoBehaviour, so it passes the tests below.
    const int32_t type = script->GetScriptCache() != nullptr ? script->GetScriptType() : kScriptTypeNotInitialized;
    // Without a game object, a first script may be of any kind, but a behaviour that holds an
    // asset kind cannot change to a MonoBehaviour class. On a game object, asset kinds are
    // refused.
    if (GetGameObjectPtr() == nullptr)
    {
        if (m_Script.GetInstanceID() == 0)
            return true;
        if (IsAssetKind(GetScriptType()))
            return type != kScriptTypeMonoBehaviour;
    }
    return !IsAssetKind(type);
}

void MonoBehaviour::SetScript(InstanceID scriptID)
{
    // Setting the same script again keeps the instance and its field values. With the same id but
    // no cache, the binding is still built.
    if (m_Script.GetInstanceID() == scriptID && m_ScriptCache != nullptr)
    {
        ReportMissingScript();
        return;
    }
    // A refused script is stored as 0, so the behaviour ends up without a script and does not keep
    // its former one.
    m_Script = PPtr<MonoScript>(IsScriptAcceptable(scriptID) ? scriptID : 0);
    MonoScript* script = ResolveScript(m_Script.GetInstanceID());
    RebuildScriptInstance(script != nullptr ? script->GetScriptClass() : nullptr, nullptr);
}

void MonoBehaviour::SetScriptFromClass(ScriptingClassPtr scriptClass, ScriptingObjectPtr instance)
{
    if (scriptClass == nullptr)
    {
        ReportMissingScript();
        return;
    }
    MonoManager* manager = GetMonoManager();
    MonoScript* script = manager != nullptr ? FindMonoScriptForClass(manager->m_Scripts, scriptClass) : nullptr;
    // The script asset is preferred because it brings the reference and the execution order with
    // it. With a given instance that way is closed, since SetScript would construct a second
    // managed object.
    if (script != nullptr && instance == nullptr)
    {
        SetScript(script->GetInstanceID());
        return;
    }
    RebuildScriptInstance(scriptClass, instance);
}

void MonoBehaviour::CopyScriptFrom(const MonoBehaviour& other)
{
    // The other behaviour may be bound by class alone. Only its script is copied, not its field
    // values.
    if (ResolveScript(other.m_Script.GetInstanceID()) != nullptr)
        SetScript(other.m_Script.GetInstanceID());
    else
        SetScriptFromClass(GetBehaviourScriptClass(other), nullptr);
}

void MonoBehaviour::ReportMissingScript()
{
    if (!IsPlaying())
        return;
    // A cache with a class means that the script is present, so there is nothing to report.
    if (m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr)
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    const char* name = gameObject != nullptr && gameObject->GetName()[0] != '\0' ? gameObject->GetName() : "<null>";
    LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "The referenced script on this Behaviour (Game Object '%s') is missing!", name);
}

core::string MonoBehaviour::GetScriptClassName() const
{
    // The asset knows its class name even when the class itself cannot be found, so it is asked
    // before the cache.
    if (MonoScript* script = LoadedScript(m_Script.GetInstanceID()))
        return script->m_ClassName;
    if (m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr)
        return core::string(GetScriptingClassName(m_ScriptCache->klass));
    return core::string();
}

core::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = LoadedScript(m_Script.GetInstanceID()))
        return script->GetScriptFullClassName();
    if (m_ScriptCache == nullptr || m_ScriptCache->klass == nullptr)
        return core::string();
    const char* nameSpace = GetScriptingClassNamespace(m_ScriptCache->klass);
    const char* name = GetScriptingClassName(m_ScriptCache->klass);
    core::string full(nameSpace);
    // Namespace Game and class Player give Game.Player; without a namespace the result is just
    // Player, with no leading dot.
    if (!full.empty())
        full += ".";
    full += name;
    return full;
}

// Transfers

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        const InstanceID before = m_Script.GetInstanceID();
        transfer.Transfer(m_Script, "m_Script");
        if (m_Script.GetInstanceID() != before)
        {
            const InstanceID remapped = m_Script.GetInstanceID();
            // The old id is put back so that SetScript sees a change. If it found the new id
            // already in place with a live cache, it would keep the instance of the old script.
            m_Script = PPtr<MonoScript>(before);
            SetScript(remapped);
        }
    }
    else
    {
        const InstanceID before = m_Script.GetInstanceID();
        // The order of these transfers is also the order of the stored data, so it must be the
        // same for reading and writing.
        transfer.Transfer(m_Script, "m_Script");
        transfer.Transfer(m_Name, "m_Name", 1);
        transfer.Align();
        // SetScript has to run before the managed fields are read below, because it creates the
        // instance they are read into. The old id is restored first for the same reason as in the
        // remap branch.
        if constexpr (TransferFunction::IsReading())
        {
            const InstanceID read = m_Script.GetInstanceID();
            m_Script = PPtr<MonoScript>(before);
            SetScript(read);
        }
    }
    // Without an instance the managed fields are left out of the transfer, and only the base data,
    // the script reference and the name take part.
    if (ScriptingObjectPtr instance = GetInstance())
    {
        // The managed fields were stored under the script's class: former field names are
        // registered for it, not for MonoBehaviour.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (ScriptingClassPtr scriptClass = GetBehaviourScriptClass(*this))
                transfer.SetExpectedTypeName(GetScriptingClassName(scriptClass));
        }
        TransferScriptingObject(transfer, instance, GetBehaviourScriptClass(*this), m_ScriptCache);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

// Engine messages

void MonoBehaviour::HandleNotificationMessage(void* receiver, int32_t messageIndex, MessageData& data)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(receiver);
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return;
    ScriptingMethodPtr method = behaviour->GetMethod(kScriptMessageCount + messageIndex);
    if (method == nullptr)
        return;
    // The enabled state matters only for messages with this option; others also reach a disabled
    // behaviour.
    if (!behaviour->GetEnabled() && (GetMessageIdentifierByIndex(messageIndex).options & kDontSendToDisabled) != 0)
        return;
    ScriptingInvocation invocation(behaviour->GetInstance(), method);
    invocation.contextInstanceID = behaviour->GetInstanceID();
    if (!AddMessageArgument(*behaviour, method, data, invocation))
        return;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // A handler declared as an enumerator method is carried on as a coroutine; other results are
    // ignored.
    if (result != nullptr && exception == nullptr)
        behaviour->StartCoroutineIfEnumerator(method, result);
}

// Looks at neither the enabled state nor the payload, so delivery can still be refused after this
// returned true.
bool MonoBehaviour::CanHandleNotificationMessage(void* receiver, int32_t messageIndex, MessageData&)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(receiver);
    return behaviour != nullptr && behaviour->GetInstance() != nullptr && behaviour->GetMethod(kScriptMessageCount + messageIndex) != nullptr;
}

// Class

ScriptingClassPtr GetBehaviourScriptClass(const MonoBehaviour& behaviour)
{
    // The class can be null even with a cache, so callers have to allow for null in both cases.
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    return cache != nullptr ? cache->klass : nullptr;
}

bool IsScriptingMethodCoroutine(ScriptingMethodPtr method)
{
    // The return type must be exactly this class. A method declared with a type derived from it
    // does not count.
    ScriptingClassPtr enumerator = GetCommonScriptingClasses().iEnumerator;
    return method != nullptr && enumerator != nullptr && GetScriptingClassFromType(GetScriptingMethodReturnType(method)) == enumerator;
}

bool IsObjectMonoBehaviour(const Object* object)
{
    return object != nullptr && object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord);
}

void MonoBehaviour::InitializeClass()
{
    s_PreviousQueries = &GetScriptingComponentQueries();
    // Copied before the entries are replaced, and installed only when all of them are set, so no
    // half-filled table is ever in force.
    s_Queries = *s_PreviousQueries;
    s_Queries.getBehaviourScriptClass = QueryScriptClass;
    s_Queries.setBehaviourScript = QuerySetScript;
    s_Queries.hasLiveManagedInstance = QueryHasInstance;
    s_Queries.isBehaviourBeingDestroyed = QueryBeingDestroyed;
    s_Queries.disableBeforeUnload = QueryDisableBeforeUnload;
    s_Queries.getScriptClass = QueryClassOfScript;
    s_Queries.getClassForNativeType = QueryClassForNativeType;
    s_Queries.getClassName = GetScriptingClassName;
    s_Queries.getClassNamespace = GetScriptingClassNamespace;
    s_Queries.getParentTypeDisallowingMultipleInclusion = QueryParentTypeDisallowingMultipleInclusion;
    s_Queries.getRequiredComponents = GetRequiredComponentClasses;
    SetScriptingComponentQueries(&s_Queries);
    GetMessageHandler().RegisterDefaultHandler(&s_TypeRecord, HandleNotificationMessage, CanHandleNotificationMessage);
    RegisterMonoBehaviourPropertyBinding();
}

void MonoBehaviour::CleanupClass()
{
    CleanupMonoBehaviourPropertyBinding();
    // Puts the earlier table back only if this one is still installed; a table set later by other
    // code stays in place.
    if (&GetScriptingComponentQueries() == &s_Queries)
        SetScriptingComponentQueries(s_PreviousQueries);
}

void RegisterMonoBehaviourType()
{
    // InitializeClass and CleanupClass belong together: the first saves the query table that the
    // second restores.
    RegisterObjectClass<MonoBehaviour>({ "MonoBehaviour", "", "Core", 114, kConcreteClass },
        { MonoBehaviour::InitializeClass, nullptr, MonoBehaviour::CleanupClass });
}
