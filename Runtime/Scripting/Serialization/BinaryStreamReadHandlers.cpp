/*
 * Decodes a serialized byte stream into the fields of a managed object, through a table of
 * callbacks that BuildBinaryStreamReadHandlers fills in. A callback gets a command that describes
 * the field and a context that holds the object, the reader and the array being filled. The
 * callbacks share the reader's position and its out-of-range state, so commands have to run in
 * stored order, and a failed read is seen by those that come after it. Sizes, padding and element
 * order must match the write handlers for the same field types.
 */
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"

#include <cstring>

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"

// Kind 1: fills the fields of an existing managed object from the binary stream layout. A count
// that cannot fit in the rest of the object's data stops reading the object: the field and every
// later one keep their values.
namespace
{
// The context carries the stream as an untyped pointer, so the cast holds only while the table
// built below is run with a BinaryStreamRead as its transfer.
BinaryStreamRead& Reader(const ScriptingTransferContext& context) { return *static_cast<BinaryStreamRead*>(context.transfer); }

// Reading has stopped for the object once the data was found short or corrupt.
bool IsStopped(const ScriptingTransferContext& context)
{
    // Null data counts as stopped too, so handlers that test this first need no null check of
    // their own before they compute a field address.
    return context.data == nullptr || Reader(context).IsOutOfRange();
}

// Reads an array's count and refuses one whose elements could not fit in the remaining bytes: 1000
// elements of 4 bytes need 4000, so the count fails when 4 are left. Callers pass the least an
// element can take, because too large a size would reject valid data.
bool ReadCount(const SerializationCommand& command, const ScriptingTransferContext& context, int32_t& count, uint64_t smallestElementSize)
{
    if (Reader(context).ReadArrayCount(count, smallestElementSize))
        return true;
    // Callers test IsStopped first, so later fields return before they get here and one bad count
    // gives one message. %s needs a valid string, hence the empty text for null names.
    LogFormatted(kLogModeError, 0, __LINE__, "Invalid element count in field '%s' of class '%s'; reading of the object stops.",
        command.fieldName != nullptr ? command.fieldName : "", context.klass != nullptr ? GetScriptingClassName(context.klass) : "");
    return false;
}

void ReadWords(BinaryStreamRead& reader, uint8_t* destination, size_t wordCount)
{
    for (size_t i = 0; i < wordCount; ++i)
    {
        uint32_t word = 0;
        reader.Transfer(word, "");
        // The destination is raw field memory, and memcpy makes no assumption about its alignment.
        memcpy(destination + i * 4, &word, 4);
    }
}

// One value of Size bytes into destination: 4-byte words, or one 1- or 2-byte value.
template<size_t Size>
void ReadValue(BinaryStreamRead& reader, uint8_t* destination)
{
    // Sizes other than 1 and 2 must be multiples of 4, since Size / 4 drops a remainder. 12 bytes
    // become 3 words, and an 8-byte value is read as two words in memory order, the same bytes as
    // the writer's single 8-byte transfer.
    if constexpr (Size == 1)
    {
        uint8_t value = 0;
        reader.Transfer(value, "");
        *destination = value;
    }
    else if constexpr (Size == 2)
    {
        uint16_t value = 0;
        reader.Transfer(value, "");
        memcpy(destination, &value, 2);
    }
    else
        ReadWords(reader, destination, Size / 4);
}

// The stream stores the matrix row by row; the managed value keeps it column by column.
void ReadMatrix(BinaryStreamRead& reader, uint8_t* destination)
{
    // Row must stay the outer loop to follow the stored order. The second stored float, row 0 and
    // column 1, goes to float 0 + 4 * 1 = 4 of the managed value, which is byte 16.
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            ReadWords(reader, destination + (row + 4 * column) * 4, 1);
    }
}

