#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

// The object form of CheckThroughEverySerializer: source is written, then read back into a fresh
// object from make() through BinaryStreamRead, through ConvertingBinaryRead over its own tree and
// through ConvertingBinaryRead over the byte-swapped twin; describe of each copy must equal
// describe of source. The copies are destroyed afterwards.
template<class T, class Make, class Describe>
void CheckObjectThroughEverySerializer(T& source, Make make, Describe describe)
{
    const std::string expected = describe(source);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    TypeTree tree;
    BuildTypeTree(source, tree);

    T* binary = make();
    EXPECT_TRUE(ReadBinaryBytes(*binary, bytes)) << "binary read";
    EXPECT_EQ(describe(*binary), expected) << "binary read";

    T* converted = make();
    EXPECT_TRUE(ReadConvertingBytes(*converted, bytes, tree)) << "converting read";
    EXPECT_EQ(describe(*converted), expected) << "converting read";

    SwapBytesAlongTree(bytes, tree);
    T* swapped = make();
    EXPECT_TRUE(ReadConvertingBytes(*swapped, bytes, tree, kTransferSwapEndianness)) << "byte-swapped converting read";
    EXPECT_EQ(describe(*swapped), expected) << "byte-swapped converting read";

    for (T* copy : { binary, converted, swapped })
        Object::DestroySingleObject(copy);
}

// Reads bytes into object as a file's loader does: the binary read, the loading thread's
// AwakeFromLoadThreaded, then on the main thread the consistency check and AwakeFromLoad (mode
// 3). True when the bytes were read exactly.
template<class T>
bool ReadAsLoaded(T& object, const dynamic_array<uint8_t>& bytes)
{
    const bool exact = ReadBinaryBytes(object, bytes);
    object.AwakeFromLoadThreaded();
    AwakeSingleLoadedObject(object, 3);
    return exact;
}
