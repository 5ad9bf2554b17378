/*
 * Creates, frees, searches and streams the typed value arrays of the animation runtime. A
 * ValueArrayConstant lists entries of id, type and index; CountValues turns that list into
 * per-type totals, and these size the value arrays, masks and weights. A value array is a single
 * allocation, a mask or weight is a header plus one shared block, and a constant is a header plus
 * its entries, so each kind must go back through its own destroy function and the allocator that
 * made it. ReadValue joins a constant with a matching value array to look up a number by id.
 */
#include "Runtime/Animation/Blobs/ValueArray.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Animation/Blobs/BlobStreamTransfer.h"

namespace
{
const Float4 kZero4 = {0.0f, 0.0f, 0.0f, 0.0f};
const Float4 kIdentityRotation = {0.0f, 0.0f, 0.0f, 1.0f};

// A header and one zeroed block of elementSize bytes per value, in the block order given.
template<class Record, class Element>
Record* CreateFlagBlock(uint32_t Record::* const countFields[5], OffsetPtr<Element> Record::* const arrayFields[5], const uint32_t blockCounts[5], RuntimeBaseAllocator& allocator)
{
    Record* record = NewRuntimeRecord<Record>(allocator, 8);
    if (record == nullptr)
        return nullptr;
    // The five arrays share one allocation, so their lengths are summed first. Without any values
    // the header is returned alone and its arrays stay as constructed.
    uint32_t total = 0;
    for (int i = 0; i < 5; ++i)
        total += blockCounts[i];
    if (total == 0)
        return record;
    Element* block = static_cast<Element*>(allocator.Allocate(sizeof(Element) * total, alignof(Element)));
    if (block == nullptr)
    {
        // Gives the header back so that a failed block allocation leaves nothing behind.
        allocator.Deallocate(record);
        return nullptr;
    }
    // All-zero bytes also read as 0.0f, so the same fill serves byte flags and float weights.
    memset(block, 0, sizeof(Element) * total);
    // With counts 2, 0, 1, 0, 3 the block has 6 elements: the first array starts at element 0, the
    // third at 2 and the fifth at 3. The second and fourth get no pointer, since it would alias
    // the start of the next array.
    for (int i = 0; i < 5; ++i)
    {
        record->*countFields[i] = blockCounts[i];
        if (blockCounts[i] != 0)
            (record->*arrayFields[i]).Set(block);
        block += blockCounts[i];
    }
    return record;
}

// Frees the block that starts at the first present array, then the header.
template<class Record, class Element>
void DestroyFlagBlock(Record* record, OffsetPtr<Element> Record::* const blockOrder[5], RuntimeBaseAllocator& allocator)
{
    if (record == nullptr)
        return;
    // Only the first present array points to the start of the allocation; later ones point into
    // its middle and must not be freed, hence the break. The order given here has to match the one
    // used at creation.
    for (int i = 0; i < 5; ++i)
    {
        if (!(record->*blockOrder[i]).IsNull())
        {
            allocator.Deallocate((record->*blockOrder[i]).Get());
            break;
        }
    }
    allocator.Deallocate(record);
}
}

ValueCounts CountValues(const ValueArrayConstant* constant)
{
    ValueCounts counts;
    if (constant == nullptr)
        return counts;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        switch (constant->m_ValueArray[i].m_Type)
        {
            case kPositionType: ++counts.positions; break;
            case kQuaternionType: ++counts.quaternions; break;
            case kScaleType: ++counts.scales; break;
            case kFloatType: ++counts.floats; break;
            case kIntType: ++counts.ints; break;
            // Triggers share the bool array, so both types add to one total. ReadValue relies on
            // the same grouping.
            case kBoolType:
            case kTriggerType: ++counts.bools; break;
            default: break;
        }
    }
    return counts;
}

