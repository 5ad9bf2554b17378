/*
 * Builds the table of callbacks that read managed fields through a ConvertingBinaryRead. A
 * ValueFormat says how one value is requested and which body function reads it; ReadNode enters
 * the stored node, runs the body and leaves the node, and composite bodies call ReadNode again for
 * their members. Field rows read into temporaries and touch the managed object after the reader is
 * known to be in range. That out-of-range state is shared by all callbacks of a read and serves as
 * the stop signal. Commands for nested classes have to be taken from the command sequence even
 * when nothing is read.
 */
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"

#include <cstring>
#include <type_traits>

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/TypeTrees/ManagedReferenceTypeTree.h"

// Kind 5: fills the fields of an existing managed object from data stored under another layout.
// Every field is looked up by name in the stored tree; a missing field, or one stored under a
// type without a conversion, keeps its value. Data found invalid or cut short stops reading the
// object: the field keeps its value and so does every later one.
namespace
{
// The cast is unchecked, so these callbacks may run only with a context whose transfer is a
// ConvertingBinaryRead.
ConvertingBinaryRead& Reader(const ScriptingTransferContext& context) { return *static_cast<ConvertingBinaryRead*>(context.transfer); }

// True when there is no object to fill, or when an earlier read ran out of range. The second state
// stays in the reader, so one bad field also holds back the callbacks that follow it.
bool IsStopped(const ScriptingTransferContext& context)
{
    return context.data == nullptr || Reader(context).IsOutOfRange();
}

const char* SafeName(const char* name) { return name != nullptr ? name : ""; }

void LogReadingStopped(const SerializationCommand& command, const ScriptingTransferContext& context)
{
    // Both names go to %s, which must not receive a null pointer, hence SafeName and the empty
    // class name.
    LogFormatted(kLogModeError, 0, __LINE__, "Invalid or truncated data in field '%s' of class '%s'; reading of the object stops.",
        SafeName(command.fieldName), context.klass != nullptr ? GetScriptingClassName(context.klass) : "");
}

// Reads the body of a stored node that BeginTransfer has entered with a non-zero answer.
typedef void (*ReadBodyFunction)(ConvertingBinaryRead& reader, int32_t answer, ConversionFunction converter, void* destination);

// How one value is asked for and read: exact type match (with conversions), or by name alone.
struct ValueFormat
{
    // The type name passed to BeginTransfer unless the caller of ReadNode gives its own, as
    // references do.
    const char* typeName;
    // When set, no converter is requested and the body has to cope with whatever type is stored
    // under the name.
    bool nameOnly;
    // Runs between BeginTransfer and EndTransfer, and must leave the destination usable even if
    // the data ends halfway.
    ReadBodyFunction readBody;
    bool blockRead;                         // a fixed-size stored array may be copied as it is
};

// Looks up name and reads it into destination; false when no such node is stored.
bool ReadNode(ConvertingBinaryRead& reader, const char* name, const ValueFormat& format, const char* typeName, void* destination)
{
    ConversionFunction converter = nullptr;
    // A name-only request passes no slot for a converter, so the body then receives a null one.
    const int32_t answer = reader.BeginTransfer(name, typeName, format.nameOnly ? nullptr : &converter, format.nameOnly);
    if (answer == kConvertingFieldAbsent)
        return false;
    // From here on the node is entered, so EndTransfer has to follow whatever the body does. The
    // absent case above returns without it because nothing was entered.
    format.readBody(reader, answer, converter, destination);
    reader.EndTransfer();
    return true;
}

// Shorthand for values whose stored type name is the one in the format.
bool ReadNode(ConvertingBinaryRead& reader, const char* name, const ValueFormat& format, void* destination)
{
    return ReadNode(reader, name, format, format.typeName, destination);
}

// Works on a local copy that starts with the present value. A positive answer reads the stored
// value directly; a negative one goes through the converter, and without a converter the old value
// is written back unchanged. The memcpy calls also allow a destination that is not aligned for T,
// such as the byte buffer in ValueRow.
template<class T>
void ReadPrimitiveBody(ConvertingBinaryRead& reader, int32_t answer, ConversionFunction converter, void* destination)
{
    T value;
    memcpy(&value, destination, sizeof(T));
    if (answer > 0)
        reader.ReadStoredValue(value);
    else if (converter != nullptr)
        converter(&value, reader);
    // A read that ran out of range may leave anything in the local value, so the destination is
    // left alone.
    if (!reader.IsOutOfRange())
        memcpy(destination, &value, sizeof(T));
}

// Primitives are matched by exact type name and are the only formats here that allow the block
// copy in ReadElements, since their stored bytes can equal their bytes in memory.
template<class T>
constexpr ValueFormat Primitive(const char* typeName)
{
    return { typeName, false, &ReadPrimitiveBody<T>, true };
}

// The strings are type names as they appear in the stored tree, not C++ names, so they must match
// it exactly for a direct read. Each T has to have the size of the managed value it fills.
const ValueFormat kIntFormat = Primitive<int32_t>("int");
const ValueFormat kUIntFormat = Primitive<uint32_t>("unsigned int");
const ValueFormat kFloatFormat = Primitive<float>("float");
const ValueFormat kByteFormat = Primitive<uint8_t>("UInt8");
const ValueFormat kBoolFormat = Primitive<uint8_t>("bool");
const ValueFormat kSByteFormat = Primitive<int8_t>("SInt8");
const ValueFormat kInt16Format = Primitive<int16_t>("SInt16");
const ValueFormat kUInt16Format = Primitive<uint16_t>("UInt16");
const ValueFormat kInt64Format = Primitive<int64_t>("SInt64");
const ValueFormat kUInt64Format = Primitive<uint64_t>("UInt64");
const ValueFormat kDoubleFormat = Primitive<double>("double");

// A flat record whose members are asked one by one at their offsets in the value.
struct ValueMember
{
    // The name looked up among the children of the stored value, so the stored order of members
    // does not matter.
    const char* name;
    // May itself be a composite format, as in the bounds layouts, which makes the reading
    // recursive.
    const ValueFormat* format;
    // Byte offset in the managed value, independent of where the member lies in the stored data.
    int32_t offset;
};

struct ValueLayout
{
    const ValueMember* members;
    int32_t count;
};

// Takes the count from the array type, so a layout cannot disagree with its member table.
template<size_t Count>
constexpr ValueLayout MakeLayout(const ValueMember (&members)[Count])
{
    return { members, static_cast<int32_t>(Count) };
}

// The layout is a template argument because a plain ReadBodyFunction pointer has no room for extra
// data. Members that are not stored leave their bytes in the destination as they were.
template<const ValueLayout& Layout>
void ReadCompositeBody(ConvertingBinaryRead& reader, int32_t, ConversionFunction, void* destination)
{
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    // Checked before each member, so nothing more is requested once the data has run out.
    for (int32_t index = 0; index < Layout.count && !reader.IsOutOfRange(); ++index)
    {
        const ValueMember& member = Layout.members[index];
        ReadNode(reader, member.name, *member.format, bytes + member.offset);
    }
}

// Composites are requested by name alone because their members are matched one by one. That also
// makes them tolerate a stored type with other members: those found by name are read and the
// others keep their values.
template<const ValueLayout& Layout>
constexpr ValueFormat Composite(const char* typeName)
{
    return { typeName, true, &ReadCompositeBody<Layout>, false };
}

// Offsets follow the managed value's memory, four bytes per float or int. A change in a managed
// type's layout must be repeated here, since the reader writes straight to these offsets.
constexpr ValueMember kFloatXYMembers[] = { { "x", &kFloatFormat, 0 }, { "y", &kFloatFormat, 4 } };
constexpr ValueMember kFloatXYZMembers[] = { { "x", &kFloatFormat, 0 }, { "y", &kFloatFormat, 4 }, { "z", &kFloatFormat, 8 } };
constexpr ValueMember kFloatXYZWMembers[] = { { "x", &kFloatFormat, 0 }, { "y", &kFloatFormat, 4 }, { "z", &kFloatFormat, 8 }, { "w", &kFloatFormat, 12 } };
constexpr ValueMember kIntXYMembers[] = { { "x", &kIntFormat, 0 }, { "y", &kIntFormat, 4 } };
constexpr ValueMember kIntXYZMembers[] = { { "x", &kIntFormat, 0 }, { "y", &kIntFormat, 4 }, { "z", &kIntFormat, 8 } };
constexpr ValueMember kColorMembers[] = { { "r", &kFloatFormat, 0 }, { "g", &kFloatFormat, 4 }, { "b", &kFloatFormat, 8 }, { "a", &kFloatFormat, 12 } };
// The packed colour is one 32-bit value, so its four channels are read together instead of as
// separate members.
constexpr ValueMember kPackedColorMembers[] = { { "rgba", &kUIntFormat, 0 } };
constexpr ValueMember kFloatRectMembers[] = { { "x", &kFloatFormat, 0 }, { "y", &kFloatFormat, 4 }, { "width", &kFloatFormat, 8 }, { "height", &kFloatFormat, 12 } };
constexpr ValueMember kIntRectMembers[] = { { "x", &kIntFormat, 0 }, { "y", &kIntFormat, 4 }, { "width", &kIntFormat, 8 }, { "height", &kIntFormat, 12 } };
constexpr ValueMember kBitFieldMembers[] = { { "m_Bits", &kUIntFormat, 0 } };
constexpr ValueMember kPropertyNameMembers[] = { { "id", &kIntFormat, 0 } };
constexpr ValueMember kRectOffsetMembers[] = { { "m_Left", &kIntFormat, 0 }, { "m_Right", &kIntFormat, 4 }, { "m_Top", &kIntFormat, 8 }, { "m_Bottom", &kIntFormat, 12 } };
// eRC is row R, column C; the managed matrix keeps its floats column by column.
constexpr ValueMember kMatrixMembers[] = {
    { "e00", &kFloatFormat, 0 }, { "e01", &kFloatFormat, 16 }, { "e02", &kFloatFormat, 32 }, { "e03", &kFloatFormat, 48 },
    { "e10", &kFloatFormat, 4 }, { "e11", &kFloatFormat, 20 }, { "e12", &kFloatFormat, 36 }, { "e13", &kFloatFormat, 52 },
    { "e20", &kFloatFormat, 8 }, { "e21", &kFloatFormat, 24 }, { "e22", &kFloatFormat, 40 }, { "e23", &kFloatFormat, 56 },
    { "e30", &kFloatFormat, 12 }, { "e31", &kFloatFormat, 28 }, { "e32", &kFloatFormat, 44 }, { "e33", &kFloatFormat, 60 },
};

// These objects are used as template arguments by reference, so they need static storage and
// cannot be built at the place of use.
constexpr ValueLayout kFloatXY = MakeLayout(kFloatXYMembers);
constexpr ValueLayout kFloatXYZ = MakeLayout(kFloatXYZMembers);
constexpr ValueLayout kFloatXYZW = MakeLayout(kFloatXYZWMembers);
constexpr ValueLayout kIntXY = MakeLayout(kIntXYMembers);
constexpr ValueLayout kIntXYZ = MakeLayout(kIntXYZMembers);
constexpr ValueLayout kColor = MakeLayout(kColorMembers);
constexpr ValueLayout kPackedColor = MakeLayout(kPackedColorMembers);
constexpr ValueLayout kFloatRect = MakeLayout(kFloatRectMembers);
constexpr ValueLayout kIntRect = MakeLayout(kIntRectMembers);
constexpr ValueLayout kBitField = MakeLayout(kBitFieldMembers);
constexpr ValueLayout kPropertyName = MakeLayout(kPropertyNameMembers);
constexpr ValueLayout kRectOffset = MakeLayout(kRectOffsetMembers);
// The offset of eRC is C * 16 + R * 4: e12 lies at 2 * 16 + 1 * 4 = 36.
constexpr ValueLayout kMatrix = MakeLayout(kMatrixMembers);

const ValueFormat kVector2Format = Composite<kFloatXY>("Vector2f");
const ValueFormat kVector3Format = Composite<kFloatXYZ>("Vector3f");
const ValueFormat kVector4Format = Composite<kFloatXYZW>("Vector4f");
const ValueFormat kVector2IntFormat = Composite<kIntXY>("int2_storage");
const ValueFormat kVector3IntFormat = Composite<kIntXYZ>("int3_storage");
const ValueFormat kQuaternionFormat = Composite<kFloatXYZW>("Quaternionf");
const ValueFormat kColorFormat = Composite<kColor>("ColorRGBA");
// Has the same type name as kColorFormat but looks for "rgba" instead of "r", "g", "b" and "a".
// Data stored in the other form has no member that matches, so the field keeps its value.
const ValueFormat kColor32Format = Composite<kPackedColor>("ColorRGBA");
const ValueFormat kRectFormat = Composite<kFloatRect>("Rectf");
const ValueFormat kRectIntFormat = Composite<kIntRect>("RectInt");
const ValueFormat kLayerMaskFormat = Composite<kBitField>("BitField");
// The type name does not decide the match here, as composites are requested by name; the value
// comes from an "id" child.
const ValueFormat kPropertyNameFormat = Composite<kPropertyName>("string");
const ValueFormat kRectOffsetFormat = Composite<kRectOffset>("RectOffset");
const ValueFormat kMatrixFormat = Composite<kMatrix>("Matrix4x4f");

// The members are vectors, so each one is entered as a node of its own and then read member by
// member. The second vector starts at 12, after three four-byte values, for 24 bytes in all.
constexpr ValueMember kBoundsMembers[] = { { "m_Center", &kVector3Format, 0 }, { "m_Extent", &kVector3Format, 12 } };
constexpr ValueMember kBoundsIntMembers[] = { { "m_Position", &kVector3IntFormat, 0 }, { "m_Size", &kVector3IntFormat, 12 } };
constexpr ValueLayout kBounds = MakeLayout(kBoundsMembers);
constexpr ValueLayout kBoundsInt = MakeLayout(kBoundsIntMembers);
const ValueFormat kBoundsFormat = Composite<kBounds>("AABB");
const ValueFormat kBoundsIntFormat = Composite<kBoundsInt>("BoundsInt");

// Strings: the characters follow the stored count directly.
void ReadStringBody(ConvertingBinaryRead& reader, int32_t answer, ConversionFunction, void* destination)
{
    core::string& text = *static_cast<core::string*>(destination);
    // A negative answer means the node has another type, whose bytes cannot be taken as a length
    // and characters. The text stays as the caller prepared it.
    if (answer < 0)
        return;
    // Remembered before the length is read, because both the bounds check and the character read
    // count from here, four bytes further on.
    const uint64_t position = reader.GetStoredPosition();
    int32_t length = 0;
    reader.ReadStoredValue(length);
    // Checked before Resize, so a corrupt length cannot cause a huge allocation. With length 10
    // and 6 bytes left after the count, the data is reported as corrupt. The sign test comes
    // first, as a negative length would become a very large unsigned number.
    if (length < 0 || static_cast<uint64_t>(length) > reader.GetBytesLeft(position + 4))
    {
        reader.ReportCorrupted(position);
        return;
    }
    text.Resize(static_cast<size_t>(length));
    if (length > 0)
        reader.ReadStoredBytes(position + 4, text.MutableData(), static_cast<size_t>(length));
}

const ValueFormat kStringFormat = { "string", false, &ReadStringBody, false };

// References: the instance id of the stored (file id, path id) pair.
void ReadReferenceBody(ConvertingBinaryRead& reader, int32_t, ConversionFunction, void* destination)
{
    PPtr<Object> reference;
    // PPtr looks up its own members in the entered node, so this body needs neither the answer nor
    // a converter.
    reference.Transfer(reader);
    *static_cast<int32_t*>(destination) = reference.GetInstanceID();
}

// The type name is a placeholder: each use of this format passes a name of its own, such as
// "PPtr<Font>".
const ValueFormat kReferenceFormat = { "PPtr<$>", true, &ReadReferenceBody, false };

// For records with a Transfer method of their own, which performs the lookups of their members
// inside the entered node.
template<class Record>
void ReadRecordTransferBody(ConvertingBinaryRead& reader, int32_t, ConversionFunction, void* destination)
{
    static_cast<Record*>(destination)->Transfer(reader);
}

void ReadStyleStateBody(ConvertingBinaryRead& reader, int32_t, ConversionFunction, void* destination)
{
    GUIStyleState& state = *static_cast<GUIStyleState*>(destination);
    // The reference body writes a 32-bit instance id, so the background is stored as an id and not
    // as an object pointer.
    ReadNode(reader, "m_Background", kReferenceFormat, "PPtr<Texture2D>", &state.background);
    ReadNode(reader, "m_TextColor", kColorFormat, &state.textColor);
}

const ValueFormat kStyleStateFormat = { "GUIStyleState", true, &ReadStyleStateBody, false };

void ReadStyleBody(ConvertingBinaryRead& reader, int32_t, ConversionFunction, void* destination)
{
    // The order must match the indices of m_States: index 0 is the normal state and index 4 its
    // "On" counterpart.
    static const char* const kStateNames[kGUIStyleStateCount] = { "m_Normal", "m_Hover", "m_Active", "m_Focused",
        "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused" };
    GUIStyle& style = *static_cast<GUIStyle*>(destination);
    // Each member is a separate lookup, so older data that lacks some of them still loads, and
    // those members keep the values from StartingRecord.
    ReadNode(reader, "m_Name", kStringFormat, &style.m_Name);
    for (int32_t i = 0; i < kGUIStyleStateCount; ++i)
        ReadNode(reader, kStateNames[i], kStyleStateFormat, &style.m_States[i]);
    ReadNode(reader, "m_Border", kRectOffsetFormat, &style.m_Border);
    ReadNode(reader, "m_Margin", kRectOffsetFormat, &style.m_Margin);
    ReadNode(reader, "m_Padding", kRectOffsetFormat, &style.m_Padding);
    ReadNode(reader, "m_Overflow", kRectOffsetFormat, &style.m_Overflow);
    ReadNode(reader, "m_Font", kReferenceFormat, "PPtr<Font>", &style.m_Font);
    ReadNode(reader, "m_FontSize", kIntFormat, &style.m_FontSize);
    ReadNode(reader, "m_FontStyle", kIntFormat, &style.m_FontStyle);
    ReadNode(reader, "m_Alignment", kIntFormat, &style.m_Alignment);
    // The format reads exactly one byte, so the flags filled through kBoolFormat have to be one
    // byte wide.
    ReadNode(reader, "m_WordWrap", kBoolFormat, &style.m_WordWrap);
    ReadNode(reader, "m_RichText", kBoolFormat, &style.m_RichText);
    ReadNode(reader, "m_TextClipping", kIntFormat, &style.m_TextClipping);
    ReadNode(reader, "m_ImagePosition", kIntFormat, &style.m_ImagePosition);
    ReadNode(reader, "m_ContentOffset", kVector2Format, style.m_ContentOffset);
    ReadNode(reader, "m_FixedWidth", kFloatFormat, &style.m_FixedWidth);
    ReadNode(reader, "m_FixedHeight", kFloatFormat, &style.m_FixedHeight);
    ReadNode(reader, "m_StretchWidth", kBoolFormat, &style.m_StretchWidth);
    ReadNode(reader, "m_StretchHeight", kBoolFormat, &style.m_StretchHeight);
}

// The values an engine record starts from; members missing from the stored data keep them.
template<class Record>
Record StartingRecord()
{
    return Record();
}

// Rich text and width stretching start switched on, so a stored style without these members gets 1
// for both instead of the values of a default-built record.
template<>
GUIStyle StartingRecord<GUIStyle>()
{
    GUIStyle style;
    style.m_RichText = 1;
    style.m_StretchWidth = 1;
    return style;
}

const ValueFormat kCurveFormat = { "AnimationCurve", true, &ReadRecordTransferBody<AnimationCurve>, false };
const ValueFormat kGradientFormat = { "Gradient", true, &ReadRecordTransferBody<Gradient>, false };
const ValueFormat kStyleFormat = { "GUIStyle", true, &ReadStyleBody, false };

// Smallest number of bytes a stored value of this node takes.
uint64_t SmallestStoredSize(const TypeTreeIterator& node)
{
    const TypeTreeNode& stored = node.GetNode();
    // An empty array still stores its four-byte count, and its elements add nothing to the
    // minimum.
    if (stored.m_TypeFlags & kTypeTreeNodeIsArray)
        return 4;
    // A negative byte size marks a node without a fixed size, which is summed from its children
    // below.
    if (stored.m_ByteSize >= 0)
        return static_cast<uint64_t>(stored.m_ByteSize);
    uint64_t size = 0;
    // For example, an int followed by a string gives 4 + 4 = 8, because the string holds an array
    // that may be empty. Padding is not counted, so the sum is a lower bound.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        size += SmallestStoredSize(child);
    return size;
}

// With the reader inside a stored "Array": whether count elements fit in the rest of the data.
// A count that does not is corrupt data: reported, which stops reading the object.
bool StoredCountFits(ConvertingBinaryRead& reader, int32_t count)
{
    // This is still the position of the count, so the elements begin four bytes after it.
    const uint64_t position = reader.GetStoredPosition();
    uint64_t elementSize = 0;
    // The first child of a stored array is its size and the second is the element.
    const TypeTreeIterator element = reader.GetStoredIterator().Children().Next();
    if (!element.IsNull())
        elementSize = SmallestStoredSize(element);
    // The product is computed in 64 bits so that a large count does not wrap. For instance, 1000
    // elements of 12 bytes need 12000 bytes and are refused when 8000 are left. Because the
    // minimum size is used, passing this test does not prove that elements of varying size all
    // fit; the reads still check for that.
    if (count >= 0 && static_cast<uint64_t>(count) * elementSize <= reader.GetBytesLeft(position + 4))
        return true;
    reader.ReportCorrupted(position);
    return false;
}

// Reads count stored "data" elements at stride bytes apart. A first element stored at a fixed
// size under the expected type lets a primitive array be copied as one block.
void ReadElements(ConvertingBinaryRead& reader, const ValueFormat& format, const char* typeName, uint8_t* elements, size_t stride, int32_t count)
{
    if (count <= 0)
        return;
    ConversionFunction converter = nullptr;
    // The first element is entered separately because its answer decides between the block copy
    // and reading one by one.
    const int32_t answer = reader.BeginTransfer("data", typeName, format.nameOnly ? nullptr : &converter, format.nameOnly);
    // The elements keep the initial value that ResizeElements gave them.
    if (answer == kConvertingFieldAbsent)
        return;
    // The bytes may be copied as they are only if type, byte order and size all agree with memory.
    // An int array qualifies, while the same array stored in the other byte order has to go
    // through the loop.
    if (format.blockRead && answer == kConvertingFieldFixedSize && !reader.ConvertEndianess()
        && static_cast<size_t>(reader.GetStoredNode().m_ByteSize) == stride)
    {
        // Starts at element 0 and covers all of them: 100 ints become one read of 400 bytes.
        // StoredCountFits has already compared this same product with the bytes left.
        reader.ReadStoredBytes(reader.GetStoredPosition(), elements, stride * static_cast<size_t>(count));
        reader.EndTransfer();
        return;
    }
    format.readBody(reader, answer, converter, elements);
    reader.EndTransfer();
    // Starts at 1 because element 0 was read above, and ends early once the reader is out of
    // range.
    for (int32_t i = 1; i < count && !reader.IsOutOfRange(); ++i)
        ReadNode(reader, "data", format, typeName, elements + stride * static_cast<size_t>(i));
}

// Temporary elements: raw value bytes, or records of type E.
template<class E>
void ResizeElements(dynamic_array<E>& elements, int32_t count, size_t stride, const E& initial)
{
    // A byte buffer holds count * stride bytes, so three values of 12 bytes need 36. For other
    // types one E is one element and the stride is not needed. Filling with the initial value
    // matters because elements that cannot be converted keep it.
    if constexpr (std::is_same_v<E, uint8_t>)
        elements.resize_initialized(static_cast<size_t>(count) * stride, initial);
    else
        elements.resize_initialized(static_cast<size_t>(count), initial);
}

// A stored "vector" field read into temporaries; false when the field is not stored or the data
// is invalid. A stored node without "Array" (a former single value) gives no elements.
template<class E>
bool ReadVector(const SerializationCommand& command, ConvertingBinaryRead& reader, const ValueFormat& format, const char* typeName, dynamic_array<E>& elements, size_t stride, const E& initial)
{
    // Requested by name alone, so a field that used to hold a single value is entered too and ends
    // up as an empty result.
    if (reader.BeginTransfer(command.fieldName, "vector", nullptr, true) == kConvertingFieldAbsent)
        return false;
    int32_t count = 0;
    if (reader.BeginArrayTransfer("Array", "Array", count))
    {
        // Must come before the resize, since the count is still unchecked data at this point.
        if (StoredCountFits(reader, count))
        {
            ResizeElements(elements, count, stride, initial);
            ReadElements(reader, format, typeName, reinterpret_cast<uint8_t*>(elements.data()), stride, count);
        }
        // Runs after a failed count check as well, so that the array and the field around it are
        // both left in order.
        reader.EndArrayTransfer();
    }
    reader.EndTransfer();
    // Callers return on false before touching the managed array, so partly read elements are
    // dropped.
    return !reader.IsOutOfRange();
}

// Turns the length of a byte buffer back into elements: 36 bytes at a stride of 12 are 3.
int32_t ElementCount(size_t byteCount, size_t stride)
{
    return static_cast<int32_t>(byteCount / stride);
}

// Value types: the field's bytes are read through a copy, kept only when the data was valid.
template<const ValueFormat& Format, size_t Size>
struct ValueRow
{
    // The copy starts with the field's present bytes, so members that are not stored survive the
    // copy back. If a vector's x is read and the data ends in y, the field gets neither.
    static void Single(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        uint8_t* field = GetTransferFieldAddress(context, command);
        uint8_t value[Size];
        memcpy(value, field, Size);
        if (ReadNode(Reader(context), command.fieldName, Format, value) && !Reader(context).IsOutOfRange())
            memcpy(field, value, Size);
    }

