#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"

// Kind 3: the serialized fields of a managed object as a binary stream. Every value is written as
// its bytes in memory; Align pads with zeros to a multiple of 4 and is the only padding.

namespace
{
BinaryStreamWrite& GetWriter(const ScriptingTransferContext& context)
{
    return *static_cast<BinaryStreamWrite*>(context.transfer);
}

// A value of Size bytes through the writer's fast path.
template<size_t Size>
void WriteBytes(BinaryStreamWrite& writer, const uint8_t* source)
{
    if constexpr (Size == 1 || Size == 2 || Size == 8)
    {
        typedef std::conditional_t<Size == 1, uint8_t, std::conditional_t<Size == 2, uint16_t, uint64_t> > Word;
        Word value;
        memcpy(&value, source, Size);
        writer.Transfer(value, "data");
    }
    else
    {
        static_assert(Size % 4 == 0, "value types are written as 4-byte words");
        for (size_t offset = 0; offset < Size; offset += 4)
        {
            uint32_t word;
            memcpy(&word, source + offset, 4);
            writer.Transfer(word, "data");
        }
    }
}

// The managed matrix keeps its floats column by column; the stream holds them row by row.
void WriteMatrix(BinaryStreamWrite& writer, const uint8_t* source)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            WriteBytes<4>(writer, source + 4 * (row + 4 * column));
    }
}

void WritePropertyName(BinaryStreamWrite& writer, const uint8_t* source)
{
    WriteBytes<4>(writer, source);
    writer.Align();
}

typedef void (*ValueWriter)(BinaryStreamWrite& writer, const uint8_t* source);

// One value of a primitive or value-type row, with whether a single field of it aligns after.
template<ValueWriter Write, size_t Size, bool AlignAfter, bool WriteAsBlock = false>
struct ValueRow
{
    static void Single(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        BinaryStreamWrite& writer = GetWriter(context);
        if (context.data == nullptr)
        {
            const uint8_t zero[Size] = {};
            Write(writer, zero);
        }
        else
        {
            Write(writer, GetTransferFieldAddress(context, command));
        }
        if (AlignAfter)
            writer.Align();
    }

    // Elements that need no reordering go out as one block, straight from the array.
    static void WriteElements(BinaryStreamWrite& writer, const uint8_t* elements, int32_t count)
    {
        if (WriteAsBlock)
        {
            if (count > 0)
                writer.WriteDirect(elements, static_cast<size_t>(count) * Size);
            return;
        }
        for (int32_t index = 0; index < count; ++index)
            Write(writer, elements + static_cast<size_t>(index) * Size);
    }

    static void AlignAfterElements(BinaryStreamWrite& writer)
    {
        writer.Align();
        if (Size < 4)
            writer.Align();
    }

    static void Array(const SerializationCommand&, ScriptingTransferContext& context)
    {
        BinaryStreamWrite& writer = GetWriter(context);
        int32_t count = GetHolderCount(context.arrayHolder);
        writer.Transfer(count, "size");
        if (count > 0)
            WriteElements(writer, ScriptingArrayElements(context.arrayHolder->array), count);
        AlignAfterElements(writer);
    }

    // The buffer struct's byte size gives the element count.
    static void FixedBuffer(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        BinaryStreamWrite& writer = GetWriter(context);
        int32_t count = GetScriptingClassArrayElementSize(command.valueClass) / static_cast<int32_t>(Size);
        writer.Transfer(count, "size");
        if (context.data != nullptr)
        {
            WriteElements(writer, GetTransferFieldAddress(context, command), count);
        }
        else
        {
            const uint8_t zero[Size] = {};
            for (int32_t index = 0; index < count; ++index)
                Write(writer, zero);
        }
        AlignAfterElements(writer);
    }

    static ManagedFieldTypeCallbacks Callbacks() { return { &Single, &Array, &FixedBuffer }; }
};

template<size_t Size, bool AlignAfter>
using PlainRow = ValueRow<&WriteBytes<Size>, Size, AlignAfter, true>;