// AlignAfter skips the padding behind a small field: a flag at offset 4 ends at 5 and the next
// field starts at 8. It is not derived from Size, because a 4-byte PropertyName aligns while an
// int does not.
template<size_t Size, bool AlignAfter>
void ReadSingleValue(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (IsStopped(context))
        return;
    ReadValue<Size>(Reader(context), GetTransferFieldAddress(context, command));
    if constexpr (AlignAfter)
        Reader(context).Align();
}

// No Align follows, because 64 bytes cannot move the position off a multiple of 4.
void ReadSingleMatrix(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (!IsStopped(context))
        ReadMatrix(Reader(context), GetTransferFieldAddress(context, command));
}

// Arrays and lists of value types: the elements are read straight into an array of the stored
// length (the holder's own when the length matches).
template<size_t Size>
void ReadValueArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingArrayHolder& holder = *context.arrayHolder;
    int32_t count = 0;
    // Checking the count against Size before the resize keeps a corrupt count from asking for a
    // huge array.
    if (IsStopped(context) || !ReadCount(command, context, count, Size))
        return;
    ResizeScriptingArrayHolder(holder, command.valueClass, count);
    if (holder.array != nullptr && count > 0)
        Reader(context).ReadDirect(ScriptingArrayElements(holder.array), static_cast<size_t>(count) * Size);
    // Padding comes once, after the whole block: five booleans take 5 bytes, then 3 of padding.
    Reader(context).Align();
}

// Element by element, each followed by Align (PropertyName) or in matrix order.
template<size_t Size, void (*ReadElement)(BinaryStreamRead&, uint8_t*), bool AlignEach>
void ReadValueArrayByElement(const SerializationCommand& command, ScriptingTransferContext& context)
{
    ScriptingArrayHolder& holder = *context.arrayHolder;
    int32_t count = 0;
    if (IsStopped(context) || !ReadCount(command, context, count, Size))
        return;
    ResizeScriptingArrayHolder(holder, command.valueClass, count);
    BinaryStreamRead& reader = Reader(context);
    for (int32_t i = 0; i < count && holder.array != nullptr; ++i)
    {
        ReadElement(reader, ScriptingArrayElements(holder.array) + static_cast<size_t>(i) * Size);
        // The writer pads after each PropertyName, so the same step has to run inside the loop.
        if constexpr (AlignEach)
            reader.Align();
    }
    reader.Align();
}

// Fixed buffers: the stored elements, of which the buffer keeps as many as it holds.
template<size_t Size>
void ReadFixedBuffer(const SerializationCommand& command, ScriptingTransferContext& context)
{
    int32_t count = 0;
    if (IsStopped(context) || !ReadCount(command, context, count, Size))
        return;
    // The stored run goes through a temporary so that all of it is consumed even when the buffer
    // holds fewer elements. Otherwise the next field would start among the leftovers.
    dynamic_array<uint8_t> elements(kMemTempAlloc);
    elements.resize_uninitialized(static_cast<size_t>(count) * Size);
    if (count > 0)
        Reader(context).ReadDirect(elements.data(), elements.size());
    Reader(context).Align();
    // The value class is the buffer's struct, and its byte size gives the capacity: 16 bytes hold
    // four 4-byte elements. With 6 stored, 4 are copied and 2 dropped; with 2 stored, the last 2
    // in the buffer keep their old values.
    const int32_t capacity = GetScriptingClassArrayElementSize(command.valueClass) / static_cast<int32_t>(Size);
    const int32_t copied = count < capacity ? count : capacity;
    if (copied > 0)
        memcpy(GetTransferFieldAddress(context, command), elements.data(), static_cast<size_t>(copied) * Size);
}

// The managed string is created once the read is known to be complete, so short data leaves the
// old string in the field. The string transfer takes the padding behind the characters itself,
// hence no Align here.
void ReadSingleString(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (IsStopped(context))
        return;
    core::string text(kMemTempAlloc);
    Reader(context).Transfer(text, "");
    if (Reader(context).IsOutOfRange())
        return;
    *reinterpret_cast<ScriptingStringPtr*>(GetTransferFieldAddress(context, command)) = CreateScriptingStringWithLength(text.c_str(), static_cast<uint32_t>(text.size()));
}

void ReadStringArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    int32_t count = 0;
    // An empty string still stores its 4-byte length.
    if (IsStopped(context) || !ReadCount(command, context, count, 4))
        return;
    // All texts are read before the holder is resized, so a string that runs past the end leaves
    // the existing array as it was.
    dynamic_array<core::string> texts(kMemTempAlloc);
    texts.resize_initialized(static_cast<size_t>(count));
    for (core::string& text : texts)
        Reader(context).Transfer(text, "");
    Reader(context).Align();
    if (Reader(context).IsOutOfRange())
        return;
    ScriptingArrayHolder& holder = *context.arrayHolder;
    ResizeScriptingArrayHolder(holder, command.valueClass, count);
    for (int32_t i = 0; i < count && holder.array != nullptr; ++i)
        SetScriptingArrayElementPointer(holder.array, i, CreateScriptingStringWithLength(texts[i].c_str(), static_cast<uint32_t>(texts[i].size())));
}

// Engine records behind managed wrappers: read into a default record, then copied into the
// wrapper's own record.
template<class Record>
void ReadRecord(BinaryStreamRead& reader, Record& record)
{
    reader.Transfer(record, "");
}

// The record is read in full before the wrapper is touched, so short data changes nothing.
// StoreRecordInWrapper gets the address of the field rather than its value, because a null field
// has to receive a new wrapper.
template<class Record, uint64_t SmallestSize>
void ReadSingleRecord(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (IsStopped(context))
        return;
    Record record;
    ReadRecord(Reader(context), record);
    if (Reader(context).IsOutOfRange())
        return;
    StoreRecordInWrapper(reinterpret_cast<ScriptingObjectPtr*>(GetTransferFieldAddress(context, command)), command.valueClass, record);
}

template<class Record, uint64_t SmallestSize>
void ReadRecordArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    int32_t count = 0;
    if (IsStopped(context) || !ReadCount(command, context, count, SmallestSize))
        return;
    dynamic_array<Record> records(kMemTempAlloc);
    records.resize_initialized(static_cast<size_t>(count));
    for (Record& record : records)
        ReadRecord(Reader(context), record);
    Reader(context).Align();
    if (Reader(context).IsOutOfRange())
        return;
    // Stored after the last range check, so records from a run that ended early do not reach the
    // array.
    StoreRecordsInWrapperArray(*context.arrayHolder, command.valueClass, records.data(), count);
}

int32_t ReadReferenceID(BinaryStreamRead& reader)
{
    PPtr<Object> reference;
    reader.Transfer(reference, "");
    return reference.GetInstanceID();
}

// The object is looked up after the range check, so an incomplete reference is not resolved and
// the field keeps its value. The lookup gives null when the object's class does not fit the field.
void ReadSingleReference(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (IsStopped(context))
        return;
    const int32_t instanceID = ReadReferenceID(Reader(context));
    if (Reader(context).IsOutOfRange())
        return;
    *reinterpret_cast<ScriptingObjectPtr*>(GetTransferFieldAddress(context, command)) = GetScriptingObjectForReferenceField(command, instanceID, Reader(context).GetFlags());
}

void ReadReferenceArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    int32_t count = 0;
    // 12 bytes are the 4-byte file id plus the 8-byte path id.
    if (IsStopped(context) || !ReadCount(command, context, count, 12))
        return;
    // Ids are collected in one pass and resolved in a second, so no managed object is looked up
    // until the whole run has been read.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.resize_uninitialized(static_cast<size_t>(count));
    for (int32_t& id : ids)
        id = ReadReferenceID(Reader(context));
    Reader(context).Align();
    if (Reader(context).IsOutOfRange())
        return;
    ScriptingArrayHolder& holder = *context.arrayHolder;
    ResizeScriptingArrayHolder(holder, command.valueClass, count);
    for (int32_t i = 0; i < count && holder.array != nullptr; ++i)
        SetScriptingArrayElementPointer(holder.array, i, GetScriptingObjectForReferenceField(command, ids[i], Reader(context).GetFlags()));
}

