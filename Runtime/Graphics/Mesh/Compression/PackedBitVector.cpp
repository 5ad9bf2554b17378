/*
 * Packs integers, floats and rotations into little bit streams and reads them back. Each Pack
 * settles the width, sizes and zeroes m_Data through ResetBytes, then appends items with
 * WriteBits; the matching Unpack walks the same positions with ReadBits, so both sides must agree
 * on widths and order. Unpack does no bounds check of its own, which is why HoldsItems has to be
 * asked first for data that was loaded rather than packed. The Transfer templates fix the order
 * and padding of the stored fields.
 */
#include "Runtime/Graphics/Mesh/Compression/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
const int kRotationBits = 32;
const int kRotationHeaderBits = 3;

// Rounds up to whole bytes: 18 bits give 25 / 8 = 3 bytes, and 0 bits give none.
uint64_t ByteCountForBits(uint64_t bitCount)
{
    return (bitCount + 7) / 8;
}

// Emptying the array first makes every byte a newly added, zero-filled one. WriteBits only ORs
// bits in, so bytes kept from an earlier Pack would mix with the new items.
void ResetBytes(dynamic_array<uint8_t>& data, uint64_t bitCount)
{
    data.resize_initialized(0);
    data.resize_initialized(static_cast<size_t>(ByteCountForBits(bitCount)), 0);
}

// Writes the low `bits` bits of value at bit position `position`; the bytes start zeroed.
void WriteBits(uint8_t* data, uint64_t position, uint32_t value, int bits)
{
    // Each pass fills what is left of one byte. Writing the 9-bit value 255 at position 3 puts 5
    // bits into byte 0 as 31 << 3 = 0xf8, then the remaining 4 bits, value 7, into the bottom of
    // byte 1.
    for (int done = 0; done < bits;)
    {
        const int shift = static_cast<int>(position & 7);
        const int taken = std::min(8 - shift, bits - done);
        const uint32_t part = (value >> done) & ((1u << taken) - 1);
        data[position >> 3] |= static_cast<uint8_t>(part << shift);
        done += taken;
        position += static_cast<uint64_t>(taken);
    }
}

uint32_t ReadBits(const uint8_t* data, uint64_t position, int bits)
{
    uint32_t value = 0;
    for (int done = 0; done < bits;)
    {
        const int shift = static_cast<int>(position & 7);
        const int taken = std::min(8 - shift, bits - done);
        const uint32_t part = (static_cast<uint32_t>(data[position >> 3]) >> shift) & ((1u << taken) - 1);
        value |= part << done;
        done += taken;
        position += static_cast<uint64_t>(taken);
    }
    return value;
}

// The shift is done in 64 bits because a width of 32 would be undefined on a 32-bit value; here it
// gives 0xFFFFFFFF.
uint32_t MaxValueForBits(int bits)
{
    return static_cast<uint32_t>((uint64_t(1) << bits) - 1);
}

// The product is formed in 64 bits, so a huge stored item count cannot wrap round to a small byte
// requirement. Longer data than needed is accepted.
bool HoldsBits(const dynamic_array<uint8_t>& data, uint32_t itemCount, int bits)
{
    return data.size() >= ByteCountForBits(uint64_t(itemCount) * static_cast<uint64_t>(bits));
}

// The & 3 wraps the index: with component 3 as the largest, component 0 gets 9 bits and components
// 1 and 2 get 10. With the header that is 3 + 9 + 10 + 10 = 32 bits.
int RotationComponentBits(int component, int largest)
{
    return component == ((largest + 1) & 3) ? 9 : 10;
}
}

void PackedBitVectorOfInts::Pack(const uint32_t* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    int bits = 0;
    // Counts the bits of the largest value: 50 needs 6, 0 needs none. The bound of 32 comes first
    // because shifting a 32-bit value by 32 is undefined.
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;

    m_NumItems = count;
    m_BitSize = static_cast<uint8_t>(bits);
    ResetBytes(m_Data, uint64_t(count) * static_cast<uint64_t>(bits));
    for (uint32_t i = 0; i < count && bits > 0; ++i)
        WriteBits(m_Data.data(), uint64_t(i) * static_cast<uint64_t>(bits), values[i], bits);
}

void PackedBitVectorOfInts::Unpack(uint32_t* values) const
{
    const int bits = m_BitSize;
    for (uint32_t i = 0; i < m_NumItems; ++i)
        values[i] = bits > 0 ? ReadBits(m_Data.data(), uint64_t(i) * static_cast<uint64_t>(bits), bits) : 0;
}

bool PackedBitVectorOfInts::HoldsItems() const
{
    // The width is a stored byte and may be up to 255, while ReadBits can shift by at most 31, so
    // it is checked before the length.
    return m_BitSize <= 32 && HoldsBits(m_Data, m_NumItems, m_BitSize);
}

