/*
 * Parses JSON text into a document tree and fills engine values from it field by field. A reader
 * holds a cursor, the current node and type name, plus a stack of scopes carrying inherited meta
 * flags and a cached version number. Opening a field moves the cursor to the matching member and
 * pushes a scope; closing it pops the scope and puts the cursor back, so successful opens and
 * closes must pair up. In between, ReadValue overloads convert the node, tolerating mismatched
 * JSON types, and composite types transfer their members by name through the same path. The
 * factory at the end turns a failed parse or a non-object root into an error text.
 */
#include "Modules/JSONSerialize/JsonTransferRead.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// A starting reserve for open scopes and not a limit; deeper field nesting makes the list grow.
const size_t kScopeStackCapacity = 64;
// Initial size in bytes of both the document's and the parser's working stack; RapidJSON enlarges
// them on demand.
const size_t kDocumentStackCapacity = 1024;
// Iterative parsing keeps the parser's own call depth flat however deep the text nests. The second
// flag accepts NaN and infinity literals, which strict JSON rejects, so number readers must cope
// with them.
const unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag;

typedef rapidjson::GenericReader<rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonAllocator> JsonParser;

// Builds the document from the parser's events and refuses nesting deeper than
// kJsonMaxNestingDepth, so that neither building nor freeing the document recurses deeply.
class DepthLimitedBuilder
{
public:
    explicit DepthLimitedBuilder(JsonDocument& document) : m_Document(document), m_Depth(0) {}

    bool Null() { return m_Document.Null(); }
    bool Bool(bool value) { return m_Document.Bool(value); }
    bool Int(int value) { return m_Document.Int(value); }
    bool Uint(unsigned value) { return m_Document.Uint(value); }
    bool Int64(int64_t value) { return m_Document.Int64(value); }
    bool Uint64(uint64_t value) { return m_Document.Uint64(value); }
    bool Double(double value) { return m_Document.Double(value); }
    // Part of RapidJSON's handler interface; kParseFlags does not ask for numbers as strings, so
    // numbers arrive through the typed events above.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.RawNumber(text, length, copy); }
    // With copy false, as in parsing in place, the document keeps a pointer into the caller's
    // text. With copy true the characters are duplicated into the document's allocator.
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.Key(text, length, copy); }
    bool StartObject() { return Enter() && m_Document.StartObject(); }
    // Leaving a container gives its level back, so depth counts open containers and not their
    // total: [[],[]] peaks at 2.
    bool EndObject(rapidjson::SizeType count) { --m_Depth; return m_Document.EndObject(count); }
    bool StartArray() { return Enter() && m_Document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { --m_Depth; return m_Document.EndArray(count); }

private:
    // The level is counted before the test, so a nesting of exactly kJsonMaxNestingDepth still
    // passes. One more returns false, which RapidJSON reports as termination by the handler, code
    // 16.
    bool Enter() { return ++m_Depth <= kJsonMaxNestingDepth; }

    JsonDocument& m_Document;
    int m_Depth;
};

// Feeds the parser's events into the document and reports the parse result.
struct ParseGenerator
{
    // Borrowed from the caller, as is the text; both must stay alive while the document is being
    // populated.
    JsonParser* parser;
    char* text;
    bool inPlace;
    // Populate does not hand back the parse result, so it is kept here for the caller to read
    // afterwards.
    rapidjson::ParseResult result;

    bool operator()(JsonDocument& document)
    {
        DepthLimitedBuilder builder(document);
        if (inPlace)
        {
            // Decoded strings are written back over the text and the document points into it. The
            // buffer must therefore be writable and outlive the document.
            rapidjson::InsituStringStream stream(text);
            result = parser->Parse<kParseFlags | rapidjson::kParseInsituFlag>(stream, builder);
        }
        else
        {
            rapidjson::StringStream stream(text);
            result = parser->Parse<kParseFlags>(stream, builder);
        }
        // False tells Populate not to take over a half-built tree, so the document stays null
        // after an error.
        return !result.IsError();
    }
};