    static void Array(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        dynamic_array<uint8_t> elements(kMemTempAlloc);
        if (!ReadVector<uint8_t>(command, Reader(context), Format, Format.typeName, elements, Size, 0))
            return;
        const int32_t count = ElementCount(elements.size(), Size);
        ScriptingArrayHolder& holder = *context.arrayHolder;
        // Done after the whole vector was read successfully, so invalid data leaves the old array
        // in place. A stored empty vector gives count 0 and still resizes.
        ResizeScriptingArrayHolder(holder, command.valueClass, count);
        // Plain values hold no managed references, so the elements can be copied as one block.
        if (holder.array != nullptr && count > 0)
            memcpy(ScriptingArrayElements(holder.array), elements.data(), elements.size());
    }

    // The buffer keeps as many of the stored elements as it holds; the rest keep their contents.
    static void FixedBuffer(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        dynamic_array<uint8_t> elements(kMemTempAlloc);
        if (!ReadVector<uint8_t>(command, Reader(context), Format, Format.typeName, elements, Size, 0))
            return;
        // The buffer's total size, rounded down to whole elements: 10 bytes with four-byte
        // elements give a capacity of 8.
        const size_t capacity = static_cast<size_t>(GetScriptingClassArrayElementSize(command.valueClass)) / Size * Size;
        // With room for 8 ints and 3 stored, 12 bytes are copied and the other five ints stay as
        // they are.
        const size_t copied = elements.size() < capacity ? elements.size() : capacity;
        if (copied > 0)
            memcpy(GetTransferFieldAddress(context, command), elements.data(), copied);
    }

