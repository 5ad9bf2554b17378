#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class TypeTree;

// One field of a serialized layout; 24 bytes, the same in memory and in a file's blob form.
struct TypeTreeNode
{
    int16_t m_Version;     // layout version of the field, 1 unless the transfer function sets one
    uint8_t m_Level;       // depth in the tree, root 0
    uint8_t m_TypeFlags;   // kTypeTreeNodeIsArray
    uint32_t m_Type;       // type name offset; bit 31 set: into CommonStringBuffer
    uint32_t m_Name;       // field name offset, same encoding
    int32_t m_ByteSize;    // -1 when variable
    int32_t m_Index;       // depth-first position among indexed nodes, -1 none
    uint32_t m_MetaFlag;   // TransferMetaFlags and bits passed through unchanged
};
static_assert(sizeof(TypeTreeNode) == 24, "the blob form stores nodes as they are in memory");

enum : uint32_t
{
    kTypeTreeNodeIsArray = 1,
    kTypeTreeCommonStringBit = 0x80000000u,
};

// A position in a TypeTree; the empty iterator has no tree. Navigation scans the depth-first
// node array by level.
struct TypeTreeIterator
{
    const TypeTree* m_Tree = nullptr;
    uint32_t m_NodeIndex = 0;

    bool IsNull() const { return m_Tree == nullptr; }
    // The first child, or empty.
    TypeTreeIterator Children() const;
    // The next sibling, or empty (also when a shallower node follows).
    TypeTreeIterator Next() const;
    TypeTreeIterator Parent() const;
    // The last of the later siblings, or this one when there is none.
    TypeTreeIterator Last() const;
    const char* Name() const;
    const char* Type() const;
    // -1 when the tree records no offset for the node.
    int32_t ByteOffset() const;
    const TypeTreeNode& GetNode() const;
    bool operator==(const TypeTreeIterator& other) const { return m_Tree == other.m_Tree && m_NodeIndex == other.m_NodeIndex; }
};

// The serialized layout of one class: its fields in depth-first order, the root first, with
// their names stored as offsets into the common block or the tree's own string buffer.
class TypeTree
{
public:
    // A tree holding only its root.
    explicit TypeTree(MemLabelId label = kMemTypeTree);

    TypeTreeIterator Root() const { return TypeTreeIterator { this, 0 }; }
    // Appends a new last child of parent; children are added in depth-first order.
    TypeTreeIterator AddChildNode(const TypeTreeIterator& parent);
    TypeTreeNode& GetNode(const TypeTreeIterator& iterator) { return m_Nodes[iterator.m_NodeIndex]; }

    // Stores text as a common-block offset, an equal text already in the own buffer, or a new
    // entry appended to it.
    void SetNodeString(uint32_t& offset, const char* text);
    // Appends text and its NUL to the own buffer whatever it holds; the new entry's offset.
    uint32_t AppendString(const char* text, size_t length);
    void SetType(const TypeTreeIterator& iterator, const char* text) { SetNodeString(GetNode(iterator).m_Type, text); }
    void SetName(const TypeTreeIterator& iterator, const char* text) { SetNodeString(GetNode(iterator).m_Name, text); }
    // The text of an offset; "" for one outside its buffer.
    const char* GetString(uint32_t offset) const;

    // Grows the offset array to the node's index + 1 (new entries -1) and stores the value.
    void SetByteOffset(const TypeTreeIterator& iterator, int32_t value);

    dynamic_array<TypeTreeNode>& Nodes() { return m_Nodes; }
    const dynamic_array<TypeTreeNode>& Nodes() const { return m_Nodes; }
    dynamic_array<char>& StringBuffer() { return m_StringBuffer; }
    const dynamic_array<char>& StringBuffer() const { return m_StringBuffer; }
    const dynamic_array<int32_t>& ByteOffsets() const { return m_ByteOffsets; }

private:
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
};

// Equal names: pointers when both lie in the common block, else the texts.
bool EqualTypeTreeNames(const char* a, const char* b);

// Reads a stored tree at *read (advanced past it) for a file of that version; swap for files of
// the other byte order. False on malformed data, leaving a partial tree for the caller to drop.
bool ReadTypeTree(TypeTree& tree, const uint8_t** read, const uint8_t* end, int32_t fileVersion, bool swap);