// Cut toward zero to 32 unsigned bits: negative (and NaN) gives 0, beyond the range the maximum.
uint32_t TruncateThrough32(double value)
{
    // Written as a negated comparison because NaN fails value > 0.0 and so takes this branch too.
    if (!(value > 0.0))
        return 0;
    // Must precede the cast: converting a floating-point value outside the target's range is
    // undefined behaviour in C++. Inside the range the fraction is dropped, so 3.9 gives 3.
    if (value >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(value);
}

// Integers that fit are taken exactly. Other numbers, including 3.0, which is stored as a double,
// go through the unsigned cut, so 2.9 gives 2 and -1.5 gives 0. Strings are parsed; null,
// booleans, arrays and objects give 0.
int32_t ReadAsInt32(const JsonValue& node)
{
    if (node.IsNumber())
        return node.IsInt() ? node.GetInt() : static_cast<int32_t>(TruncateThrough32(node.GetDouble()));
    if (node.IsString())
        return StringToInt(node.GetString(), node.GetStringLength());
    return 0;
}

bool EqualsIgnoringCase(const JsonValue& node, const char* text)
{
    // The lengths are compared first, so "trueish" does not match "true" and StrNICmp stays within
    // the node's characters. The node must already be known to be a string.
    const size_t length = strlen(text);
    return node.GetStringLength() == length && StrNICmp(node.GetString(), text, length) == 0;
}

uint32_t ReadAsUInt32(const JsonValue& node, uint32_t metaFlags)
{
    // Under this flag a byte stands for a boolean, so the words true and false are accepted as
    // strings, in whichever case. Without it they go to the integer parser like other text.
    const bool booleanByte = (metaFlags & kJsonMetaFlagBooleanByte) != 0;
    if (node.IsNumber())
        return node.IsUint() ? node.GetUint() : TruncateThrough32(node.GetDouble());
    if (node.IsString())
    {
        if (booleanByte && EqualsIgnoringCase(node, "true"))
            return 1;
        if (booleanByte && EqualsIgnoringCase(node, "false"))
            return 0;
        return static_cast<uint32_t>(StringToInt(node.GetString(), node.GetStringLength()));
    }
    return 0;
}

bool IsHexDigit(char character)
{
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f') || (character >= 'A' && character <= 'F');
}

// Exactly 16 hex digits, two a byte in memory order; false, leaving bytes alone, otherwise.
bool ReadHexadecimal64(const JsonValue& node, void* bytes)
{
    if (!node.IsString() || node.GetStringLength() != 16)
        return false;
    const char* text = node.GetString();
    for (int index = 0; index < 16; ++index)
    {
        // The whole string is checked before the first byte is written, so a bad digit at the end
        // cannot leave a half-changed value.
        if (!IsHexDigit(text[index]))
            return false;
    }
    HexToBytes(text, 8, static_cast<uint8_t*>(bytes));
    return true;
}

// The 64-bit rules; false when the value is to be kept.
template<class T>
bool ReadAs64(const JsonValue& node, uint32_t metaFlags, T& data)
{
    // Under the hexadecimal flag nothing but the 16-digit form is accepted; even a plain JSON
    // number keeps the old value. As digits are in memory order, "0100000000000000" reads as 1 on
    // a little-endian machine.
    if ((metaFlags & kJsonMetaFlagHexadecimal64) != 0)
        return ReadHexadecimal64(node, &data);
    if (node.IsNumber())
    {
        // Integers that fit T keep full 64-bit precision, while others pass through the 32-bit
        // cut: 5000000000 is stored unchanged, but 5e9 is parsed as a double and becomes
        // 4294967295.
        if constexpr (std::is_signed_v<T>)
            data = node.IsInt64() ? node.GetInt64() : static_cast<T>(TruncateThrough32(node.GetDouble()));
        else
            data = node.IsUint64() ? node.GetUint64() : static_cast<T>(TruncateThrough32(node.GetDouble()));
        return true;
    }
    if (node.IsString())
    {
        data = static_cast<T>(StringToInt64(node.GetString(), node.GetStringLength()));
        return true;
    }
    return false;
}

// The parser's error texts, by error code.
const char* ParseErrorText(int32_t code)
{
    // The position in the table is RapidJSON's error code, so the order must follow its
    // enumeration. A document nested too deeply yields entry 16, the handler error.
    static const char* const kTexts[] = {
        "No error.",
        "The document is empty.",
        "The document root must not follow by other values.",
        "Invalid value.",
        "Missing a name for object member.",
        "Missing a colon after a name of object member.",
        "Missing a comma or '}' after an object member.",
        "Missing a comma or ']' after an array element.",
        "Incorrect hex digit after \\u escape in string.",
        "The surrogate pair in string is invalid.",
        "Invalid escape character in string.",
        "Missing a closing quotation mark in string.",
        "Invalid encoding in string.",
        "Number too big to be stored in double.",
        "Miss fraction part in number.",
        "Miss exponent in number.",
        "Terminate parsing due to Handler error.",
        "Unspecific syntax error.",
    };
    // Pins the last two codes to their positions, so a library whose numbering has shifted there
    // fails to compile instead of reporting the wrong text.
    static_assert(rapidjson::kParseErrorTermination == 16 && rapidjson::kParseErrorUnspecificSyntaxError == 17, "texts by code");
    if (code < 0 || code >= static_cast<int32_t>(sizeof(kTexts) / sizeof(kTexts[0])))
        return "Unknown error.";
    return kTexts[code];
}

void FormatIndexedName(char* buffer, size_t size, const char* prefix, int index)
{
    snprintf(buffer, size, "%s%d", prefix, index);
}

// Linear search that returns the first match, so among duplicate names the earliest wins. The node
// must be an object. The result points into the document and is valid as long as the document is.
const JsonValue* FindExactMember(const JsonValue& node, const char* name)
{
    const size_t length = strlen(name);
    for (JsonValue::ConstMemberIterator member = node.MemberBegin(); member != node.MemberEnd(); ++member)
    {
        if (member->name.GetStringLength() == length && memcmp(member->name.GetString(), name, length) == 0)
            return &member->value;
    }
    return nullptr;
}
}