    static ManagedFieldTypeCallbacks Callbacks() { return { &Single, &Array, &FixedBuffer }; }
};

ScriptingStringPtr NewScriptingString(const core::string& text)
{
    // Passes the byte length explicitly, so the text is not cut at an embedded zero.
    return CreateScriptingStringWithLength(text.c_str(), static_cast<uint32_t>(text.size()));
}

// No conversion makes text: a string stored under another type keeps the field's value.
void ReadSingleString(const SerializationCommand& command, ScriptingTransferContext& context)
{
    core::string text(kMemTempAlloc);
    ConvertingBinaryRead& reader = Reader(context);
    ConversionFunction converter = nullptr;
    // Calls BeginTransfer directly instead of ReadNode because the answer is needed again after
    // the body has run.
    const int32_t answer = reader.BeginTransfer(command.fieldName, "string", &converter);
    if (answer == kConvertingFieldAbsent)
        return;
    ReadStringBody(reader, answer, converter, &text);
    reader.EndTransfer();
    // Without the test for a positive answer, a field stored under another type would be
    // overwritten with the empty text that ReadStringBody leaves.
    if (answer > 0 && !reader.IsOutOfRange())
        *reinterpret_cast<ScriptingStringPtr*>(GetTransferFieldAddress(context, command)) = NewScriptingString(text);
}

void ReadStringArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    dynamic_array<core::string> texts(kMemTempAlloc);
    // Here an element stored under another type has no old value to keep: its text stays empty and
    // becomes an empty managed string.
    if (!ReadVector(command, Reader(context), kStringFormat, kStringFormat.typeName, texts, sizeof(core::string), core::string(kMemTempAlloc)))
        return;
    const int32_t count = static_cast<int32_t>(texts.size());
    ScriptingArrayHolder& holder = *context.arrayHolder;
    ResizeScriptingArrayHolder(holder, command.valueClass, count);
    // The managed strings are created after all the text has been read, so bad data never leaves a
    // half-filled array.
    for (int32_t i = 0; i < count && holder.array != nullptr; ++i)
        SetScriptingArrayElementPointer(holder.array, i, NewScriptingString(texts[i]));
}

