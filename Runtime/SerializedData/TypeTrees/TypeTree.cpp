#include "Runtime/SerializedData/TypeTrees/TypeTree.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Hash/XXHash32.h"
#include "Runtime/SerializedData/Streams/SwapEndianBytes.h"
#include "Runtime/SerializedData/TypeTrees/CommonString.h"

namespace
{
constexpr uint32_t kMaxChildCount = 5000;
constexpr int32_t kMaxTreeDepth = 50;

TypeTreeNode MakeNode(uint8_t level)
{
    TypeTreeNode node {};
    node.m_Version = 1;
    node.m_Level = level;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    return node;
}
}

TypeTreeIterator TypeTreeIterator::Children() const
{
    if (IsNull())
        return {};
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->Nodes();
    const uint32_t next = m_NodeIndex + 1;
    if (next < nodes.size() && nodes[next].m_Level == nodes[m_NodeIndex].m_Level + 1)
        return TypeTreeIterator { m_Tree, next };
    return {};
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    if (IsNull())
        return {};
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->Nodes();
    const uint8_t level = nodes[m_NodeIndex].m_Level;
    for (uint32_t index = m_NodeIndex + 1; index < nodes.size(); ++index)
    {
        if (nodes[index].m_Level > level)
            continue;
        if (nodes[index].m_Level == level)
            return TypeTreeIterator { m_Tree, index };
        return {};
    }
    return {};
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    if (IsNull())
        return {};
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->Nodes();
    const uint8_t level = nodes[m_NodeIndex].m_Level;
    for (uint32_t index = m_NodeIndex; index-- > 0;)
    {
        if (nodes[index].m_Level + 1 == level)
            return TypeTreeIterator { m_Tree, index };
    }
    return {};
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = Next(); !next.IsNull(); next = next.Next())
        last = next;
    return last;
}

const char* TypeTreeIterator::Name() const
{
    return IsNull() ? "" : m_Tree->GetString(GetNode().m_Name);
}

const char* TypeTreeIterator::Type() const
{
    return IsNull() ? "" : m_Tree->GetString(GetNode().m_Type);
}

int32_t TypeTreeIterator::ByteOffset() const
{
    if (IsNull())
        return -1;
    const int32_t index = GetNode().m_Index;
    const dynamic_array<int32_t>& offsets = m_Tree->ByteOffsets();
    if (index < 0 || static_cast<size_t>(index) >= offsets.size())
        return -1;
    return offsets[index];
}

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->Nodes()[m_NodeIndex];
}

TypeTree::TypeTree(MemLabelId label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    m_Nodes.push_back(MakeNode(0));
}

TypeTreeIterator TypeTree::AddChildNode(const TypeTreeIterator& parent)
{
    const uint8_t level = static_cast<uint8_t>(m_Nodes[parent.m_NodeIndex].m_Level + 1);
    m_Nodes.push_back(MakeNode(level));
    return TypeTreeIterator { this, static_cast<uint32_t>(m_Nodes.size() - 1) };
}

namespace
{
// The common-block offset of an equal text, with its marker bit; false when the block has none.
bool FindCommonStringOffset(const char* text, uint32_t& offset)
{
    const char* common = FindInternedString(text);
    if (common == nullptr || !IsCommonString(common))
        return false;
    offset = static_cast<uint32_t>(common - CommonStringBuffer) | kTypeTreeCommonStringBit;
    return true;
}
}

void TypeTree::SetNodeString(uint32_t& offset, const char* text)
{
    if (text == nullptr)
        text = "";
    if (FindCommonStringOffset(text, offset))
        return;
    const size_t length = strlen(text);
    const size_t bufferSize = m_StringBuffer.size();
    for (size_t start = 0; start < bufferSize;)
    {
        const char* entry = m_StringBuffer.data() + start;
        const size_t entryLength = strnlen(entry, bufferSize - start);
        if (entryLength == length && memcmp(entry, text, length) == 0)
        {
            offset = static_cast<uint32_t>(start);
            return;
        }
        start += entryLength + 1;
    }
    offset = AppendString(text, length);
}

