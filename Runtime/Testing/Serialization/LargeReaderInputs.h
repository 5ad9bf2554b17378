#pragma once

// Inputs that show how a reader's cost grows with what a file asks for; shared by the readers'
// tests and the benchmark that reports the growth.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

// A node-by-node type tree (little-endian, versions other than 2 and 3) of four groups of int
// leaves whose names all have one length and are new but for the last group's, which repeat the
// first group's: the worst case for a read that looks for each name among those stored before
// it. 4,400 leaves per group make a megabyte.
inline std::string NodeByNodeTreeOfGroups(int32_t leavesPerGroup)
{
    std::string bytes;
    auto value = [&bytes](int32_t number) { bytes.append(reinterpret_cast<const char*>(&number), sizeof(number)); };
    // Type, name, byte size, index, array flag, version, meta flags; the child count follows.
    auto record = [&](const char* type, const char* name, int32_t byteSize) {
        bytes.append(type, strlen(type) + 1);
        bytes.append(name, strlen(name) + 1);
        value(byteSize);
        value(7);
        value(0);
        value(1);
        value(0);
    };
    const int32_t groups = 4;
    char name[64];
    record("Root", "Base", -1);
    value(groups);
    for (int32_t group = 0; group < groups; ++group)
    {
        snprintf(name, sizeof(name), "group_%d", group);
        record("Group", name, -1);
        value(leavesPerGroup);
        for (int32_t leaf = 0; leaf < leavesPerGroup; ++leaf)
        {
            snprintf(name, sizeof(name), "shared_name_prefix_%010d", (group + 1 < groups ? group : 0) * leavesPerGroup + leaf);
            record("int", name, 4);
            value(0);
        }
    }
    return bytes;
}

// Boot configuration lines of new keys alternating with more values of one key, the worst case
// for a parse that looks for each key in a list or walks a key's values to append one. 36,000
// pairs make a megabyte.
inline std::string BootConfigOfKeysAndValues(int32_t pairs)
{
    std::string text;
    char line[64];
    for (int32_t pair = 0; pair < pairs; ++pair)
    {
        snprintf(line, sizeof(line), "Key_%07d = %d\nmany=v%d\n", pair, pair, pair);
        text += line;
    }
    return text;
}

// "items", an array of ints, then "value". Stored with TreeOfItemsThatTakeNoBytes, a read of
// "value" alone passes the whole array.
struct ItemsThenValue
{
    dynamic_array<int32_t> items { kMemSerialization };
    int32_t value = 0;

    static const char* GetTypeString() { return "Single"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(items, "items");
        transfer.Transfer(value, "value");
    }
};

// The tree of ItemsThenValue with its array element made a variable-size node of no fields: an
// element that takes no bytes.
inline void TreeOfItemsThatTakeNoBytes(TypeTree& tree)
{
    ItemsThenValue layout;
    TypeTreeBuild build(tree, 0);
    build.Transfer(layout, "Base");
    const TypeTreeIterator element = tree.Root().Children().Children().Children().Next();
    tree.GetNode(element).m_ByteSize = -1;
}
