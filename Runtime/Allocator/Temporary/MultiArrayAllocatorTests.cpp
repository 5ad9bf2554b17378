#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/Temporary/MultiArrayAllocator.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
struct alignas(16) Vector4
{
    float values[4];
};

struct Node
{
    int* values;
    int count;
};

uintptr_t Offset(const void* pointer, const void* block)
{
    return reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(block);
}
}

TEST(MultiArrayAllocator, MembersTakeTheirOwnAlignmentAndTheBlockTheLargest)
{
    float* floats = nullptr;
    Vector4* vectors = nullptr;
    double* doubles = nullptr;
    MultiArrayAllocator layout;
    layout.AddArray(reinterpret_cast<void**>(&floats), -1, 3, sizeof(float), 4);
    layout.AddArray(reinterpret_cast<void**>(&vectors), -1, 2, sizeof(Vector4), 16);
    layout.AddArray(reinterpret_cast<void**>(&doubles), -1, 5, sizeof(double), 8);
    EXPECT_EQ(layout.GetSize(), 88u);
    EXPECT_EQ(layout.GetAlignment(), 16u);

    void* block = layout.Allocate(kMemTest);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(Offset(floats, block), 0u);
    EXPECT_EQ(Offset(vectors, block), 16u);
    EXPECT_EQ(Offset(doubles, block), 48u);
    FreeWithLabel(block, kMemTest);

    layout.AlignTo64();
    EXPECT_EQ(layout.GetSize(), 128u);
    EXPECT_EQ(layout.GetAlignment(), 64u);
    block = layout.Allocate(kMemTest);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(Offset(doubles, block), 48u);
    FreeWithLabel(block, kMemTest);
}

TEST(MultiArrayAllocator, ChildArraysAreCopiedAndPointedToFromInsideTheirParent)
{
    int oldValues[3] = { 7, 8, 9 };
    Node oldNode{ oldValues, 3 };
    Node* node = &oldNode;

    MultiArrayAllocator layout;
    layout.AddArray(reinterpret_cast<void**>(&node), -1, 1, sizeof(Node), alignof(Node), sizeof(Node));
    layout.AddArray(reinterpret_cast<void**>(offsetof(Node, values)), 0, 3, sizeof(int), alignof(int), sizeof(oldValues));
    void* block = layout.Allocate(kMemTest);
    ASSERT_NE(block, nullptr);

    EXPECT_EQ(static_cast<void*>(node), block);
    EXPECT_EQ(node->count, 3);
    EXPECT_EQ(Offset(node->values, block), sizeof(Node));
    EXPECT_EQ(node->values[0], 7);
    EXPECT_EQ(node->values[2], 9);
    EXPECT_EQ(oldNode.values, oldValues) << "the old record is left as it was";
    FreeWithLabel(block, kMemTest);
}

TEST(MultiArrayAllocator, InvalidLayoutsAreRefusedWithoutTouchingAnyPointer)
{
    struct Case
    {
        const char* name;
        int32_t parentIndex;
        uintptr_t childPointer;
        uint64_t count;
        uint64_t alignment;
        uint64_t copyBytes;
    };
    const Case cases[] = {
        { "alignment not a power of two", -1, 0, 4, 12, 0 },
        { "parent not added yet", 3, 0, 4, 4, 0 },
        { "pointer outside its parent", 0, sizeof(Node) * 2, 4, 4, 0 },
        { "copy larger than the array", -1, 0, 4, 4, 17 },
        { "element count overflows", -1, 0, UINT64_MAX / 2, 4, 0 },
        { "child copies through an uncopied pointer", 0, offsetof(Node, values), 4, 4, 16 },
    };
    for (const Case& row : cases)
    {
        Node* nodes = nullptr;
        int* values = nullptr;
        MultiArrayAllocator layout;
        layout.AddArray(reinterpret_cast<void**>(&nodes), -1, 2, sizeof(Node), alignof(Node));
        void** child = row.parentIndex >= 0 ? reinterpret_cast<void**>(row.childPointer) : reinterpret_cast<void**>(&values);

        ConsoleCapture console;
        layout.AddArray(child, row.parentIndex, row.count, sizeof(int), row.alignment, row.copyBytes);
        EXPECT_EQ(console.Levels(), "0") << row.name;
        EXPECT_EQ(layout.Allocate(kMemTest), nullptr) << row.name;
        EXPECT_EQ(nodes, nullptr) << row.name;
        EXPECT_EQ(values, nullptr) << row.name;
    }
}
