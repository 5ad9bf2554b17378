/*
 * Keeps one handler table per transfer kind in a registry that owns the tables. A builder fills a
 * freshly allocated table, which is then stored under its kind and later looked up by key. The
 * registry is created on first use or by the start-up callback, whichever comes first, and the
 * clean-up callback frees it with its tables.
 */
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"

namespace
{
typedef dynamic_array<ScriptingTransferHandlerTable*> TransferKindRegistry;

// Indexed by kind; missing kinds are null. Written on the main thread during start-up and clean-up.
TransferKindRegistry* s_TransferKindRegistry = nullptr;

TransferKindRegistry& GetTransferKindRegistry()
{
    // Creating on demand lets a table be registered before the start-up callback has run.
    if (s_TransferKindRegistry == nullptr)
        s_TransferKindRegistry = NewObjectWithLabel<TransferKindRegistry>(kMemSerialization, kMemSerialization);
    return *s_TransferKindRegistry;
}

void FreeTransferKindHandlers(ScriptingTransferHandlerTable* table)
{
    if (table != nullptr)
        DeleteObjectWithLabel(table, kMemSerialization);
}

struct BuiltinTransferKind
{
    ScriptingTransferKind kind;
    ScriptingTransferHandlerBuilder builder;
};

// The built-in kinds, in registration order.
const BuiltinTransferKind kBuiltinTransferKinds[] = {
    { kTransferKindBinaryStreamRead, &BuildBinaryStreamReadHandlers },
    { kTransferKindBinaryStreamWrite, &BuildBinaryStreamWriteHandlers },
    { kTransferKindTypeTreeBuild, &BuildTypeTreeBuildHandlers },
    { kTransferKindRemapPPtr, &BuildRemapPPtrHandlers },
    { kTransferKindConvertingBinaryRead, &BuildConvertingBinaryReadHandlers },
};

void CreateTransferKindRegistry(void*)
{
    GetTransferKindRegistry();
}

void DestroyTransferKindRegistryAtCleanup(void*)
{
    DestroyTransferKindRegistry();
}

StaticInitRegistration s_TransferKindRegistryRegistration(CreateTransferKindRegistry, DestroyTransferKindRegistryAtCleanup, 0);
}

// The row is cleared first, so a rebuilt table keeps nothing from an earlier row. The core class
// handles must be available when a builder calls this.
void SetObjectReferenceRow(ScriptingTransferHandlerTable& table, ScriptingTransferCallback singleField, ScriptingTransferCallback array)
{
    table.objectReferenceRow = {};
    table.objectReferenceRow.klass = GetCoreScriptingClasses().Class(kCoreObject);
    table.objectReferenceRow.singleField = singleField;
    table.objectReferenceRow.array = array;
    table.objectReferenceRow.holdsObjectReferences = 1;
}

void CreateTransferKindHandlers(ScriptingTransferKind kind, ScriptingTransferHandlerBuilder builder)
{
    ScriptingTransferHandlerTable* table = NewObjectWithLabel<ScriptingTransferHandlerTable>(kMemSerialization);
    builder(*table);
    SetTransferKindHandlers(kind, table);
}

// Takes ownership of the table, which must come from kMemSerialization because it is freed with
// that label. Null empties the slot.
void SetTransferKindHandlers(ScriptingTransferKind kind, ScriptingTransferHandlerTable* table)
{
    TransferKindRegistry& registry = GetTransferKindRegistry();
    // Storing kind 5 in a registry of size 2 grows it to 6 and leaves slots 2 to 4 null.
    if (registry.size() <= kind)
        registry.resize_initialized(static_cast<size_t>(kind) + 1, nullptr);
    // Setting the table already stored must not free it, or the slot would keep a dangling
    // pointer.
    if (registry[kind] != table)
        FreeTransferKindHandlers(registry[kind]);
    registry[kind] = table;
}

// The registry keeps ownership of the result, which stays valid until its kind is replaced or the
// registry destroyed. A lookup never creates the registry; an unregistered kind gives null.
ScriptingTransferHandlerTable* GetTransferKindHandlers(ScriptingTransferKindKey key)
{
    if (s_TransferKindRegistry == nullptr)
        return nullptr;
    const ScriptingTransferKind kind = GetTransferKindOfKey(key);
    return kind < s_TransferKindRegistry->size() ? (*s_TransferKindRegistry)[kind] : nullptr;
}

// A repeated call builds new tables and frees the old ones, so pointers fetched earlier become
// invalid.
void RegisterBuiltinTransferKinds()
{
    for (const BuiltinTransferKind& entry : kBuiltinTransferKinds)
        CreateTransferKindHandlers(entry.kind, entry.builder);
}

void DestroyTransferKindRegistry()
{
    if (s_TransferKindRegistry == nullptr)
        return;
    for (ScriptingTransferHandlerTable* table : *s_TransferKindRegistry)
        FreeTransferKindHandlers(table);
    DeleteObjectWithLabel(s_TransferKindRegistry, kMemSerialization);
    // Resetting the pointer makes a second call harmless and lets a later registration start a new
    // registry.
    s_TransferKindRegistry = nullptr;
}
