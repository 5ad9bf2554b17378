#include "Modules/JSONSerialize/JsonTransferHandlers.h"

#include <type_traits>

#include <rapidjson/document.h>

#include "Modules/JSONSerialize/JsonFieldTypeRows.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"

// Kind 8: the serialized fields of a managed object as members of the writer's current JSON
// object. Values are written straight from managed memory; only strings and the records behind
// curve, gradient, offset and style wrappers are converted, into "TempAlloc" temporaries. Writing
// never stores an array into its field, and null wrapper fields stay null.
namespace
{
JsonTransferWrite& Writer(const ScriptingTransferContext& context)
{
    return *static_cast<JsonTransferWrite*>(context.transfer);
}

// A JSON array field whose elements writeElement writes under the name "data".
template<class WriteElement>
void WriteArrayNode(JsonTransferWrite& writer, const SerializationCommand& command, int32_t count, WriteElement writeElement)
{
    JsonValue* parent = writer.BeginField(command.fieldName, command.metaFlags);
    if (parent == nullptr)
        return;
    writer.SetArrayValue();
    for (int32_t index = 0; index < count; ++index)
        writeElement(index);
    writer.EndField(parent);
}

// Numbers whose JSON form no meta flag changes (one-byte and 64-bit integers can change).
template<class T>
constexpr bool kIsPlainNumber = std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, int16_t> ||
    std::is_same_v<T, uint16_t> || std::is_same_v<T, int8_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;

// Builds a number array the way the parser builds one: each element is constructed in place on
// a scratch document's stack and the run is moved into the array at once. Numbers built aside
// and pushed one by one are written in parts and read back whole, a store stall per element.
template<class T>
struct JsonNumberArrayBuilder
{
    const T* elements;
    rapidjson::SizeType count;

    bool operator()(JsonDocument& document) const
    {
        document.StartArray();
        for (rapidjson::SizeType index = 0; index < count; ++index)
        {
            if constexpr (std::is_floating_point_v<T>)
                document.Double(static_cast<double>(elements[index]));
            else if constexpr (std::is_signed_v<T>)
                document.Int(elements[index]);
            else
                document.Uint(elements[index]);
        }
        return document.EndArray(count);
    }
};

// The elements of a number array as one array node, as the per-element field operations would
// write them.
template<class T>
void WritePlainNumbers(JsonTransferWrite& writer, const T* elements, int32_t count, const SerializationCommand& command)
{
    JsonValue* parent = writer.BeginField(command.fieldName, command.metaFlags);
    if (parent == nullptr)
        return;
    JsonDocument::AllocatorType& allocator = writer.GetDocument().GetAllocator();
    const JsonNumberArrayBuilder<T> builder { elements, static_cast<rapidjson::SizeType>(count) };
    JsonDocument scratch(rapidjson::kNullType, &allocator, (static_cast<size_t>(count) + 1) * sizeof(JsonValue), &allocator);
    scratch.Populate(builder);
    writer.GetCurrentNode()->Swap(scratch);
    writer.EndField(parent);
}

// Primitive and value-type rows: T has the managed value's layout and its JSON form.
template<class T>
struct WriteValueRow
{
    static void Single(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        if (context.data != nullptr)
            Writer(context).Transfer(*GetTransferField<T>(context, command), command.fieldName, static_cast<int32_t>(command.metaFlags));
    }

    static void Array(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        const int32_t count = GetHolderCount(context.arrayHolder);
        T* elements = count > 0 ? ScriptingArrayElements<T>(context.arrayHolder->array) : nullptr;
        if constexpr (kIsPlainNumber<T>)
            WritePlainNumbers(Writer(context), elements, count, command);
        else
            Writer(context).TransferArray(elements, static_cast<size_t>(count), command.fieldName, static_cast<int32_t>(command.metaFlags));
    }

    // The buffer struct's byte size gives the element count.
    static void FixedBuffer(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        if (context.data == nullptr)
            return;
        const int32_t count = GetScriptingClassArrayElementSize(command.valueClass) / static_cast<int32_t>(sizeof(T));
        Writer(context).TransferArray(GetTransferField<T>(context, command), static_cast<size_t>(count < 0 ? 0 : count), command.fieldName,
            static_cast<int32_t>(command.metaFlags));
    }

    static ManagedFieldTypeCallbacks Callbacks() { return { &Single, &Array, &FixedBuffer }; }
};

void WriteLayerMask(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (context.data != nullptr)
        Writer(context).TransferBitField(*GetTransferField<uint32_t>(context, command), command.fieldName, static_cast<int32_t>(command.metaFlags));
}

void WriteLayerMaskArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    JsonTransferWrite& writer = Writer(context);
    const int32_t count = GetHolderCount(context.arrayHolder);
    WriteArrayNode(writer, command, count, [&](int32_t index) { writer.TransferBitField(ScriptingArrayElements<uint32_t>(context.arrayHolder->array)[index], "data"); });
}

ScriptingObjectPtr ArrayElementObject(const ScriptingArrayHolder& holder, int32_t index)
{
    return *GetScriptingArrayElementPointerAddress(holder.array, index);
}

ScriptingObjectPtr FieldObject(const SerializationCommand& command, const ScriptingTransferContext& context)
{
    return context.data != nullptr ? *GetTransferField<ScriptingObjectPtr>(context, command) : nullptr;
}

