/*
 * Builds a type tree by running an object's own Transfer template: BeginTransfer opens a node,
 * fields visited before its EndTransfer become children, and closing a node folds its size into
 * the parent. m_OpenNodes and m_Current track the open path, so begin and end calls must pair up.
 * The helpers for arrays, strings and raw bytes are composed from these two calls, and Align has
 * to follow directly after the field it applies to.
 */
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

#include "Runtime/SerializedData/ExternalData/StreamingInfo.h"

TypeTreeBuild::TypeTreeBuild(TypeTree& tree, TransferFlags flags)
    : TransferBase(flags)
    , m_Tree(&tree)
    , m_OpenNodes(kMemTypeTree)
    , m_FirstRange(nullptr)
    , m_FirstRangeSize(0)
    , m_SecondRange(nullptr)
    , m_SecondRangeSize(0)
    , m_NextIndex(0)
{
}

void TypeTreeBuild::SetByteOffsetRanges(const void* first, int32_t firstSize, const void* second, int32_t secondSize)
{
    m_FirstRange = static_cast<const uint8_t*>(first);
    m_FirstRangeSize = firstSize;
    m_SecondRange = static_cast<const uint8_t*>(second);
    m_SecondRangeSize = secondSize;
}

void TypeTreeBuild::BeginTransfer(const char* name, const char* typeName, const void* address, int32_t metaFlags)
{
    TypeTreeIterator node = m_Tree->Root();
    if (m_Current.IsNull())
    {
        m_Tree->GetNode(node).m_MetaFlag = static_cast<uint32_t>(metaFlags);
    }
    else
    {
        // Read by value before the child is added, so no reference into the node array has to
        // survive its growth. The child keeps these flags, except the one that describes the
        // parent's own children.
        const uint32_t inherited = m_Tree->GetNode(m_Current).m_MetaFlag;
        node = m_Tree->AddChildNode(m_Current);
        m_Tree->GetNode(node).m_MetaFlag = (static_cast<uint32_t>(metaFlags) | inherited) & ~static_cast<uint32_t>(kTransferMetaFlagAnyChildUsesAlignBytes);
    }
    m_Tree->SetName(node, name);
    m_Tree->SetType(node, typeName);

    TypeTreeNode& created = m_Tree->GetNode(node);
    created.m_ByteSize = 0;
    // An unindexed node gets -1 without using up a number: a root, a NoIndex field and a plain
    // field get 0, -1 and 1.
    const bool unindexed = (created.m_MetaFlag & kTransferMetaFlagNoIndex) && (m_Flags & kTransferIgnoreIndexedFields);
    created.m_Index = unindexed ? -1 : m_NextIndex++;

    if (address != nullptr && m_FirstRange != nullptr)
    {
        const uint8_t* field = static_cast<const uint8_t*>(address);
        // With a first range of 8 bytes at 1000, a field at 1004 stores 4. Fields outside both
        // ranges record nothing, such as the local element values that stand for array contents.
        if (field >= m_FirstRange && field - m_FirstRange < m_FirstRangeSize)
            m_Tree->SetByteOffset(node, static_cast<int32_t>(field - m_FirstRange));
        else if (m_SecondRange != nullptr && field >= m_SecondRange && field - m_SecondRange < m_SecondRangeSize)
            m_Tree->SetByteOffset(node, static_cast<int32_t>(field - m_SecondRange) | static_cast<int32_t>(0x80000000u));
    }

    m_OpenNodes.push_back(node.m_NodeIndex);
    m_Current = node;
}

void TypeTreeBuild::EndTransfer()
{
    if (m_OpenNodes.empty())
        return;
    const TypeTreeNode child = m_Tree->GetNode(m_Current);
    m_OpenNodes.pop_back();
    if (m_OpenNodes.empty())
    {
        m_Current = {};
        return;
    }
    m_Current = TypeTreeIterator { m_Tree, m_OpenNodes.back() };
    TypeTreeNode& parent = m_Tree->GetNode(m_Current);
    // -1 is sticky: one variable-sized child makes the enclosing nodes variable too. Otherwise
    // sizes add up without padding, as in 1 + 4 = 5.
    parent.m_ByteSize = (parent.m_ByteSize == -1 || child.m_ByteSize == -1) ? -1 : parent.m_ByteSize + child.m_ByteSize;
    if (child.m_MetaFlag & kTransferMetaFlagAnyChildUsesAlignBytes)
        parent.m_MetaFlag |= kTransferMetaFlagAnyChildUsesAlignBytes;
}

void TypeTreeBuild::BeginArrayTransfer(const char* name, const char* typeName, int32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    CurrentNode().m_TypeFlags |= kTypeTreeNodeIsArray;
    BeginTransfer("size", "int", nullptr, 0);
    CurrentNode().m_ByteSize = 4;
    EndTransfer();
}

void TypeTreeBuild::EndArrayTransfer()
{
    // Set once the children are closed, because their sum (4 for the size plus 1 for a char
    // element) would otherwise stand as the array's size.
    CurrentNode().m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeBuild::Align()
{
    if (m_Current.IsNull())
        return;
    // Nodes after an open node are its descendants, so the last one on the child level is its
    // last child.
    dynamic_array<TypeTreeNode>& nodes = m_Tree->Nodes();
    const uint8_t childLevel = static_cast<uint8_t>(nodes[m_Current.m_NodeIndex].m_Level + 1);
    // With no child yet, the loop body never runs and no flag changes.
    for (uint32_t index = static_cast<uint32_t>(nodes.size()); index-- > m_Current.m_NodeIndex + 1;)
    {
        if (nodes[index].m_Level != childLevel)
            continue;
        nodes[index].m_MetaFlag |= kTransferMetaFlagAlignBytes;
        nodes[m_Current.m_NodeIndex].m_MetaFlag |= kTransferMetaFlagAnyChildUsesAlignBytes;
        return;
    }
}

void TypeTreeBuild::SetVersion(int32_t version)
{
    if (!m_Current.IsNull())
        CurrentNode().m_Version = static_cast<int16_t>(version);
}

void TypeTreeBuild::TransferString(const void* address, const char* name, int32_t metaFlags)
{
    BeginTransfer(name, "string", address, metaFlags);
    BeginArrayTransfer("Array", "Array", 1);
    char character = 0;
    Transfer(character, "data");
    EndArrayTransfer();
    // The array is closed by now, so it is the string's last child and takes the align flag. In
    // TransferTypeless the same call marks the typeless array node itself.
    Align();
    EndTransfer();
}

void TypeTreeBuild::TransferTypeless(uint32_t*, const char* name, int32_t metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", 0);
    uint8_t byte = 0;
    Transfer(byte, "data", metaFlags);
    EndArrayTransfer();
    Align();
}

void TypeTreeBuild::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    BeginTransfer(name, "StreamingInfo", &info, 0);
    Transfer(info.offset, "offset");
    Transfer(info.size, "size");
    TransferString(&info.path, "path", 0);
    EndTransfer();
}