ScriptingObjectPtr* GetReferenceSlot(const SerializationCommand& command, const ScriptingTransferContext& context)
{
    if (context.data == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingObjectPtr*>(GetTransferFieldAddress(context, command));
}

ScriptingObjectPtr GetArrayElement(const ScriptingArrayHolder& holder, int32_t index)
{
    return *GetScriptingArrayElementPointerAddress(holder.array, index);
}

// Strings: UTF-8 length, bytes, Align; null as empty.
void WriteString(BinaryStreamWrite& writer, ScriptingObjectPtr string)
{
    core::string text = ScriptingStringToUTF8(static_cast<ScriptingStringPtr>(string));
    writer.Transfer(text, "data");
}

// Object references travel as a PPtr: file id (i32) then path id (i64); with file references the
// pair names the object in the file being written. A destroyed object's wrapper gives id 0.
void WritePPtr(BinaryStreamWrite& writer, ScriptingObjectPtr wrapper)
{
    PPtr<Object> reference(GetInstanceIDFromScriptingWrapper(wrapper));
    reference.Transfer(writer);
}

// Curves, gradients, offsets and styles write the native record behind their managed object, or a
// default record when there is none.
template<class Record>
void WriteRecord(BinaryStreamWrite& writer, void* record)
{
    if (record != nullptr)
    {
        static_cast<Record*>(record)->Transfer(writer);
        return;
    }
    Record defaults;
    defaults.Transfer(writer);
}

// Fields and elements that hold a reference: strings, engine objects, engine-class wrappers.
typedef void (*SlotWriter)(BinaryStreamWrite& writer, ScriptingObjectPtr value);

template<SlotWriter Write>
struct SlotRow
{
    static void Single(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        ScriptingObjectPtr* slot = GetReferenceSlot(command, context);
        Write(GetWriter(context), slot != nullptr ? *slot : nullptr);
    }

    static void Array(const SerializationCommand&, ScriptingTransferContext& context)
    {
        BinaryStreamWrite& writer = GetWriter(context);
        int32_t count = GetHolderCount(context.arrayHolder);
        writer.Transfer(count, "size");
        for (int32_t index = 0; index < count; ++index)
            Write(writer, GetArrayElement(*context.arrayHolder, index));
        writer.Align();
    }

    static ManagedFieldTypeCallbacks Callbacks() { return { &Single, &Array, nullptr }; }
};

typedef void (*RecordWriter)(BinaryStreamWrite& writer, void* record);

// A null wrapper writes the engine default, as a newly constructed one would; the field or
// element stays null.
template<RecordWriter Write>
void WriteWrapperRecord(BinaryStreamWrite& writer, ScriptingObjectPtr wrapper)
{
    Write(writer, GetScriptingWrapperNativeRecord(wrapper));
}

template<RecordWriter Write>
using EngineClassRow = SlotRow<&WriteWrapperRecord<Write> >;

// Count, then each element's fields inline; null class elements are created and stored first.
void WriteClassElements(const SerializationCommand& command, ScriptingTransferContext& context)
{
    int32_t count = GetHolderCount(context.arrayHolder);
    GetWriter(context).Transfer(count, "size");
    RunClassElementCommands(command, context, count);
}

void WriteSerializationCallback(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (!command.isBefore || (GetWriter(context).GetFlags() & kTransferNoSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(command, context);
}
}

void BuildBinaryStreamWriteHandlers(ScriptingTransferHandlerTable& table)
{
    ManagedFieldTypeCallbacks callbacks[kManagedFieldTypeCount] = {};
    callbacks[kManagedFieldInt32] = PlainRow<4, false>::Callbacks();
    callbacks[kManagedFieldBoolean] = PlainRow<1, true>::Callbacks();
    callbacks[kManagedFieldSingle] = PlainRow<4, false>::Callbacks();
    callbacks[kManagedFieldString] = SlotRow<&WriteString>::Callbacks();
    callbacks[kManagedFieldVector3] = PlainRow<12, false>::Callbacks();
    callbacks[kManagedFieldVector3Int] = PlainRow<12, false>::Callbacks();
    callbacks[kManagedFieldVector2] = PlainRow<8, false>::Callbacks();
    callbacks[kManagedFieldVector2Int] = PlainRow<8, false>::Callbacks();
    callbacks[kManagedFieldQuaternion] = PlainRow<16, false>::Callbacks();
    callbacks[kManagedFieldColor] = PlainRow<16, false>::Callbacks();
    callbacks[kManagedFieldBounds] = PlainRow<24, false>::Callbacks();
    callbacks[kManagedFieldBoundsInt] = PlainRow<24, false>::Callbacks();
    callbacks[kManagedFieldInt16] = PlainRow<2, true>::Callbacks();
    callbacks[kManagedFieldInt64] = PlainRow<8, false>::Callbacks();
    callbacks[kManagedFieldChar] = PlainRow<2, true>::Callbacks();
    callbacks[kManagedFieldVector4] = PlainRow<16, false>::Callbacks();
    callbacks[kManagedFieldRect] = PlainRow<16, false>::Callbacks();
    callbacks[kManagedFieldRectInt] = PlainRow<16, false>::Callbacks();
    callbacks[kManagedFieldMatrix4x4] = ValueRow<&WriteMatrix, 64, false>::Callbacks();
    callbacks[kManagedFieldColor32] = PlainRow<4, false>::Callbacks();
    callbacks[kManagedFieldLayerMask] = PlainRow<4, false>::Callbacks();
    callbacks[kManagedFieldPropertyName] = ValueRow<&WritePropertyName, 4, false>::Callbacks();
    callbacks[kManagedFieldAnimationCurve] = EngineClassRow<&WriteRecord<AnimationCurve> >::Callbacks();
    callbacks[kManagedFieldGradient] = EngineClassRow<&WriteRecord<Gradient> >::Callbacks();
    callbacks[kManagedFieldRectOffset] = EngineClassRow<&WriteRecord<RectOffset> >::Callbacks();
    callbacks[kManagedFieldSByte] = PlainRow<1, true>::Callbacks();
    callbacks[kManagedFieldUInt32] = PlainRow<4, false>::Callbacks();
    callbacks[kManagedFieldUInt64] = PlainRow<8, false>::Callbacks();
    callbacks[kManagedFieldDouble] = PlainRow<8, false>::Callbacks();
    callbacks[kManagedFieldGUIStyle] = EngineClassRow<&WriteRecord<GUIStyle> >::Callbacks();
    AddManagedFieldTypeRows(table, callbacks);

    table.serializationCallbackCommand = &WriteSerializationCallback;
    table.arrayCommand = &RunWriteArrayCommand;
    table.nestedClassCommand = &RunNestedClassCommand;
    table.classElementCallback = &WriteClassElements;
    SetObjectReferenceRow(table, &SlotRow<&WritePPtr>::Single, &SlotRow<&WritePPtr>::Array);
}