// Fields and elements holding a reference: strings, engine objects and engine-class wrappers.
typedef void (*ObjectWriter)(JsonTransferWrite& writer, ScriptingObjectPtr object, const char* name, uint32_t metaFlags);

template<ObjectWriter Write>
struct ObjectRow
{
    static void Single(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        if (context.data != nullptr)
            Write(Writer(context), FieldObject(command, context), command.fieldName, command.metaFlags);
    }

    static void Array(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        JsonTransferWrite& writer = Writer(context);
        WriteArrayNode(writer, command, GetHolderCount(context.arrayHolder),
            [&](int32_t index) { Write(writer, ArrayElementObject(*context.arrayHolder, index), "data", 0); });
    }

    static ManagedFieldTypeCallbacks Callbacks() { return { &Single, &Array, nullptr }; }
};

// Null as the empty string; the text ends at its first NUL.
void WriteString(JsonTransferWrite& writer, ScriptingObjectPtr string, const char* name, uint32_t metaFlags)
{
    const core::string text = ScriptingStringToUTF8(static_cast<ScriptingStringPtr>(string), kMemTempAlloc);
    JsonWriteStringField(writer, text.c_str(), name, metaFlags);
}

// A destroyed object's wrapper gives id 0.
void WriteObjectReference(JsonTransferWrite& writer, ScriptingObjectPtr wrapper, const char* name, uint32_t metaFlags)
{
    writer.TransferObjectReference(GetInstanceIDFromScriptingWrapper(wrapper), name, static_cast<int32_t>(metaFlags));
}

// The record behind a wrapper; a null wrapper writes the record a newly constructed one holds.
template<class Record, class Form>
void WriteRecord(JsonTransferWrite& writer, ScriptingObjectPtr wrapper, const char* name, uint32_t metaFlags)
{
    Record defaults;
    Record* record = static_cast<Record*>(GetScriptingWrapperNativeRecord(wrapper));
    if (record == nullptr)
        record = &defaults;
    if constexpr (std::is_same_v<Form, Record>)
        writer.Transfer(*record, name, static_cast<int32_t>(metaFlags));
    else
    {
        Form form { record };
        writer.Transfer(form, name, static_cast<int32_t>(metaFlags));
    }
}

template<class Record, class Form>
struct WriteRecordRow : ObjectRow<&WriteRecord<Record, Form> >
{
};

// An object member holding the nested object's fields; a null class field gets a new instance.
void WriteNestedClassField(const SerializationCommand& command, ScriptingTransferContext& context)
{
    JsonTransferWrite& writer = Writer(context);
    JsonValue* parent = writer.BeginField(command.fieldName, command.metaFlags);
    if (parent == nullptr)
    {
        TakeNestedCommands(command, context);
        return;
    }
    writer.SetObjectValue();
    RunNestedClassCommand(command, context);
    writer.EndField(parent);
}

// One object per element; null class elements are created and stored first.
void WriteNestedClassArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    const SerializationCommand* first = TakeNestedCommands(command, context);
    JsonTransferWrite& writer = Writer(context);
    const int32_t count = GetHolderCount(context.arrayHolder);
    ScriptingArrayElementIterator elements;
    if (count > 0)
        elements.Init(*context.arrayHolder, command.valueClass, first, command.nestedCommandCount, context.transfer);
    WriteArrayNode(writer, command, count, [&](int32_t) {
        ScriptingTransferContext& element = elements.Next();
        JsonValue* parent = writer.BeginField("data", 0);
        if (parent == nullptr)
            return;
        writer.SetObjectValue();
        RunSerializationCommandRange(first, command.nestedCommandCount, context.transfer, element);
        writer.EndField(parent);
    });
}

void WriteSerializationCallback(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (!command.isBefore || (Writer(context).GetFlags() & kTransferNoSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(command, context);
}

static_assert(sizeof(Vector3f) == 12 && sizeof(Quaternionf) == 16 && sizeof(ColorRGBAf) == 16 && sizeof(AABB) == 24);
static_assert(sizeof(Rectf) == 16 && sizeof(Matrix4x4f) == 64 && sizeof(PackedColorRGBA) == 4);
}

void BuildJsonTransferWriteHandlers(ScriptingTransferHandlerTable& table)
{
    ManagedFieldTypeCallbacks callbacks[kManagedFieldTypeCount] = {};
    SetJsonFieldTypeRows<WriteValueRow, WriteRecordRow>(callbacks);
    callbacks[kManagedFieldString] = ObjectRow<&WriteString>::Callbacks();
    callbacks[kManagedFieldLayerMask] = { &WriteLayerMask, &WriteLayerMaskArray, nullptr };
    AddManagedFieldTypeRows(table, callbacks);

    table.serializationCallbackCommand = &WriteSerializationCallback;
    // A missing array or list is written as [].
    table.arrayCommand = &RunWriteArrayCommand;
    table.nestedClassCommand = &WriteNestedClassField;
    table.classElementCallback = &WriteNestedClassArray;
    SetObjectReferenceRow(table, &ObjectRow<&WriteObjectReference>::Single, &ObjectRow<&WriteObjectReference>::Array);
}