void ReadNestedClass(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (IsStopped(context))
    {
        // The nested class's commands follow this one in the same list. Skipping the class means
        // taking them off the cursor, or they would run as fields of the outer object.
        TakeNestedCommands(command, context);
        return;
    }
    RunNestedClassCommand(command, context);
}

void ReadArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (IsStopped(context))
    {
        TakeNestedCommands(command, context);
        return;
    }
    RunArrayCommand(command, context);
}

// Smallest number of bytes one element of a nested class can take: 0 when its sub-list holds
// nothing that stores bytes of its own.
uint64_t SmallestClassElementSize(const SerializationCommand& command, const ScriptingTransferContext& context)
{
    // Looks ahead without moving the cursor, because the sub-list still has to be run or taken
    // afterwards.
    const SerializationCommand* first = context.cursor->next;
    for (uint32_t i = 0; i < command.nestedCommandCount && first + i != context.cursor->end; ++i)
    {
        const SerializationCommand& child = first[i];
        // The result is a lower bound, so an int field gives 1 as well. A nested class command
        // stores nothing itself, and the scan goes on to the command after it.
        if (child.field != nullptr && child.callback != &ReadNestedClass && child.elementCallback == nullptr)
            return 1;
        // An array or list stores at least its 4-byte count, even when it is empty.
        if (child.elementCallback != nullptr)
            return 4;
    }
    // Five elements that store nothing are valid even with no data left, so a nonzero minimum
    // would refuse them.
    return 0;
}

void ReadClassElements(const SerializationCommand& command, ScriptingTransferContext& context)
{
    int32_t count = 0;
    // The minimum size has to be worked out while the cursor still stands at the sub-list. Both
    // ways of failing must take that sub-list before returning.
    if (IsStopped(context) || !ReadCount(command, context, count, SmallestClassElementSize(command, context)))
    {
        TakeNestedCommands(command, context);
        return;
    }
    // The array needs its stored length before the sub-list runs for its elements. No Align
    // follows, as the writer adds none after class elements.
    ResizeScriptingArrayHolder(*context.arrayHolder, command.valueClass, count);
    RunClassElementCommands(command, context, count);
}

