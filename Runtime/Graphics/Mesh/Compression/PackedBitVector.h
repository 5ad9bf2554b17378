#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

struct Quaternionf;

// Little bit streams with a fixed width per item, as meshes and compressed rotation curves store
// them. Item i occupies bits i * width upwards of m_Data, lowest bit first, bit j of the stream
// being bit (j mod 8) of byte (j div 8); m_Data holds exactly the bytes the items need. Three
// forms share the stored type name and differ in their fields.

// Unsigned integers at the bit width of the largest.
struct PackedBitVectorOfInts
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;         // 0-32; 0 stores every item as 0 without bytes
    dynamic_array<uint8_t> m_Data;

    void Pack(const uint32_t* values, uint32_t count);
    // Writes m_NumItems values. Requires HoldsItems().
    void Unpack(uint32_t* values) const;
    // m_Data is long enough for m_NumItems items of m_BitSize bits.
    bool HoldsItems() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Floats quantised between their smallest (m_Start) and largest (m_Start + m_Range) value.
struct PackedBitVectorOfFloats
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;         // 0 when every value equals m_Start
    dynamic_array<uint8_t> m_Data;

    static constexpr int kMaxBitSize = 24;

    // requestedBits is capped at kMaxBitSize.
    void Pack(const float* values, uint32_t count, int requestedBits);
    // Writes m_NumItems values. Requires HoldsItems().
    void Unpack(float* values) const;
    bool HoldsItems() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Unit quaternions in 32 bits each: a 3-bit header naming the largest component and its sign,
// then the other three in index order, 9 bits for the one after the largest and 10 for the rest.
struct PackedBitVectorOfRotations
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;

    void Pack(const Quaternionf* values, uint32_t count);
    // Writes m_NumItems values. Requires HoldsItems().
    void Unpack(Quaternionf* values) const;
    bool HoldsItems() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