// Engine records behind managed wrappers: read into a record with the starting values, then
// copied into the wrapper's own record.
template<class Record, const ValueFormat& Format>
struct RecordRow
{
    static void Single(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        // Unlike ValueRow, this does not start from the field's present contents. A member missing
        // from a stored record therefore gets its starting value, not the one the wrapper held
        // before.
        Record record = StartingRecord<Record>();
        if (!ReadNode(Reader(context), command.fieldName, Format, &record) || Reader(context).IsOutOfRange())
            return;
        StoreRecordInWrapper(reinterpret_cast<ScriptingObjectPtr*>(GetTransferFieldAddress(context, command)), command.valueClass, record);
    }

    static void Array(const SerializationCommand& command, ScriptingTransferContext& context)
    {
        dynamic_array<Record> records(kMemTempAlloc);
        // The starting record is also the fill value, so every element begins as a single record
        // would.
        if (!ReadVector(command, Reader(context), Format, Format.typeName, records, sizeof(Record), StartingRecord<Record>()))
            return;
        StoreRecordsInWrapperArray(*context.arrayHolder, command.valueClass, records.data(), static_cast<int32_t>(records.size()));
    }

    static ManagedFieldTypeCallbacks Callbacks() { return { &Single, &Array, nullptr }; }
};

