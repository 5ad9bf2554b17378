#pragma once

#include <cstdint>
#include <type_traits>

#include "Modules/JSONSerialize/JsonAllocator.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/SerializedData/TransferBase.h"
#include "Runtime/SerializedData/TypeTrees/SerializeTypeName.h"

template<class T> struct KeyframeTpl;

// Nesting deeper than this is refused as a parse error.
const int kJsonMaxNestingDepth = 512;

// Fills fields from JSON text, as the other serializers read a stream: each field is looked up
// by name among the members of the current object (first match, exact, then former names), so
// members may come in any order or be missing; a missing member leaves its field as it was.
// Numbers, booleans and text convert into one another. The text is parsed iteratively with the
// NaN and Infinity literals allowed; the document and the reader's stacks are "TempAlloc".
class JsonTransferRead : public TransferBase
{
public:
    // Parses text, which is left unchanged. Check HasParseError.
    JsonTransferRead(const char* text, TransferFlags flags);
    // With parseInPlace the parse rewrites the buffer, which must outlive the reader.
    JsonTransferRead(char* text, TransferFlags flags, bool parseInPlace);
    ~JsonTransferRead();

    JsonTransferRead(const JsonTransferRead&) = delete;
    JsonTransferRead& operator=(const JsonTransferRead&) = delete;

    static constexpr bool IsReading() { return true; }

    bool HasParseError() const { return m_ParseError != 0; }
    // The parser's error code (0 none) and the offset in the text where it stopped.
    int32_t GetParseErrorCode() const { return m_ParseError; }
    size_t GetParseErrorOffset() const { return m_ParseErrorOffset; }
    bool IsRootObject() const;

    // Whether the last transfer found its member, usable or not.
    bool DidReadLastField() const { return m_DidReadLastField; }

    template<class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    template<class T, size_t Alignment>
    void TransferVector(dynamic_array<T, Alignment>& data, const char* name, int32_t metaFlags = 0);

    void TransferInt32(int32_t& data, const char* name, uint32_t metaFlags = 0);
    void TransferSInt16(int16_t& data, const char* name, uint32_t metaFlags = 0);
    void TransferSInt8(int8_t& data, const char* name, uint32_t metaFlags = 0);
    void TransferUInt32(uint32_t& data, const char* name, uint32_t metaFlags = 0);
    void TransferUInt16(uint16_t& data, const char* name, uint32_t metaFlags = 0);
    void TransferUInt8(uint8_t& data, const char* name, uint32_t metaFlags = 0);
    void TransferSInt64(int64_t& data, const char* name, uint32_t metaFlags = 0);
    void TransferUInt64(uint64_t& data, const char* name, uint32_t metaFlags = 0);
    void TransferFloat(float& data, const char* name, uint32_t metaFlags = 0);
    void TransferDouble(double& data, const char* name, uint32_t metaFlags = 0);
    void TransferBool(bool& data, const char* name, uint32_t metaFlags = 0);
    void TransferString(core::string& data, const char* name, uint32_t metaFlags = 0);

    // A layer mask; stored before version 2 with bit 5 set, bits 16-31 are set as well.
    void TransferBitField(uint32_t& bits, const char* name, int32_t metaFlags = 0);
    // "m_FileID" and "m_PathID": through the persistent manager when the transfer flags ask for
    // file references, else "m_FileID" is the instance id.
    void TransferObjectReference(InstanceID& instanceID, const char* name, int32_t metaFlags = 0);

    // The declared version is recorded and not consulted.
    void SetVersion(int32_t version) { m_DeclaredVersion = version; }
    void Align() {}

    // The stored version of the value being read: its "serializedVersion", else 1.
    int32_t ReadSerializedVersion();
    void PushMetaFlag(uint32_t metaFlags);
    void PopMetaFlag();
    uint32_t GetMetaFlags() const { return m_Scopes.back().metaFlags; }

    // The exact member of the current node, or null.
    const JsonValue* FindCurrentMember(const char* name) const;
    // The first member named name, else the first found under a former name registered for
    // (typeName, name); null typeName allows exact names only.
    static const JsonValue* FindMember(const char* typeName, const JsonValue* node, const char* name);
    const JsonValue* GetCurrentNode() const { return m_CurrentNode; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }

    // For readers of their own forms: BeginField looks the member up and, when found, makes it
    // the current node inside a new scope and answers true; EndField must follow then. When it
    // answers false nothing changed and the field keeps its value.
    struct FieldState
    {
        const JsonValue* node;
        const char* typeName;
    };
    bool BeginField(const char* name, const char* typeName, uint32_t metaFlags, FieldState& saved);
    void EndField(const FieldState& saved);
    // The same for element index of the current array (false when there is no such element),
    // read with the enclosing scope's meta flags.
    bool BeginElementField(size_t index, const char* typeName, FieldState& saved);