namespace
{
ValueArray* CarveValueArray(const ValueCounts& counts, RuntimeBaseAllocator& allocator)
{
    // For 1 position, 1 quaternion, 2 floats and 3 bools this is the header plus 32 + 8 + 3 = 43
    // bytes. The sum has no room for padding, so the carving below depends on a header size that
    // keeps 16-byte alignment and on placing arrays from the widest alignment to the narrowest.
    const size_t size = sizeof(ValueArray) + 16 * size_t(counts.positions + counts.quaternions + counts.scales) + 4 * size_t(counts.floats + counts.ints) + counts.bools;
    void* block = allocator.Allocate(size, 64);
    if (block == nullptr)
        return nullptr;
    // The carver only hands out positions inside the block and may go out of scope, because the
    // block itself belongs to the allocator passed in. The header is carved first and so sits at
    // the start of the block.
    anvora::memory::InPlaceAllocator carver(block, size);
    ValueArray* values = NewRuntimeRecord<ValueArray>(carver, 8);
    values->m_PositionCount = counts.positions;
    // An empty array takes no space and stays null, since NewRuntimeArray answers null for a count
    // of 0.
    values->m_PositionValues.Set(NewRuntimeArray(carver, counts.positions, 16, kZero4));
    values->m_QuaternionCount = counts.quaternions;
    // Rotations start as identity and scales as one, so an array that nobody has written yet
    // describes a neutral pose.
    values->m_QuaternionValues.Set(NewRuntimeArray(carver, counts.quaternions, 16, kIdentityRotation));
    values->m_ScaleCount = counts.scales;
    values->m_ScaleValues.Set(NewRuntimeArray(carver, counts.scales, 16, Float4{1.0f, 1.0f, 1.0f, 0.0f}));
    values->m_FloatCount = counts.floats;
    values->m_FloatValues.Set(NewRuntimeArray(carver, counts.floats, 4, 0.0f));
    values->m_IntCount = counts.ints;
    values->m_IntValues.Set(NewRuntimeArray(carver, counts.ints, 4, int32_t(0)));
    values->m_BoolCount = counts.bools;
    values->m_BoolValues.Set(NewRuntimeArray(carver, counts.bools, 1, uint8_t(0)));
    return values;
}
}

ValueArray* CreateValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    return CarveValueArray(CountValues(constant), allocator);
}

ValueArray* CreateFloatValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    ValueCounts floatsOnly;
    // Entry indices count within their own type, so float entries still find their slots although
    // the other arrays are empty.
    floatsOnly.floats = CountValues(constant).floats;
    return CarveValueArray(floatsOnly, allocator);
}

void DestroyValueArray(ValueArray* values, RuntimeBaseAllocator& allocator)
{
    // One call frees the header and the arrays, because they share a block that begins at the
    // header.
    if (values != nullptr)
        allocator.Deallocate(values);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    // Masks cover five types; bools and triggers have no flags here. The counts and arrays tables
    // are walked in step, so both must list the types in the same order.
    static uint32_t ValueArrayMask::* const kCounts[5] = {
        &ValueArrayMask::m_PositionCount, &ValueArrayMask::m_QuaternionCount, &ValueArrayMask::m_ScaleCount, &ValueArrayMask::m_FloatCount, &ValueArrayMask::m_IntCount,
    };
    static OffsetPtr<uint8_t> ValueArrayMask::* const kArrays[5] = {
        &ValueArrayMask::m_PositionValues, &ValueArrayMask::m_QuaternionValues, &ValueArrayMask::m_ScaleValues, &ValueArrayMask::m_FloatValues, &ValueArrayMask::m_IntValues,
    };
    const ValueCounts counts = CountValues(constant);
    const uint32_t blockCounts[5] = {counts.positions, counts.quaternions, counts.scales, counts.floats, counts.ints};
    return CreateFlagBlock(kCounts, kArrays, blockCounts, allocator);
}