// The buffer belongs to the caller and has to stay in scope for as long as the returned name is
// used. Without a class, the name is formatted from an empty string.
const char* ReferenceTypeName(const SerializationCommand& command, char (&buffer)[kManagedPPtrTypeNameCapacity])
{
    return FormatManagedPPtrTypeName(buffer, command.valueClass != nullptr ? GetScriptingClassName(command.valueClass) : "");
}

void ReadSingleReference(const SerializationCommand& command, ScriptingTransferContext& context)
{
    char typeName[kManagedPPtrTypeNameCapacity];
    int32_t instanceID = 0;
    // The id goes into a local first and is turned into an object only after the read is known to
    // be valid, so bad data leaves the old reference in the field.
    if (!ReadNode(Reader(context), command.fieldName, kReferenceFormat, ReferenceTypeName(command, typeName), &instanceID) || Reader(context).IsOutOfRange())
        return;
    *reinterpret_cast<ScriptingObjectPtr*>(GetTransferFieldAddress(context, command)) = GetScriptingObjectForReferenceField(command, instanceID, Reader(context).GetFlags());
}

void ReadReferenceArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    char typeName[kManagedPPtrTypeNameCapacity];
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // Reads all ids before any is resolved, so the managed array is not resized for data that
    // turns out to be cut short.
    if (!ReadVector<int32_t>(command, Reader(context), kReferenceFormat, ReferenceTypeName(command, typeName), ids, sizeof(int32_t), 0))
        return;
    const int32_t count = static_cast<int32_t>(ids.size());
    ScriptingArrayHolder& holder = *context.arrayHolder;
    ResizeScriptingArrayHolder(holder, command.valueClass, count);
    // The reader's flags go along with each id, as they do for a single reference.
    for (int32_t i = 0; i < count && holder.array != nullptr; ++i)
        SetScriptingArrayElementPointer(holder.array, i, GetScriptingObjectForReferenceField(command, ids[i], Reader(context).GetFlags()));
}

