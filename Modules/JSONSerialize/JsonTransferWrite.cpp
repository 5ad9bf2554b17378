/*
 * Field calls build a JSON tree in memory, and printing walks that tree afterwards. Each field is
 * appended to the current node as null, made the current node while it is filled, and then closed
 * so that its parent is current again. The current node and the stack of combined meta flags are
 * the shared state, so openings and closings must nest exactly. Printing sends the tree through a
 * filter that settles zeros and non-finite numbers, then through a compact or indented printer
 * into a buffer whose text replaces the caller's string.
 */
#include "Modules/JSONSerialize/JsonTransferWrite.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Strings/StringUtility.h"

// The printers' target: a "TempAlloc" buffer that each printed token reserves room in once,
// instead of growing character by character. Only this file prints into it.
typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<char>, JsonAllocator> JsonOutputBuffer;
typedef rapidjson::Writer<JsonOutputBuffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonAllocator> CompactPrinter;
typedef rapidjson::PrettyWriter<JsonOutputBuffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonAllocator> PrettyPrinter;

// Numbers are formatted straight into the buffer, as the library does for its own default string
// buffer, instead of into a scratch array whose characters are then appended one by one. Both
// printers share these (the indented one derives from the compact one). Non-finite doubles never
// get here: the output filter prints them as tokens or null.
namespace
{
// Formats at the buffer's end into room for at most size characters, then gives back the rest.
template<class Format>
bool FormatIntoBuffer(JsonOutputBuffer& buffer, size_t size, Format format)
{
    // Push hands out the start of the reserved room and Pop shortens the buffer to what was
    // written. For 42 with size 11, format returns begin + 2, so 9 characters go back. The
    // formatter must not write more than size characters.
    char* begin = buffer.Push(size);
    buffer.Pop(size - static_cast<size_t>(format(begin) - begin));
    return true;
}
}

namespace rapidjson
{

// These specializations have to be declared before anything makes the compiler instantiate the
// general members, so they stand ahead of the printing templates.
template<>
inline bool CompactPrinter::WriteInt(int value)
{
    // The longest value, -2147483648, takes 11 characters.
    return FormatIntoBuffer(*os_, 11, [value](char* out) { return internal::i32toa(value, out); });
}

template<>
inline bool CompactPrinter::WriteUint(unsigned value)
{
    // The longest value, 4294967295, takes 10 characters and needs no room for a sign.
    return FormatIntoBuffer(*os_, 10, [value](char* out) { return internal::u32toa(value, out); });
}

template<>
inline bool CompactPrinter::WriteInt64(int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so one of the 21 is spare.
    return FormatIntoBuffer(*os_, 21, [value](char* out) { return internal::i64toa(value, out); });
}

template<>
inline bool CompactPrinter::WriteUint64(uint64_t value)
{
    // The longest value, 18446744073709551615, fills all 20 characters.
    return FormatIntoBuffer(*os_, 20, [value](char* out) { return internal::u64toa(value, out); });
}

template<>
inline bool CompactPrinter::WriteDouble(double value)
{
    if (internal::Double(value).IsNanOrInf())
        return false;
    // A local copy lets the lambda capture a plain int instead of the printer.
    const int maxDecimalPlaces = maxDecimalPlaces_;
    // A sign, "0.", five zeros and 17 digits make 25 characters, as in -0.0000012345678901234567.
    // Larger and smaller magnitudes switch to an exponent before they need more.
    return FormatIntoBuffer(*os_, 25, [value, maxDecimalPlaces](char* out) { return internal::dtoa(value, out, maxDecimalPlaces); });
}
}

namespace
{
const size_t kMetaFlagStackCapacity = 64;
// Bytes for the document's own working stack. It does not limit how deep the tree may nest,
// because nodes live outside that stack.
const size_t kDocumentStackCapacity = 1024;
// Room for a typical object's text, so that printing rarely grows the buffer.
const size_t kOutputBufferCapacity = 4096;

// Stands between the document and a printer. Both zeros print as 0.0; in standard mode every
// non-finite number prints as null, otherwise as the NaN, Infinity and -Infinity tokens that the
// reader accepts.
template<class Printer>
class JsonOutputFilter
{
public:
    // The printer is held by reference and must outlive the filter.
    JsonOutputFilter(Printer& printer, bool standard) : m_Printer(printer), m_Standard(standard) {}