void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator)
{
    static OffsetPtr<uint8_t> ValueArrayMask::* const kBlockOrder[5] = {
        &ValueArrayMask::m_PositionValues, &ValueArrayMask::m_QuaternionValues, &ValueArrayMask::m_ScaleValues, &ValueArrayMask::m_FloatValues, &ValueArrayMask::m_IntValues,
    };
    DestroyFlagBlock(mask, kBlockOrder, allocator);
}

namespace
{
// The weights block order: positions, quaternions, scales, floats, ints.
uint32_t ValueArrayWeight::* const kWeightCounts[5] = {
    &ValueArrayWeight::m_PositionCount, &ValueArrayWeight::m_QuaternionCount, &ValueArrayWeight::m_ScaleCount, &ValueArrayWeight::m_FloatCount, &ValueArrayWeight::m_IntCount,
};
// Used for creating, clearing and destroying weights, which keeps the block order the same in all
// three. Its order must also match kWeightCounts.
OffsetPtr<float> ValueArrayWeight::* const kWeightArrays[5] = {
    &ValueArrayWeight::m_PositionValues, &ValueArrayWeight::m_QuaternionValues, &ValueArrayWeight::m_ScaleValues, &ValueArrayWeight::m_FloatValues, &ValueArrayWeight::m_IntValues,
};
}

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    const ValueCounts counts = CountValues(constant);
    const uint32_t blockCounts[5] = {counts.positions, counts.quaternions, counts.scales, counts.floats, counts.ints};
    return CreateFlagBlock(kWeightCounts, kWeightArrays, blockCounts, allocator);
}

void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator)
{
    DestroyFlagBlock(weight, kWeightArrays, allocator);
}

void ValueArrayWeightClear(ValueArrayWeight& weight)
{
    for (int i = 0; i < 5; ++i)
    {
        // Types without values have a null array and are skipped.
        float* values = (weight.*kWeightArrays[i]).Get();
        if (values != nullptr)
            std::fill(values, values + weight.*kWeightCounts[i], 0.0f);
    }
}

// Makes a list whose entries share one type and have id 0, with indices running from 0. A count of
// 3 gives indices 0, 1 and 2.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator)
{
    ValueArrayConstant* constant = NewRuntimeRecord<ValueArrayConstant>(allocator, 8);
    if (constant == nullptr || count == 0)
        return constant;
    ValueConstant* entries = static_cast<ValueConstant*>(allocator.Allocate(sizeof(ValueConstant) * count, 4));
    // The header is returned even when its entries could not be allocated, so a caller learns how
    // many entries exist from m_Count and not from a non-null result.
    if (entries == nullptr)
        return constant;
    for (uint32_t i = 0; i < count; ++i)
        entries[i] = ValueConstant { 0, type, i };
    constant->m_Count = count;
    constant->m_ValueArray.Set(entries);
    return constant;
}

ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, RuntimeBaseAllocator& allocator)
{
    ValueArrayConstant* constant = NewRuntimeRecord<ValueArrayConstant>(allocator, 8);
    // Limits the copy to what the source holds: asking for 5 entries from a source of 3 copies 3.
    // Ids, types and indices are carried over unchanged.
    count = std::min(count, source.m_Count);
    if (constant == nullptr || count == 0)
        return constant;
    ValueConstant* entries = static_cast<ValueConstant*>(allocator.Allocate(sizeof(ValueConstant) * count, 4));
    if (entries == nullptr)
        return constant;
    std::copy(source.m_ValueArray.Get(), source.m_ValueArray.Get() + count, entries);
    constant->m_Count = count;
    constant->m_ValueArray.Set(entries);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    DeleteRuntimeArrayRecord(constant, &ValueArrayConstant::m_ValueArray, allocator);
}

// Searches from the front, so the first of several entries with the same id wins. The result is a
// position in the constant's list, not an index into a typed value array, and is -1 for a null
// constant or an unknown id.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        if (constant->m_ValueArray[i].m_ID == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

