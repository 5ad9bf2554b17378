// Type trees as serialized files store them. The input's first byte picks the file version (so
// the stored form: node by node or blob) and, with bit 3, the other byte order; the rest is the
// stored tree. A tree that reads is walked as its users walk it.
#include "Fuzz/FuzzSupport.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"

namespace
{
size_t WalkTree(const TypeTreeIterator& node)
{
    size_t characters = strlen(node.Name()) + strlen(node.Type()) + (node.ByteOffset() != -1 ? 1 : 0);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        if (!(child.Parent() == node))
            __builtin_trap();
        characters += WalkTree(child);
    }
    return characters;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input { data, size };
    const uint8_t choice = input.Take<uint8_t>();
    TypeTree tree(kMemTypeTree);
    const uint8_t* read = input.data;
    if (ReadTypeTree(tree, &read, input.data + input.size, kFuzzTypeTreeVersions[choice & 7], (choice & 8) != 0))
    {
        volatile size_t characters = WalkTree(tree.Root());
        (void)characters;
    }
    return 0;
}
