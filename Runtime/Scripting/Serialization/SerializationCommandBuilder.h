#pragma once

#include <cstdint>

#include "Runtime/Scripting/Serialization/SerializationCommandList.h"

struct CoreScriptingClasses;
struct ManagedFieldTypeRow;
struct MonoScriptCache;
struct ScriptingTransferHandlerTable;

// What a class's command list is built from.
struct SerializationBuildState
{
    ScriptingClassPtr klass;
    const CoreScriptingClasses* coreClasses;
    int32_t depth;
    ScriptingTransferKindKey key;
    const ScriptingTransferHandlerTable* table;
    ScriptingClassPtr owner;        // the class being described while klass walks its bases; null outside that walk
};

// A field while it is considered; lives only during a build.
struct ManagedFieldInfo
{
    ScriptingFieldPtr field;
    ScriptingClassPtr fieldClass;
    ScriptingTypePtr fieldType;
    uint32_t typeKind;
    uint32_t attributeFlags;
    const char* fieldName;
    ScriptingTransferKindKey key;
    uint32_t metaFlags;
    int32_t depth;
    const CoreScriptingClasses* coreClasses;
    const ManagedFieldInfo* parent;         // null at the top of a class
    ScriptingClassPtr elementClass;         // arrays and lists
    uint32_t elementKind;
};

enum : int32_t { kSerializationDepthLimit = 7 };

// Appends a class's commands: base classes first (below MonoBehaviour, ScriptableObject and
// Object), then its own fields; callback commands around them unless this is a base-class pass.
void BuildSerializationCommands(const SerializationBuildState& state, SerializationCommandList& list, bool baseClassPass, const ManagedFieldInfo* parent);
// The selection rules; sets the info's meta flags to 0 and may log the depth warning once per list.
bool ShouldSerializeManagedField(SerializationCommandList& list, ScriptingClassPtr declaringClass, int32_t depth, ManagedFieldInfo& info, const CoreScriptingClasses& coreClasses);
void AddFieldSerializationCommands(const SerializationBuildState& state, ManagedFieldInfo& info, SerializationCommandList& list);
// The row of a class (enums by their underlying type), the object-reference row for classes
// derived from VorelEngine.Object, else null. A 64-bit enum logs an error and answers null.
const ManagedFieldTypeRow* FindManagedFieldTypeRow(const ScriptingTransferHandlerTable& table, ScriptingClassPtr klass, ScriptingFieldPtr field, const CoreScriptingClasses& coreClasses);
bool IsSerializableNestedClass(ScriptingClassPtr klass);

// Per script class, the lists of every kind key; installed once and read-only afterwards.
struct ClassSerializationCacheEntry
{
    ScriptingTransferKindKey key;
    SerializationCommandList list;
};

enum : uint32_t { kClassSerializationCacheCapacity = 9 };

struct ClassSerializationCache
{
    uint64_t reserved;
    uint32_t entryCount;
    ClassSerializationCacheEntry entries[kClassSerializationCacheCapacity];
};

// The cached list of the key, building and installing the class's cache on first use; null
// without a script cache or when the key has no entry.
const SerializationCommandList* GetSerializationCommandList(MonoScriptCache* scriptCache, ScriptingTransferKindKey key, uint8_t& depthWarning);
ClassSerializationCache* BuildClassSerializationCache(ScriptingClassPtr klass, uint8_t& depthWarning);
void FreeClassSerializationCache(ClassSerializationCache* cache);

// Cache builders add entries for further keys (at most four) after the built-in ones.
typedef void (*SerializationCacheBuilder)(ScriptingClassPtr klass, ClassSerializationCache& cache, uint8_t& depthWarning);
void RegisterSerializationCacheBuilder(SerializationCacheBuilder builder);
bool UnregisterSerializationCacheBuilder(SerializationCacheBuilder builder);
void AddClassSerializationCacheEntry(ScriptingTransferKindKey key, ScriptingClassPtr klass, ClassSerializationCache& cache, uint8_t& depthWarning);

// Runs a class's list of the key on an object (the entry points of every kind use it): the cached
// list when the script cache has one, else a temporary list built for this call under listLabel.
void TransferScriptingObjectWithKey(void* transfer, ScriptingTransferKindKey key, ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* scriptCache,
    MemLabelId listLabel = kMemDynamicArray);
