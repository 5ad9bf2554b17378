/*
 * Runs serialization commands against a JsonTransferRead and stores what it reads in managed
 * fields. BuildJsonTransferReadHandlers puts the handlers in a table; when one runs, it takes the
 * reader from the context, asks for the member named by the command, and uses DidReadLastField or
 * BeginField to tell a missing member from a found one. Lists are read into a temporary before the
 * managed array is resized. The nested class handlers move the reader to the member or element,
 * run the nested commands there, and restore the reader's position with EndField.
 */
#include "Modules/JSONSerialize/JsonTransferHandlers.h"

#include <cstring>

#include <rapidjson/document.h>

#include "Modules/JSONSerialize/JsonFieldTypeRows.h"
#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"

// Kind 9: fills the serialized fields of a managed object from the reader's current JSON object.
// A missing member leaves its field as it was; a found list replaces the array (reused when its
// length matches); a found curve, gradient, offset or style replaces the whole record.
namespace
{
JsonTransferRead& Reader(const ScriptingTransferContext& context)
{
    // The cast is unchecked, so a context run through this table must carry a JsonTransferRead as
    // its transfer.
    return *static_cast<JsonTransferRead*>(context.transfer);
}

// The member as a list into a "TempAlloc" temporary; false when the member is missing.
template<class T>
bool ReadList(const SerializationCommand& command, const ScriptingTransferContext& context, dynamic_array<T>& list)
{
    JsonTransferRead& reader = Reader(context);
    reader.Transfer(list, command.fieldName, static_cast<int32_t>(command.metaFlags));
    // Also true for a member of the wrong kind: with "v":5 the reader logs an error and the list
    // stays empty, so callers go on to resize the managed array to 0.
    return reader.DidReadLastField();
}

// The holder's array made the list's length, by the reuse rule.
ScriptingArrayPtr ResizeHolder(const SerializationCommand& command, ScriptingTransferContext& context, size_t count)
{
    ScriptingArrayHolder& holder = *context.arrayHolder;
    ResizeScriptingArrayHolder(holder, command.valueClass, static_cast<int32_t>(count));
    // Taken from the holder after the resize, because a change of length can replace the array; a
    // pointer fetched earlier could be the old one. Callers test the result for null before
    // writing elements.
    return holder.array;
}

// Primitive and value-type rows: T has the managed value's layout and its JSON form.
template<class T>
struct ReadValueRow
{
    // Reads straight into the managed field, with no temporary, so whatever the reader leaves
    // alone keeps its old value.
    static void Single(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        if (context.data != nullptr)
            Reader(context).Transfer(*GetTransferField<T>(context, command), command.fieldName, static_cast<int32_t>(command.metaFlags));
    }

    // The whole list is read before the managed array is touched, so a missing member cannot
    // disturb it. A found empty list or JSON null still reaches the resize and gives length 0.
    static void Array(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        dynamic_array<T> list(kMemTempAlloc);
        if (!ReadList(command, context, list))
            return;
        ScriptingArrayPtr array = ResizeHolder(command, context, list.size());
        // The elements are copied as raw bytes, so sizeof(T) must equal the managed element size.
        // An empty list has nothing to copy and skips the call.
        if (array != nullptr && !list.empty())
            memcpy(ScriptingArrayElements<T>(array), list.data(), list.size() * sizeof(T));
    }

    // As many elements as the list holds, at most the buffer's capacity; the rest keep theirs.
    static void FixedBuffer(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        dynamic_array<T> list(kMemTempAlloc);
        if (context.data == nullptr || !ReadList(command, context, list))
            return;
        // The class size is the size of the whole buffer in bytes. With 16 bytes and a 4-byte T
        // the capacity is 4: a list of 6 copies 4 elements, a list of 2 copies 2 and leaves the
        // last two as they were.
        const int32_t capacity = GetScriptingClassArrayElementSize(command.valueClass) / static_cast<int32_t>(sizeof(T));
        // A negative capacity becomes 0 before the cast to size_t, which would otherwise turn it
        // into a huge limit.
        const size_t count = capacity < 0 ? 0 : (list.size() < static_cast<size_t>(capacity) ? list.size() : static_cast<size_t>(capacity));
        if (count > 0)
            memcpy(GetTransferField<T>(context, command), list.data(), count * sizeof(T));
    }