uint32_t TypeTree::AppendString(const char* text, size_t length)
{
    const size_t bufferSize = m_StringBuffer.size();
    const size_t needed = bufferSize + length + 1;
    // The buffer grows by doubling, so that storing name after name stays linear.
    if (m_StringBuffer.capacity() < needed)
        m_StringBuffer.reserve(std::max(needed, m_StringBuffer.capacity() * 2));
    m_StringBuffer.resize_uninitialized(needed);
    memcpy(m_StringBuffer.data() + bufferSize, text, length);
    m_StringBuffer[bufferSize + length] = 0;
    return static_cast<uint32_t>(bufferSize);
}

const char* TypeTree::GetString(uint32_t offset) const
{
    if (offset & kTypeTreeCommonStringBit)
    {
        const uint32_t common = offset & ~kTypeTreeCommonStringBit;
        return common < kCommonStringBufferSize ? CommonStringBuffer + common : "";
    }
    if (offset >= m_StringBuffer.size())
        return "";
    return m_StringBuffer.data() + offset;
}

void TypeTree::SetByteOffset(const TypeTreeIterator& iterator, int32_t value)
{
    const int32_t index = m_Nodes[iterator.m_NodeIndex].m_Index;
    if (index < 0)
        return;
    if (m_ByteOffsets.size() < static_cast<size_t>(index) + 1)
        m_ByteOffsets.resize_initialized(static_cast<size_t>(index) + 1, -1);
    m_ByteOffsets[index] = value;
}

bool EqualTypeTreeNames(const char* a, const char* b)
{
    if (IsCommonString(a) && IsCommonString(b))
        return a == b;
    return strcmp(a, b) == 0;
}

namespace
{
// A bounded cursor over stored metadata; reads past the end fail.
struct MetadataReader
{
    const uint8_t* current;
    const uint8_t* end;
    bool swap;

    template<class T>
    bool Read(T& value)
    {
        if (static_cast<size_t>(end - current) < sizeof(T))
            return false;
        memcpy(&value, current, sizeof(T));
        current += sizeof(T);
        if (swap)
            SwapEndianBytes(value);
        return true;
    }

