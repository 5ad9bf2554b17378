#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"

// A "map" field: an "Array" of "pair" elements named "data", laid out like a vector. Pair has
// GetTypeString() "pair", a Transfer template and kStoredSize, the fewest bytes one stored pair
// takes, by which a stored count is checked before anything is allocated. Reading replaces the
// pairs in stored order.
template<class TransferFunction, class Pair>
void TransferMap(TransferFunction& transfer, dynamic_array<Pair>& pairs, const char* name)
{
    if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, "map", &pairs, 0);
        transfer.BeginArrayTransfer("Array", "Array", 0);
        Pair element {};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        const int32_t result = transfer.BeginTransfer(name, "map", &converter);
        if (result == kConvertingFieldAbsent)
            return;
        if (result != kConvertingFieldOtherType && !transfer.ReadArrayElements(pairs, Pair::kStoredSize))
            pairs.clear();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsReading())
    {
        int32_t count = 0;
        pairs.clear();
        if (!transfer.ReadArrayCount(count, Pair::kStoredSize))
            return;
        ReadArrayElementsAsStored(transfer, pairs, static_cast<size_t>(count));
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        int32_t count = static_cast<int32_t>(pairs.size());
        transfer.Transfer(count, "size");
        for (Pair& pair : pairs)
            transfer.Transfer(pair, "data");
    }
    else
    {
        for (Pair& pair : pairs)
            transfer.Transfer(pair, "data");
    }
}