    bool Null() { return m_Printer.Null(); }
    bool Bool(bool value) { return m_Printer.Bool(value); }
    bool Int(int value) { return m_Printer.Int(value); }
    bool Uint(unsigned value) { return m_Printer.Uint(value); }
    bool Int64(int64_t value) { return m_Printer.Int64(value); }
    bool Uint64(uint64_t value) { return m_Printer.Uint64(value); }
    bool Double(double value)
    {
        // Negative zero compares equal to 0.0, so the comparison replaces it with the positive one
        // and no "-0.0" is printed.
        if (std::isfinite(value))
            return m_Printer.Double(value == 0.0 ? 0.0 : value);
        if (m_Standard)
            return m_Printer.Null();
        // NaN has to be tested before the sign: it compares false with everything, so it would
        // otherwise fall through and print as Infinity. RawValue still places the separators and
        // indentation around a token, but writes its characters unquoted and unchanged.
        if (std::isnan(value))
            return m_Printer.RawValue("NaN", 3, rapidjson::kNumberType);
        if (value < 0.0)
            return m_Printer.RawValue("-Infinity", 9, rapidjson::kNumberType);
        return m_Printer.RawValue("Infinity", 8, rapidjson::kNumberType);
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) { return m_Printer.RawNumber(text, length, copy); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return m_Printer.String(text, length, copy); }
    bool StartObject() { return m_Printer.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_Printer.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType count) { return m_Printer.EndObject(count); }
    bool StartArray() { return m_Printer.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return m_Printer.EndArray(count); }

private:
    Printer& m_Printer;
    bool m_Standard;
};

// The integer tests run from narrow to wide because one stored number can answer to several types:
// 7 passes all four and goes out as an int, 3000000000 first passes IsUint, and -5000000000 first
// passes IsInt64. The digits are the same whichever test takes it. A value that passes no test
// prints as null, which is also how a field that was opened but never set appears.
template<class Handler>
bool PrintScalar(const JsonValue& value, Handler& handler)
{
    if (value.IsString())
        return handler.String(value.GetString(), value.GetStringLength(), true);
    if (value.IsDouble())
        return handler.Double(value.GetDouble());
    if (value.IsInt())
        return handler.Int(value.GetInt());
    if (value.IsUint())
        return handler.Uint(value.GetUint());
    if (value.IsInt64())
        return handler.Int64(value.GetInt64());
    if (value.IsUint64())
        return handler.Uint64(value.GetUint64());
    if (value.IsBool())
        return handler.Bool(value.GetBool());
    return handler.Null();
}

// Declared ahead because this function and PrintChild call each other, one level of recursion for
// each level of nesting.
template<class Handler>
bool PrintValue(const JsonValue& value, Handler& handler);

// Integers, the bulk of long arrays, are handed over in the container's loop; other values cost
// a call.
template<class Handler>
bool PrintChild(const JsonValue& value, Handler& handler)
{
    if (value.IsInt())
        return handler.Int(value.GetInt());
    return value.IsObject() || value.IsArray() ? PrintValue(value, handler) : PrintScalar(value, handler);
}

// Hands the tree to the handler in document order, as the document's own walk does.
template<class Handler>
bool PrintValue(const JsonValue& value, Handler& handler)
{
    // A false from the handler stops the walk at once and is passed up through every level. For
    // {"a":[1,2]} the handler receives StartObject, Key a, StartArray, Int 1, Int 2, EndArray 2,
    // EndObject 1.
    if (value.IsObject())
    {
        if (!handler.StartObject())
            return false;
        for (JsonValue::ConstMemberIterator member = value.MemberBegin(); member != value.MemberEnd(); ++member)
        {
            if (!handler.Key(member->name.GetString(), member->name.GetStringLength(), true) || !PrintChild(member->value, handler))
                return false;
        }
        return handler.EndObject(value.MemberCount());
    }
    if (value.IsArray())
    {
        if (!handler.StartArray())
            return false;
        for (JsonValue::ConstValueIterator element = value.Begin(); element != value.End(); ++element)
        {
            if (!PrintChild(*element, handler))
                return false;
        }
        return handler.EndArray(value.Size());
    }
    return PrintScalar(value, handler);
}

template<class Printer>
void PrintDocument(const JsonDocument& document, Printer& printer, bool standard)
{
    // One filter serves the whole walk, so nested values follow the same rule for non-finite
    // numbers as the root.
    JsonOutputFilter<Printer> filter(printer, standard);
    PrintValue(document, filter);
}

void FormatIndexedName(char* buffer, size_t size, const char* prefix, int index)
{
    // The prefix "key" with index 3 gives "key3". The result is cut to fit size and is terminated.
    snprintf(buffer, size, "%s%d", prefix, index);
}

// One field whose value fill sets on the current node; nothing when the field is left out.
template<class Fill>
void WriteField(JsonTransferWrite& writer, const char* name, uint32_t metaFlags, Fill fill)
{
    // A null parent means nothing was opened, so fill must not run and EndField must not be
    // called: the flag stack would lose an entry that belongs to an outer field.
    JsonValue* parent = writer.BeginField(name, metaFlags);
    if (parent == nullptr)
        return;
    // While fill runs, GetMetaFlags already includes this field's own flags, which the byte and
    // 64-bit forms rely on. The node reference stays valid because nothing is appended to the
    // parent until the field is closed.
    fill(*writer.GetCurrentNode());
    writer.EndField(parent);
}

// One object field whose members fill writes.
template<class Fill>
void WriteObjectField(JsonTransferWrite& writer, const char* name, int32_t metaFlags, Fill fill)
{
    WriteField(writer, name, static_cast<uint32_t>(metaFlags), [&](JsonValue& node) {
        // The node must become an object before fill runs, since a node that is still null accepts
        // no members.
        node.SetObject();
        fill();
    });
}
}

