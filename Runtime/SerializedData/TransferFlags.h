#pragma once

#include <cstdint>

// The flag word every serializer carries; it tells a transfer function how its data travels.
typedef uint32_t TransferFlags;

enum TransferFlagBits : uint32_t
{
    // Object references travel as (file id, path id) through the persistent manager instead of
    // as instance ids; set for every object read from or written to a serialized file.
    kTransferReadWriteFromSerializedFile = 0x1,
    // TypeTreeBuild gives no m_Index to nodes whose meta flags have kTransferMetaFlagNoIndex.
    kTransferIgnoreIndexedFields = 0x20,
    // Added to the open flags of every serialized file.
    kTransferSerializedFileOpen = 0x100,
    // The stored data has the other byte order; values are swapped as they are read.
    kTransferSwapEndianness = 0x200,
    // Hierarchy references (a game object's components, a component's game object, a
    // transform's parent and children) are left out, as cloning needs.
    kTransferSkipHierarchyReferences = 0x4000,
    // A class's tree is built to be compared with a stored tree.
    kTransferBuildForComparison = 0x2000,
    // The transfer runs on a loading thread: references resolve through the threaded read.
    kTransferThreadedLoad = 0x800000,
    // The data comes from a built-in resource file.
    kTransferBuiltinResourceFile = 0x1000000,
    // The script mapper's shader registry is left out unless the mapper preloads its shaders.
    kTransferSkipShaderRegistry = 0x2000000,
};

// Meta flags of a field, given by the transfer function and kept in its type-tree node.
enum TransferMetaFlags : int32_t
{
    kTransferMetaFlagNone = 0,
    // A strong object reference: followed when collecting referenced objects.
    kTransferMetaFlagStrongPPtr = 0x40,
    // No m_Index when the builder's flags have kTransferIgnoreIndexedFields.
    kTransferMetaFlagNoIndex = 0x1000,
    // The stream is aligned to 4 after this field.
    kTransferMetaFlagAlignBytes = 0x4000,
    // Some descendant aligns, so the node's byte size cannot be used to skip it.
    kTransferMetaFlagAnyChildUsesAlignBytes = 0x8000,
};