void PackedBitVectorOfFloats::Pack(const float* values, uint32_t count, int requestedBits)
{
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    for (uint32_t i = 0; i < count; ++i)
    {
        // The running bound must stay the first argument: std::min and std::max return it when the
        // comparison with a NaN is false, so NaN values do not affect the range.
        lowest = std::min(lowest, values[i]);
        highest = std::max(highest, values[i]);
    }

    m_NumItems = count;
    m_Start = lowest;
    m_Range = highest - lowest;
    // Equal values need no bits, as m_Start alone restores them. An empty input has infinity and
    // -infinity here, which differ, so it keeps the requested width.
    const int bits = lowest == highest ? 0 : std::clamp(requestedBits, 0, kMaxBitSize);
    m_BitSize = static_cast<uint8_t>(bits);
    ResetBytes(m_Data, uint64_t(count) * static_cast<uint64_t>(bits));
    if (bits == 0)
        return;

    const uint32_t maxValue = MaxValueForBits(bits);
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        // NaN (a NaN slope is stored too) counts as 0.
        const float fraction = ClampNaNToLow((values[i] - lowest) * scale, 0.0f, 1.0f);
        // Rounds to the nearest step: the middle of the range at 6 bits gives 63 * 0.5 + 0.5 = 32.
        // At 24 bits, 16777215 + 0.5 rounds up to 16777216 as a float, which would not fit, hence
        // the min.
        const uint32_t quantised = std::min(static_cast<uint32_t>(static_cast<float>(maxValue) * fraction + 0.5f), maxValue);
        WriteBits(m_Data.data(), uint64_t(i) * static_cast<uint64_t>(bits), quantised, bits);
    }
}

void PackedBitVectorOfFloats::Unpack(float* values) const
{
    const int bits = m_BitSize;
    // Handled apart because a width of 0 has no steps to divide the range by and no bytes to read.
    if (bits == 0)
    {
        std::fill(values, values + m_NumItems, m_Start);
        return;
    }
    const double step = static_cast<double>(m_Range) / static_cast<double>(MaxValueForBits(bits));
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        const uint32_t quantised = ReadBits(m_Data.data(), uint64_t(i) * static_cast<uint64_t>(bits), bits);
        values[i] = static_cast<float>(static_cast<double>(m_Start) + static_cast<double>(quantised) * step);
    }
}

bool PackedBitVectorOfFloats::HoldsItems() const
{
    return m_BitSize <= 32 && HoldsBits(m_Data, m_NumItems, m_BitSize);
}

void PackedBitVectorOfRotations::Pack(const Quaternionf* values, uint32_t count)
{
    m_NumItems = count;
    ResetBytes(m_Data, uint64_t(count) * kRotationBits);
    uint64_t position = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Quaternionf& rotation = values[i];
        int largest = 0;
        // The strict comparison keeps the lowest index on a tie. It is also false for NaN, so a
        // NaN in component 0 stays the largest and one elsewhere is never chosen.
        for (int component = 1; component < 4; ++component)
            if (std::fabs(rotation[component]) > std::fabs(rotation[largest]))
                largest = component;

        const uint32_t header = static_cast<uint32_t>(largest) | (rotation[largest] < 0.0f ? 4u : 0u);
        WriteBits(m_Data.data(), position, header, kRotationHeaderBits);
        position += kRotationHeaderBits;
        for (int component = 0; component < 4; ++component)
        {
            if (component == largest)
                continue;
            const int bits = RotationComponentBits(component, largest);
            const float fraction = ClampNaNToLow((rotation[component] + 1.0f) * 0.5f, 0.0f, 1.0f);
            // Truncates rather than rounds, so 0 is stored as 255 of 511 or 511 of 1023 and
            // decodes slightly below 0. Rounding here would change the stored bytes.
            WriteBits(m_Data.data(), position, static_cast<uint32_t>(static_cast<float>(MaxValueForBits(bits)) * fraction), bits);
            position += static_cast<uint64_t>(bits);
        }
    }
}

void PackedBitVectorOfRotations::Unpack(Quaternionf* values) const
{
    uint64_t position = 0;
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        const uint32_t header = ReadBits(m_Data.data(), position, kRotationHeaderBits);
        position += kRotationHeaderBits;
        const int largest = static_cast<int>(header & 3);
        Quaternionf& rotation = values[i];
        float sumOfSquares = 0.0f;
        for (int component = 0; component < 4; ++component)
        {
            if (component == largest)
                continue;
            const int bits = RotationComponentBits(component, largest);
            const uint32_t quantised = ReadBits(m_Data.data(), position, bits);
            position += static_cast<uint64_t>(bits);
            rotation[component] = static_cast<float>(static_cast<double>(quantised) / (static_cast<double>(MaxValueForBits(bits)) * 0.5) - 1.0);
            // The sum uses the decoded values, so the dropped component completes them to unit
            // length.
            sumOfSquares += rotation[component] * rotation[component];
        }
        // Stored data that is not a unit rotation gives 0 rather than NaN.
        const float dropped = std::sqrt(std::max(0.0f, 1.0f - sumOfSquares));
        rotation[largest] = (header & 4) != 0 ? -dropped : dropped;
    }
}

bool PackedBitVectorOfRotations::HoldsItems() const
{
    return HoldsBits(m_Data, m_NumItems, kRotationBits);
}

template<class TransferFunction>
void PackedBitVectorOfInts::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout. Align follows the byte array and the
    // single-byte width because either can end off a 4-byte boundary.
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template<class TransferFunction>
void PackedBitVectorOfFloats::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template<class TransferFunction>
void PackedBitVectorOfRotations::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Align();
}

// The Transfer bodies are defined in this file, so their instantiations have to be here for other
// files to link against them.
VOREL_INSTANTIATE_TRANSFERS(PackedBitVectorOfInts);
VOREL_INSTANTIATE_TRANSFERS(PackedBitVectorOfFloats);
VOREL_INSTANTIATE_TRANSFERS(PackedBitVectorOfRotations);
