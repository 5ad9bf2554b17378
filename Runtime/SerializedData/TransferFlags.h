#pragma once

#include <cstdint>

// The flag word every serializer carries; it tells a transfer function how its data travels.
typedef uint32_t TransferFlags;

enum TransferFlagBits : uint32_t
{
    // Object references travel as (file id, path id) through the persistent manager instead of
    // as instance ids; set for every object read from or written to a serialized file.
    kTransferReadWriteFromSerializedFile = 0x1,
    // The stored data has the other byte order; values are swapped as they are read.
    kTransferSwapEndianness = 0x200,
    // Hierarchy references (a game object's components, a component's game object, a
    // transform's parent and children) are left out, as cloning needs.
    kTransferSkipHierarchyReferences = 0x4000,
    // The transfer runs on a loading thread: references resolve through the threaded read.
    kTransferThreadedLoad = 0x800000,
};
