#pragma once

#include <cstdint>

#include "Runtime/Animation/Blobs/BlobTransfer.h"

class RuntimeBaseAllocator;

// Animated and controlling values: a ValueArrayConstant describes each value (id, type, index in
// the array of its kind) and a ValueArray holds the values, one contiguous array per kind.

// The m_Type codes; bools and triggers share the bool array, and other codes have no storage.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kLastType = 10,
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_Type = kLastType;
    uint32_t m_Index = 0;   // position in the array that m_Type selects

    static const char* GetTypeString() { return "ValueConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};
static_assert(sizeof(ValueConstant) == 12);

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;   // null when m_Count is 0

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ValueArrayConstant) == 16);

// Positions and scales keep w 0; bools hold 0 or non-zero. Readers of the stream forms allocate
// the arrays from the serializer's user data, a RuntimeBaseAllocator.
struct ValueArray
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<Float4> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<Float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<Float4> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_BoolCount = 0;
    OffsetPtr<uint8_t> m_BoolValues;

    static const char* GetTypeString() { return "ValueArray"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ValueArray) == 96);

// One flag (0 or 1) per value: the value was written. Bools and triggers have none.
struct ValueArrayMask
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<uint8_t> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<uint8_t> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<uint8_t> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<uint8_t> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<uint8_t> m_IntValues;
};

// Accumulated weights per value; the block holds the float weights before the int weights.
struct ValueArrayWeight
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<float> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float> m_ScaleValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<float> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
};

// Values per kind that a constant describes (bools and triggers together).
struct ValueCounts
{
    uint32_t positions = 0;
    uint32_t quaternions = 0;
    uint32_t scales = 0;
    uint32_t floats = 0;
    uint32_t ints = 0;
    uint32_t bools = 0;
};
ValueCounts CountValues(const ValueArrayConstant* constant);

// One 64-aligned block: the record, then positions (0, 0, 0, 0), rotations (0, 0, 0, 1), scales
// (1, 1, 1, 0), floats, ints and bools (zero).
ValueArray* CreateValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
// Only the floats, zeroed.
ValueArray* CreateFloatValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArray(ValueArray* values, RuntimeBaseAllocator& allocator);
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator);
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator);
void ValueArrayWeightClear(ValueArrayWeight& weight);

// count entries {0, type, i}.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator);
// The first count entries of constant.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& constant, uint32_t count, RuntimeBaseAllocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
// The position of the first entry with this id; -1 for a null or empty constant or a missing id.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);
// The value with this id as a float (ints converted, bools and triggers 0 or 1) and its ValueType;
// false when the constant does not hold the id or the values have no slot for it.
bool ReadValue(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, uint32_t& type, float& value);

// The stream forms (binary read and write, converting read, type tree); defined for the engine's
// serializers.
template<class TransferFunction>
void TransferValueArrayConstantStream(TransferFunction& transfer, ValueArrayConstant& constant);
template<class TransferFunction>
void TransferValueArrayStream(TransferFunction& transfer, ValueArray& values);

template<class TransferFunction>
void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    if constexpr (kIsBlobTransfer<TransferFunction>)
    {
        TransferBlobField(transfer, m_Count, "m_Count");
        TransferBlobArrayField(transfer, m_Count, m_ValueArray, "m_ValueArray");
    }
    else
        TransferValueArrayConstantStream(transfer, *this);
}

template<class TransferFunction>
void ValueArray::Transfer(TransferFunction& transfer)
{
    if constexpr (kIsBlobTransfer<TransferFunction>)
    {
        TransferBlobField(transfer, m_PositionCount, "m_PositionCount");
        TransferBlobArrayField(transfer, m_PositionCount, m_PositionValues, "m_PositionValues");
        TransferBlobField(transfer, m_QuaternionCount, "m_QuaternionCount");
        TransferBlobArrayField(transfer, m_QuaternionCount, m_QuaternionValues, "m_QuaternionValues");
        TransferBlobField(transfer, m_ScaleCount, "m_ScaleCount");
        TransferBlobArrayField(transfer, m_ScaleCount, m_ScaleValues, "m_ScaleValues");
        TransferBlobField(transfer, m_FloatCount, "m_FloatCount");
        TransferBlobArrayField(transfer, m_FloatCount, m_FloatValues, "m_FloatValues");
        TransferBlobField(transfer, m_IntCount, "m_IntCount");
        TransferBlobArrayField(transfer, m_IntCount, m_IntValues, "m_IntValues");
        TransferBlobField(transfer, m_BoolCount, "m_BoolCount");
        TransferBlobArrayField(transfer, m_BoolCount, m_BoolValues, "m_BoolValues");
    }
    else
        TransferValueArrayStream(transfer, *this);
}
