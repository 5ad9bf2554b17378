#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

// Moves records and objects through the serializers for tests: bytes are kept contiguous and
// read back in 256-byte blocks, so values cross block edges as they do in files.

namespace testing_serialization
{
constexpr uint64_t kReadBlockSize = 256;

// An object goes through its serializer entry (root "Base" typed with its class name), any
// other value through the serializer's field transfer under the name "Base".
template<class Serializer, class T>
void TransferValue(Serializer& serializer, T& value)
{
    if constexpr (std::is_base_of_v<Object, T>)
        value.VirtualRedirectTransfer(serializer);
    else
        serializer.Transfer(value, "Base");
}

// Block pointers into contiguous bytes, for a MemoryCacherReadBlocks.
struct ReadBlocks
{
    explicit ReadBlocks(const dynamic_array<uint8_t>& bytes) : pointers(kMemTempAlloc)
    {
        uint8_t* data = const_cast<uint8_t*>(bytes.data());
        for (uint64_t offset = 0; offset < bytes.size(); offset += kReadBlockSize)
            pointers.push_back(data + offset);
        if (pointers.empty())
            pointers.push_back(data);
    }
    dynamic_array<uint8_t*> pointers;
};
}

// The bytes BinaryStreamWrite produces for value.
template<class T>
dynamic_array<uint8_t> WriteBinaryBytes(T& value, TransferFlags flags = 0)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryStreamWrite write(writer, flags, -2);
    testing_serialization::TransferValue(write, value);
    write.Finish();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(static_cast<size_t>(writer.GetLength()));
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
    {
        const size_t piece = std::min<size_t>(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset);
        memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize], piece);
    }
    return bytes;
}

// Reads all of bytes into value with BinaryStreamRead; true when the data was in range and
// read exactly.
template<class T>
bool ReadBinaryBytes(T& value, const dynamic_array<uint8_t>& bytes, TransferFlags flags = 0)
{
    testing_serialization::ReadBlocks blocks(bytes);
    MemoryCacherReadBlocks source(blocks.pointers.data(), static_cast<int64_t>(bytes.size()), testing_serialization::kReadBlockSize);
    BinaryStreamRead read(source, 0, bytes.size(), flags, kMemTempAlloc);
    testing_serialization::TransferValue(read, value);
    const bool inRange = !read.IsOutOfRange();
    return read.End() == bytes.size() && inRange;
}

// The current type tree of value.
template<class T>
void BuildTypeTree(T& value, TypeTree& tree, TransferFlags flags = 0)
{
    TypeTreeBuild build(tree, flags);
    testing_serialization::TransferValue(build, value);
}

// Reads bytes laid out as storedTree says into value with ConvertingBinaryRead; true when no
// read left the data.
template<class T>
bool ReadConvertingBytes(T& value, const dynamic_array<uint8_t>& bytes, const TypeTree& storedTree, TransferFlags flags = 0)
{
    testing_serialization::ReadBlocks blocks(bytes);
    MemoryCacherReadBlocks source(blocks.pointers.data(), static_cast<int64_t>(bytes.size()), testing_serialization::kReadBlockSize);
    ConvertingBinaryRead read(source, 0, bytes.size(), storedTree, flags, kMemTempAlloc);
    testing_serialization::TransferValue(read, value);
    const bool inRange = !read.IsOutOfRange();
    read.End();
    return inRange;
}

// The occurrence-th node (depth first, from 0) named name, or a null iterator; for editing a
// written tree into an older layout.
inline TypeTreeIterator FindTypeTreeNode(const TypeTree& tree, const char* name, int32_t occurrence = 0)
{
    for (uint32_t i = 0; i < static_cast<uint32_t>(tree.Nodes().size()); ++i)
    {
        const TypeTreeIterator node { &tree, i };
        if (strcmp(node.Name(), name) == 0 && occurrence-- == 0)
            return node;
    }
    return TypeTreeIterator {};
}

// Turns bytes laid out as tree says into the other byte order's twin: every fixed-size leaf of
// 2, 4 or 8 bytes and every array count is reversed. Returns the position after the node.
inline uint64_t SwapBytesAlongTree(dynamic_array<uint8_t>& bytes, const TypeTreeIterator& node, uint64_t position)
{
    const TypeTreeNode& stored = node.GetNode();
    const TypeTreeIterator firstChild = node.Children();
    auto swapAt = [&bytes](uint64_t at, size_t width) {
        if (at + width <= bytes.size())
            std::reverse(bytes.data() + at, bytes.data() + at + width);
    };

    if (stored.m_TypeFlags & kTypeTreeNodeIsArray)
    {
        int32_t count = 0;
        if (position + 4 <= bytes.size())
            memcpy(&count, bytes.data() + position, 4);
        swapAt(position, 4);
        position += 4;
        const TypeTreeIterator element = firstChild.Next();
        for (int32_t index = 0; index < count && !element.IsNull() && position < bytes.size(); ++index)
            position = SwapBytesAlongTree(bytes, element, position);
    }
    else if (firstChild.IsNull())
    {
        const int32_t size = stored.m_ByteSize;
        if (size == 2 || size == 4 || size == 8)
            swapAt(position, static_cast<size_t>(size));
        position += static_cast<uint64_t>(size > 0 ? size : 0);
    }
    else
    {
        for (TypeTreeIterator child = firstChild; !child.IsNull(); child = child.Next())
            position = SwapBytesAlongTree(bytes, child, position);
    }
    if (stored.m_MetaFlag & kTransferMetaFlagAlignBytes)
        position = (position + 3) & ~uint64_t(3);
    return position;
}

inline void SwapBytesAlongTree(dynamic_array<uint8_t>& bytes, const TypeTree& tree)
{
    SwapBytesAlongTree(bytes, tree.Root(), 0);
}

// Writes value, then reads it back into a default-made T through BinaryStreamRead, through
// ConvertingBinaryRead over its own tree, and through ConvertingBinaryRead over the byte-swapped
// twin; each copy must equal value (checked with check(expected, actual)).
template<class T, class Check>
void CheckThroughEverySerializer(T& value, Check check)
{
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(value);
    TypeTree tree;
    BuildTypeTree(value, tree);

    T binary {};
    EXPECT_TRUE(ReadBinaryBytes(binary, bytes)) << "binary read";
    check(value, binary);

    T converted {};
    EXPECT_TRUE(ReadConvertingBytes(converted, bytes, tree)) << "converting read";
    check(value, converted);

    SwapBytesAlongTree(bytes, tree);
    T swapped {};
    EXPECT_TRUE(ReadConvertingBytes(swapped, bytes, tree, kTransferSwapEndianness)) << "byte-swapped converting read";
    check(value, swapped);
}