// Row callbacks run only while the object is still being read, and name the field whose data
// stopped the reading.
template<ScriptingTransferCallback Read>
void Guarded(const SerializationCommand& command, ScriptingTransferContext& context)
{
    // This is what makes later fields keep their values, and also what limits the message to one
    // field: those after it return here without logging.
    if (IsStopped(context))
        return;
    Read(command, context);
    if (Reader(context).IsOutOfRange())
        LogReadingStopped(command, context);
}

void ReadNestedClass(const SerializationCommand& command, ScriptingTransferContext& context)
{
    // Taken before any early return. The nested commands sit in the same sequence as the parent's,
    // so leaving them there would make the runner apply them to the wrong object.
    const SerializationCommand* first = TakeNestedCommands(command, context);
    if (IsStopped(context))
        return;
    // Filled before the stored data is consulted.
    ScriptingTransferContext nested = GetNestedContext(command, context);
    ConvertingBinaryRead& reader = Reader(context);
    // The nested object is there by now, but its fields keep their values.
    if (reader.BeginTransfer(command.fieldName, SafeName(command.className), nullptr, true) == kConvertingFieldAbsent)
        return;
    // Runs the nested fields while their node is entered, so their names are looked up inside it.
    // A failure is logged by the nested field that met it, which is why nothing is logged here.
    if (nested.data != nullptr)
        RunSerializationCommandRange(first, command.nestedCommandCount, context.transfer, nested);
    reader.EndTransfer();
}