// Casting away const is acceptable here because parseInPlace is false, and that route merely reads
// the text and copies strings out of it.
JsonTransferRead::JsonTransferRead(const char* text, TransferFlags flags)
    : JsonTransferRead(const_cast<char*>(text), flags, false)
{
}

JsonTransferRead::JsonTransferRead(char* text, TransferFlags flags, bool parseInPlace)
    : TransferBase(flags)
    , m_DeclaredVersion(0)
    , m_CurrentTypeName(nullptr)
    , m_DidReadLastField(false)
    , m_CurrentNode(nullptr)
    , m_Scopes(kMemTempAlloc)
    , m_Document(nullptr)
    , m_ParseError(0)
    , m_ParseErrorOffset(0)
{
    m_Scopes.reserve(kScopeStackCapacity);
    // The root scope: -1 means the version has not been looked up yet, and no meta flags are set.
    // PushMetaFlag and ReadSerializedVersion both use the top scope, so the stack must not be
    // empty.
    m_Scopes.push_back(Scope { -1, 0 });
    // The document's values and its working stack both draw on m_Allocator, so the allocator has
    // to outlive the document.
    m_Document = NewObjectWithLabel<JsonDocument>(kMemTempAlloc, &m_Allocator, kDocumentStackCapacity, &m_Allocator);
    Parse(text, parseInPlace);
    // Set even after a failed parse, when the root is a null value; callers are expected to look
    // at HasParseError first.
    m_CurrentNode = m_Document;
}

JsonTransferRead::~JsonTransferRead()
{
    // Runs before the members are destroyed, so m_Allocator still exists while the document built
    // on it is torn down.
    DeleteObjectWithLabel(m_Document, kMemTempAlloc);
}

void JsonTransferRead::Parse(char* text, bool parseInPlace)
{
    JsonParser parser(&m_Allocator, kDocumentStackCapacity);
    // Null text is replaced because the stream reads through the pointer straight away.
    ParseGenerator generator { &parser, text != nullptr ? text : const_cast<char*>(""), parseInPlace, rapidjson::ParseResult() };
    m_Document->Populate(generator);
    // Code and offset are copied out because the generator and its result end with this call.
    m_ParseError = generator.result.Code();
    m_ParseErrorOffset = generator.result.Offset();
}

