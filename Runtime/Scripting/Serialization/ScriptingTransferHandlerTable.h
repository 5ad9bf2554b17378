#pragma once

#include <cstdint>

#include "Runtime/Scripting/Serialization/SerializationCommandList.h"

// A managed field type a kind transfers directly, with its callbacks. Rows are matched by class.
struct ManagedFieldTypeRow
{
    ScriptingClassPtr klass;
    ScriptingTransferCallback singleField;      // one field of the type
    ScriptingTransferCallback array;            // array or List`1 of the type, through the context's holder
    ScriptingTransferCallback fixedBuffer;      // fixed-size buffer of the type; null for non-primitive rows
    uint32_t metaFlags;                         // ORed into every command built from the row
    uint32_t holdsObjectReferences;             // 0 or 1; only read under the references-only key
};

// One per transfer kind: the rows and the table-level callbacks its command lists are built from.
// Written only while the scripting manager loads, read-only afterwards.
struct ScriptingTransferHandlerTable
{
    dynamic_array<ManagedFieldTypeRow> rows { kMemSerialization };
    ScriptingTransferCallback serializationCallbackCommand = nullptr;   // OnBeforeSerialize / OnAfterDeserialize commands
    ScriptingTransferCallback arrayCommand = nullptr;                   // array and list fields
    void* unused0 = nullptr;
    ScriptingTransferCallback nestedClassCommand = nullptr;             // nested serializable class or struct fields
    ScriptingTransferCallback classElementCallback = nullptr;           // element callback of arrays of nested classes
    void* unused1 = nullptr;
    uint32_t unused2 = 0;
    uint32_t unused3 = 0;
    ManagedFieldTypeRow objectReferenceRow {};                          // every VorelEngine.Object class without a row
};

// Fills a freshly allocated table for one kind: rows (AddManagedFieldTypeRows), then the
// table-level entries.
typedef void (*ScriptingTransferHandlerBuilder)(ScriptingTransferHandlerTable& table);

// Sets the table's object-reference row: VorelEngine.Object with the kind's single-field and array
// callbacks, no fixed-buffer callback, flag word 0, holding object references.
void SetObjectReferenceRow(ScriptingTransferHandlerTable& table, ScriptingTransferCallback singleField, ScriptingTransferCallback array);

// Allocates a table under "Serialization", runs the builder and registers it for the kind; a
// table registered before for the kind is freed.
void CreateTransferKindHandlers(ScriptingTransferKind kind, ScriptingTransferHandlerBuilder builder);
// Stores the table at index kind (growing the registry); the registry owns it from then on.
void SetTransferKindHandlers(ScriptingTransferKind kind, ScriptingTransferHandlerTable* table);
// The table of the key's kind, or null.
ScriptingTransferHandlerTable* GetTransferKindHandlers(ScriptingTransferKindKey key);
// Builds and registers the tables of kinds 1, 3, 6, 7 and 5, in that order; called once the
// scripting manager's class tables are set up.
void RegisterBuiltinTransferKinds();
// Frees every registered table; the registry is empty afterwards.
void DestroyTransferKindRegistry();

// Builders of the built-in kinds, each in its kind's own file.
void BuildBinaryStreamReadHandlers(ScriptingTransferHandlerTable& table);
void BuildBinaryStreamWriteHandlers(ScriptingTransferHandlerTable& table);
void BuildTypeTreeBuildHandlers(ScriptingTransferHandlerTable& table);
void BuildRemapPPtrHandlers(ScriptingTransferHandlerTable& table);
void BuildConvertingBinaryReadHandlers(ScriptingTransferHandlerTable& table);
