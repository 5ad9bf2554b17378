// The converting reader over an engine object. The input's first byte picks the class (and, with
// bit 7, the other byte order); a 32-bit length gives the stored type tree in blob form; the rest
// is the object's stored data, served in blocks of their own so that a read past one shows.
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"

namespace
{
std::vector<const TypeRecord*> s_Types;
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    for (size_t index = 0; index < kFuzzConvertingClassCount; ++index)
        s_Types.push_back(FindTypeByName(kFuzzConvertingClasses[index], 0));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input { data, size };
    const uint8_t choice = input.Take<uint8_t>();
    const TypeRecord* type = s_Types[(choice & 0x7F) % s_Types.size()];
    const uint32_t treeSize = input.Take<uint32_t>();
    if (type == nullptr || treeSize > input.size)
        return 0;
    TypeTree tree(kMemTypeTree);
    const uint8_t* read = input.data;
    if (!ReadTypeTree(tree, &read, input.data + treeSize, kCurrentSerializeVersion, false))
        return 0;
    const uint8_t* objectData = input.data + treeSize;
    const size_t objectSize = input.size - treeSize;

    FuzzReadBlocks blocks(objectData, objectSize);

    Object* object = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return 0;
    TransferFlags flags = kTransferReadWriteFromSerializedFile;
    if (choice & 0x80)
        flags |= kTransferSwapEndianness;
    ConvertingBinaryRead converting(blocks.Source(), 0, objectSize, tree, flags, object->GetMemoryLabel());
    object->Reset();
    object->VirtualRedirectTransfer(converting);
    converting.End();
    Object::DestroySingleObject(object);
    return 0;
}