bool JsonTransferRead::IsRootObject() const
{
    return m_Document->IsObject();
}

bool JsonTransferRead::CurrentIsObject() const { return m_CurrentNode != nullptr && m_CurrentNode->IsObject(); }
bool JsonTransferRead::CurrentIsArray() const { return m_CurrentNode != nullptr && m_CurrentNode->IsArray(); }
bool JsonTransferRead::CurrentIsNull() const { return m_CurrentNode != nullptr && m_CurrentNode->IsNull(); }
// Needs an array as current node and does not test for it; BeginElementField shows the order,
// CurrentIsArray first and then the size.
size_t JsonTransferRead::CurrentArraySize() const { return m_CurrentNode->Size(); }

void JsonTransferRead::BeginElement(size_t index)
{
    // Moves the cursor without a range check and without remembering the parent, so the caller
    // must have checked the index and saved the node.
    m_CurrentNode = &(*m_CurrentNode)[static_cast<rapidjson::SizeType>(index)];
}

void JsonTransferRead::LogUnexpectedNodeType() const
{
    LogFormatted(kLogModeError, 0, __LINE__, "Unexpected node type.");
}

const JsonValue* JsonTransferRead::FindCurrentMember(const char* name) const
{
    if (!CurrentIsObject() || name == nullptr)
        return nullptr;
    return FindExactMember(*m_CurrentNode, name);
}

// The current name wins even if a former one is also present. Former names are looked up under the
// type that owns the field, so without a type name there is no fallback.
const JsonValue* JsonTransferRead::FindMember(const char* typeName, const JsonValue* node, const char* name)
{
    if (node == nullptr || !node->IsObject() || name == nullptr)
        return nullptr;
    if (const JsonValue* member = FindExactMember(*node, name))
        return member;
    if (typeName == nullptr)
        return nullptr;
    const JsonValue* found = nullptr;
    GetRenamedFieldTable().FindFormerName(typeName, name, [&](const char* former) {
        found = FindExactMember(*node, former);
        return found != nullptr;
    });
    return found;
}

// Reads the version of the object under the cursor once per scope and caches it there. An object
// without the member counts as version 1, as does a node that is not an object.
int32_t JsonTransferRead::ReadSerializedVersion()
{
    Scope& scope = m_Scopes.back();
    if (scope.version != -1)
        return scope.version;
    const JsonValue* stored = FindCurrentMember("serializedVersion");
    scope.version = stored != nullptr ? ReadAsInt32(*stored) : 1;
    return scope.version;
}

// A scope inherits its parent's flags, so a flag on an outer field reaches nested values and list
// elements: pushing 0 under 0x800001 gives 0x800001. The version is not inherited and starts at
// -1.
void JsonTransferRead::PushMetaFlag(uint32_t metaFlags)
{
    // Built in place: a record assembled aside is written in halves and read back whole, a
    // store stall on every field and list element.
    m_Scopes.emplace_back(Scope { -1, metaFlags | m_Scopes.back().metaFlags });
}

void JsonTransferRead::PopMetaFlag()
{
    // The root scope stays in place, so later calls still find a top entry.
    if (m_Scopes.size() > 1)
        m_Scopes.pop_back();
}

// On true the caller must finish with EndField and the same saved state. On false neither the
// cursor, the scopes nor saved has changed, so EndField must not be called. A null name reads the
// current node itself as the field.
bool JsonTransferRead::BeginField(const char* name, const char* typeName, uint32_t metaFlags, FieldState& saved)
{
    m_DidReadLastField = false;
    if ((metaFlags & kJsonMetaFlagSkipIfFlagged) != 0 && (m_Flags & kJsonTransferSkipFlaggedFields) != 0)
        return false;
    if (name != nullptr && !CurrentIsObject())
        return false;
    // Looked up under the enclosing type's name, so this must come before m_CurrentTypeName is
    // replaced by the field's own type.
    const JsonValue* member = name != nullptr ? FindMember(m_CurrentTypeName, m_CurrentNode, name) : m_CurrentNode;
    if (member == nullptr)
        return false;
    saved.node = m_CurrentNode;
    saved.typeName = m_CurrentTypeName;
    m_CurrentNode = member;
    m_CurrentTypeName = typeName;
    PushMetaFlag(metaFlags);
    return true;
}