    // Up to the NUL or the end of the metadata.
    const char* ReadText(char* storage, size_t capacity)
    {
        size_t length = 0;
        while (current < end && *current != 0)
        {
            if (length + 1 < capacity)
                storage[length++] = static_cast<char>(*current);
            ++current;
        }
        if (current < end)
            ++current;
        storage[length] = 0;
        return storage;
    }
};

// -1 marks a variable size; anything below is no size at all.
bool ValidByteSize(int32_t byteSize)
{
    return byteSize >= -1;
}

// An own-buffer offset is valid below ownLimit: the buffer up to its last NUL, so every name found
// there ends inside the buffer.
bool ValidStringOffset(uint32_t offset, size_t ownLimit)
{
    if (offset & kTypeTreeCommonStringBit)
        return (offset & ~kTypeTreeCommonStringBit) < kCommonStringBufferSize;
    return offset < ownLimit;
}

size_t TerminatedLength(const dynamic_array<char>& buffer)
{
    size_t length = buffer.size();
    while (length > 0 && buffer[length - 1] != 0)
        --length;
    return length;
}

// The names a node-by-node read has stored in the tree's own buffer, by hash, so that each
// distinct name is stored once without searching the buffer for it.
class StoredNameIndex
{
public:
    void Store(TypeTree& tree, uint32_t& offset, const char* text)
    {
        if (FindCommonStringOffset(text, offset))
            return;
        const size_t length = strlen(text);
        // Entries hold offset + 1, so a new entry (0) is told from a stored offset 0.
        uint32_t* entry = m_OffsetsByHash.FindOrAdd(XXHash32(text, length, 0));
        if (entry != nullptr && *entry != 0 && strcmp(tree.GetString(*entry - 1), text) == 0)
        {
            offset = *entry - 1;
            return;
        }
        offset = tree.AppendString(text, length);
        if (entry != nullptr && *entry == 0)
            *entry = offset + 1;
    }

private:
    OpenHashMap<uint32_t, uint32_t> m_OffsetsByHash { kMemTypeTree };
};

bool ReadTypeTreeBlob(TypeTree& tree, MetadataReader& reader)
{
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    if (!reader.Read(nodeCount) || !reader.Read(stringSize))
        return false;
    const uint64_t needed = static_cast<uint64_t>(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    if (nodeCount == 0 || needed > static_cast<uint64_t>(reader.end - reader.current))
        return false;

    dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
    dynamic_array<char>& strings = tree.StringBuffer();
    nodes.resize_uninitialized(nodeCount);
    strings.resize_uninitialized(stringSize);
    if (nodes.size() != nodeCount || strings.size() != stringSize)
        return false;
    memcpy(nodes.data(), reader.current, nodeCount * sizeof(TypeTreeNode));
    reader.current += nodeCount * sizeof(TypeTreeNode);
    if (stringSize > 0)
        memcpy(strings.data(), reader.current, stringSize);
    reader.current += stringSize;

    const size_t ownLimit = TerminatedLength(strings);
    for (uint32_t index = 0; index < nodeCount; ++index)
    {
        TypeTreeNode& node = nodes[index];
        if (reader.swap)
        {
            SwapEndianBytes(node.m_Version);
            SwapEndianBytes(node.m_Type);
            SwapEndianBytes(node.m_Name);
            SwapEndianBytes(node.m_ByteSize);
            SwapEndianBytes(node.m_Index);
            SwapEndianBytes(node.m_MetaFlag);
        }
        // One root, and each node at most one level below the one before it.
        const bool levelValid = index == 0 ? node.m_Level == 0 : node.m_Level >= 1 && node.m_Level <= nodes[index - 1].m_Level + 1;
        if (!levelValid || !ValidByteSize(node.m_ByteSize) || !ValidStringOffset(node.m_Type, ownLimit) || !ValidStringOffset(node.m_Name, ownLimit))
            return false;
    }
    return true;
}

bool ReadTypeTreeNode(TypeTree& tree, const TypeTreeIterator& node, MetadataReader& reader, StoredNameIndex& names, int32_t version, int32_t depth)
{
    char text[1024];
    const char* type = reader.ReadText(text, sizeof(text));
    if (strcmp(type, "SInt32") == 0)
        type = "int";
    else if (strcmp(type, "UInt32") == 0)
        type = "unsigned int";
    names.Store(tree, tree.GetNode(node).m_Type, type);
    names.Store(tree, tree.GetNode(node).m_Name, reader.ReadText(text, sizeof(text)));

    TypeTreeNode& stored = tree.GetNode(node);
    int32_t skipped = 0;
    int32_t isArray = 0;
    int32_t nodeVersion = 0;
    if (!reader.Read(stored.m_ByteSize) || !ValidByteSize(stored.m_ByteSize))
        return false;
    if (version == 2 && !reader.Read(skipped))
        return false;
    if (version != 3 && !reader.Read(tree.GetNode(node).m_Index))
        return false;
    if (!reader.Read(isArray) || !reader.Read(nodeVersion))
        return false;
    tree.GetNode(node).m_TypeFlags = static_cast<uint8_t>(isArray);
    tree.GetNode(node).m_Version = static_cast<int16_t>(nodeVersion);
    if (version != 3 && !reader.Read(tree.GetNode(node).m_MetaFlag))
        return false;

    uint32_t childCount = 0;
    if (!reader.Read(childCount))
        return false;
    if (childCount > kMaxChildCount || depth >= kMaxTreeDepth)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Fatal error while reading file. Header is invalid!");
        return false;
    }
    for (uint32_t child = 0; child < childCount; ++child)
    {
        if (!ReadTypeTreeNode(tree, tree.AddChildNode(node), reader, names, version, depth + 1))
            return false;
    }
    return true;
}
}

bool ReadTypeTree(TypeTree& tree, const uint8_t** read, const uint8_t* end, int32_t fileVersion, bool swap)
{
    MetadataReader reader { *read, end, swap };
    const bool blob = fileVersion == 10 || fileVersion >= 12;
    // The depth travels with the read, so trees of different files may be read at once.
    bool result = false;
    if (blob)
    {
        result = ReadTypeTreeBlob(tree, reader);
    }
    else
    {
        StoredNameIndex names;
        result = ReadTypeTreeNode(tree, tree.Root(), reader, names, fileVersion, 0);
    }
    *read = reader.current;
    return result;
}
