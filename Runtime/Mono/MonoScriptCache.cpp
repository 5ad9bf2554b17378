/*
 * Builds and shares records that hold the validated engine-callback methods of a script class. A
 * lookup by class handle returns the record in the table or builds one: the class is classified,
 * its methods are collected by name, and each match passes a signature check before it is stored
 * in its slot. A built record is not yet in the table; the caller's Retain puts it there, and the
 * Release that leaves only the build reference takes it out and frees it. The message table is
 * shared state, and a build reads it as it stands at that moment.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Errors of the signature checks: the script-compile bit, which makes the plain log mode an error.
constexpr int32_t kScriptErrorMode = kLogModeLog | kLogModeScriptCompileError;

// A null check selects the default rule of CheckFixedSlot: no parameters, and a coroutine only in
// the two coroutine slots.
struct ScriptMessage
{
    const char* name;
    ScriptMethodCheck check;
};

// Declared ahead because the table below takes their addresses, while their bodies use helpers
// defined after it.
ScriptingMethodPtr CheckRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object);
ScriptingMethodPtr CheckAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object);

// An entry's position is its ScriptCacheMethodSlot value, so the order here must match that enum.
// "Start" stands at 5 and 11 and "Main" at 6 and 12, because one method can fill both a plain and
// a coroutine slot. The initializers cover 0 to 19; entries from 20 on begin with a null name and
// are skipped until registered.
ScriptMessage s_ScriptMessages[kScriptMessageCount] = {
    { "Update", nullptr }, { "LateUpdate", nullptr }, { "FixedUpdate", nullptr }, { "Awake", nullptr },
    { "__internalAwake", nullptr }, { "Start", nullptr }, { "Main", nullptr }, { "OnRenderObject", nullptr },
    { "OnEnable", nullptr }, { "OnDisable", nullptr }, { "OnDisableINTERNAL", nullptr }, { "Start", nullptr },
    { "Main", nullptr }, { "OnRenderImage", CheckRenderImage }, { "OnDrawGizmos", nullptr }, { "OnGUI", nullptr },
    { "OnValidate", nullptr }, { "OnDestroy", nullptr }, { "OnAudioFilterRead", CheckAudioFilterRead },
    { "OnDidApplyAnimationProperties", nullptr },
};

struct CacheTableLess
{
    bool operator()(int64_t a, int64_t b) const { return a < b; }
};
// The live caches by key; each entry holds one reference. Main thread only.
typedef std::map<int64_t, MonoScriptCache*, CacheTableLess, stl_allocator<std::pair<const int64_t, MonoScriptCache*>, kMemScriptManager> > CacheTable;

// Relaxed ordering is enough for its users, since the number guards no other data.
std::atomic<int32_t> s_LiveCaches { 0 };

CacheTable& GetCacheTable()
{
    // Constructed on the first call, so the table does not depend on the order in which source
    // files run their static initializers.
    static CacheTable table;
    return table;
}

int64_t KeyOfClass(ScriptingClassPtr klass)
{
    // In two's complement ~x is -x - 1, so distinct handles keep distinct keys but sort in
    // reverse: handles 16 and 32 give -17 and -33, and 32 comes first.
    return ~static_cast<int64_t>(reinterpret_cast<intptr_t>(klass));
}

const char* ClassNameOrUnknown(ScriptingClassPtr klass)
{
    // Both a null class and an empty name end as "Unknown", so a log line has no gap where the
    // class should stand.
    const char* name = klass != nullptr ? GetScriptingClassName(klass) : "";
    return name[0] != '\0' ? name : "Unknown";
}

InstanceID IDOf(const Object* object)
{
    // The context object is optional throughout this code; without one the log entry carries ID 0.
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Scans the core class table from the start and compares the bare class name, without a namespace.
// The result can be null, and callers must allow for that.
ScriptingClassPtr FindCoreClass(const char* name)
{
    const ScriptingClassTableDesc& desc = GetCoreScriptingClassesDesc();
    for (uint32_t slot = 0; slot < desc.slotCount; ++slot)
    {
        const ScriptingClassTableSlot& entry = desc.slots[slot];
        // Slots with a method name describe a method rather than the class itself, so they are
        // passed over even when the class name fits.
        if (entry.methodName == nullptr && std::strcmp(entry.className, name) == 0)
            return GetCoreScriptingClasses().Class(slot);
    }
    return nullptr;
}

// The index must be below the method's parameter count; both callers check the count first.
ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int32_t index)
{
    ScriptingTypePtr type = GetScriptingMethodParameterType(method, index);
    return type != nullptr ? GetScriptingClassFromType(type) : nullptr;
}

// Compares the declared return type by identity, so a method declared to return a class that
// merely implements IEnumerator does not count as a coroutine.
bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingTypePtr type = GetScriptingMethodReturnType(method);
    ScriptingClassPtr returned = type != nullptr ? GetScriptingClassFromType(type) : nullptr;
    if (returned == nullptr)
        return false;
    // The common class table may have no entry for the interface, in which case it is looked up in
    // corlib. If that fails too, the method is treated as an ordinary one.
    ScriptingClassPtr enumerator = GetCommonScriptingClasses().iEnumerator;
    if (enumerator == nullptr)
        enumerator = GetCorlibScriptingClass("System.Collections", "IEnumerator");
    return enumerator != nullptr && returned == enumerator;
}

ScriptingMethodPtr CheckRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object)
{
    ScriptingClassPtr renderTexture = FindCoreClass("RenderTexture");
    // If RenderTexture is not found, both entries are null and the signature check refuses the
    // method instead of accepting an unchecked one.
    const ScriptingClassPtr expected[2] = { renderTexture, renderTexture };
    return CheckScriptMethodSignature(method, klass, expected, 2, object) ? method : nullptr;
}

ScriptingMethodPtr CheckAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const ScriptingClassPtr expected[2] = { common.floatArray, common.int32 };
    return CheckScriptMethodSignature(method, klass, expected, 2, object) ? method : nullptr;
}

// Instance methods of the class and its bases up to VorelEngine.Object by name; a derived
// class's method hides a base's of the same name.
struct NameLess
{
    // The keys are pointers, so the text must be compared. The map does not copy the names; they
    // have to outlive it.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, ScriptingMethodPtr, NameLess, stl_allocator<std::pair<const char* const, ScriptingMethodPtr>, kMemTempAlloc> > MethodsByName;

void CollectMethods(ScriptingClassPtr klass, MethodsByName& byName)
{
    ScriptingClassPtr objectClass = GetCoreScriptingClasses().Class(kCoreObject);
    dynamic_array<ScriptingMethodPtr> collected(kMemTempAlloc);
    // Goes from the class towards its bases and stops after the engine's Object class, whose own
    // methods still take part while those of its parents do not.
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
    {
        GetScriptingClassMethods(current, collected);
        if (current == objectClass)
            break;
    }
    // Derived classes were collected first, so the backward walk writes base methods first and
    // lets derived ones overwrite them. Among overloads within one class, the one listed first
    // wins for the same reason.
    for (size_t index = collected.size(); index-- > 0;)
    {
        // Static methods are left out before the name is stored, so a static method in a derived
        // class does not hide an instance method of a base.
        if (IsScriptingMethodInstance(collected[index]))
            byName[GetScriptingMethodName(collected[index])] = collected[index];
    }
}

ScriptingMethodPtr FindByName(const MethodsByName& byName, const char* name)
{
    auto found = byName.find(name);
    return found != byName.end() ? found->second : nullptr;
}

// Decides what goes into a fixed slot; the method must not be null. A refused method gives null,
// which dispatch reads as "not implemented".
ScriptingMethodPtr CheckFixedSlot(int32_t slot, ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object)
{
    const ScriptMessage& message = s_ScriptMessages[slot];
    // A custom check replaces the parameter and coroutine rules below entirely.
    if (message.check != nullptr)
        return message.check(method, klass, object);
    if (GetScriptingMethodParameterCount(method) != 0)
    {
        LogFormatted(kScriptErrorMode, IDOf(object), __LINE__, "Script error (%s): %s() can not take parameters.", GetScriptingClassName(klass), message.name);
        return nullptr;
    }
    if (!ReturnsEnumerator(method))
        return method;
    // Not an error: the same method is offered again for the coroutine slot. With a coroutine
    // Start, slot 5 stays empty and slot 11 gets it; with a void Start, the earlier return fills
    // both.
    if (slot == kStart || slot == kMain)
        return nullptr;
    if (slot == kCoroutineStart || slot == kCoroutineMain)
        return method;
    LogFormatted(kScriptErrorMode, IDOf(object), __LINE__, "Script error (%s): %s() can not be a coroutine.", GetScriptingClassName(klass), message.name);
    return nullptr;
}

// Message parameter types without a managed class name, by the corlib class they take.
struct ValueParameter
{
    const char* typeName;
    const char* corlibName;
};
const ValueParameter kValueParameters[] = { { "bool", "Boolean" }, { "int", "Int32" }, { "float", "Single" } };

// Runs its tests from the most specific to the most general. The parameter must not be null, and
// without a managed class name the message must have a parameter type.
bool ParameterMatches(const MessageIdentifier& message, ScriptingClassPtr parameter)
{
    // A managed class name settles the question alone; none of the later tests, not even the one
    // for System.Object, is tried. The parameter is not null, so a failed lookup cannot match it.
    if (message.scriptParameterClassName != nullptr)
        return parameter == FindScriptingClass("VorelEngine.dll", "VorelEngine", message.scriptParameterClassName) ||
            parameter == FindCoreClass(message.scriptParameterClassName);
    if (parameter == GetCommonScriptingClasses().systemObject || parameter == GetCorlibScriptingClass("System", "Object"))
        return true;
    for (const ValueParameter& value : kValueParameters)
    {
        // Once the type name fits, the answer is final: an "int" message takes System.Int32 and no
        // other value type.
        if (std::strcmp(message.parameterType->className, value.typeName) == 0)
            return std::strcmp(GetScriptingClassNamespace(parameter), "System") == 0 && std::strcmp(GetScriptingClassName(parameter), value.corlibName) == 0;
    }
    const TypeRecord* native = FindNativeTypeForScriptingClass(parameter);
    if (native != nullptr && native->IsDerivedFrom(message.parameterType))
        return true;
    // A plain parameter type (a collision) has a managed class that is no engine object; the
    // scripting manager maps it.
    const ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr && manager->GetNativeTypeForClass(parameter) == message.parameterType;
}

ScriptingMethodPtr CheckMessageMethod(const MessageIdentifier& message, ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object)
{
    // Only a warning; the method is still validated and can be cached like the others.
    if (std::strcmp(message.name, "OnLevelWasLoaded") == 0)
        LogFormatted(kLogModeScriptingWarning, IDOf(object), __LINE__, "%s was found on %s\n%s", message.name, GetScriptingClassName(klass),
            "This message has been deprecated and will be removed in a later version of Vorel.\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed");
    const int32_t parameterCount = GetScriptingMethodParameterCount(method);
    // A method may ignore the value a message carries, so one without parameters fits every
    // message.
    if (parameterCount == 0)
        return method;
    if (parameterCount > 1)
    {
        LogFormatted(kScriptErrorMode, IDOf(object), __LINE__, "Script error: %s\nThe message must have 0 or 1 parameters.\nThe message will be ignored.", message.name);
        return nullptr;
    }
    // Exactly one parameter is left at this point. This test also protects the later reads of
    // parameterType->className.
    if (message.parameterType == nullptr)
    {
        LogFormatted(kScriptErrorMode, IDOf(object), __LINE__, "Script error: %s\nThe message may not have any parameters.\nThe message will be ignored.", message.name);
        return nullptr;
    }
    ScriptingClassPtr parameter = ParameterClass(method, 0);
    if (parameter != nullptr && ParameterMatches(message, parameter))
        return method;
    const char* expected = message.scriptParameterClassName != nullptr ? message.scriptParameterClassName : message.parameterType->className;
    LogFormatted(kScriptErrorMode, IDOf(object), __LINE__, "Script error: %s\nThis message parameter has to be of type: %s\nThe message will be ignored.", message.name, expected);
    return nullptr;
}

// The class must not be null. The first matching reason wins, so an abstract class derived from
// MonoBehaviour is reported as abstract and not as a behaviour.
int32_t ClassifyScriptClass(ScriptingClassPtr klass)
{
    if (IsScriptingClassAbstract(klass))
        return kScriptTypeClassIsAbstract;
    if (IsScriptingClassGenericDefinition(klass) || IsScriptingClassGenericInstance(klass))
        return kScriptTypeClassIsGeneric;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // The core class is checked for null first, since it may not be loaded; the class then falls
    // through to the next test.
    if (core.Class(kCoreMonoBehaviour) != nullptr && IsScriptingClassSubclassOf(klass, core.Class(kCoreMonoBehaviour)))
        return kScriptTypeMonoBehaviour;
    if (core.Class(kCoreScriptableObject) != nullptr && IsScriptingClassSubclassOf(klass, core.Class(kCoreScriptableObject)))
        return kScriptTypeScriptableObject;
    return kScriptTypeClassNotDerived;
}

int32_t DefaultExecutionOrderFor(ScriptingClassPtr klass)
{
    const ManagedAttributeManager* attributes = GetManagedAttributeManager();
    return attributes != nullptr ? attributes->GetDefaultExecutionOrder(klass) : 0;
}

void FillMethods(MonoScriptCache& cache, Object* object)
{
    const dynamic_array<MessageIdentifier*>& messages = GetMessageIdentifierList();
    // Every slot starts as null, so a skipped or refused method needs no further handling. With 27
    // fixed slots, the engine message with index 3 lands in slot 30.
    cache.methods.resize_initialized(kScriptMessageCount + messages.size(), nullptr);
    MethodsByName byName;
    CollectMethods(cache.klass, byName);
    for (int32_t slot = 0; slot < kScriptMessageCount; ++slot)
    {
        if (s_ScriptMessages[slot].name == nullptr)
            continue;
        if (ScriptingMethodPtr found = FindByName(byName, s_ScriptMessages[slot].name))
            cache.methods[slot] = CheckFixedSlot(slot, found, cache.klass, object);
    }
    for (size_t index = 0; index < messages.size(); ++index)
    {
        const MessageIdentifier& message = *messages[index];
        // Messages not meant for scripts, or without an index yet, keep their slot empty; a
        // negative index would otherwise land among the fixed slots.
        if ((message.options & kSendToScripts) == 0 || message.messageIndex < 0)
            continue;
        // The slot comes from messageIndex and not from the position in the list, so messageIndex
        // must be below the list's size.
        if (ScriptingMethodPtr found = FindByName(byName, message.name))
            cache.methods[kScriptMessageCount + message.messageIndex] = CheckMessageMethod(message, found, cache.klass, object);
    }
}
}

MonoScriptCache::MonoScriptCache()
    : methods(kMemDynamicArray)
{
    s_LiveCaches.fetch_add(1, std::memory_order_relaxed);
}

MonoScriptCache::~MonoScriptCache()
{
    s_LiveCaches.fetch_sub(1, std::memory_order_relaxed);
}

int32_t GetLiveScriptCacheCount()
{
    return s_LiveCaches.load(std::memory_order_relaxed);
}

void MonoScriptCache::Retain()
{
    refCount.fetch_add(1, std::memory_order_relaxed);
    // Only the first cache of a class enters the table; a second one built for the same class does
    // not replace it. The table's entry adds no count, as it takes over the reference from
    // construction: after Build and one Retain the count is 2.
    if (klass != nullptr && GetCacheTable().find(key) == GetCacheTable().end())
        GetCacheTable()[key] = this;
}

void MonoScriptCache::Release()
{
    // The result is kept in a local because the object may be gone further down. Acquire-release
    // makes writes by other holders visible to the one that frees.
    const int32_t remaining = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
    {
        // The command lists belong to the cache and must go before it, while the pointer can still
        // be read.
        FreeClassSerializationCache(serializationCache.load(std::memory_order_acquire));
        DeleteObjectWithLabel(this, kMemScriptManager);
        return;
    }
    if (remaining != 1)
        return;
    // The one reference left is the one the cache was built with: the table's for a cache of a
    // class, nobody's for one without a class, which Retain keeps out of the table.
    if (klass != nullptr)
    {
        CacheTable& table = GetCacheTable();
        auto entry = table.find(key);
        // The entry may belong to another cache of the same class, which must stay findable.
        if (entry == table.end() || entry->second != this)
            return;
        // Erased before the last reference is dropped, so the table does not keep a pointer to
        // freed memory.
        table.erase(entry);
    }
    // Goes one level deep at most: the count falls from 1 to 0 and the first branch frees the
    // object.
    Release();
}

// Does not touch the table, so two builds without a Retain in between give two separate caches.
MonoScriptCache* MonoScriptCache::Build(ScriptingClassPtr klass, Object* object, int32_t executionOrder)
{
    MonoScriptCache* cache = NewObjectWithLabel<MonoScriptCache>(kMemScriptManager);
    cache->klass = klass;
    cache->key = KeyOfClass(klass);
    cache->executionOrder = executionOrder;
    if (klass == nullptr)
    {
        cache->scriptType = kScriptTypeNoClass;
        return cache;
    }
    cache->scriptType = ClassifyScriptClass(klass);
    // An unusable class leaves with an empty method array, for which GetMethod answers null for
    // any slot, and without the callback below.
    if (!IsScriptTypeUsable(cache->scriptType))
        return cache;
    FillMethods(*cache, object);
    // 0 means that no order was given, so an explicit order such as -3 takes precedence over the
    // class's attribute.
    if (cache->executionOrder == 0)
        cache->executionOrder = DefaultExecutionOrderFor(klass);
    // Comes last so that handlers see the methods and the order filled in. The cache is not in the
    // table yet, so FindScriptCache does not give it to them.
    GetGlobalCallbacks().scriptCacheBuilt.Invoke(cache);
    return cache;
}

MonoScriptCache* FindScriptCache(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    CacheTable& table = GetCacheTable();
    auto found = table.find(KeyOfClass(klass));
    return found != table.end() ? found->second : nullptr;
}

// The object is used only when a cache has to be built, so signature errors are logged at that
// time and not on later hits.
MonoScriptCache* GetScriptCacheForClassID(ScriptingClassPtr klass, Object* object, int32_t executionOrder)
{
    if (MonoScriptCache* found = FindScriptCache(klass))
    {
        // The cache is shared, so the new order applies to every holder; 0 leaves the present one
        // alone.
        if (executionOrder != 0)
            found->executionOrder = executionOrder;
        return found;
    }
    return MonoScriptCache::Build(klass, object, executionOrder);
}

core::string CheckScriptClassUsable(int32_t type, const char* className)
{
    const char* name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    switch (type)
    {
        case kScriptTypeNotInitialized: return FormatString("The class named '%s' is not yet initialized!", name);
        case kScriptTypeClassNotDerived: return FormatString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
        case kScriptTypeClassDoesNotExist: return FormatString("The class named '%s' does not exist!", name);
        case kScriptTypeClassIsAbstract: return FormatString("The class named '%s' is abstract. The script class can't be abstract!", name);
        case kScriptTypeClassIsInterface: return FormatString("The class named '%s' is an interface. The script can't be an interface!", name);
        case kScriptTypeClassIsGeneric: return FormatString("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
        case kScriptTypeNoClass: return FormatString("The referenced script (%s) on this Behaviour is missing!", name);
        default: return core::string();
    }
}

void RegisterScriptMessage(int32_t index, ScriptMethodCheck check, const char* name)
{
    if (index < kFirstRegisteredScriptMessage || index >= kScriptMessageCount)
        return;
    // The name is kept as a pointer and must stay valid as long as the entry. Caches that already
    // exist are not updated.
    s_ScriptMessages[index] = { name, check };
}

const char* GetScriptMessageName(int32_t index)
{
    return index >= 0 && index < kScriptMessageCount ? s_ScriptMessages[index].name : nullptr;
}

// Stops at the first parameter that does not fit, so at most one error is logged per call.
bool CheckScriptMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int32_t count, Object* object)
{
    const char* className = ClassNameOrUnknown(klass);
    const char* methodName = GetScriptingMethodName(method);
    if (GetScriptingMethodParameterCount(method) != count)
    {
        LogFormatted(kScriptErrorMode, IDOf(object), __LINE__, "Script error (%s): %s.\nThe function must have exactly %i parameters.\nThe function will be ignored.",
            className, methodName, count);
        return false;
    }
    ScriptingClassPtr systemObject = GetCorlibScriptingClass("System", "Object");
    for (int32_t index = 0; index < count; ++index)
    {
        ScriptingClassPtr parameter = ParameterClass(method, index);
        // A parameter may be wider than the expected class: the same class, a base of it or
        // System.Object. A narrower one is refused, as the value passed might not be of that type.
        // A null expected class fits nothing.
        const bool accepts = parameter != nullptr && expected[index] != nullptr &&
            (parameter == systemObject || parameter == expected[index] || IsScriptingClassSubclassOf(expected[index], parameter));
        if (accepts)
            continue;
        // The message lists all expected types and not just the failing one, such as
        // "RenderTexture and RenderTexture".
        core::string names;
        for (int32_t name = 0; name < count; ++name)
        {
            if (name > 0)
                names += " and ";
            names += expected[name] != nullptr ? GetScriptingClassName(expected[name]) : "Unknown";
        }
        LogFormatted(kScriptErrorMode, IDOf(object), __LINE__, "Script error(%s): %s.\nThe function parameters have to be of type: %s.\nThe function will be ignored.",
            className, methodName, names.c_str());
        return false;
    }
    return true;
}