bool JsonTransferRead::BeginElementField(size_t index, const char* typeName, FieldState& saved)
{
    if (!CurrentIsArray() || index >= CurrentArraySize())
        return false;
    saved.node = m_CurrentNode;
    saved.typeName = m_CurrentTypeName;
    BeginElement(index);
    m_CurrentTypeName = typeName;
    // Adds no flags of its own, yet the push is needed: it gives the element its own version cache
    // and balances the pop in EndField.
    PushMetaFlag(0);
    return true;
}

void JsonTransferRead::EndField(const FieldState& saved)
{
    PopMetaFlag();
    m_CurrentNode = saved.node;
    m_CurrentTypeName = saved.typeName;
    // Set last because fields nested inside this one cleared or set the flag themselves; after the
    // close it speaks for the outer field.
    m_DidReadLastField = true;
}

void JsonTransferRead::ReadValue(int32_t& data) { data = ReadAsInt32(*m_CurrentNode); }
// Narrow types are read as 32 bits and then lose their upper bits without clamping, so 70000 ends
// up as 4464.
void JsonTransferRead::ReadValue(int16_t& data) { data = static_cast<int16_t>(ReadAsInt32(*m_CurrentNode)); }
void JsonTransferRead::ReadValue(int8_t& data) { data = static_cast<int8_t>(ReadAsInt32(*m_CurrentNode)); }
void JsonTransferRead::ReadValue(char& data) { data = static_cast<char>(ReadAsInt32(*m_CurrentNode)); }
void JsonTransferRead::ReadValue(uint32_t& data) { data = ReadAsUInt32(*m_CurrentNode, GetMetaFlags()); }
void JsonTransferRead::ReadValue(uint16_t& data) { data = static_cast<uint16_t>(ReadAsUInt32(*m_CurrentNode, GetMetaFlags())); }

void JsonTransferRead::ReadValue(uint8_t& data)
{
    const JsonValue& node = *m_CurrentNode;
    // A JSON true counts as 1 only under the boolean-byte flag; without it both booleans give 0.
    // Numbers are narrowed, so 300 becomes 44.
    if (node.IsBool())
        data = (GetMetaFlags() & kJsonMetaFlagBooleanByte) != 0 && node.GetBool() ? 1 : 0;
    else
        data = static_cast<uint8_t>(ReadAsUInt32(node, GetMetaFlags()));
}

// The result is ignored because false means data was left alone. A JSON null therefore keeps the
// old 64-bit value, whereas the 32-bit readers store 0.
void JsonTransferRead::ReadValue(int64_t& data) { ReadAs64(*m_CurrentNode, GetMetaFlags(), data); }
void JsonTransferRead::ReadValue(uint64_t& data) { ReadAs64(*m_CurrentNode, GetMetaFlags(), data); }

void JsonTransferRead::ReadValue(float& data)
{
    const JsonValue& node = *m_CurrentNode;
    if (node.IsNumber())
        data = static_cast<float>(node.GetDouble());
    else if (node.IsString())
        data = ParseDecimal(node.GetString());
    else
        data = 0.0f;
}

void JsonTransferRead::ReadValue(double& data)
{
    float single = 0.0f;
    if (m_CurrentNode->IsNumber())
        data = m_CurrentNode->GetDouble();
    else
    {
        // Values other than numbers share the float reader, so a quoted decimal arrives with float
        // precision, and null, for instance, gives 0.
        ReadValue(single);
        data = single;
    }
}

// A nonzero number is true, but a string is true just for the word "true" in whichever case, so
// the string "1" gives false.
void JsonTransferRead::ReadValue(bool& data)
{
    const JsonValue& node = *m_CurrentNode;
    if (node.IsNumber())
        data = node.GetDouble() != 0.0;
    else if (node.IsString())
        data = EqualsIgnoringCase(node, "true");
    else
        data = node.IsBool() && node.GetBool();
}