JsonTransferWrite::JsonTransferWrite(TransferFlags flags)
    : TransferBase(flags)
    , m_MetaFlags(kMemTempAlloc)
    , m_CurrentNode(nullptr)
    , m_Document(nullptr)
{
    m_MetaFlags.reserve(kMetaFlagStackCapacity);
    // The bottom entry is never popped by balanced calls, so BeginField and GetMetaFlags can read
    // the top of the stack without checking for an empty one.
    m_MetaFlags.push_back(0);
    // The document takes both its values and its stack from m_Allocator. It is itself the root
    // value, an empty object, so it can serve as the first current node.
    m_Document = NewObjectWithLabel<JsonDocument>(kMemTempAlloc, rapidjson::kObjectType, &m_Allocator, kDocumentStackCapacity, &m_Allocator);
    m_CurrentNode = m_Document;
}

JsonTransferWrite::~JsonTransferWrite()
{
    // The destructor body runs before the members are destroyed, so the allocator still exists
    // while the document releases its values.
    DeleteObjectWithLabel(m_Document, kMemTempAlloc);
}

JsonValue* JsonTransferWrite::AppendToNode(JsonValue& parent, const char* name, JsonValue& value)
{
    if (parent.IsObject())
    {
        // The key is a copy of the name, so callers may reuse one buffer for many names, as the
        // matrix and gradient overloads do.
        JsonValue key(name, static_cast<rapidjson::SizeType>(strlen(name)), m_Document->GetAllocator());
        parent.AddMember(key, value, m_Document->GetAllocator());
        // The address points into the parent's own storage and holds only until the parent gains
        // another member, which may move them all.
        return &(parent.MemberEnd() - 1)->value;
    }
    // An array has no use for the name, so the "data" passed for elements does not appear in the
    // output.
    if (parent.IsArray())
    {
        parent.PushBack(value, m_Document->GetAllocator());
        return &parent[parent.Size() - 1];
    }
    LogFormatted(kLogModeError, 0, __LINE__, "Unexpected node type.");
    // Leaves the value null here too, as a successful move does.
    value.SetNull();
    return nullptr;
}