    // Value reads from the current node, as list elements are read.
    void ReadValue(int32_t& data);
    void ReadValue(int16_t& data);
    void ReadValue(int8_t& data);
    void ReadValue(char& data);
    void ReadValue(uint32_t& data);
    void ReadValue(uint16_t& data);
    void ReadValue(uint8_t& data);
    void ReadValue(int64_t& data);
    void ReadValue(uint64_t& data);
    void ReadValue(float& data);
    void ReadValue(double& data);
    void ReadValue(bool& data);
    void ReadValue(core::string& data);
    void ReadValue(Vector4f& data);
    void ReadValue(RectT<float>& data);
    void ReadValue(RectT<int>& data);
    void ReadValue(AABB& data);
    void ReadValue(Matrix4x4f& data);
    // 8-bit channels.
    void ReadValue(PackedColorRGBA& data);
    void ReadValue(Gradient& data);
    void ReadValue(AnimationCurve& data);
    // Records that list their fields through a Transfer template.
    template<class T>
    void ReadValue(T& data);
    template<class T, size_t Alignment>
    void ReadValue(dynamic_array<T, Alignment>& data);

private:
    struct Scope
    {
        int32_t version;     // stored "serializedVersion", -1 until looked up
        uint32_t metaFlags;  // the field's flags with those of the enclosing scopes
    };

    void Parse(char* text, bool parseInPlace);
    void BeginElement(size_t index);
    bool CurrentIsObject() const;
    bool CurrentIsArray() const;
    bool CurrentIsNull() const;
    size_t CurrentArraySize() const;
    void LogUnexpectedNodeType() const;

    template<class T>
    static const char* TypeNameOf();

    int32_t m_DeclaredVersion;
    const char* m_CurrentTypeName;  // null at the top level
    bool m_DidReadLastField;
    const JsonValue* m_CurrentNode;
    dynamic_array<Scope> m_Scopes;  // bottom record {-1, 0}
    JsonAllocator m_Allocator;
    JsonDocument* m_Document;
    int32_t m_ParseError;
    size_t m_ParseErrorOffset;
};

// A reader under "TempAlloc" parsing text in place (the caller passes a private copy), with
// flags plus kTransferSkipHierarchyReferences. Null, with errorText set, when the text does not
// parse or its root is not an object. Free it with DestroyJsonTransferRead.
JsonTransferRead* CreateJsonTransferReadFromText(char* text, TransferFlags flags, core::string& errorText);
void DestroyJsonTransferRead(JsonTransferRead* reader);

template<class T>
const char* JsonTransferRead::TypeNameOf()
{
    if constexpr (std::is_same_v<T, Vector4f>)
        return "Vector4f";
    else if constexpr (std::is_same_v<T, RectT<float> >)
        return "Rectf";
    else if constexpr (std::is_same_v<T, RectT<int> >)
        return "RectInt";
    else if constexpr (std::is_same_v<T, AABB>)
        return "AABB";
    else if constexpr (std::is_same_v<T, Matrix4x4f>)
        return "Matrix4x4f";
    else if constexpr (std::is_same_v<T, PackedColorRGBA>)
        return "ColorRGBA";
    else if constexpr (std::is_arithmetic_v<T> || kIsStringTransferType<T> || IsDynamicArrayTransferType<T>::value)
        return SerializeTypeName<T>::Get();
    else if constexpr (requires { T::GetTypeString(); })
        return T::GetTypeString();
    else
        return nullptr;
}

template<class T>
void JsonTransferRead::Transfer(T& data, const char* name, int32_t metaFlags)
{
    FieldState saved;
    if (!BeginField(name, TypeNameOf<T>(), static_cast<uint32_t>(metaFlags), saved))
        return;
    ReadValue(data);
    EndField(saved);
}

template<class T, size_t Alignment>
void JsonTransferRead::TransferVector(dynamic_array<T, Alignment>& data, const char* name, int32_t metaFlags)
{
    Transfer(data, name, metaFlags);
}

template<class T>
void JsonTransferRead::ReadValue(T& data)
{
    static_assert(!std::is_arithmetic_v<T>, "no JSON form for this number type");
    if (CurrentIsObject())
        data.Transfer(*this);
}

template<class T, size_t Alignment>
void JsonTransferRead::ReadValue(dynamic_array<T, Alignment>& data)
{
    if (CurrentIsNull())
    {
        data.clear();
        return;
    }
    if (!CurrentIsArray())
    {
        LogUnexpectedNodeType();
        return;
    }
    const size_t count = CurrentArraySize();
    if constexpr (std::is_same_v<T, KeyframeTpl<float> >)
        data.resize_initialized(count, T(0.0f, 0.0f));
    else
        data.resize_initialized(count, T());
    if (data.size() != count)
        return;
    const JsonValue* list = m_CurrentNode;
    const char* listTypeName = m_CurrentTypeName;
    // Each record element has a stored version of its own, so it gets its own scope; numbers and
    // texts have none and read with the list's flags as they stand.
    constexpr bool kElementHasVersion = !std::is_arithmetic_v<T> && !kIsStringTransferType<T>;
    for (size_t index = 0; index < count; ++index)
    {
        if constexpr (kElementHasVersion)
            PushMetaFlag(0);
        m_CurrentNode = list;
        BeginElement(index);
        m_CurrentTypeName = TypeNameOf<T>();
        ReadValue(data[index]);
        if constexpr (kElementHasVersion)
            PopMetaFlag();
    }
    m_CurrentNode = list;
    m_CurrentTypeName = listTypeName;
}
