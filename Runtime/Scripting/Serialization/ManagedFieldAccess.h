#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/SerializationCommandList.h"

struct GUIStyle;

// Helpers through which command callbacks reach managed data. Layouts relied on: a 16-byte object
// header before the first field; array elements from byte 32; a List`1 keeps its item array at
// byte 16, its 32-bit count at byte 24 and its version at byte 28; curve, gradient, offset and
// style wrappers keep their native record pointer at byte 16.

enum : uint32_t
{
    kScriptingListItemsOffset = 16,
    kScriptingListCountOffset = 24,
    kScriptingListVersionOffset = 28,
    kScriptingWrapperNativeOffset = 16,
};

// The elements of a managed array, from byte 32.
template<class T = uint8_t>
inline T* ScriptingArrayElements(ScriptingArrayPtr array)
{
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(array) + kScriptingArrayElementsOffset);
}

// The number of elements a holder holds: 0 without a holder or an array.
inline int32_t GetHolderCount(const ScriptingArrayHolder* holder)
{
    if (holder == nullptr || holder->array == nullptr || holder->length < 0)
        return 0;
    return holder->length;
}

// A managed List`1 of value elements: its count (0 for a null list) and the memory of its items
// (null when it has no item array).
int32_t GetScriptingListCount(ScriptingObjectPtr list);
void* GetScriptingListElements(ScriptingObjectPtr list, int32_t elementSize);
// Makes the list hold count elements: its item array is replaced by one of exactly count elements
// of elementClass (null: the current array's element class) only when it is too short; the count
// is set and the version moves once. The element memory, or null (nothing changed) when no array
// could be had.
void* ResizeScriptingList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, int32_t elementSize, int32_t count);

// Context of the object a reference field holds. A null field gets a new constructed instance of
// the field's class, stored into the field when store is set. Without data: {1, null, null, -1}.
ScriptingTransferContext GetOrCreateFieldObject(const SerializationCommand& command, const ScriptingTransferContext& context, bool store);

// The array behind an array field or a List`1 field.
struct ScriptingArrayFieldAccess
{
    uint32_t arrayFieldOffset;              // of the array field in the owner (16 in a list)
    ScriptingTransferContext owner;         // the field's owner; for lists the list object
    uint32_t isList;
    uint32_t listFieldOffset;               // lists: the list field in listOwner
    ScriptingTransferContext listOwner;     // lists: the context holding the list field
    ScriptingClassPtr elementClass;

    // For a list field the owner is the list the field holds, or a new list not yet stored.
    void Init(const ScriptingTransferContext& context, const SerializationCommand& command);
    // {null, -1} when no array is held; lists answer their count as length.
    ScriptingArrayHolder GetArray() const;
    // Stores the array (and for lists the count, and the list into its field).
    void SetArray(const ScriptingArrayHolder& holder);
    ScriptingClassPtr GetElementClass() const { return elementClass; }
};

// Reading kinds' reuse rule: when count equals the holder's length its array is kept and
// overwritten in place, else a new array of exactly count elements replaces it.
void ResizeScriptingArrayHolder(ScriptingArrayHolder& holder, ScriptingClassPtr elementClass, int32_t count);

// Walks the elements of an array of nested classes, giving each element's context.
struct ScriptingArrayElementIterator
{
    ScriptingArrayHolder* holder;
    uint8_t elementIsValueType;
    uint32_t elementSize;
    uint32_t index;
    ScriptingClassPtr elementClass;
    ScriptingTransferContext elementContext;
    SerializationCommandCursor subCursor;

    void Init(ScriptingArrayHolder& arrayHolder, ScriptingClassPtr klass, const SerializationCommand* first, uint32_t count, void* transfer);
    // The next element's context, its cursor reset to the sub-list's start. Null class elements
    // are created, constructed and stored first.
    ScriptingTransferContext& Next();
};

// The managed object of an instance id read from a stream, or null. With kTransferThreadedLoad
// the object is found or read through the loading path.
ScriptingObjectPtr GetScriptingObjectForTransfer(int32_t instanceID, uint32_t transferFlags);

// The object a reading kind stores into a reference field or element: that of the instance id,
// kept only when its class derives from the command's value class. The data may name any object,
// so another class gives null and a warning naming the field and both classes.
ScriptingObjectPtr GetScriptingObjectForReferenceField(const SerializationCommand& command, int32_t instanceID, uint32_t transferFlags);

// Runs "InternalOnAfterDeserialize" of a GUIStyle object; null does nothing.
void CallOnAfterDeserialize(ScriptingObjectPtr style);

// Native record behind a curve, gradient, offset or style wrapper; null for a null wrapper.
inline void* GetScriptingWrapperNativeRecord(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return *reinterpret_cast<void**>(reinterpret_cast<uint8_t*>(wrapper) + kScriptingWrapperNativeOffset);
}

// The object stored in a reference slot (a field or an array element), created and constructed
// with its class and stored when the slot is null; null only when creation failed.
ScriptingObjectPtr GetOrCreateSlotObject(ScriptingObjectPtr* slot, ScriptingClassPtr klass);

// Native to managed for the engine-record wrappers (curve, gradient, offset, style): the wrapper
// in the slot receives a copy of the record; a style then runs "InternalOnAfterDeserialize".
template<class Record>
void StoreRecordInWrapper(ScriptingObjectPtr* slot, ScriptingClassPtr klass, const Record& record)
{
    ScriptingObjectPtr wrapper = GetOrCreateSlotObject(slot, klass);
    if (Record* native = static_cast<Record*>(GetScriptingWrapperNativeRecord(wrapper)))
        *native = record;
    if constexpr (std::is_same_v<Record, GUIStyle>)
        CallOnAfterDeserialize(wrapper);
}

// The holder takes count elements by the reuse rule and every element's wrapper a copy of its
// record; styles run their hooks in index order once all are filled. No element is left null
// unless its creation failed.
template<class Record>
void StoreRecordsInWrapperArray(ScriptingArrayHolder& holder, ScriptingClassPtr klass, const Record* records, int32_t count)
{
    ResizeScriptingArrayHolder(holder, klass, count);
    if (holder.array == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr wrapper = GetOrCreateSlotObject(GetScriptingArrayElementPointerAddress(holder.array, i), klass);
        if (Record* native = static_cast<Record*>(GetScriptingWrapperNativeRecord(wrapper)))
            *native = records[i];
    }
    if constexpr (std::is_same_v<Record, GUIStyle>)
    {
        for (int32_t i = 0; i < count; ++i)
            CallOnAfterDeserialize(*GetScriptingArrayElementPointerAddress(holder.array, i));
    }
}