JsonValue* JsonTransferWrite::BeginField(const char* name, uint32_t metaFlags)
{
    // Only the field's own flags are tested, not those inherited from enclosing fields. The
    // subtree disappears with it because a caller that gets null writes no children.
    if ((metaFlags & kJsonMetaFlagSkipIfFlagged) != 0 && (m_Flags & kJsonTransferSkipFlaggedFields) != 0)
        return nullptr;
    // Inside a value that was dropped nothing more is reported.
    if (m_CurrentNode == nullptr)
        return nullptr;
    JsonValue* parent = m_CurrentNode;
    JsonValue value;
    // The null value is placed first and filled afterwards, so a large record or array grows where
    // it belongs and is not moved when finished.
    JsonValue* placed = AppendToNode(*parent, name != nullptr ? name : "", value);
    // Returning before the push leaves the flag stack and current node as they were, which is why
    // a null result must not be paired with EndField.
    if (placed == nullptr)
        return nullptr;
    // Flags accumulate downwards: array elements are written with flags 0, yet under an array with
    // 0x100 they still see 0x100, so its bytes become true or false.
    m_MetaFlags.emplace_back(metaFlags | m_MetaFlags.back());
    m_CurrentNode = placed;
    return parent;
}

void JsonTransferWrite::EndField(JsonValue* parent)
{
    // Fields must be closed in the reverse order of opening, once for each non-null BeginField, or
    // later fields land in the wrong node with the wrong flags.
    m_MetaFlags.pop_back();
    m_CurrentNode = parent;
}

void JsonTransferWrite::SetStringValue(const char* text)
{
    // The text must not be null, because its length is measured here. The copy lets the caller's
    // buffer go out of use straight away.
    m_CurrentNode->SetString(text, static_cast<rapidjson::SizeType>(strlen(text)), m_Document->GetAllocator());
}

// Both calls discard whatever the node held before and start empty.
void JsonTransferWrite::SetObjectValue() { m_CurrentNode->SetObject(); }
void JsonTransferWrite::SetArrayValue() { m_CurrentNode->SetArray(); }

void JsonTransferWrite::SetVersion(int32_t version)
{
    if (m_CurrentNode == nullptr)
        return;
    char text[256];
    snprintf(text, sizeof(text), "%d", version);
    // Version 2 is therefore written as "2" with quotes, not as a number.
    JsonValue value(text, static_cast<rapidjson::SizeType>(strlen(text)), m_Document->GetAllocator());
    // The value is complete before it is appended, so no field is opened and the flag stack and
    // current node do not change.
    AppendToNode(*m_CurrentNode, "serializedVersion", value);
}

void JsonWriteIntField(JsonTransferWrite& writer, int32_t value, const char* name, uint32_t metaFlags)
{
    WriteField(writer, name, metaFlags, [&](JsonValue& node) { node.SetInt(value); });
}

void JsonWriteStringField(JsonTransferWrite& writer, const char* text, const char* name, uint32_t metaFlags)
{
    // Null text becomes an empty string here, before SetStringValue measures its length.
    WriteField(writer, name, metaFlags, [&](JsonValue&) { writer.SetStringValue(text != nullptr ? text : ""); });
}

void JsonTransferWrite::TransferBool(bool value, const char* name, uint32_t metaFlags)
{
    WriteField(*this, name, metaFlags, [&](JsonValue& node) { node.SetBool(value); });
}

void JsonTransferWrite::TransferDouble(double value, const char* name, uint32_t metaFlags)
{
    WriteField(*this, name, metaFlags, [&](JsonValue& node) { node.SetDouble(value); });
}

void JsonTransferWrite::TransferFloat(float value, const char* name, uint32_t metaFlags)
{
    // Widening keeps the exact float value, so the printed digits are those of the double: 0.1f
    // appears as 0.10000000149011612.
    TransferDouble(static_cast<double>(value), name, metaFlags);
}

void JsonTransferWrite::TransferInt16(int16_t value, const char* name, uint32_t metaFlags)
{
    JsonWriteIntField(*this, value, name, metaFlags);
}

void JsonTransferWrite::TransferSInt8(int8_t value, const char* name, uint32_t metaFlags)
{
    // The boolean flag is not consulted for signed bytes, so 1 stays 1 even under it.
    JsonWriteIntField(*this, value, name, metaFlags);
}

void JsonTransferWrite::TransferUInt32(uint32_t value, const char* name, uint32_t metaFlags)
{
    WriteField(*this, name, metaFlags, [&](JsonValue& node) { node.SetUint(value); });
}

void JsonTransferWrite::TransferUInt16(uint16_t value, const char* name, uint32_t metaFlags)
{
    TransferUInt32(value, name, metaFlags);
}

