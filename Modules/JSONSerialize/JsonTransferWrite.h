#pragma once

#include <cstdint>
#include <type_traits>

#include "Modules/JSONSerialize/JsonAllocator.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/SerializedData/TransferBase.h"

struct AABB;
struct Matrix4x4f;
struct PackedColorRGBA;
struct Vector4f;
template<typename T> struct RectT;
class AnimationCurve;
class Gradient;

// Meta flags that change the JSON form of a field.
enum JsonMetaFlags : uint32_t
{
    kJsonMetaFlagBooleanByte = 0x100,   // a one-byte integer is written as true or false
    kJsonMetaFlagSkipIfFlagged = 0x80000,  // left out, with its subtree, under kJsonTransferSkipFlaggedFields
    kJsonMetaFlagHexadecimal64 = 0x1000000,  // a 64-bit integer is a string of 16 hex digits
};

// Transfer flag: fields whose own meta flags have kJsonMetaFlagSkipIfFlagged are not transferred.
const TransferFlags kJsonTransferSkipFlaggedFields = 0x2;

// Options of JsonTransferWrite::OutputToString.
enum JsonOutputOptions : uint32_t
{
    kJsonOutputCompact = 0,
    kJsonOutputPretty = 1,  // indented by four spaces
    // Standard JSON: non-finite numbers print as null instead of NaN, Infinity and -Infinity.
    kJsonOutputStandard = 2,
};

// Builds a JSON document from fields, as the other serializers write a stream, and prints it.
// Top-level fields become members of the root object; a record becomes an object of its fields,
// an array a JSON array. Members are appended without look-up, so two fields of one name both
// appear. Every value is built in place in its parent; all memory is "TempAlloc". One thread.
class JsonTransferWrite : public TransferBase
{
public:
    explicit JsonTransferWrite(TransferFlags flags);
    ~JsonTransferWrite();

    JsonTransferWrite(const JsonTransferWrite&) = delete;
    JsonTransferWrite& operator=(const JsonTransferWrite&) = delete;

    static constexpr bool IsWriting() { return true; }

    // Any field: numbers, strings, dynamic arrays, the engine values below, and records that
    // list their fields through a Transfer template.
    template<class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    // A JSON array of the elements, each in its own form.
    template<class T>
    void TransferArray(T* elements, size_t count, const char* name, int32_t metaFlags = 0);

    void TransferBool(bool value, const char* name, uint32_t metaFlags = 0);
    void TransferFloat(float value, const char* name, uint32_t metaFlags = 0);
    void TransferDouble(double value, const char* name, uint32_t metaFlags = 0);
    void TransferInt16(int16_t value, const char* name, uint32_t metaFlags = 0);
    void TransferSInt8(int8_t value, const char* name, uint32_t metaFlags = 0);
    void TransferUInt32(uint32_t value, const char* name, uint32_t metaFlags = 0);
    void TransferUInt16(uint16_t value, const char* name, uint32_t metaFlags = 0);
    // true/false under kJsonMetaFlagBooleanByte, else a number.
    void TransferUInt8(uint8_t value, const char* name, uint32_t metaFlags = 0);
    // A number, or under kJsonMetaFlagHexadecimal64 the bytes in memory order as 16 hex digits.
    void TransferInt64(int64_t value, const char* name, uint32_t metaFlags = 0);
    void TransferUInt64(uint64_t value, const char* name, uint32_t metaFlags = 0);

    void Transfer(Vector4f& data, const char* name, int32_t metaFlags = 0);
    void Transfer(RectT<float>& data, const char* name, int32_t metaFlags = 0);
    void Transfer(RectT<int>& data, const char* name, int32_t metaFlags = 0);
    void Transfer(AABB& data, const char* name, int32_t metaFlags = 0);
    // "e<row><column>", row by row.
    void Transfer(Matrix4x4f& data, const char* name, int32_t metaFlags = 0);
    void Transfer(PackedColorRGBA& data, const char* name, int32_t metaFlags = 0);
    void Transfer(Gradient& data, const char* name, int32_t metaFlags = 0);
    void Transfer(AnimationCurve& data, const char* name, int32_t metaFlags = 0);
    // A layer mask: version 2 and "m_Bits".
    void TransferBitField(uint32_t bits, const char* name, int32_t metaFlags = 0);
    // A reference field: "m_FileID" and "m_PathID", the persistent ids when the transfer flags
    // ask for file references, else the instance id and 0.
    void TransferObjectReference(InstanceID instanceID, const char* name, int32_t metaFlags = 0);