void ReadArray(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (IsStopped(context))
    {
        // RunArrayCommand is skipped on this path, so the nested commands have to be taken here to
        // keep the sequence in step. The returned pointer is not needed.
        TakeNestedCommands(command, context);
        return;
    }
    RunArrayCommand(command, context);
}

// Arrays and lists of nested classes: the stored elements fill the holder's array in index order,
// a new array of exactly the stored count replacing it when the counts differ.
void ReadClassElements(const SerializationCommand& command, ScriptingTransferContext& context)
{
    // Taken first for the same reason as in ReadNestedClass. The one range is then run again for
    // every element.
    const SerializationCommand* first = TakeNestedCommands(command, context);
    if (IsStopped(context))
        return;
    ConvertingBinaryRead& reader = Reader(context);
    if (reader.BeginTransfer(command.fieldName, SafeName(command.elementClassName), nullptr, true) == kConvertingFieldAbsent)
        return;
    int32_t count = 0;
    if (reader.BeginArrayTransfer("Array", "Array", count))
    {
        // The count is read outside any guarded row, so a bad one is logged in the else branch.
        // Trouble inside an element is logged by the row that reads it.
        if (StoredCountFits(reader, count))
        {
            ScriptingArrayHolder& holder = *context.arrayHolder;
            // Needs the checked count, since it may allocate an array of that size.
            ResizeScriptingArrayHolder(holder, command.valueClass, count);
            // The elements are requested by name alone, so this name does not decide whether they
            // are found.
            const char* elementTypeName = command.valueClass != nullptr ? GetScriptingClassName(command.valueClass) : "Generic Mono";
            if (holder.array != nullptr && count > 0)
            {
                ScriptingArrayElementIterator iterator;
                iterator.Init(holder, command.valueClass, first, command.nestedCommandCount, context.transfer);
                for (int32_t i = 0; i < count && !reader.IsOutOfRange(); ++i)
                {
                    // Advanced before the lookup, so element i of the array stays paired with
                    // stored element i even when the lookup finds nothing.
                    ScriptingTransferContext& element = iterator.Next();
                    // No EndTransfer is due here, because an absent element was not entered.
                    if (reader.BeginTransfer("data", elementTypeName, nullptr, true) == kConvertingFieldAbsent)
                        continue;
                    RunSerializationCommandRange(first, command.nestedCommandCount, context.transfer, element);
                    reader.EndTransfer();
                }
            }
        }
        else
            LogReadingStopped(command, context);
        reader.EndArrayTransfer();
    }
    reader.EndTransfer();
}

