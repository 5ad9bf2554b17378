#pragma once

#include "Runtime/SerializedData/TransferBase.h"
#include "Runtime/SerializedData/TypeTrees/SerializeTypeName.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"

struct StreamingInfo;

// Describes the layout a Transfer template visits as a TypeTree: one node per field, with the
// field's type name, byte size (-1 when variable), version and meta flags.
class TypeTreeBuild : public TransferBase
{
public:
    TypeTreeBuild(TypeTree& tree, TransferFlags flags);

    static constexpr bool IsTypeTreeBuild() { return true; }

    // Nodes of fields whose address lies in [first, first + firstSize) record their offset
    // from first; in the second range the offset from second with bit 31 set.
    void SetByteOffsetRanges(const void* first, int32_t firstSize, const void* second, int32_t secondSize);

    template<class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    // The object itself: a root field "Base" typed with the class name.
    template<class T>
    void TransferRoot(T& data, const char* typeName);

    void BeginTransfer(const char* name, const char* typeName, const void* address, int32_t metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, int32_t metaFlags);
    void EndArrayTransfer();

    // The last child of the current node aligns after itself.
    void Align();
    void SetVersion(int32_t version);
    void TransferTypeless(uint32_t* byteCount, const char* name, int32_t metaFlags = 0);
    void TransferTypelessData(uint32_t, void*) {}
    // A "StreamingInfo" node: "offset" and "size" ("unsigned int") and "path" (a string).
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    // The node being filled; valid between BeginTransfer and EndTransfer.
    TypeTreeNode& CurrentNode() { return m_Tree->GetNode(m_Current); }

private:
    void TransferString(const void* address, const char* name, int32_t metaFlags);

    TypeTree* m_Tree;
    TypeTreeIterator m_Current;              // empty before the first field
    dynamic_array<uint32_t> m_OpenNodes;     // node indices from the root to m_Current
    const uint8_t* m_FirstRange;
    int32_t m_FirstRangeSize;
    const uint8_t* m_SecondRange;
    int32_t m_SecondRangeSize;
    int32_t m_NextIndex;
};

template<class T>
void TypeTreeBuild::Transfer(T& data, const char* name, int32_t metaFlags)
{
    if constexpr (kIsBasicTransferType<T>)
    {
        BeginTransfer(name, SerializeTypeName<T>::Get(), &data, metaFlags);
        CurrentNode().m_ByteSize = sizeof(T);
        EndTransfer();
    }
    else if constexpr (kIsStringTransferType<T>)
    {
        TransferString(&data, name, metaFlags);
    }
    else if constexpr (IsDynamicArrayTransferType<T>::value)
    {
        typedef std::remove_reference_t<decltype(data[0])> Element;
        BeginTransfer(name, "vector", &data, metaFlags);
        BeginArrayTransfer("Array", "Array", 0);
        Element element {};
        Transfer(element, "data");
        EndArrayTransfer();
        EndTransfer();
    }
    else
    {
        BeginTransfer(name, SerializeTypeName<T>::Get(), &data, metaFlags);
        data.Transfer(*this);
        EndTransfer();
    }
}

template<class T>
void TypeTreeBuild::TransferRoot(T& data, const char* typeName)
{
    BeginTransfer("Base", typeName, &data, 0);
    data.Transfer(*this);
    EndTransfer();
}