void InvokeAfterDeserialize(const SerializationCommand& command, ScriptingTransferContext& context)
{
    // Commands marked for before serialization are left to the writer. An object whose data ran
    // short gets no callback, since its fields are only partly filled.
    if (!command.isAfter || IsStopped(context) || (Reader(context).GetFlags() & kTransferNoSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(command, context);
}

// The argument just picks a pointer: ReadFixedBuffer<Size> is compiled even where false is passed,
// so it must be valid for those sizes too.
template<size_t Size, bool AlignAfter>
constexpr ManagedFieldTypeCallbacks ValueCallbacks(bool fixedBuffer)
{
    return { &ReadSingleValue<Size, AlignAfter>, &ReadValueArray<Size>, fixedBuffer ? &ReadFixedBuffer<Size> : nullptr };
}

template<class Record, uint64_t SmallestSize>
constexpr ManagedFieldTypeCallbacks RecordCallbacks()
{
    return { &ReadSingleRecord<Record, SmallestSize>, &ReadRecordArray<Record, SmallestSize>, nullptr };
}

// Smallest stored sizes: a curve with no keys, a gradient, an offset, a style with an empty name.
constexpr uint64_t kSmallestCurveSize = 16;
// ReadCount uses these as lower bounds, so a value above what a record can really take would
// refuse valid arrays. Check them when a record's stored layout changes.
constexpr uint64_t kSmallestGradientSize = 168;
// With 48 bytes left, 3 offsets pass and 4 are refused, because 4 * 16 is 64.
constexpr uint64_t kSmallestRectOffsetSize = 16;
constexpr uint64_t kSmallestStyleSize = 348;
}

void BuildBinaryStreamReadHandlers(ScriptingTransferHandlerTable& table)
{
    // Zero-filled, so a type without an assignment below has null callbacks.
    ManagedFieldTypeCallbacks callbacks[kManagedFieldTypeCount] = {};
    // The argument true adds the fixed buffer reader, which the primitive types have; vectors and
    // other struct types pass false.
    callbacks[kManagedFieldInt32] = ValueCallbacks<4, false>(true);
    callbacks[kManagedFieldBoolean] = ValueCallbacks<1, true>(true);
    callbacks[kManagedFieldSingle] = ValueCallbacks<4, false>(true);
    callbacks[kManagedFieldString] = { &ReadSingleString, &ReadStringArray, nullptr };
    callbacks[kManagedFieldVector3] = ValueCallbacks<12, false>(false);
    callbacks[kManagedFieldVector3Int] = ValueCallbacks<12, false>(false);
    callbacks[kManagedFieldVector2] = ValueCallbacks<8, false>(false);
    callbacks[kManagedFieldVector2Int] = ValueCallbacks<8, false>(false);
    callbacks[kManagedFieldQuaternion] = ValueCallbacks<16, false>(false);
    callbacks[kManagedFieldColor] = ValueCallbacks<16, false>(false);
    callbacks[kManagedFieldBounds] = ValueCallbacks<24, false>(false);
    callbacks[kManagedFieldBoundsInt] = ValueCallbacks<24, false>(false);
    callbacks[kManagedFieldInt16] = ValueCallbacks<2, true>(true);
    callbacks[kManagedFieldInt64] = ValueCallbacks<8, false>(true);
    callbacks[kManagedFieldChar] = ValueCallbacks<2, true>(true);
    callbacks[kManagedFieldVector4] = ValueCallbacks<16, false>(false);
    callbacks[kManagedFieldRect] = ValueCallbacks<16, false>(false);
    callbacks[kManagedFieldRectInt] = ValueCallbacks<16, false>(false);
    // Matrix arrays go element by element, because a block read would leave each matrix
    // transposed.
    callbacks[kManagedFieldMatrix4x4] = { &ReadSingleMatrix, &ReadValueArrayByElement<64, &ReadMatrix, false>, nullptr };
    callbacks[kManagedFieldColor32] = ValueCallbacks<4, false>(false);
    callbacks[kManagedFieldLayerMask] = ValueCallbacks<4, false>(false);
    callbacks[kManagedFieldPropertyName] = { &ReadSingleValue<4, true>, &ReadValueArrayByElement<4, &ReadValue<4>, true>, nullptr };
    callbacks[kManagedFieldAnimationCurve] = RecordCallbacks<AnimationCurve, kSmallestCurveSize>();
    callbacks[kManagedFieldGradient] = RecordCallbacks<Gradient, kSmallestGradientSize>();
    callbacks[kManagedFieldRectOffset] = RecordCallbacks<RectOffset, kSmallestRectOffsetSize>();
    callbacks[kManagedFieldSByte] = ValueCallbacks<1, true>(true);
    callbacks[kManagedFieldUInt32] = ValueCallbacks<4, false>(true);
    callbacks[kManagedFieldUInt64] = ValueCallbacks<8, false>(true);
    callbacks[kManagedFieldDouble] = ValueCallbacks<8, false>(true);
    callbacks[kManagedFieldGUIStyle] = RecordCallbacks<GUIStyle, kSmallestStyleSize>();
    AddManagedFieldTypeRows(table, callbacks);

    // These entries steer the command list and its sub-lists instead of decoding one field type,
    // so they are set apart from the callbacks array.
    table.serializationCallbackCommand = &InvokeAfterDeserialize;
    table.arrayCommand = &ReadArray;
    table.nestedClassCommand = &ReadNestedClass;
    table.classElementCallback = &ReadClassElements;
    SetObjectReferenceRow(table, &ReadSingleReference, &ReadReferenceArray);
}