    // The order is fixed by position: single field, array, fixed buffer.
    static ManagedFieldTypeCallbacks Callbacks() { return { &Single, &Array, &FixedBuffer }; }
};

// A list element of a layer mask: its own "serializedVersion" decides the old 16-bit form.
struct JsonLayerMaskValue
{
    // The only data member, so that a list of these can be copied over an array of 32-bit masks.
    // The list code creates elements with T(), so an element without usable bits reads as 0.
    uint32_t bits;

    static const char* GetTypeString() { return "BitField"; }
    // The element is already the reader's current node, so there is no member name to pass.
    void Transfer(JsonTransferRead& reader) { reader.TransferBitField(bits, nullptr); }
};

void ReadLayerMask(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (context.data != nullptr)
        Reader(context).TransferBitField(*GetTransferField<uint32_t>(context, command), command.fieldName, static_cast<int32_t>(command.metaFlags));
}

// A string is stored only when its member was found, so JSON null gives "", never null.
void ReadString(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (context.data == nullptr)
        return;
    core::string text(kMemTempAlloc);
    JsonTransferRead& reader = Reader(context);
    reader.TransferString(text, command.fieldName, command.metaFlags);
    if (reader.DidReadLastField())
        *GetTransferField<ScriptingStringPtr>(context, command) = CreateScriptingStringWithLength(text.c_str(), static_cast<uint32_t>(text.size()));
}

void ReadStringArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    dynamic_array<core::string> list(kMemTempAlloc);
    if (!ReadList(command, context, list))
        return;
    ScriptingArrayPtr array = ResizeHolder(command, context, list.size());
    // Strings are managed pointers and are stored one at a time through the setter, not by memcpy
    // as in the primitive rows. The null test ends the loop at once when the resize gave no array.
    for (size_t index = 0; index < list.size() && array != nullptr; ++index)
        SetScriptingArrayElementPointer(array, static_cast<int32_t>(index),
            CreateScriptingStringWithLength(list[index].c_str(), static_cast<uint32_t>(list[index].size())));
}

// A native record read through its JSON form; curves and gradients are their own form.
template<class Record, class Form>
struct RecordValue
{
    // Owned by value; the form built in Transfer holds a pointer to it, so fields read through the
    // form land here.
    Record record;

    static const char* GetTypeString() { return Form::GetTypeString(); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The form lives for this call alone and writes through its pointer, leaving the result in
        // record.
        Form form { &record };
        form.Transfer(transfer);
    }
};

// When the record is its own form there is nothing to adapt, so this case has no Transfer or type
// name. ReadRecord hands the inner record to the reader instead of the wrapper.
template<class Record>
struct RecordValue<Record, Record>
{
    Record record;
};

template<class Record, class Form>
void ReadRecord(JsonTransferRead& reader, RecordValue<Record, Form>& value, const char* name, uint32_t metaFlags)
{
    // The bare record selects the reader's own handling of that type, as with Gradient and
    // AnimationCurve. The wrapper goes through the reader's record template, which calls
    // RecordValue::Transfer and takes the type name from the form.
    if constexpr (std::is_same_v<Record, Form>)
        reader.Transfer(value.record, name, static_cast<int32_t>(metaFlags));
    else
        reader.Transfer(value, name, static_cast<int32_t>(metaFlags));
}

// What a found record starts from: a newly constructed wrapper's record, with the style's
// defaults for rich text and stretching.
template<class Record>
void SetRecordDefaults(Record&)
{
}

template<>
void SetRecordDefaults<GUIStyle>(GUIStyle& style)
{
    // The reader leaves absent members alone, so a found style that omits these two ends up with 1
    // in both.
    style.m_RichText = 1;
    style.m_StretchWidth = 1;
}

template<class Record, class Form>
struct ReadRecordRow
{
    typedef RecordValue<Record, Form> Value;

