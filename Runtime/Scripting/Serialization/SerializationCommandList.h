#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Which serializer a command list is built for. Lists are cached by the 16-bit kind key (low byte
// the kind, high byte the references-only flag); handler tables are indexed by the kind alone.
enum ScriptingTransferKind : uint8_t
{
    kTransferKindBinaryStreamRead = 1,
    kTransferKindBinaryStreamWrite = 3,
    kTransferKindConvertingBinaryRead = 5,
    kTransferKindTypeTreeBuild = 6,
    kTransferKindRemapPPtr = 7,
    kTransferKindJsonTransferWrite = 8,
    kTransferKindJsonTransferRead = 9,
};

typedef uint16_t ScriptingTransferKindKey;

enum : ScriptingTransferKindKey
{
    // Keeps only the fields that can hold object references.
    kTransferKindKeyReferencesOnly = 0x100,
    kTransferKindKeyRemapPPtr = kTransferKindRemapPPtr | kTransferKindKeyReferencesOnly,
};

inline ScriptingTransferKind GetTransferKindOfKey(ScriptingTransferKindKey key) { return static_cast<ScriptingTransferKind>(key & 0xff); }
inline bool IsReferencesOnlyKey(ScriptingTransferKindKey key) { return (key & kTransferKindKeyReferencesOnly) != 0; }

// Meta flag of a fixed-buffer command, ORed over the field's and the row's.
enum : uint32_t { kSerializationMetaFlagFixedBuffer = 0x8000000 };

struct SerializationCommand;
struct ScriptingTransferContext;

// Every command callback, row-level or table-level, gets the command and the context it runs in.
typedef void (*ScriptingTransferCallback)(const SerializationCommand& command, ScriptingTransferContext& context);

// One step of a class's transfer: a field, an array or list, a nested class, or a serialization
// callback. Fields a form does not use stay zero.
struct SerializationCommand
{
    ScriptingTransferCallback callback;
    ScriptingFieldPtr field;
    const char* fieldName;                  // owned by the runtime
    const char* className;                  // name of the field's declared type
    ScriptingClassPtr fieldClass;           // the field's declared type
    uint32_t typeKind;                      // element-type code of the declared type
    uint32_t fieldOffset;                   // object header counted
    uint32_t metaFlags;
    ScriptingClassPtr valueClass;           // the field class, or the element class of arrays and lists
    uint32_t valueKind;                     // element-type code of the value class
    const char* elementClassName;           // arrays and lists of nested classes
    ScriptingTransferCallback elementCallback;  // array commands: the row's array callback or the class-element callback
    uint32_t nestedCommandCount;            // commands right after this one forming its sub-list, counted flat
    uint8_t isValueType;                    // the field class is a value type
    ScriptingMethodPtr method;              // serialization-callback commands
    uint8_t isBefore;                       // OnBeforeSerialize command
    uint8_t isAfter;                        // OnAfterDeserialize command
};

// A class's commands for one kind key. Never changed once built.
struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands { kMemDynamicArray };
    uint8_t depthWarningLogged = 0;         // the depth-limit warning was logged for this build
};

// Where a run is: next is the command after the running one; a callback may move next forward to
// consume the commands that follow it (its sub-list).
struct SerializationCommandCursor
{
    const SerializationCommand* begin;
    const SerializationCommand* next;
    const SerializationCommand* end;
    uint32_t remaining;                     // commands from next up to end
    uint32_t total;
};

// The in-out value of array callbacks; length -1 means nothing was read or found.
struct ScriptingArrayHolder
{
    ScriptingArrayPtr array;
    int32_t length;
};

// What a command runs against. The data is a managed object whose fields lie at their offsets
// (isObject 1), or the object or array holding an embedded struct (isObject 0).
struct ScriptingTransferContext
{
    uint8_t isObject;
    ScriptingObjectPtr data;                // may be null: the kind runs on no instance
    ScriptingClassPtr klass;
    int32_t embeddedOffset;                 // struct start in data, header counted; -1 for objects
    SerializationCommandCursor* cursor;
    void* transfer;                         // the serializer, typed by the kind's callbacks
    ScriptingArrayHolder* arrayHolder;      // element callbacks of array commands only
};

// Address of the command's field in the context's data (which must not be null).
inline uint8_t* GetTransferFieldAddress(const ScriptingTransferContext& context, const SerializationCommand& command)
{
    uint8_t* data = reinterpret_cast<uint8_t*>(context.data);
    if (context.isObject)
        return data + command.fieldOffset;
    return data + command.fieldOffset + context.embeddedOffset - 16;
}

// The command's field as a T.
template<class T>
T* GetTransferField(const ScriptingTransferContext& context, const SerializationCommand& command)
{
    return reinterpret_cast<T*>(GetTransferFieldAddress(context, command));
}

// The struct itself of an embedded context, or the object of an object context.
inline void* GetTransferValueAddress(const ScriptingTransferContext& context)
{
    uint8_t* data = reinterpret_cast<uint8_t*>(context.data);
    return context.isObject ? static_cast<void*>(data) : static_cast<void*>(data + context.embeddedOffset);
}

// Runs every command of the list over the context's data with the serializer.
void RunSerializationCommands(const SerializationCommandList& list, void* transfer, ScriptingTransferContext& context);
// Runs count commands starting at first over a fresh cursor.
// The context a nested class or struct field's sub-list runs in: a struct in place (in a new boxed
// value without data), a class in the object the field holds, created and stored when null.
ScriptingTransferContext GetNestedContext(const SerializationCommand& command, const ScriptingTransferContext& context);
void RunSerializationCommandRange(const SerializationCommand* first, uint32_t count, void* transfer, ScriptingTransferContext& context);
// Takes the command's sub-list off the running cursor and answers its first command.
const SerializationCommand* TakeNestedCommands(const SerializationCommand& command, ScriptingTransferContext& context);

// The shapes every kind follows (a kind may use them as its table entries directly).
// Nested class or struct: the sub-list runs on the field's instance (created and stored when a
// class field is null) or on the struct in place.
void RunNestedClassCommand(const SerializationCommand& command, ScriptingTransferContext& context);
// Array or list: the holder starts as the field's array and length ({null, -1} without data),
// the command's element callback runs, and a holder with a length is stored back.
void RunArrayCommand(const SerializationCommand& command, ScriptingTransferContext& context);
// Array or list of a writing kind: the holder is the field's array and length, {null, 0} when
// there is no array or no data, and is never stored back, so a missing array is written as empty.
void RunWriteArrayCommand(const SerializationCommand& command, ScriptingTransferContext& context);
// Class elements: takes the sub-list off the cursor and runs it on the first count elements of
// the holder's array (struct elements in place, null class elements created and stored).
void RunClassElementCommands(const SerializationCommand& command, ScriptingTransferContext& context, int32_t count);
