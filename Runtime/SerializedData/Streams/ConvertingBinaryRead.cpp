/*
 * Reads an object by walking its stored type tree in step with the Transfer calls of the current
 * class. BeginTransfer finds the named child of the innermost entered node, works out its byte
 * position by skipping the siblings before it and pushes a record; values are then read at that
 * record's position, and EndTransfer pops it. A BeginTransfer that does not return
 * kConvertingFieldAbsent needs its EndTransfer, or later names are looked up under the wrong node.
 * The cache's out-of-range flag, also set when a stored count cannot fit in the bytes left, stops
 * the searching and skipping loops.
 */
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"

#include <cstring>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/ExternalData/StreamingInfo.h"
#include "Runtime/SerializedData/Streams/ConverterTable.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"

namespace
{
constexpr uint32_t kAlignFlags = kTransferMetaFlagAlignBytes | kTransferMetaFlagAnyChildUsesAlignBytes;

uint64_t AlignPosition(uint64_t position)
{
    // Rounds up to a multiple of 4: 5 becomes 8 and 8 stays 8.
    return (position + 3) & ~uint64_t(3);
}
}

bool IsFixedSizeNode(const TypeTreeNode& node)
{
    // Padding after or inside a value depends on where it starts, so a run of nodes with either
    // align flag cannot be skipped by multiplying.
    return node.m_ByteSize != -1 && (node.m_MetaFlag & kAlignFlags) == 0;
}

ConvertingBinaryRead::ConvertingBinaryRead(CacheReaderBase& source, uint64_t position, uint64_t size, const TypeTree& storedTree, TransferFlags flags, MemLabelId label)
    : TransferBase(flags)
    , m_MemoryLabel(label)
    , m_StartPosition(position)
    , m_Size(size)
    , m_StoredRoot(storedTree.Root())
    , m_Records(kMemSerialization)
    , m_Arrays(kMemSerialization)
    , m_SkippedFieldCount(0)
    , m_DidReadLastField(0)
    , m_RenamedFields(nullptr)
{
    m_Records.reserve(64);
    m_Arrays.reserve(64);
    m_Cache.Init(source, position, size);
}

void ConvertingBinaryRead::PushRecord(const TypeTreeIterator& node, const char* expectedType, uint64_t position)
{
    // Children start at the record's own position, so the search begins there with the first
    // child. The expected version is 1 until SetVersion changes it.
    m_Records.push_back(FieldRecord { node, expectedType, position, 1, position, node.Children() });
}

int32_t ConvertingBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter, bool forceMatch)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastField = 0;

    if (m_Records.empty())
    {
        // A different root name is only logged; the root is entered in any case, whatever
        // forceMatch says.
        if (strcmp(name, m_StoredRoot.Name()) != 0)
            LogFormatted(kLogModeError, 0, __LINE__, "name != m_OldBaseType.Name()");
        PushRecord(m_StoredRoot, typeName, m_StartPosition);
        return kConvertingFieldDescend;
    }

    FieldRecord& owner = m_Records.back();
    TypeTreeIterator match = owner.searchChild;
    uint64_t position = owner.searchPosition;
    // Resumes at the child matched last, not after it, so fields asked for in stored order cost
    // one pass and the element child of an array is found again for each element. Failing that,
    // the second search starts over at the first child and also accepts former names, which covers
    // fields asked for out of order.
    if (!FindChild(name, owner.expectedType, false, match, position))
    {
        match = owner.node.Children();
        position = owner.position;
        if (!FindChild(name, owner.expectedType, true, match, position))
            return kConvertingFieldAbsent;
    }
    // Saved before the array adjustment below, since PositionOfElement needs the position of the
    // first element every time.
    owner.searchChild = match;
    owner.searchPosition = position;

    const TypeTreeNode& ownerNode = owner.node.GetNode();
    // The first child of an array node is its count; another child is the element, whose position
    // depends on how many were entered before.
    if ((ownerNode.m_TypeFlags & kTypeTreeNodeIsArray) && !(match == owner.node.Children()) && !m_Arrays.empty())
        position = PositionOfElement(match, position);

    // The push may reallocate m_Records, so owner must not be used after it.
    PushRecord(match, typeName, position);
    const TypeTreeNode& stored = match.GetNode();
    if (forceMatch || EqualTypeTreeNames(match.Type(), typeName))
        return IsFixedSizeNode(stored) ? kConvertingFieldFixedSize : kConvertingFieldDescend;
    if (converter != nullptr)
        *converter = FindConverter(match.Type(), typeName);
    return kConvertingFieldOtherType;
}