    static void Single(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        if (context.data == nullptr)
            return;
        // Starts from a fresh value, not from the wrapper's present contents, so members absent
        // from a found record get defaults instead of the field's earlier values.
        Value value {};
        SetRecordDefaults(value.record);
        JsonTransferRead& reader = Reader(context);
        ReadRecord(reader, value, command.fieldName, command.metaFlags);
        // The member's absence is known only after the transfer; the fresh value is then dropped
        // and the field keeps its wrapper.
        if (!reader.DidReadLastField())
            return;
        StoreRecordInWrapper(GetTransferField<ScriptingObjectPtr>(context, command), command.valueClass, value.record);
    }

    static void Array(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        dynamic_array<Record> records(kMemTempAlloc);
        // Stops before the store when the member is missing. JSON null counts as found and stores
        // zero records.
        if (!ReadRecords(command, context, records))
            return;
        StoreRecordsInWrapperArray(*context.arrayHolder, command.valueClass, records.data(), static_cast<int32_t>(records.size()));
    }

    static bool ReadRecords(const SerializationCommand& command, const ScriptingTransferContext& context, dynamic_array<Record>& records)
    {
        if constexpr (std::is_same_v<Record, Form>)
            return ReadList(command, context, records);
        else
        {
            // The reader needs the adapter type to reach the form, so the list is read as wrapped
            // values and then unwrapped into plain records.
            dynamic_array<Value> values(kMemTempAlloc);
            if (!ReadList(command, context, values))
                return false;
            records.resize_initialized(values.size());
            // Both sizes are tested because the resize may leave records shorter than asked.
            for (size_t index = 0; index < values.size() && index < records.size(); ++index)
                records[index] = values[index].record;
            return true;
        }
    }

    static ManagedFieldTypeCallbacks Callbacks() { return { &Single, &Array, nullptr }; }
};

struct JsonReferenceValue
{
    // List elements are created with T(), so an element that supplies no id holds 0.
    InstanceID instanceID;

    static const char* GetTypeString() { return "PPtr<$>"; }
    void Transfer(JsonTransferRead& reader) { reader.TransferObjectReference(instanceID, nullptr); }
};

void ReadObjectReference(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (context.data == nullptr)
        return;
    InstanceID instanceID = 0;
    JsonTransferRead& reader = Reader(context);
    reader.TransferObjectReference(instanceID, command.fieldName, static_cast<int32_t>(command.metaFlags));
    // An id of 0 that was read is stored like any other, while a missing member leaves the field
    // alone. The reader's flags go along to the object lookup.
    if (reader.DidReadLastField())
        *GetTransferField<ScriptingObjectPtr>(context, command) = GetScriptingObjectForReferenceField(command, instanceID, reader.GetFlags());
}

void ReadObjectReferenceArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    dynamic_array<JsonReferenceValue> list(kMemTempAlloc);
    if (!ReadList(command, context, list))
        return;
    ScriptingArrayPtr array = ResizeHolder(command, context, list.size());
    for (size_t index = 0; index < list.size() && array != nullptr; ++index)
        SetScriptingArrayElementPointer(array, static_cast<int32_t>(index), GetScriptingObjectForReferenceField(command, list[index].instanceID, Reader(context).GetFlags()));
}

const char* NestedTypeName(ScriptingClassPtr klass)
{
    // The reader uses this name to look up former names of the nested fields. A field without a
    // class gets the fixed fallback text.
    return klass != nullptr ? GetScriptingClassName(klass) : "Generic Mono";
}

bool IsSkipped(const SerializationCommand& command, const ScriptingTransferContext& context)
{
    // Both sides must agree: a flagged field is still read by a reader without the skip flag, and
    // that flag has no effect on unflagged fields.
    return (command.metaFlags & kJsonMetaFlagSkipIfFlagged) != 0 && (Reader(context).GetFlags() & kJsonTransferSkipFlaggedFields) != 0;
}

