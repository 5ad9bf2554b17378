#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"

class Object;
struct TypeRecord;

// Creates a new, not yet registered instance; null for classes that cannot be created.
typedef Object* (*TypeFactory)(MemLabelId label, ObjectCreationMode mode);

struct TypeAttribute
{
    const TypeRecord* type;
    const void* value;
};

// Describes one class. Each class owns one static record; base pointers point at those.
struct TypeRecord
{
    const TypeRecord* base;        // null for a root class
    TypeFactory factory;           // null when the class cannot be created
    const char* className;
    const char* classNamespace;    // usually empty
    const char* moduleName;        // "undefined" for plain types
    PersistentTypeID persistentTypeID;
    int32_t size;                  // bytes of one instance, informative
    RuntimeTypeIndex runtimeTypeIndex;  // kRuntimeTypeIndexUnassigned until the tree is numbered
    uint32_t descendantCount;      // this class and all its subclasses; 0 until numbered
    uint8_t isAbstract;
    uint8_t isExcluded;            // known by persistent id only
    const TypeAttribute* attributes;
    uint32_t attributeCount;

    // True when this record is `type` or derives from it: one unsigned range compare.
    bool IsDerivedFrom(const TypeRecord* type) const
    {
        return runtimeTypeIndex - type->runtimeTypeIndex < type->descendantCount;
    }
};

typedef void (*ClassCallback)();

// Unset callbacks are null, however the record is declared.
struct ClassCallbacks
{
    ClassCallback initialize = nullptr;
    ClassCallback postInitialize = nullptr;
    ClassCallback cleanup = nullptr;
};

// What a class's registration hands the registry: the record is copied into storage.
struct TypeRegistrationDesc
{
    TypeRecord init;
    TypeRecord* storage;
    ClassCallbacks callbacks;
};

// Collects the type records at start-up and numbers the class tree so that derivation is a
// range test. Registration and numbering run on the main thread; afterwards the tables are read
// from any thread, and only the placeholder table changes (under its own lock).
class TypeRegistry
{
public:
    TypeRegistry();
    ~TypeRegistry();

    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // The process-wide registry used by the free functions below.
    static void Create();
    static void Destroy();

    // Registers a class. A used persistent id is reported and then taken over; past the
    // runtime table's room the class is refused with an error.
    void Register(const TypeRegistrationDesc& desc);
    // A non-object type: no base, no factory, module "undefined".
    void RegisterPlainType(PersistentTypeID id, TypeRecord* storage, const char* name, const char* classNamespace);
    // Logs the conflict and answers true when id is already registered.
    bool CheckIDConflict(PersistentTypeID id, const char* className) const;

    // Numbers the class tree: pre-order, children in class-name order.
    void FinishRegistration();

    const TypeRecord* FindTypeByPersistentID(PersistentTypeID id) const;
    // caseMode 0: exact name; 1: ASCII case ignored.
    const TypeRecord* FindTypeByName(const char* name, int caseMode) const;
    // A record named "[UNREGISTERED]" for an unknown id; one per id, never null.
    const TypeRecord* GetPlaceholderType(PersistentTypeID id);
    // Appends base and its subclasses in runtime-index order; onlyConcrete skips abstract ones.
    void FindAllDerivedTypes(const TypeRecord* base, dynamic_array<const TypeRecord*>& output, bool onlyConcrete) const;

    // Initialise and post-initialise callbacks by ascending persistent id; clean-ups descending.
    void InitializeAllClasses();
    void PostInitializeAllClasses();
    void CleanupAllClasses();

    // The runtime table: the record at a runtime type index, null past the count.
    uint32_t GetRuntimeTypeCount() const { return m_RuntimeTypeCount; }
    const TypeRecord* GetRuntimeType(RuntimeTypeIndex index) const
    {
        return index < m_RuntimeTypeCount ? m_RuntimeTypes[index] : nullptr;
    }

private:
    struct Tables;
    uint32_t CountTreeTypes() const;

    Tables* m_Tables;
    uint32_t m_RuntimeTypeCount = 0;
    const TypeRecord* m_RuntimeTypes[kMaxRuntimeTypeCount] = {};
};

// The process-wide registry; null before TypeRegistry::Create and after TypeRegistry::Destroy.
TypeRegistry* GetTypeRegistry();

void RegisterType(const TypeRegistrationDesc& desc);
const TypeRecord* FindTypeByPersistentID(PersistentTypeID id);
const TypeRecord* FindTypeByPersistentIDOrPlaceholder(PersistentTypeID id);
const TypeRecord* FindTypeByName(const char* name, int caseMode);
void FindAllDerivedTypes(const TypeRecord* base, dynamic_array<const TypeRecord*>& output, bool onlyConcrete);
// The record at a runtime type index of the process-wide registry, or null.
const TypeRecord* GetTypeByRuntimeTypeIndex(RuntimeTypeIndex index);