bool ConvertingBinaryRead::FindChild(const char* name, const char* ownerType, bool withFormerNames, TypeTreeIterator& child, uint64_t& position)
{
    const RenamedFieldTable& global = GetRenamedFieldTable();
    for (; !child.IsNull() && !IsOutOfRange(); child = child.Next())
    {
        const char* storedName = child.Name();
        if (strcmp(storedName, name) == 0)
            return true;
        if (withFormerNames && ownerType != nullptr)
        {
            if (m_RenamedFields != nullptr && m_RenamedFields->IsFormerName(ownerType, name, storedName))
                return true;
            if (global.IsFormerName(ownerType, name, storedName))
                return true;
        }
        // child and position move together: position is where the bytes of child start.
        position = SkipField(child, position);
    }
    return false;
}

uint64_t ConvertingBinaryRead::PositionOfElement(const TypeTreeIterator& element, uint64_t firstPosition)
{
    ArrayRecord& array = m_Arrays.back();
    const TypeTreeNode& node = element.GetNode();
    uint64_t position = firstPosition;
    if (IsFixedSizeNode(node))
    {
        position += static_cast<uint64_t>(array.count) * static_cast<uint64_t>(node.m_ByteSize);
    }
    else
    {
        // cachedIndex starts at 0x7FFFFFFF, so the first call begins at firstPosition. After that
        // the cache holds the previous element and each call skips just one: entering element 5
        // skips element 4 instead of 0 to 4.
        int32_t index = 0;
        if (array.count >= array.cachedIndex)
        {
            index = array.cachedIndex;
            position = static_cast<uint64_t>(array.cachedPosition);
        }
        position = SkipElements(element, array.count - index, position);
        array.cachedIndex = array.count;
        array.cachedPosition = static_cast<int64_t>(position);
    }
    // Counts the elements entered, so each element must be entered exactly once and in order.
    ++array.count;
    return position;
}

void ConvertingBinaryRead::EndTransfer()
{
    if (!m_Records.empty())
        m_Records.pop_back();
    m_DidReadLastField = 1;
}

bool ConvertingBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count)
{
    if (BeginTransfer(name, typeName, nullptr) == kConvertingFieldAbsent)
        return false;
    ConversionFunction converter = nullptr;
    const int32_t sizeResult = BeginTransfer("size", "int", &converter);
    if (sizeResult > 0)
        ReadStoredValue(count);
    else if (sizeResult < 0 && converter != nullptr)
        converter(&count, *this);
    if (sizeResult != kConvertingFieldAbsent)
        EndTransfer();
    // Pushed after "size" has been read, with no element entered and no position cached yet.
    m_Arrays.push_back(ArrayRecord { 0, -1, 0x7FFFFFFF });
    return true;
}

void ConvertingBinaryRead::EndArrayTransfer()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndTransfer();
}

void ConvertingBinaryRead::SetVersion(int32_t version)
{
    if (!m_Records.empty())
        m_Records.back().expectedVersion = version;
}

bool ConvertingBinaryRead::IsCurrentVersion() const
{
    return !m_Records.empty() && CurrentRecord().expectedVersion == GetStoredNode().m_Version;
}

bool ConvertingBinaryRead::IsStoredVersion(int32_t version) const
{
    return !m_Records.empty() && GetStoredNode().m_Version == version;
}

bool ConvertingBinaryRead::IsStoredVersionAtMost(int32_t version) const
{
    return !m_Records.empty() && GetStoredNode().m_Version <= version;
}

void ConvertingBinaryRead::ReportCorrupted(uint64_t position)
{
    // One byte past the end of the data gives the corrupted-data report and the flag.
    m_Cache.CheckRange(position, GetBytesLeft(position) + 1);
}

bool ConvertingBinaryRead::CheckCount(int32_t count, uint64_t position, uint64_t minimumElementSize)
{
    // The sign is tested first, because the cast would turn -1 into a huge unsigned number. Five
    // elements of at least 4 bytes need 20, so they are refused when 16 are left.
    if (count >= 0 && static_cast<uint64_t>(count) * minimumElementSize <= GetBytesLeft(position))
        return true;
    ReportCorrupted(position);
    return false;
}

