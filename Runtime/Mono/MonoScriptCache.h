#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
struct ClassSerializationCache;

// What kind of script a class is; the negative codes say why it cannot be used.
enum ScriptType : int32_t
{
    kScriptTypeMonoBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeScriptableObjectOther = 2,  // accepted wherever 0 and 1 are
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotDerived = -2,
    kScriptTypeClassDoesNotExist = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeNoClass = -7,
};

inline bool IsScriptTypeUsable(int32_t type) { return type >= kScriptTypeMonoBehaviour && type <= kScriptTypeScriptableObjectOther; }

// Slots of a cache's method array. The first kScriptMessageCount follow the script message table;
// engine message i has slot kScriptMessageCount + i.
enum ScriptCacheMethodSlot : int32_t
{
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kInternalAwake,
    kStart,                 // empty when Start is a coroutine
    kMain,                  // empty when Main is a coroutine
    kRenderObject,
    kOnEnable,
    kOnDisable,
    kOnDisableInternal,
    kCoroutineStart,        // Start, also when it is a coroutine
    kCoroutineMain,         // Main, also when it is a coroutine
    kRenderImageFilter,
    kDrawGizmos,
    kGUI,
    kValidateProperties,
    kOnDestroy,
    kAudioFilterRead,
    kDidApplyAnimationProperties,
    kFirstRegisteredScriptMessage,  // 20-26: filled by RegisterScriptMessage
    kScriptMessageCount = 27,
};

// Validates a method found for a slot; answers it, or null to leave the slot empty.
typedef ScriptingMethodPtr (*ScriptMethodCheck)(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object);

// Per script class: its kind, execution order and the engine-callback methods it implements,
// looked up and validated once so that dispatch is an array read. Counted; lives as long as a
// script or behaviour holds it. Counts are atomic, everything else is main-thread work.
struct MonoScriptCache
{
    std::atomic<int32_t> refCount { 1 };
    ScriptingClassPtr klass = nullptr;          // null for a missing class
    dynamic_array<ScriptingMethodPtr> methods;  // empty for unusable types
    int32_t scriptType = kScriptTypeNotInitialized;
    int64_t key = 0;                            // ~class handle; orders the table of caches
    int32_t executionOrder = 0;
    // Set by the animation module while the cache is built; the animator reads them for the
    // behaviours of its state machines.
    bool isStateMachineBehaviour = false;
    bool isSharedBetweenAnimators = false;
    // The class's serialization command lists; null until first use, installed by compare-and-swap.
    std::atomic<ClassSerializationCache*> serializationCache { nullptr };

    MonoScriptCache();
    ~MonoScriptCache();

    ScriptingMethodPtr GetMethod(int32_t slot) const { return slot >= 0 && static_cast<size_t>(slot) < methods.size() ? methods[slot] : nullptr; }

    // Adds a reference and enters the cache in the table of caches when its class has none.
    void Retain();
    // At 0 frees the cache; when only the reference it was built with is left (the table's, or
    // nobody's for a cache without a class), drops that one too.
    void Release();

    // A new cache (count 1) for the class; object is the context of the messages logged.
    static MonoScriptCache* Build(ScriptingClassPtr klass, Object* object, int32_t executionOrder);
};

// The live cache of the class from the table (taking a non-zero executionOrder), else a new one.
// The caller adds its own reference with Retain.
MonoScriptCache* GetScriptCacheForClassID(ScriptingClassPtr klass, Object* object, int32_t executionOrder);
// The table's cache of the class, or null; does not build.
MonoScriptCache* FindScriptCache(ScriptingClassPtr klass);
// Caches constructed and not yet freed, in and outside the table.
int32_t GetLiveScriptCacheCount();

// The message logged for a script type that is not usable; empty for usable and unknown codes.
core::string CheckScriptClassUsable(int32_t type, const char* className);

// Fills one of the message-table entries 20-26.
void RegisterScriptMessage(int32_t index, ScriptMethodCheck check, const char* name);
// Null for an empty entry.
const char* GetScriptMessageName(int32_t index);

// True when the method has count parameters and each accepts its expected class; logs why not.
bool CheckScriptMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int32_t count, Object* object);