void JsonTransferWrite::TransferUInt8(uint8_t value, const char* name, uint32_t metaFlags)
{
    WriteField(*this, name, metaFlags, [&](JsonValue& node) {
        // The combined flags decide, so an enclosing field can request the boolean form. Under it
        // any nonzero byte, such as 5, becomes true and the number itself is lost.
        if ((GetMetaFlags() & kJsonMetaFlagBooleanByte) != 0)
            node.SetBool(value != 0);
        else
            node.SetUint(value);
    });
}

void JsonTransferWrite::TransferInt64(int64_t value, const char* name, uint32_t metaFlags)
{
    WriteField(*this, name, metaFlags, [&](JsonValue& node) {
        if ((GetMetaFlags() & kJsonMetaFlagHexadecimal64) == 0)
        {
            node.SetInt64(value);
            return;
        }
        // Eight bytes give 16 digits, plus one place for the terminator that SetStringValue needs
        // to find the end. On a little-endian machine the value 1 becomes "0100000000000000",
        // lowest byte first.
        char text[17];
        BytesToHexString(&value, sizeof(value), text);
        text[16] = '\0';
        SetStringValue(text);
    });
}

void JsonTransferWrite::TransferUInt64(uint64_t value, const char* name, uint32_t metaFlags)
{
    // The hexadecimal form is the same bytes either way.
    if (((metaFlags | GetMetaFlags()) & kJsonMetaFlagHexadecimal64) != 0)
    {
        TransferInt64(static_cast<int64_t>(value), name, metaFlags);
        return;
    }
    // The unsigned setter keeps values above the signed range: the largest prints as
    // 18446744073709551615, not -1.
    WriteField(*this, name, metaFlags, [&](JsonValue& node) { node.SetUint64(value); });
}

void JsonTransferWrite::Transfer(Vector4f& data, const char* name, int32_t metaFlags)
{
    WriteObjectField(*this, name, metaFlags, [&] {
        TransferFloat(data.x, "x");
        TransferFloat(data.y, "y");
        TransferFloat(data.z, "z");
        TransferFloat(data.w, "w");
    });
}

void JsonTransferWrite::Transfer(RectT<float>& data, const char* name, int32_t metaFlags)
{
    WriteObjectField(*this, name, metaFlags, [&] {
        // Called first so that "serializedVersion" precedes the coordinates, since members print
        // in the order they were appended.
        SetVersion(2);
        TransferFloat(data.x, "x");
        TransferFloat(data.y, "y");
        TransferFloat(data.width, "width");
        TransferFloat(data.height, "height");
    });
}

void JsonTransferWrite::Transfer(RectT<int>& data, const char* name, int32_t metaFlags)
{
    // Unlike the float rectangle, this form carries no version member.
    WriteObjectField(*this, name, metaFlags, [&] {
        JsonWriteIntField(*this, data.x, "x");
        JsonWriteIntField(*this, data.y, "y");
        JsonWriteIntField(*this, data.width, "width");
        JsonWriteIntField(*this, data.height, "height");
    });
}

void JsonTransferWrite::Transfer(AABB& data, const char* name, int32_t metaFlags)
{
    WriteObjectField(*this, name, metaFlags, [&] {
        Transfer(data.m_Center, "m_Center");
        Transfer(data.m_Extent, "m_Extent");
    });
}

void JsonTransferWrite::Transfer(Matrix4x4f& data, const char* name, int32_t metaFlags)
{
    WriteObjectField(*this, name, metaFlags, [&] {
        // Only the two digits change between members: row 1, column 2 gives "e12". One character
        // for each index is enough because both stay below 4.
        char element[4] = { 'e', '0', '0', '\0' };
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                element[1] = static_cast<char>('0' + row);
                element[2] = static_cast<char>('0' + column);
                TransferFloat(data.Get(row, column), element);
            }
        }
    });
}

void JsonTransferWrite::Transfer(PackedColorRGBA& data, const char* name, int32_t metaFlags)
{
    WriteObjectField(*this, name, metaFlags, [&] {
        // The channels go through the byte form, so they print as 0 to 255 unless this field or an
        // enclosing one carries the boolean flag.
        TransferUInt8(data.r, "r");
        TransferUInt8(data.g, "g");
        TransferUInt8(data.b, "b");
        TransferUInt8(data.a, "a");
    });
}

