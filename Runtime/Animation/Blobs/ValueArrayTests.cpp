/*
 * Checks how value arrays, masks and weights are laid out in memory and how arrays and their
 * constants are written to and read from a binary stream. Layout tests build a constant from a
 * list of entries, create the array from it and compare pointers with byte offsets. Stream tests
 * wrap the data in small owner types that hand their allocator to the transfer before any data is
 * transferred, write bytes, and read them into a second owner, either directly or through a stored
 * type tree. What came from the plain heap is destroyed by hand with the same heap, while the
 * owners' data stays in their chained allocators.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

using anvora::memory::ChainedAllocator;
using anvora::memory::HeapAllocator;

namespace
{
// The type given at creation is only a start value, as each entry is then overwritten in list
// order. The result belongs to the allocator passed in: with a heap the test has to destroy it,
// with an owner's chained allocator it does not.
ValueArrayConstant* MakeConstant(std::initializer_list<ValueConstant> entries, RuntimeBaseAllocator& allocator)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kLastType, static_cast<uint32_t>(entries.size()), allocator);
    uint32_t i = 0;
    for (const ValueConstant& entry : entries)
        constant->m_ValueArray[i++] = entry;
    return constant;
}

// Holds a value array and the blob allocator its readers allocate from, as a blob owner does.
struct ValueArrayOwner
{
    ChainedAllocator allocator { 4096, kMemAnimation };
    ValueArray* values = nullptr;

    static const char* GetTypeString() { return "ValueArrayOwner"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Has to come before the first Transfer, because reading an array allocates its values
        // from the allocator set here.
        transfer.SetUserData(&allocator);
        // A read target starts without an array, so an empty one is placed in the allocator before
        // it is dereferenced below. A source that already has values keeps them.
        if (values == nullptr)
            values = new (allocator.Allocate(sizeof(ValueArray), 8)) ValueArray();
        transfer.Transfer(*values, "m_Values");
    }
};

// Holds the constant by value, unlike ValueArrayOwner, so just the entries it points to need the
// allocator and no creation step is needed before reading.
struct ConstantOwner
{
    ChainedAllocator allocator { 4096, kMemAnimation };
    ValueArrayConstant constant;

    static const char* GetTypeString() { return "ConstantOwner"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetUserData(&allocator);
        transfer.Transfer(constant, "m_Constant");
    }
};

// Stored entries of an older layout that had no "m_Type".
struct UntypedEntry
{
    // Field names and order are those of the current entry minus the type, so a converting read
    // can match these two by name and finds nothing stored for the third.
    uint32_t m_ID = 0;
    uint32_t m_Index = 0;

    // Gives the current type's name, not this struct's own, so the stored tree looks as if it
    // described a ValueConstant. UntypedConstant and UntypedOwner do the same for the levels
    // above.
    static const char* GetTypeString() { return "ValueConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct UntypedConstant
{
    // A growable array in place of the blob pointer and count. It manages its own memory, so
    // UntypedOwner has no allocator to pass on.
    dynamic_array<UntypedEntry> m_ValueArray { kMemTempAlloc };

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_ValueArray, "m_ValueArray"); }
};

struct UntypedOwner
{
    UntypedConstant constant;

    static const char* GetTypeString() { return "ConstantOwner"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(constant, "m_Constant"); }
};

// Exact on purpose: the values compared are stored or copied, not computed, so no rounding is to
// be allowed for.
void ExpectFloat4(Float4 expected, Float4 actual)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(expected[lane], actual[lane]) << "lane " << lane;
}

// Copies the bytes because the offset need not be aligned for an int. The caller must keep at + 4
// within the array, as nothing is checked here.
int32_t ReadInt(const dynamic_array<uint8_t>& bytes, size_t at)
{
    int32_t value = 0;
    memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Returns the first node in tree order whose name and type both match, or null. Element nodes
// share the name "data", so the type is what tells them apart. The result leads into the tree and
// is valid only as long as the tree is.
const TypeTreeNode* FindNode(const TypeTree& tree, const char* name, const char* type)
{
    for (uint32_t i = 0; i < static_cast<uint32_t>(tree.Nodes().size()); ++i)
    {
        const TypeTreeIterator node { &tree, i };
        if (strcmp(node.Name(), name) == 0 && strcmp(node.Type(), type) == 0)
            return &node.GetNode();
    }
    return nullptr;
}
}

// The trigger's index is 1 and not 0 because it continues the numbering of the bools: both kinds
// add up to the single count of 2, while the float starts again at 0.
TEST(ValueArray, BoolsAndTriggersShareOneArray)
{
    HeapAllocator heap(kMemAnimation);
    ValueArrayConstant* constant = MakeConstant({{11, kBoolType, 0}, {12, kTriggerType, 1}, {13, kFloatType, 0}}, heap);
    const ValueCounts counts = CountValues(constant);
    EXPECT_EQ(2u, counts.bools);
    EXPECT_EQ(1u, counts.floats);
    EXPECT_EQ(0u, counts.positions + counts.quaternions + counts.scales + counts.ints);
    DestroyValueArrayConstant(constant, heap);
}

// Offsets follow from the 96-byte record and the order of the kinds: two positions take 96 to 127,
// the rotation 128 to 143, the scale 144 to 159, then 4 bytes each for float and int. The last
// entry, of type 2, takes part in none of the counts and gets no space.
TEST(ValueArray, CreationCarvesOneBlockWithFreshValues)
{
    HeapAllocator heap(kMemAnimation);
    ValueArrayConstant* constant = MakeConstant({{1, kPositionType, 0}, {2, kQuaternionType, 0}, {3, kScaleType, 0}, {4, kFloatType, 0},
        {5, kIntType, 0}, {6, kBoolType, 0}, {7, kTriggerType, 1}, {8, kPositionType, 1}, {9, 2, 0}}, heap);
    ValueArray* values = CreateValueArray(constant, heap);
    ASSERT_NE(nullptr, values);
    const uint8_t* block = reinterpret_cast<const uint8_t*>(values);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
    EXPECT_EQ(2u, values->m_PositionCount);
    EXPECT_EQ(block + 96, reinterpret_cast<const uint8_t*>(values->m_PositionValues.Get()));
    EXPECT_EQ(block + 128, reinterpret_cast<const uint8_t*>(values->m_QuaternionValues.Get()));
    EXPECT_EQ(block + 144, reinterpret_cast<const uint8_t*>(values->m_ScaleValues.Get()));
    EXPECT_EQ(block + 160, reinterpret_cast<const uint8_t*>(values->m_FloatValues.Get()));
    EXPECT_EQ(block + 164, reinterpret_cast<const uint8_t*>(values->m_IntValues.Get()));
    // 96 + 16 x 4 + 4 x 2 + 2 bytes: the last bool is the block's last byte.
    EXPECT_EQ(block + 168, values->m_BoolValues.Get());
    EXPECT_EQ(2u, values->m_BoolCount);
    ExpectFloat4(Float4{0, 0, 0, 0}, values->m_PositionValues[1]);
    // A fresh array is a neutral pose and not plain zeros: the rotation is the identity and the
    // scale is one, while the last lane of the scale stays 0.
    ExpectFloat4(Float4{0, 0, 0, 1}, values->m_QuaternionValues[0]);
    ExpectFloat4(Float4{1, 1, 1, 0}, values->m_ScaleValues[0]);
    EXPECT_EQ(0.0f, values->m_FloatValues[0]);
    EXPECT_EQ(0, values->m_IntValues[0]);
    EXPECT_EQ(0, values->m_BoolValues[1]);
    DestroyValueArray(values, heap);

    // Without a constant the result is still a valid record with zero counts and null pointers, so
    // it has to be destroyed like any other.
    ValueArray* empty = CreateValueArray(nullptr, heap);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->m_PositionCount + empty->m_BoolCount + empty->m_FloatCount);
    EXPECT_TRUE(empty->m_PositionValues.IsNull() && empty->m_BoolValues.IsNull());
    DestroyValueArray(empty, heap);
    DestroyValueArrayConstant(constant, heap);
}

// Id 9 occurs twice with different types; the search goes by id alone and stops at the earlier
// entry. A null constant, an unknown id and an empty constant all give -1.
TEST(ValueArray, FindValueIndexTakesTheFirstMatch)
{
    HeapAllocator heap(kMemAnimation);
    ValueArrayConstant* constant = MakeConstant({{5, kFloatType, 0}, {9, kFloatType, 1}, {9, kIntType, 0}}, heap);
    EXPECT_EQ(-1, FindValueIndex(nullptr, 9));
    EXPECT_EQ(1, FindValueIndex(constant, 9));
    EXPECT_EQ(0, FindValueIndex(constant, 5));
    EXPECT_EQ(-1, FindValueIndex(constant, 4));
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, heap);
    // Asks for id 0, so that a search that looked at an entry despite the count of 0 could not
    // hide behind an unusual id.
    EXPECT_EQ(-1, FindValueIndex(empty, 0));
    DestroyValueArrayConstant(empty, heap);
    DestroyValueArrayConstant(constant, heap);
}

// There are no rotations or scales, so the kinds that exist must follow each other without gaps:
// the position at 0, two floats at 1 and 2, the int at 3. The same element offsets hold for masks
// and weights, though a flag is one byte and a weight a float.
TEST(ValueArray, MasksAndWeightsKeepOneZeroedBlock)
{
    HeapAllocator heap(kMemAnimation);
    ValueArrayConstant* constant = MakeConstant({{1, kPositionType, 0}, {2, kFloatType, 0}, {3, kIntType, 0}, {4, kFloatType, 1}}, heap);
    ValueArrayMask* mask = CreateValueArrayMask(constant, heap);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, heap);
    ASSERT_TRUE(mask != nullptr && weights != nullptr);
    EXPECT_EQ(1u, mask->m_PositionCount);
    EXPECT_EQ(mask->m_PositionValues.Get() + 1, mask->m_FloatValues.Get());
    EXPECT_EQ(mask->m_FloatValues.Get() + 2, mask->m_IntValues.Get());
    EXPECT_EQ(0, mask->m_FloatValues[1]);
    // The float weights lie before the int weights.
    EXPECT_EQ(weights->m_PositionValues.Get() + 1, weights->m_FloatValues.Get());
    EXPECT_EQ(weights->m_FloatValues.Get() + 2, weights->m_IntValues.Get());
    // Weights of ints are floats too. This one is the last value in the block, so seeing it
    // cleared shows that the clearing reaches the end.
    weights->m_IntValues[0] = 3.0f;
    ValueArrayWeightClear(*weights);
    EXPECT_EQ(0.0f, weights->m_IntValues[0]);
    DestroyValueArrayMask(mask, heap);
    DestroyValueArrayWeight(weights, heap);
    // Destroying a null mask is allowed and does nothing.
    DestroyValueArrayMask(nullptr, heap);
    DestroyValueArrayConstant(constant, heap);
}

// The stream holds a count of 4 bytes, two positions of 12 bytes each and the counts of the five
// empty arrays: 48 bytes. The 9 in the last lane is set so that writing it, or bringing it back on
// reading, would be noticed.
TEST(ValueArrayStream, PositionsTravelAsThreeFloatsAndReadBackWithWZero)
{
    ValueArrayOwner source;
    ValueArrayConstant* constant = MakeConstant({{1, kPositionType, 0}, {2, kPositionType, 1}}, source.allocator);
    source.values = CreateValueArray(constant, source.allocator);
    source.values->m_PositionValues[0] = Float4{1, 2, 3, 9};
    source.values->m_PositionValues[1] = Float4{4, 5, 6, 9};
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    ASSERT_EQ(4u + 24u + 5u * 4u, bytes.size());
    EXPECT_EQ(2, ReadInt(bytes, 0));
    float stored[6];
    // Skips the position count. The six floats are x, y, z of both positions in a row, so
    // stored[5] is the second z.
    memcpy(stored, bytes.data() + 4, sizeof(stored));
    EXPECT_EQ(6.0f, stored[5]);

    ValueArrayOwner target;
    ASSERT_TRUE(ReadBinaryBytes(target, bytes));
    ASSERT_EQ(2u, target.values->m_PositionCount);
    // In the stream the positions start at byte 4, so the reader cannot point into it and has to
    // give them storage aligned for Float4.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(target.values->m_PositionValues.Get()) % 16);
    ExpectFloat4(Float4{4, 5, 6, 0}, target.values->m_PositionValues[1]);
    EXPECT_EQ(0u, target.values->m_BoolCount);
}

// An empty array costs just its 4-byte count, and six of them make 24 bytes; no bools means no
// padding. With three bools the total is 24 + 16 + 3 = 43, and one zero byte brings it to 44.
TEST(ValueArrayStream, EmptyArraysAreSixCountsAndBoolsPadToFour)
{
    ValueArrayOwner empty;
    empty.values = CreateValueArray(nullptr, empty.allocator);
    EXPECT_EQ(24u, WriteBinaryBytes(empty).size());

    ValueArrayOwner bools;
    ValueArrayConstant* constant = MakeConstant({{1, kBoolType, 0}, {2, kTriggerType, 1}, {3, kBoolType, 2}, {4, kQuaternionType, 0}}, bools.allocator);
    bools.values = CreateValueArray(constant, bools.allocator);
    bools.values->m_BoolValues[0] = 1;
    bools.values->m_BoolValues[2] = 1;
    bools.values->m_QuaternionValues[0] = Float4{0.5f, -0.5f, 0.5f, 0.5f};
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(bools);
    ASSERT_EQ(24u + 16u + 3u + 1u, bytes.size());
    EXPECT_EQ(0, bytes[bytes.size() - 1]);

    ValueArrayOwner target;
    ASSERT_TRUE(ReadBinaryBytes(target, bytes));
    ASSERT_EQ(3u, target.values->m_BoolCount);
    // Element 1 belongs to the trigger, which was left at 0 between two set bools, so a shift by
    // one would be seen.
    EXPECT_EQ(1, target.values->m_BoolValues[2]);
    EXPECT_EQ(0, target.values->m_BoolValues[1]);
    ExpectFloat4(Float4{0.5f, -0.5f, 0.5f, 0.5f}, target.values->m_QuaternionValues[0]);
}

// All counts are 0 at first, so the bytes are six ints in a row and the second one belongs to the
// rotations. The forged count is positive but would need 16 bytes for each element, far beyond the
// 16 bytes that follow it.
TEST(ValueArrayStream, ACountThatCannotFitFailsTheReadWithAnError)
{
    ValueArrayOwner source;
    source.values = CreateValueArray(nullptr, source.allocator);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    const int32_t huge = 0x7FFFFFF0;
    memcpy(bytes.data() + 4, &huge, 4);   // the rotation count

    // Created before the read so that it is there when the error is logged. The array must end up
    // with count 0 and a null pointer, never a large count without storage.
    LogRecorder log;
    ValueArrayOwner target;
    ReadBinaryBytes(target, bytes);
    EXPECT_EQ(0u, target.values->m_QuaternionCount);
    EXPECT_TRUE(target.values->m_QuaternionValues.IsNull());
    EXPECT_FALSE(log.OfType(kLogTypeError).empty());
}

TEST(ValueArrayStream, ConstantEntriesRoundTripAndAnEntryWithoutTypeKeepsTen)
{
    ConstantOwner source;
    ValueArrayConstant* made = MakeConstant({{41, kIntType, 0}, {42, kScaleType, 3}}, source.allocator);
    source.constant.m_Count = made->m_Count;
    // Shares the entries and does not copy them. They were allocated from source.allocator, so
    // they live as long as the constant that now points to them.
    source.constant.m_ValueArray.Set(made->m_ValueArray.Get());
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    // One count and two entries of three 4-byte fields: 4 + 2 x 12 = 28.
    ASSERT_EQ(4u + 24u, bytes.size());
    ConstantOwner target;
    ASSERT_TRUE(ReadBinaryBytes(target, bytes));
    ASSERT_EQ(2u, target.constant.m_Count);
    EXPECT_EQ(42u, target.constant.m_ValueArray[1].m_ID);
    EXPECT_EQ(uint32_t(kScaleType), target.constant.m_ValueArray[1].m_Type);
    EXPECT_EQ(3u, target.constant.m_ValueArray[1].m_Index);

    UntypedOwner untyped;
    untyped.constant.m_ValueArray.push_back(UntypedEntry { 7, 2 });
    dynamic_array<uint8_t> untypedBytes = WriteBinaryBytes(untyped);
    TypeTree storedTree;
    // Must be built from the untyped owner, since the tree has to describe the bytes as written.
    // The converting read then finds id and index by name, and the type keeps its initial
    // kLastType.
    BuildTypeTree(untyped, storedTree);
    ConstantOwner converted;
    ASSERT_TRUE(ReadConvertingBytes(converted, untypedBytes, storedTree));
    ASSERT_EQ(1u, converted.constant.m_Count);
    EXPECT_EQ(7u, converted.constant.m_ValueArray[0].m_ID);
    EXPECT_EQ(uint32_t(kLastType), converted.constant.m_ValueArray[0].m_Type);
    EXPECT_EQ(2u, converted.constant.m_ValueArray[0].m_Index);
}

// Here the tree describes the current layout, so each kind has a match. The scale goes in with 7
// in its last lane and returns with 0, as in the direct read of positions, and the kinds without
// entries come back with count 0.
TEST(ValueArrayStream, ConvertingReadFollowsTheStoredTree)
{
    ValueArrayOwner source;
    ValueArrayConstant* constant = MakeConstant({{1, kScaleType, 0}, {2, kFloatType, 0}, {3, kBoolType, 0}, {4, kIntType, 0}}, source.allocator);
    source.values = CreateValueArray(constant, source.allocator);
    source.values->m_ScaleValues[0] = Float4{2, 3, 4, 7};
    source.values->m_FloatValues[0] = 1.25f;
    source.values->m_IntValues[0] = -6;
    source.values->m_BoolValues[0] = 1;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    TypeTree tree;
    BuildTypeTree(source, tree);

    ValueArrayOwner target;
    ASSERT_TRUE(ReadConvertingBytes(target, bytes, tree));
    ASSERT_EQ(1u, target.values->m_ScaleCount);
    ExpectFloat4(Float4{2, 3, 4, 0}, target.values->m_ScaleValues[0]);
    EXPECT_EQ(1.25f, target.values->m_FloatValues[0]);
    EXPECT_EQ(-6, target.values->m_IntValues[0]);
    EXPECT_EQ(1, target.values->m_BoolValues[0]);
    EXPECT_EQ(0u, target.values->m_PositionCount);
}

// The owner is empty, yet the element nodes are there: the tree describes types and does not
// depend on how many values are present.
TEST(ValueArrayStream, TypeTreeMarksVectorsAndAlignsAfterTheBools)
{
    ValueArrayOwner owner;
    owner.values = CreateValueArray(nullptr, owner.allocator);
    TypeTree tree;
    BuildTypeTree(owner, tree);
    const TypeTreeNode* float3 = FindNode(tree, "data", "float3");
    const TypeTreeNode* float4 = FindNode(tree, "data", "float4");
    const TypeTreeNode* bools = FindNode(tree, "m_BoolValues", "vector");
    ASSERT_TRUE(float3 != nullptr && float4 != nullptr && bools != nullptr);
    // Masks out one bit before comparing, so other flags on the node may change without breaking
    // the test.
    EXPECT_EQ(0x200000u, float3->m_MetaFlag & 0x200000u);
    EXPECT_EQ(0x200000u, float4->m_MetaFlag & 0x200000u);
    EXPECT_EQ(0x4000u, bools->m_MetaFlag & 0x4000u);
    ASSERT_NE(nullptr, FindNode(tree, "w", "float"));
    EXPECT_NE(nullptr, FindNode(tree, "m_IntValues", "vector"));
}

// The float-only array leaves out the position and the bool although the constant lists them, so
// its floats start right after the 96-byte record.
TEST(ValueArray, FloatOnlyArraysAndBlobCopiesKeepTheirValues)
{
    HeapAllocator heap(kMemAnimation);
    ValueArrayConstant* constant = MakeConstant({{1, kPositionType, 0}, {2, kFloatType, 0}, {3, kFloatType, 1}, {4, kBoolType, 0}}, heap);
    ValueArray* floats = CreateFloatValueArray(constant, heap);
    EXPECT_EQ(2u, floats->m_FloatCount);
    EXPECT_EQ(0u, floats->m_PositionCount + floats->m_BoolCount);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(floats) + 96, reinterpret_cast<uint8_t*>(floats->m_FloatValues.Get()));
    DestroyValueArray(floats, heap);

    ValueArray* values = CreateValueArray(constant, heap);
    values->m_PositionValues[0] = Float4{1, 2, 3, 0};
    values->m_FloatValues[1] = 6.5f;
    values->m_BoolValues[0] = 1;
    dynamic_array<uint8_t> blob(kMemDynamicArray);
    BuildBlob(*values, blob);
    // The record, the position (16-aligned), the floats, the bool.
    ASSERT_EQ(96u + 16u + 8u + 1u, blob.size());
    // The blob is moved to another address by a plain byte copy and read there, which works only
    // if its pointers are stored relative to their own place. The block needs 16-byte alignment
    // for the position, which lies at offset 96.
    void* copy = heap.Allocate(blob.size(), 16);
    memcpy(copy, blob.data(), blob.size());
    const ValueArray* copied = static_cast<const ValueArray*>(copy);
    ExpectFloat4(Float4{1, 2, 3, 0}, copied->m_PositionValues[0]);
    EXPECT_EQ(6.5f, copied->m_FloatValues[1]);
    EXPECT_EQ(1, copied->m_BoolValues[0]);
    EXPECT_TRUE(copied->m_IntValues.IsNull());
    // Freed directly, since the copy is one raw block from the heap and did not come from
    // CreateValueArray.
    heap.Deallocate(copy);
    DestroyValueArray(values, heap);
    DestroyValueArrayConstant(constant, heap);
}