// The nested commands run only when the member is there; a null class field is given a new
// instance either way.
void ReadNestedClassField(const SerializationCommand& command, ScriptingTransferContext& context)
{
    JsonTransferRead& reader = Reader(context);
    JsonTransferRead::FieldState saved;
    if (context.data == nullptr || IsSkipped(command, context))
    {
        // The nested commands are taken without being run; left in place, they would be run next
        // as if they belonged to the outer object. A skipped null field is not given an instance
        // here.
        TakeNestedCommands(command, context);
        return;
    }
    if (!reader.BeginField(command.fieldName, NestedTypeName(command.fieldClass), command.metaFlags, saved))
    {
        TakeNestedCommands(command, context);
        // A value type is stored inside its owner and cannot be null, so there is no object to
        // create.
        if (!command.isValueType)
            GetOrCreateFieldObject(command, context, true);
        return;
    }
    RunNestedClassCommand(command, context);
    reader.EndField(saved);
}

// Each JSON element fills one element of the holder's array, created when a class slot is null.
void ReadClassElements(const SerializationCommand& command, ScriptingTransferContext& context, const SerializationCommand* first, size_t count)
{
    if (ResizeHolder(command, context, count) == nullptr)
        return;
    JsonTransferRead& reader = Reader(context);
    ScriptingArrayElementIterator elements;
    // Set up after the resize, since the iterator walks the holder's present array.
    elements.Init(*context.arrayHolder, command.valueClass, first, command.nestedCommandCount, context.transfer);
    const char* typeName = NestedTypeName(command.valueClass);
    for (size_t index = 0; index < count; ++index)
    {
        // Advanced before the element is looked up, so that the managed slot and the JSON index
        // stay in step even when the lookup fails and the loop continues.
        ScriptingTransferContext& element = elements.Next();
        JsonTransferRead::FieldState saved;
        if (!reader.BeginElementField(index, typeName, saved))
            continue;
        RunSerializationCommandRange(first, command.nestedCommandCount, context.transfer, element);
        reader.EndField(saved);
    }
}

// Null empties the array; any other kind but an array logs and leaves it.
void ReadNestedClassArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    // Taken before the lookup so that the early return for a missing member also moves past them.
    // The same range is then run once per element.
    const SerializationCommand* first = TakeNestedCommands(command, context);
    JsonTransferRead& reader = Reader(context);
    JsonTransferRead::FieldState saved;
    if (!reader.BeginField(command.fieldName, "Array", command.metaFlags, saved))
        return;
    const JsonValue& node = *reader.GetCurrentNode();
    if (node.IsNull())
        ResizeHolder(command, context, 0);
    else if (node.IsArray())
        ReadClassElements(command, context, first, node.Size());
    else
        LogFormatted(kLogModeError, 0, __LINE__, "Unexpected node type.");
    // Reached from all three branches, because a successful BeginField must be undone whatever the
    // node's kind.
    reader.EndField(saved);
}

void ReadSerializationCallback(const SerializationCommand& command, ScriptingTransferContext& context)
{
    // Reading invokes the callback for the "after" command alone, and not at all when the reader's
    // flags turn callbacks off.
    if (!command.isAfter || (Reader(context).GetFlags() & kTransferNoSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(command, context);
}
}

void BuildJsonTransferReadHandlers(ScriptingTransferHandlerTable& table)
{
    // Zeroed first, so a kind that no row fills has null callbacks.
    ManagedFieldTypeCallbacks callbacks[kManagedFieldTypeCount] = {};
    SetJsonFieldTypeRows<ReadValueRow, ReadRecordRow>(callbacks);
    // Strings and layer masks are assigned after the shared rows, so these entries win, and before
    // AddManagedFieldTypeRows takes the finished array. Neither has a fixed buffer form.
    callbacks[kManagedFieldString] = { &ReadString, &ReadStringArray, nullptr };
    callbacks[kManagedFieldLayerMask] = { &ReadLayerMask, &ReadValueRow<JsonLayerMaskValue>::Array, nullptr };
    AddManagedFieldTypeRows(table, callbacks);

    table.serializationCallbackCommand = &ReadSerializationCallback;
    table.arrayCommand = &RunArrayCommand;
    table.nestedClassCommand = &ReadNestedClassField;
    table.classElementCallback = &ReadNestedClassArray;
    SetObjectReferenceRow(table, &ReadObjectReference, &ReadObjectReferenceArray);
}