// The command appears on both sides of an object's fields; when reading, only the one after them
// calls into managed code. An object whose reading stopped gets no callback, since its fields may
// be a mix of old and new values.
void InvokeAfterDeserialize(const SerializationCommand& command, ScriptingTransferContext& context)
{
    if (!command.isAfter || IsStopped(context) || (Reader(context).GetFlags() & kTransferNoSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(command, context);
}

// Wraps every row in Guarded, so the row functions themselves need not check for a stopped reader
// or log. Size is the size of one managed value in bytes and must cover all offsets of the format.
template<const ValueFormat& Format, size_t Size>
constexpr ManagedFieldTypeCallbacks ValueCallbacks()
{
    typedef ValueRow<Format, Size> Row;
    return { &Guarded<&Row::Single>, &Guarded<&Row::Array>, &Guarded<&Row::FixedBuffer> };
}

// Records live behind managed wrappers and cannot be elements of a fixed buffer, so that slot
// stays null.
template<class Record, const ValueFormat& Format>
constexpr ManagedFieldTypeCallbacks RecordCallbacks()
{
    typedef RecordRow<Record, Format> Row;
    return { &Guarded<&Row::Single>, &Guarded<&Row::Array>, nullptr };
}
}

void BuildConvertingBinaryReadHandlers(ScriptingTransferHandlerTable& table)
{
    // Zeroed first, so a field type that gets no entry below has null callbacks.
    ManagedFieldTypeCallbacks callbacks[kManagedFieldTypeCount] = {};
    // The number is used as the local buffer size, the element stride and the copy length, so it
    // must equal the managed type's size: two vectors of 12 bytes make 24 for bounds, and 16
    // floats make 64 for the matrix.
    callbacks[kManagedFieldInt32] = ValueCallbacks<kIntFormat, 4>();
    // Requests "UInt8", while the flags inside GUIStyle are requested as "bool".
    callbacks[kManagedFieldBoolean] = ValueCallbacks<kByteFormat, 1>();
    callbacks[kManagedFieldSingle] = ValueCallbacks<kFloatFormat, 4>();
    callbacks[kManagedFieldString] = { &Guarded<&ReadSingleString>, &Guarded<&ReadStringArray>, nullptr };
    callbacks[kManagedFieldVector3] = ValueCallbacks<kVector3Format, 12>();
    callbacks[kManagedFieldVector3Int] = ValueCallbacks<kVector3IntFormat, 12>();
    callbacks[kManagedFieldVector2] = ValueCallbacks<kVector2Format, 8>();
    callbacks[kManagedFieldVector2Int] = ValueCallbacks<kVector2IntFormat, 8>();
    callbacks[kManagedFieldQuaternion] = ValueCallbacks<kQuaternionFormat, 16>();
    callbacks[kManagedFieldColor] = ValueCallbacks<kColorFormat, 16>();
    callbacks[kManagedFieldBounds] = ValueCallbacks<kBoundsFormat, 24>();
    callbacks[kManagedFieldBoundsInt] = ValueCallbacks<kBoundsIntFormat, 24>();
    callbacks[kManagedFieldInt16] = ValueCallbacks<kInt16Format, 2>();
    callbacks[kManagedFieldInt64] = ValueCallbacks<kInt64Format, 8>();
    // A managed char is a 16-bit code unit, so it is read as an unsigned 16-bit number.
    callbacks[kManagedFieldChar] = ValueCallbacks<kUInt16Format, 2>();
    callbacks[kManagedFieldVector4] = ValueCallbacks<kVector4Format, 16>();
    callbacks[kManagedFieldRect] = ValueCallbacks<kRectFormat, 16>();
    callbacks[kManagedFieldRectInt] = ValueCallbacks<kRectIntFormat, 16>();
    callbacks[kManagedFieldMatrix4x4] = ValueCallbacks<kMatrixFormat, 64>();
    callbacks[kManagedFieldColor32] = ValueCallbacks<kColor32Format, 4>();
    callbacks[kManagedFieldLayerMask] = ValueCallbacks<kLayerMaskFormat, 4>();
    callbacks[kManagedFieldPropertyName] = ValueCallbacks<kPropertyNameFormat, 4>();
    callbacks[kManagedFieldAnimationCurve] = RecordCallbacks<AnimationCurve, kCurveFormat>();
    callbacks[kManagedFieldGradient] = RecordCallbacks<Gradient, kGradientFormat>();
    // Read through the composite layout but stored as a record, so the native RectOffset must hold
    // left, right, top and bottom as ints at offsets 0, 4, 8 and 12.
    callbacks[kManagedFieldRectOffset] = RecordCallbacks<RectOffset, kRectOffsetFormat>();
    callbacks[kManagedFieldSByte] = ValueCallbacks<kSByteFormat, 1>();
    callbacks[kManagedFieldUInt32] = ValueCallbacks<kUIntFormat, 4>();
    callbacks[kManagedFieldUInt64] = ValueCallbacks<kUInt64Format, 8>();
    callbacks[kManagedFieldDouble] = ValueCallbacks<kDoubleFormat, 8>();
    callbacks[kManagedFieldGUIStyle] = RecordCallbacks<GUIStyle, kStyleFormat>();
    // Called once the local array is complete, as it hands over all the rows together.
    AddManagedFieldTypeRows(table, callbacks);

    // These commands act on whole objects, arrays and nested classes, not on one value type. They
    // are not wrapped in Guarded because they check for a stopped reader themselves, and some must
    // take nested commands even then.
    table.serializationCallbackCommand = &InvokeAfterDeserialize;
    table.arrayCommand = &ReadArray;
    table.nestedClassCommand = &ReadNestedClass;
    table.classElementCallback = &ReadClassElements;
    SetObjectReferenceRow(table, &Guarded<&ReadSingleReference>, &Guarded<&ReadReferenceArray>);
}