template<class TransferFunction>
void TransferValueArrayConstantStream(TransferFunction& transfer, ValueArrayConstant& constant)
{
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        TransferStoredArray<ValueConstant>(transfer, constant.m_Count, constant.m_ValueArray, "m_ValueArray", 0, ValueConstant());
}

template<class TransferFunction>
void TransferValueArrayStream(TransferFunction& transfer, ValueArray& values)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // The order of these calls is the order of the data in the stream, so readers and writers
        // stay in step only while it is unchanged. Positions and scales go through a
        // three-component stored type although memory holds four floats for each.
        TransferStoredArray<StoredFloat3>(transfer, values.m_PositionCount, values.m_PositionValues, "m_PositionValues", kStoredVectorMetaFlags, kZero4);
        TransferStoredArray<StoredFloat4>(transfer, values.m_QuaternionCount, values.m_QuaternionValues, "m_QuaternionValues", kStoredVectorMetaFlags, kZero4);
        TransferStoredArray<StoredFloat3>(transfer, values.m_ScaleCount, values.m_ScaleValues, "m_ScaleValues", kStoredVectorMetaFlags, kZero4);
        TransferStoredArray<float>(transfer, values.m_FloatCount, values.m_FloatValues, "m_FloatValues", 0, 0.0f);
        TransferStoredArray<int32_t>(transfer, values.m_IntCount, values.m_IntValues, "m_IntValues", 0, int32_t(0));
        // Bools are kept as uint8_t in memory but stored as bool. Single bytes can end at any
        // offset, so this array asks for alignment after its elements.
        TransferStoredArray<bool>(transfer, values.m_BoolCount, values.m_BoolValues, "m_BoolValues", 0, uint8_t(0), true);
        transfer.Align();
    }
}

// The transfer templates are defined in this source file, so other files can link only to the
// serializer types instantiated here. A new serializer needs its own line below.
#define INSTANTIATE_VALUE_ARRAY_STREAM(TransferFunction) \
    template void TransferValueArrayConstantStream(TransferFunction&, ValueArrayConstant&); \
    template void TransferValueArrayStream(TransferFunction&, ValueArray&);

INSTANTIATE_VALUE_ARRAY_STREAM(BinaryStreamRead)
INSTANTIATE_VALUE_ARRAY_STREAM(BinaryStreamWrite)
INSTANTIATE_VALUE_ARRAY_STREAM(ConvertingBinaryRead)
INSTANTIATE_VALUE_ARRAY_STREAM(TypeTreeBuild)
INSTANTIATE_VALUE_ARRAY_STREAM(RemapPPtr)

bool ReadValue(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, uint32_t& type, float& value)
{
    // A null constant needs no check of its own, since the search answers -1 for it.
    const int32_t index = FindValueIndex(constant, id);
    if (index < 0 || values == nullptr)
        return false;
    const ValueConstant& entry = constant->m_ValueArray[index];
    // Set before the index is checked, so a caller may see type changed even when the result is
    // false; value is written only on success.
    type = entry.m_Type;
    switch (entry.m_Type)
    {
    case kFloatType:
        // The constant and the values are separate objects, so the index is checked against the
        // array actually present. With 2 floats, index 1 is read and index 2 is refused.
        if (entry.m_Index >= values->m_FloatCount)
            return false;
        value = values->m_FloatValues[entry.m_Index];
        return true;
    case kIntType:
        if (entry.m_Index >= values->m_IntCount)
            return false;
        // A float holds integers exactly only up to 2^24 in magnitude; 16777217 comes back as
        // 16777216.
        value = float(values->m_IntValues[entry.m_Index]);
        return true;
    case kBoolType:
    case kTriggerType:
        if (entry.m_Index >= values->m_BoolCount)
            return false;
        // Any nonzero byte reads as 1.0f, so the caller gets just 0 or 1.
        value = values->m_BoolValues[entry.m_Index] != 0 ? 1.0f : 0.0f;
        return true;
    // Positions, rotations and scales do not fit in one float, so they are refused even when the
    // id exists.
    default:
        return false;
    }
}