void ConvertingBinaryRead::TransferTypeless(uint32_t* byteCount, const char* name, int32_t)
{
    int32_t count = 0;
    if (BeginArrayTransfer(name, "TypelessData", count))
        EndArrayTransfer();
    // The bytes are expected right after the count just read, where TransferTypelessData goes on
    // from the cache's current position; no other read may come between the two calls.
    if (!CheckCount(count, m_Cache.GetPosition(), 1))
        count = 0;
    *byteCount = static_cast<uint32_t>(count);
}

void ConvertingBinaryRead::TransferTypelessData(uint32_t byteCount, void* data)
{
    if (byteCount != 0 && data != nullptr)
        m_Cache.ReadDirect(data, byteCount);
}

void ConvertingBinaryRead::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    ConversionFunction converter = nullptr;
    const int32_t result = BeginTransfer(name, "StreamingInfo", &converter, true);
    if (result == kConvertingFieldAbsent)
        return;
    if (result == kConvertingFieldOtherType)
    {
        if (converter != nullptr)
            converter(&info, *this);
    }
    else
    {
        Transfer(info.offset, "offset");
        Transfer(info.size, "size");
        TransferString(info.path, "path");
    }
    EndTransfer();
}

void ConvertingBinaryRead::TransferString(core::string& data, const char* name)
{
    ConversionFunction converter = nullptr;
    const int32_t result = BeginTransfer(name, "string", &converter);
    if (result == kConvertingFieldAbsent)
        return;
    if (result == kConvertingFieldOtherType)
    {
        if (converter != nullptr)
            converter(&data, *this);
        EndTransfer();
        return;
    }
    // The characters follow the count directly: no search through "Array" is needed.
    const uint64_t position = GetStoredPosition();
    int32_t length = 0;
    ReadStoredValue(length);
    if (!CheckCount(length, position + 4, 1))
    {
        data.Resize(0);
        EndTransfer();
        return;
    }
    data.Resize(static_cast<size_t>(length));
    char* characters = data.MutableData();
    if (characters != nullptr && length > 0)
        m_Cache.ReadAt(position + 4, characters, static_cast<size_t>(length));
    // Trailing padding is not consumed here, because the next field's position is computed by
    // SkipField and not taken from the cache.
    EndTransfer();
}

uint64_t ConvertingBinaryRead::SkipField(const TypeTreeIterator& node, uint64_t position)
{
    ++m_SkippedFieldCount;
    const TypeTreeNode& stored = node.GetNode();
    // The node's own alignment does not rule out this shortcut, since it is applied at the end;
    // alignment among its children does.
    if (stored.m_ByteSize != -1 && !(stored.m_MetaFlag & kTransferMetaFlagAnyChildUsesAlignBytes))
    {
        position += static_cast<uint64_t>(stored.m_ByteSize);
    }
    else if (stored.m_TypeFlags & kTypeTreeNodeIsArray)
    {
        // Three 2-byte elements in an array at position 100 end at 100 + 4 + 6 = 110, or at 112 if
        // the array is aligned.
        int32_t count = 0;
        m_Cache.ReadAt(position, &count, sizeof(count));
        if (ConvertEndianess())
            SwapEndianBytes(count);
        position += 4;
        const TypeTreeIterator element = node.Children().Next();
        if (element.IsNull())
            return position;
        const TypeTreeNode& elementNode = element.GetNode();
        const bool fixed = IsFixedSizeNode(elementNode);
        // Every stored element takes at least one byte, so larger counts are corrupt.
        if (!CheckCount(count, position, fixed ? static_cast<uint64_t>(elementNode.m_ByteSize) : 1))
            return m_Cache.m_RangeEnd;
        if (fixed)
            position += static_cast<uint64_t>(count) * static_cast<uint64_t>(elementNode.m_ByteSize);
        else
            position = SkipElements(element, count, position);
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && !IsOutOfRange(); child = child.Next())
            position = SkipField(child, position);
    }
    if (stored.m_MetaFlag & kTransferMetaFlagAlignBytes)
        position = AlignPosition(position);
    return position;
}

uint64_t ConvertingBinaryRead::SkipElements(const TypeTreeIterator& element, int32_t count, uint64_t position)
{
    for (int32_t index = 0; index < count && !IsOutOfRange(); ++index)
    {
        // An element that took no bytes leaves the next one at the same position over the same
        // bytes, so every later one takes none either.
        const uint64_t next = SkipField(element, position);
        if (next == position)
            break;
        position = next;
    }
    return position;
}
