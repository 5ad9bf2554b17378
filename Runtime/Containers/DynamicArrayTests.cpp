/*
 * Checks dynamic_array through its public calls: growth, borrowed and taken-over memory, copying,
 * resizing, insertion and a reservation that cannot succeed. MakeArray builds the inputs and
 * Elements turns an array into a std::vector, so one comparison covers the whole content. Several
 * tests pass a reference to an element into the very call that moves the storage or shifts the
 * elements, where a late read would give a wrong value. Counted keeps a static tally of live
 * objects, and the expected tallies in the last test depend on the exact order of the calls before
 * them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/SystemHeapBuild.h"

// With 8-byte pointers and size_t, the three such members take 24 bytes, and the label with its
// padding takes the remaining 8. A new member or a wider label stops the build here.
static_assert(sizeof(dynamic_array<int>) == 32, "data, label, size, capacity");

namespace
{
// Has no default constructor, so an array of it can be filled only by constructing from arguments
// or by copying.
struct Pair
{
    int32_t first;
    int32_t second;

    Pair(int32_t a, int32_t b) : first(a), second(b) {}
};

std::vector<int> Elements(const dynamic_array<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// Pushes the values one at a time, so the capacity follows the doubling steps and not the count:
// two values give capacity 2, but three give 4. Tests that need a full array rely on this.
dynamic_array<int> MakeArray(std::initializer_list<int> values, MemLabelId label = kMemDynamicArray)
{
    dynamic_array<int> array(label);
    for (int value : values)
        array.push_back(value);
    return array;
}
}

TEST(DynamicArray, PushBackDoublesCapacityFromOne)
{
    // The two tests that ask a label's allocator whether it contains the block both start with
    // this skip.
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    dynamic_array<int> array(kMemTest);
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_EQ(array.data(), nullptr);
    // Capacity after each push: a push into a full array doubles it, so the fifth goes from 4 to 8
    // and the ninth from 8 to 16.
    const size_t expected[] = { 1, 2, 4, 4, 8, 8, 8, 8, 16 };
    for (int index = 0; index < 9; ++index)
    {
        array.push_back(index * 10);
        EXPECT_EQ(array.capacity(), expected[index]) << index;
    }
    EXPECT_EQ(Elements(array), (std::vector<int>{ 0, 10, 20, 30, 40, 50, 60, 70, 80 }));
    EXPECT_EQ(array.back(), 80);
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(array.get_memory_label(), MemLabelId(kMemTest));
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTest)->Contains(array.data()));
}

TEST(DynamicArray, PushBackOfOwnElementSurvivesGrowth)
{
    dynamic_array<int> array = MakeArray({ 7, 8 });
    // The array must be full here, or the next push would not grow and the case under test would
    // not arise.
    ASSERT_EQ(array.capacity(), 2u);
    // The argument refers into the block that this push replaces, so its value must be read before
    // that block goes away. The following push finds size 3 in capacity 4 and covers the same case
    // without growth.
    array.push_back(array[0]);
    array.push_back(array.back());
    EXPECT_EQ(Elements(array), (std::vector<int>{ 7, 8, 7, 7 }));
}

TEST(DynamicArray, ExternalMemoryIsCopiedOnGrowthAndLeftAlone)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    int external[3] = { 1, 2, 3 };
    dynamic_array<int> array(kMemTest);
    // The array now borrows a stack buffer: it reports the buffer's address and a capacity equal
    // to the count, and it must not free it.
    array.assign_external(external, 3);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.data(), external);
    EXPECT_EQ(array.size(), 3u);
    EXPECT_EQ(array.capacity(), 3u);

    // The borrowed range is full at 3, so this push moves the elements into an owned block of
    // twice that capacity, 6.
    array.push_back(4);
    EXPECT_TRUE(array.owns_data());
    EXPECT_NE(array.data(), external);
    EXPECT_EQ(array.capacity(), 6u);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 1, 2, 3, 4 }));
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTest)->Contains(array.data()));

    // A write after the move must land in the owned block, leaving the caller's buffer as it was.
    array[0] = 100;
    EXPECT_EQ(external[0], 1);
    EXPECT_EQ(external[1], 2);
    EXPECT_EQ(external[2], 3);

    array.assign_external(external + 1, 2);  // frees the owned block
    EXPECT_EQ(Elements(array), (std::vector<int>{ 2, 3 }));
    // Giving up borrowed memory must not free it. The array returns to the empty state, which
    // counts as owning although data is null.
    array.clear_dealloc();
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(external[1], 2);
}

TEST(DynamicArray, AssignOwnedTakesOverTheBlockUnderItsLabel)
{
    int* block = static_cast<int*>(AllocateWithLabel(3 * sizeof(int), alignof(int), kMemTempAlloc, kAllocateOptionNone, "", __LINE__));
    block[0] = 7;
    block[1] = 8;
    block[2] = 9;
    dynamic_array<int> array(kMemTest);
    // Gives the array a block of its own first, so that assign_owned has something to replace.
    array.push_back(1);
    array.assign_owned(block, 3, kMemTempAlloc);
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(array.data(), block);
    // The array takes on the label of the block in place of the one it was constructed with,
    // because the block has to be freed under the label it was allocated with.
    EXPECT_EQ(array.get_memory_label(), kMemTempAlloc);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 7, 8, 9 }));
    // Growth and the final free go through the block's own label.
    array.push_back(10);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 7, 8, 9, 10 }));
    array.clear_dealloc();
    EXPECT_EQ(array.data(), nullptr);
}

TEST(DynamicArray, ReserveOfExternalMemoryCopiesIntoOwnedBlock)
{
    int external[2] = { 5, 6 };
    dynamic_array<int> array;
    array.assign_external(external, 2);
    // The request fits the borrowed capacity of 2, so nothing is copied and the array goes on
    // borrowing.
    array.reserve(2);
    EXPECT_EQ(array.data(), external);
    // Reserve takes exactly the requested capacity, 10, without rounding to a doubling step.
    array.reserve(10);
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(array.capacity(), 10u);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 5, 6 }));
}

TEST(DynamicArray, CopiesOwnTheirElements)
{
    int external[2] = { 5, 6 };
    dynamic_array<int> source(kMemTest);
    source.assign_external(external, 2);

    // The source only borrows its elements, yet the copy takes a block of its own under the
    // source's label. Sharing the pointer would tie the copy to the lifetime of the stack buffer.
    dynamic_array<int> copy(source);
    EXPECT_EQ(copy.get_memory_label(), MemLabelId(kMemTest));
    EXPECT_TRUE(copy.owns_data());
    EXPECT_NE(copy.data(), external);
    EXPECT_EQ(Elements(copy), (std::vector<int>{ 5, 6 }));

    dynamic_array<int> target = MakeArray({ 1 }, kMemDefault);
    // Assignment transfers the elements but not the label: the right side is built under
    // kMemDynamicArray, and target stays under kMemDefault.
    target = MakeArray({ 9, 8, 7 });
    EXPECT_EQ(Elements(target), (std::vector<int>{ 9, 8, 7 }));
    EXPECT_EQ(target.get_memory_label(), MemLabelId(kMemDefault));

    target = MakeArray({ 4 });
    EXPECT_EQ(Elements(target), (std::vector<int>{ 4 }));
    // Three pushes would have left the earlier right side with capacity 4, so a 3 here also shows
    // that target sized its own block to the element count.
    EXPECT_EQ(target.capacity(), 3u);  // the larger block is kept

    dynamic_array<int>& alias = target;
    // Self-assignment must not destroy or free the elements before they are read.
    target = alias;
    EXPECT_EQ(Elements(target), (std::vector<int>{ 4 }));
}

TEST(DynamicArray, ResizeClearAndPop)
{
    dynamic_array<int> array;
    array.resize_initialized(3, 42);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 42, 42, 42 }));
    // The fill value is a reference to the array's own first element, so it has to survive the
    // growth from 3 to 5.
    array.resize_initialized(5, array[0]);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 42, 42, 42, 42, 42 }));

    // The added elements have indeterminate values, so only size and capacity are checked until
    // the array is cut back to the two known ones.
    array.resize_uninitialized(8);
    EXPECT_EQ(array.size(), 8u);
    EXPECT_GE(array.capacity(), 8u);
    array.resize_uninitialized(2);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 42, 42 }));
    EXPECT_GE(array.capacity(), 8u);

    array.pop_back();
    EXPECT_EQ(array.size(), 1u);
    array.clear();
    EXPECT_TRUE(array.empty());
    EXPECT_GE(array.capacity(), 8u);
    array.pop_back();  // on an empty array: nothing
    EXPECT_TRUE(array.empty());

    array.clear_dealloc();
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.capacity(), 0u);
}

TEST(DynamicArray, InsertAndErase)
{
    dynamic_array<int> array = MakeArray({ 1, 2, 3, 4 });
    ASSERT_EQ(array.capacity(), 4u);

    int* inserted = array.insert(array.begin() + 1, array[3]);  // grows, value from the array itself
    EXPECT_EQ(*inserted, 4);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 1, 4, 2, 3, 4 }));

    // The source element, 2, sits at index 2 and moves to index 3 when the front opens up. Reading
    // index 2 after the shift would insert 4 instead.
    array.insert(array.begin(), array[2]);  // no growth; the value moves with the shift
    EXPECT_EQ(Elements(array), (std::vector<int>{ 2, 1, 4, 2, 3, 4 }));
    array.insert(array.end(), 9);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 2, 1, 4, 2, 3, 4, 9 }));

    // Removes the half-open range of indices 1 to 3, which holds 1, 4, 2, and returns the position
    // of the element that followed it.
    int* next = array.erase(array.begin() + 1, array.begin() + 4);
    EXPECT_EQ(*next, 3);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 2, 3, 4, 9 }));
    array.erase(array.end() - 1);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 2, 3, 4 }));
    // An empty range removes nothing.
    array.erase(array.begin(), array.begin());
    EXPECT_EQ(Elements(array), (std::vector<int>{ 2, 3, 4 }));
}

TEST(DynamicArray, EmplaceBackConstructsInPlace)
{
    dynamic_array<Pair> pairs;
    pairs.emplace_back(1, 2);
    pairs.emplace_back(3, 4);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].first, 3);
    EXPECT_EQ(pairs.back().second, 4);
}

TEST(DynamicArray, StorageAlignment)
{
    // The second template argument asks for 64-byte alignment, far more than a char needs by
    // itself.
    dynamic_array<char, 64> aligned;
    aligned.push_back('x');
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.data()) % 64, 0u);
}

TEST(DynamicArray, FailedReserveLeavesTheArrayUnchanged)
{
    dynamic_array<int> array = MakeArray({ 1, 2, 3 });
    const int* storage = array.data();
    const size_t capacity = array.capacity();
    ConsoleCapture console;
    // Half the range of size_t, multiplied by the size of an int, no longer fits in size_t. The
    // request must be reported and leave pointer, capacity and elements alone.
    array.reserve(~size_t(0) / 2);
    EXPECT_TRUE(console.Contains("Overflow in memory allocator."));
    EXPECT_EQ(array.data(), storage);
    EXPECT_EQ(array.capacity(), capacity);
    EXPECT_EQ(Elements(array), (std::vector<int>{ 1, 2, 3 }));

    // Resizing meets the same failure and must not record the new size, or the array would claim
    // elements it has no room for.
    array.resize_uninitialized(~size_t(0) / 2);
    EXPECT_EQ(array.size(), 3u);
}

namespace
{
// Counts live instances, so a leaked or doubly destroyed element shows.
struct Counted
{
    static int s_Live;
    int value;
    explicit Counted(int v = 0) : value(v) { ++s_Live; }
    Counted(const Counted& other) : value(other.value) { ++s_Live; }
    // Assignment leaves the tally alone because both objects already exist and neither is created
    // or destroyed.
    Counted& operator=(const Counted& other) = default;
    ~Counted() { --s_Live; }
};
int Counted::s_Live = 0;
}

TEST(DynamicArray, ElementsWithDestructorsAreDestroyedAndCopiedOneByOne)
{
    {
        dynamic_array<Counted> array(kMemTest);
        for (int i = 0; i < 5; ++i)
            array.emplace_back(i);
        // Five elements lose the last and then the first, leaving 1, 2, 3. Shrinking to one then
        // keeps the element with value 1.
        array.pop_back();
        array.erase(array.begin());
        EXPECT_EQ(Counted::s_Live, 3);
        array.resize_initialized(1);
        EXPECT_EQ(Counted::s_Live, 1);
        EXPECT_EQ(array[0].value, 1);

        dynamic_array<Counted> copy(array);
        // The temporary is gone by the end of the statement, so the tally is one element in array
        // plus two in copy.
        copy.push_back(Counted(7));
        EXPECT_EQ(Counted::s_Live, 3);
        array = copy;
        EXPECT_EQ(Counted::s_Live, 4);
        copy.clear();
        EXPECT_EQ(Counted::s_Live, 2);
    }
    EXPECT_EQ(Counted::s_Live, 0);

    // Engine strings held by an array: copies are independent, nothing leaks or is freed twice.
    dynamic_array<core::string> names(kMemTest);
    // Longer than the inline buffer, so the text lives in a heap block, and two strings sharing it
    // would free it twice.
    names.push_back(core::string("a name longer than the inline buffer"));
    dynamic_array<core::string> other(names);
    other[0] = "short";
    EXPECT_STREQ(names[0].c_str(), "a name longer than the inline buffer");
}
