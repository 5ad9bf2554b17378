// The stored form of a texture read as a file reads it. The input's first byte picks the class
// (2D texture, volume or cube array);
// the rest is the object's data, served in blocks of their own so that a read past one shows.
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"

namespace
{
const uint64_t kBlockSize = 256;
const TypeRecord* s_Types[kFuzzCubemapArrayChoice + 1];
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    for (size_t index = 0; index < 2; ++index)
        s_Types[index] = FindTypeByName(kFuzzTextureClasses[index], 0);
    s_Types[kFuzzCubemapArrayChoice] = &CubemapArray::s_TypeRecord;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input { data, size };
    const TypeRecord* type = s_Types[input.Take<uint8_t>() % (kFuzzCubemapArrayChoice + 1)];
    if (type == nullptr)
        return 0;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint8_t*> pointers;
    for (size_t offset = 0; offset < input.size || pointers.empty(); offset += kBlockSize)
    {
        const size_t length = input.size - offset < kBlockSize ? input.size - offset : kBlockSize;
        blocks.emplace_back(input.data + offset, input.data + offset + length);
        pointers.push_back(blocks.back().data());
    }
    MemoryCacherReadBlocks source(pointers.data(), static_cast<int64_t>(input.size), kBlockSize);

    Object* object = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return 0;
    object->Reset();
    BinaryStreamRead read(source, 0, input.size, kTransferReadWriteFromSerializedFile, object->GetMemoryLabel());
    object->VirtualRedirectTransfer(read);
    read.End();
    Object::DestroySingleObject(object);
    return 0;
}