void JsonTransferRead::ReadValue(core::string& data)
{
    const JsonValue& node = *m_CurrentNode;
    if (node.IsString())
    {
        data.assign(node.GetString(), node.GetStringLength());
        return;
    }
    if (node.IsBool())
    {
        data.assign(node.GetBool() ? "true" : "false");
        return;
    }
    // Null, arrays and objects give an empty string. The integer forms are tried from narrow to
    // wide so that whole numbers print exactly: 3000000000 fails IsInt and is taken by IsUint.
    // DoubleToString handles what fits no integer type.
    if (!node.IsNumber())
        data.assign("", 0);
    else if (node.IsInt())
        data = IntToString(node.GetInt());
    else if (node.IsUint())
        data = UIntToString(node.GetUint());
    else if (node.IsInt64())
        data = Int64ToString(node.GetInt64());
    else if (node.IsUint64())
        data = UInt64ToString(node.GetUint64());
    else
        data = DoubleToString(node.GetDouble());
}

// These entry points for fixed types forward to the Transfer template. The cast changes the type
// of the flags but not their bits.
void JsonTransferRead::TransferInt32(int32_t& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferSInt16(int16_t& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferSInt8(int8_t& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferUInt32(uint32_t& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferUInt16(uint16_t& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferUInt8(uint8_t& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferSInt64(int64_t& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferUInt64(uint64_t& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferFloat(float& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferDouble(double& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferBool(bool& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }
void JsonTransferRead::TransferString(core::string& data, const char* name, uint32_t metaFlags) { Transfer(data, name, static_cast<int32_t>(metaFlags)); }

void JsonTransferRead::ReadValue(Vector4f& data)
{
    // Components are found by name, so their order in the JSON text does not matter.
    Transfer(data.x, "x");
    Transfer(data.y, "y");
    Transfer(data.z, "z");
    Transfer(data.w, "w");
}

void JsonTransferRead::ReadValue(RectT<float>& data)
{
    Transfer(data.x, "x");
    Transfer(data.y, "y");
    Transfer(data.width, "width");
    Transfer(data.height, "height");
}

void JsonTransferRead::ReadValue(RectT<int>& data)
{
    Transfer(data.x, "x");
    Transfer(data.y, "y");
    Transfer(data.width, "width");
    Transfer(data.height, "height");
}

void JsonTransferRead::ReadValue(AABB& data)
{
    Transfer(data.m_Center, "m_Center");
    Transfer(data.m_Extent, "m_Extent");
}

void JsonTransferRead::ReadValue(Matrix4x4f& data)
{
    char element[4] = { 'e', '0', '0', '\0' };
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // Names are built row first: row 1, column 2 gives "e12". One buffer is reused for all
            // 16 elements.
            element[1] = static_cast<char>('0' + row);
            element[2] = static_cast<char>('0' + column);
            Transfer(data.Get(row, column), element);
        }
    }
}

void JsonTransferRead::ReadValue(PackedColorRGBA& data)
{
    Transfer(data.r, "r");
    Transfer(data.g, "g");
    Transfer(data.b, "b");
    Transfer(data.a, "a");
}

void JsonTransferRead::ReadValue(Gradient& data)
{
    // A node of another kind leaves the gradient as it was, without running the two repair calls
    // at the end.
    if (!CurrentIsObject())
        return;
    char member[16];
    // Data without a stored version counts as version 1 and is thus read in the packed form.
    const bool packedKeys = ReadSerializedVersion() <= 1;
    for (int key = 0; key < kGradientMaxKeyCount; ++key)
    {
        FormatIndexedName(member, sizeof(member), "key", key);
        if (!packedKeys)
        {
            Transfer(data.m_Keys[key], member, 1);
            continue;
        }
        // A channel or a whole key missing from the 8-bit form reads 0.
        PackedColorRGBA packed(0, 0, 0, 0);
        Transfer(packed, member, 1);
        // Maps a channel from 0..255 to 0..1, so 255 becomes 1.0 and 51 becomes 0.2.
        data.m_Keys[key] = ColorRGBAf(packed.r / 255.0f, packed.g / 255.0f, packed.b / 255.0f, packed.a / 255.0f);
    }
    for (int key = 0; key < kGradientMaxKeyCount; ++key)
    {
        FormatIndexedName(member, sizeof(member), "ctime", key);
        Transfer(data.m_ColorTimes[key], member, 1);
    }
    for (int key = 0; key < kGradientMaxKeyCount; ++key)
    {
        FormatIndexedName(member, sizeof(member), "atime", key);
        Transfer(data.m_AlphaTimes[key], member, 1);
    }
    Transfer(data.m_Mode, "m_Mode", 1);
    Transfer(data.m_NumColorKeys, "m_NumColorKeys", 1);
    Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    // Both calls come after the keys, times and counts, so they work on the loaded values.
    data.EnsureTwoColorKeys();
    data.EnsureTwoAlphaKeys();
}

void JsonTransferRead::ReadValue(AnimationCurve& data)
{
    if (!CurrentIsObject())
        return;
    Transfer(data.m_Curve, "m_Curve", 1);
    Transfer(data.m_PreInfinity, "m_PreInfinity", 1);
    Transfer(data.m_PostInfinity, "m_PostInfinity", 1);
    Transfer(data.m_RotationOrder, "m_RotationOrder", 1);
    // Follows the field reads so that nothing cached from the earlier curve survives them.
    data.InvalidateCaches();
}

void JsonTransferRead::TransferBitField(uint32_t& bits, const char* name, int32_t metaFlags)
{
    FieldState saved;
    if (!BeginField(name, "BitField", static_cast<uint32_t>(metaFlags), saved))
        return;
    Transfer(bits, "m_Bits", 0x400001);
    // Masks stored before version 2 had 16 bits; bit 5 then stood for the upper half too.
    if (CurrentIsObject() && ReadSerializedVersion() == 1 && (bits & 0x20) != 0)
        bits |= 0xFFFF0000u;
    EndField(saved);
}

void JsonTransferRead::TransferObjectReference(InstanceID& instanceID, const char* name, int32_t metaFlags)
{
    FieldState saved;
    if (!BeginField(name, "PPtr<$>", static_cast<uint32_t>(metaFlags), saved))
        return;
    // A member that is not an object keeps the caller's ID, but the field is still closed below.
    if (CurrentIsObject())
    {
        // Starting from zero gives a missing m_FileID or m_PathID a defined value.
        LocalObjectReference local { 0, 0 };
        Transfer(local.localFileID, "m_FileID", 0x800001);
        Transfer(local.localPathID, "m_PathID", 0x800001);
        // Without remapping, m_FileID already holds the instance ID and the path ID is unused: an
        // m_FileID of 1234 gives 1234.
        instanceID = NeedsInstanceIDRemapping() ? LocalIdentifierToInstanceID(local) : local.localFileID;
    }
    EndField(saved);
}

// Parses in place: the text is overwritten and must stay alive as long as the reader. On success
// the caller owns the reader and releases it with DestroyJsonTransferRead, and errorText is
// untouched. On failure the result is null and errorText says why.
JsonTransferRead* CreateJsonTransferReadFromText(char* text, TransferFlags flags, core::string& errorText)
{
    JsonTransferRead* reader = NewObjectWithLabel<JsonTransferRead>(kMemTempAlloc, text, flags | kTransferSkipHierarchyReferences, true);
    // Tested before the root type, because a failed parse also leaves a root that is not an object
    // and would be reported with the wrong message.
    if (reader->HasParseError())
    {
        errorText = FormatString("JSON parse error: %s", ParseErrorText(reader->GetParseErrorCode()));
        DestroyJsonTransferRead(reader);
        return nullptr;
    }
    if (!reader->IsRootObject())
    {
        errorText = "JSON must represent an object type.";
        DestroyJsonTransferRead(reader);
        return nullptr;
    }
    return reader;
}

void DestroyJsonTransferRead(JsonTransferRead* reader)
{
    // The label must match the one used in CreateJsonTransferReadFromText.
    DeleteObjectWithLabel(reader, kMemTempAlloc);
}