void JsonTransferWrite::Transfer(Gradient& data, const char* name, int32_t metaFlags)
{
    WriteObjectField(*this, name, metaFlags, [&] {
        SetVersion(2);
        // Fits the longest prefix, "ctime", with ten digits and the terminator: 5 + 10 + 1 = 16.
        char member[16];
        // Every slot is written, whatever the key counts say; the counts follow at the end as
        // separate members. The three loops keep all keys together, then all color times, then all
        // alpha times.
        for (int key = 0; key < kGradientMaxKeyCount; ++key)
        {
            FormatIndexedName(member, sizeof(member), "key", key);
            Transfer(data.m_Keys[key], member, 1);
        }
        for (int key = 0; key < kGradientMaxKeyCount; ++key)
        {
            FormatIndexedName(member, sizeof(member), "ctime", key);
            TransferUInt16(data.m_ColorTimes[key], member, 1);
        }
        for (int key = 0; key < kGradientMaxKeyCount; ++key)
        {
            FormatIndexedName(member, sizeof(member), "atime", key);
            TransferUInt16(data.m_AlphaTimes[key], member, 1);
        }
        JsonWriteIntField(*this, data.m_Mode, "m_Mode", 1);
        TransferUInt8(data.m_NumColorKeys, "m_NumColorKeys", 1);
        TransferUInt8(data.m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    });
}

void JsonTransferWrite::Transfer(AnimationCurve& data, const char* name, int32_t metaFlags)
{
    WriteObjectField(*this, name, metaFlags, [&] {
        SetVersion(2);
        // An empty curve still writes its member, as [].
        TransferArray(data.m_Curve.data(), data.m_Curve.size(), "m_Curve", 1);
        JsonWriteIntField(*this, data.m_PreInfinity, "m_PreInfinity", 1);
        JsonWriteIntField(*this, data.m_PostInfinity, "m_PostInfinity", 1);
        JsonWriteIntField(*this, data.m_RotationOrder, "m_RotationOrder", 1);
    });
}

void JsonTransferWrite::TransferBitField(uint32_t bits, const char* name, int32_t metaFlags)
{
    WriteObjectField(*this, name, metaFlags, [&] {
        SetVersion(2);
        // Written unsigned, so a mask with all 32 bits set prints as 4294967295, not -1.
        TransferUInt32(bits, "m_Bits", 0x400001);
    });
}

void JsonTransferWrite::TransferObjectReference(InstanceID instanceID, const char* name, int32_t metaFlags)
{
    WriteObjectField(*this, name, metaFlags, [&] {
        // Starts as the form without remapping: instance id 42 gives "m_FileID" 42 and "m_PathID"
        // 0. The lookup below replaces both parts together, so the two kinds of id are not mixed.
        LocalObjectReference local { instanceID, 0 };
        if (NeedsInstanceIDRemapping())
            local = InstanceIDToLocalIdentifier(instanceID);
        JsonWriteIntField(*this, local.localFileID, "m_FileID", 0x800001);
        TransferInt64(local.localPathID, "m_PathID", 0x800001);
    });
}

void JsonTransferWrite::OutputToString(core::string& result, uint32_t options) const
{
    // The buffer and printers allocate through m_Allocator, which is mutable so that this const
    // method can use it.
    JsonOutputBuffer buffer(&m_Allocator, kOutputBufferCapacity);
    // The two options are independent bits, so a value of 3 gives indented output with null for
    // non-finite numbers.
    const bool standard = (options & kJsonOutputStandard) != 0;
    if ((options & kJsonOutputPretty) != 0)
    {
        // Each call makes its own printer, because a printer keeps nesting state from the text it
        // has written.
        PrettyPrinter printer(buffer, &m_Allocator);
        printer.SetIndent(' ', 4);
        PrintDocument(*m_Document, printer, standard);
    }
    else
    {
        CompactPrinter printer(buffer, &m_Allocator);
        PrintDocument(*m_Document, printer, standard);
    }
    // The text is copied out by its size before the buffer is released on return. The terminator
    // that GetString adds is not counted in that size.
    result.assign(buffer.GetString(), buffer.GetSize());
}