    // Adds "serializedVersion" as a string to the current node; call before the other members.
    void SetVersion(int32_t version);
    void Align() {}

    // Prints the document into result (replaced, keeping its label). JsonOutputOptions bits.
    // May be called more than once; the document does not change.
    void OutputToString(core::string& result, uint32_t options = kJsonOutputCompact) const;

    // For writers of their own forms. BeginField opens a field: null when it is left out,
    // otherwise the parent node, which EndField takes back; in between the field's value is the
    // current node (JSON null until set) and GetMetaFlags holds the combined scope flags.
    JsonValue* BeginField(const char* name, uint32_t metaFlags);
    void EndField(JsonValue* parent);
    // Places value (moved; it is null afterwards) at the end of parent: as a member named name
    // in an object, as the last element of an array; anything else logs an error and drops it.
    // The placed value, or null.
    JsonValue* AppendToNode(JsonValue& parent, const char* name, JsonValue& value);
    // The current node becomes a copy of the text, an empty object or an empty array.
    void SetStringValue(const char* text);
    void SetObjectValue();
    void SetArrayValue();
    JsonValue* GetCurrentNode() const { return m_CurrentNode; }
    uint32_t GetMetaFlags() const { return m_MetaFlags.back(); }
    JsonDocument& GetDocument() { return *m_Document; }

private:
    template<class T>
    void TransferRecord(T& data, const char* name, int32_t metaFlags);

    dynamic_array<uint32_t> m_MetaFlags;  // combined flags of the open fields; bottom entry 0
    JsonValue* m_CurrentNode;             // receives the next member or element
    mutable JsonAllocator m_Allocator;
    JsonDocument* m_Document;             // root is an object
};

// The 32-bit integer and the string field operations, shared with managed-object writing.
void JsonWriteIntField(JsonTransferWrite& writer, int32_t value, const char* name, uint32_t metaFlags = 0);
// The text up to its first NUL.
void JsonWriteStringField(JsonTransferWrite& writer, const char* text, const char* name, uint32_t metaFlags = 0);

template<class T>
void JsonTransferWrite::Transfer(T& data, const char* name, int32_t metaFlags)
{
    const uint32_t flags = static_cast<uint32_t>(metaFlags);
    if constexpr (std::is_same_v<T, bool>)
        TransferBool(data, name, flags);
    else if constexpr (std::is_same_v<T, float>)
        TransferFloat(data, name, flags);
    else if constexpr (std::is_same_v<T, double>)
        TransferDouble(data, name, flags);
    else if constexpr (std::is_same_v<T, int32_t>)
        JsonWriteIntField(*this, data, name, flags);
    else if constexpr (std::is_same_v<T, uint32_t>)
        TransferUInt32(data, name, flags);
    else if constexpr (std::is_same_v<T, int16_t>)
        TransferInt16(data, name, flags);
    else if constexpr (std::is_same_v<T, uint16_t>)
        TransferUInt16(data, name, flags);
    else if constexpr (std::is_same_v<T, int8_t> || std::is_same_v<T, char>)
        TransferSInt8(static_cast<int8_t>(data), name, flags);
    else if constexpr (std::is_same_v<T, uint8_t>)
        TransferUInt8(data, name, flags);
    else if constexpr (std::is_same_v<T, int64_t>)
        TransferInt64(data, name, flags);
    else if constexpr (std::is_same_v<T, uint64_t>)
        TransferUInt64(data, name, flags);
    else if constexpr (kIsStringTransferType<T>)
        JsonWriteStringField(*this, data.c_str(), name, flags);
    else if constexpr (IsDynamicArrayTransferType<T>::value)
        TransferArray(data.data(), data.size(), name, metaFlags);
    else
    {
        static_assert(!std::is_arithmetic_v<T>, "no JSON form for this number type");
        TransferRecord(data, name, metaFlags);
    }
}

template<class T>
void JsonTransferWrite::TransferRecord(T& data, const char* name, int32_t metaFlags)
{
    JsonValue* parent = BeginField(name, static_cast<uint32_t>(metaFlags));
    if (parent == nullptr)
        return;
    SetObjectValue();
    data.Transfer(*this);
    EndField(parent);
}

template<class T>
void JsonTransferWrite::TransferArray(T* elements, size_t count, const char* name, int32_t metaFlags)
{
    JsonValue* parent = BeginField(name, static_cast<uint32_t>(metaFlags));
    if (parent == nullptr)
        return;
    SetArrayValue();
    for (size_t index = 0; index < count; ++index)
        Transfer(elements[index], "data");
    EndField(parent);
}
