/*
 * One template, TransferStoredArray, selects its branch at compile time from the serializer type:
 * describe, write, read directly, read with conversion, or do nothing. Both reading branches take
 * the stored count, get memory from Allocate, fill it through ReadElement or a bulk read, and
 * publish count and pointer together. ToStored and FromStored translate between the memory type
 * and the stream type, and MinimumSize gives the readers a lower bound for checking a count.
 */
#pragma once

// A counted array behind an OffsetPtr, in each stream serializer's form: a "vector" whose
// elements are stored as Stored. Readers allocate the elements from the serializer's user data,
// a RuntimeBaseAllocator, which the owner of the arrays sets before transferring. Include only
// where the five serializers are instantiated.

#include <new>
#include <type_traits>

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/BinaryStreamRead.h"
#include "Runtime/SerializedData/BinaryStreamWrite.h"
#include "Runtime/SerializedData/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/RemapPPtr.h"
#include "Runtime/SerializedData/TypeTreeBuild.h"

namespace stored_array
{
// Identical types pass through, arithmetic ones are cast, and other stored types must supply a
// static From. FromStored mirrors this with a To member, so a new stored record needs both.
template<class Stored, class T>
Stored ToStored(const T& value)
{
    if constexpr (std::is_same_v<Stored, T>)
        return value;
    else if constexpr (std::is_arithmetic_v<Stored>)
        return static_cast<Stored>(value);
    else
        return Stored::From(value);
}

template<class Stored, class T>
void FromStored(const Stored& stored, T& value)
{
    if constexpr (std::is_same_v<Stored, T>)
        value = stored;
    else if constexpr (std::is_arithmetic_v<Stored>)
        value = static_cast<T>(stored);
    else
        stored.To(value);
}

// Falls back to one byte for a record that declares no kMinimumStoredSize, which is the weakest
// bound. A float gives 4, so 10 floats need at least 40 bytes.
template<class Stored, class = void>
struct MinimumSize
{
    static constexpr uint64_t value = std::is_arithmetic_v<Stored> ? sizeof(Stored) : 1;
};
// Records state the fewest bytes one of them takes in a stream.
template<class Stored>
struct MinimumSize<Stored, std::void_t<decltype(Stored::kMinimumStoredSize)> >
{
    static constexpr uint64_t value = Stored::kMinimumStoredSize;
};

// Elements read in place: records holding offset pointers cannot be copied.
template<class Stored, class T>
inline constexpr bool kInPlace = std::is_same_v<Stored, T> && !std::is_arithmetic_v<T>;

// count fresh elements from the serializer's allocator, or null (with an error when there is none).
template<class T>
T* Allocate(TransferBase& transfer, uint32_t count, const T& fresh)
{
    // Null stands for an empty array as well as a failed allocation, so callers must treat both
    // alike.
    if (count == 0)
        return nullptr;
    RuntimeBaseAllocator* allocator = static_cast<RuntimeBaseAllocator*>(transfer.GetUserData());
    if (allocator == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot read stored arrays: the serializer carries no blob allocator.");
        return nullptr;
    }
    // Small elements are still aligned to 4: a uint8_t array gets 4, while a type with 16-byte
    // alignment keeps 16.
    const size_t alignment = alignof(T) > 4 ? alignof(T) : 4;
    if constexpr (std::is_copy_assignable_v<T>)
        return NewRuntimeArray(*allocator, count, alignment, fresh);
    else
    {
        // Types that cannot be assigned are constructed one by one in the raw memory, and fresh is
        // not used for them.
        T* elements = static_cast<T*>(allocator->Allocate(sizeof(T) * count, alignment));
        for (uint32_t i = 0; elements != nullptr && i < count; ++i)
            new (&elements[i]) T();
        return elements;
    }
}

// With null elements the value is still read and then dropped, so the stream moves past it and the
// fields that follow are read from the right place.
template<class Stored, class TransferFunction, class T>
void ReadElement(TransferFunction& transfer, T* elements, int32_t index, const T& fresh)
{
    if constexpr (kInPlace<Stored, T>)
    {
        if (elements != nullptr)
            transfer.Transfer(elements[index], "data");
        else
        {
            T skipped;
            transfer.Transfer(skipped, "data");
        }
    }
    else
    {
        // Starts from fresh, so whatever the transfer leaves unset keeps the converted default.
        Stored element = ToStored<Stored>(fresh);
        transfer.Transfer(element, "data");
        if (elements != nullptr)
            FromStored(element, elements[index]);
    }
}
}

template<class Stored, class TransferFunction, class T>
void TransferStoredArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& values, const char* name, int32_t elementFlags, const T& fresh, bool alignAfterArray = false)
{
    using namespace stored_array;
    // Remapping leaves the count and the elements untouched.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, "vector", &values, 0);
        transfer.BeginArrayTransfer("Array", "Array", 0);
        // A single default element describes the type of all elements; the real array is not
        // visited.
        Stored element {};
        transfer.Transfer(element, "data", elementFlags);
        transfer.EndArrayTransfer();
        if (alignAfterArray)
            transfer.Align();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        // The count goes into the stream as a signed 32-bit integer, ahead of the elements.
        int32_t storedCount = static_cast<int32_t>(count);
        transfer.Transfer(storedCount, "size");
        for (uint32_t i = 0; i < count; ++i)
        {
            if constexpr (kInPlace<Stored, T>)
                transfer.Transfer(values[i], "data");
            else
            {
                Stored element = ToStored<Stored>(values[i]);
                transfer.Transfer(element, "data");
            }
        }
        if (alignAfterArray)
            transfer.Align();
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
    {
        int32_t storedCount = 0;
        const bool fits = transfer.ReadArrayCount(storedCount, MinimumSize<Stored>::value);
        // Cleared before anything can fail, so a rejected count or a failed allocation leaves an
        // empty array and not a stale pointer.
        count = 0;
        values.Set(nullptr);
        if (!fits)
            return;
        T* elements = Allocate(transfer, static_cast<uint32_t>(storedCount), fresh);
        // Arithmetic types of equal size are read in one call, such as float into float, or bool
        // into uint8_t where both take one byte. This copies raw bytes without calling FromStored.
        // When there are no elements, the loop below consumes the stored values instead.
        if constexpr (std::is_arithmetic_v<Stored> && sizeof(Stored) == sizeof(T))
        {
            if (elements != nullptr)
                transfer.ReadDirect(elements, sizeof(T) * static_cast<size_t>(storedCount));
            else
            {
                for (int32_t i = 0; i < storedCount; ++i)
                    ReadElement<Stored>(transfer, elements, i, fresh);
            }
        }
        else
        {
            for (int32_t i = 0; i < storedCount; ++i)
                ReadElement<Stored>(transfer, elements, i, fresh);
        }
        if (alignAfterArray)
            transfer.Align();
        if (elements != nullptr)
        {
            // The count is set only along with a valid pointer, so code looping up to count never
            // indexes null.
            count = static_cast<uint32_t>(storedCount);
            values.Set(elements);
        }
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        // An absent field returns early, leaving the caller's count and array as they were.
        if (transfer.BeginTransfer(name, "vector", &converter) == kConvertingFieldAbsent)
            return;
        transfer.ReadCheckedArray(MinimumSize<Stored>::value, [&](int32_t storedCount) {
            T* elements = Allocate(transfer, static_cast<uint32_t>(storedCount), fresh);
            if (elements == nullptr)
                return;
            for (int32_t i = 0; i < storedCount; ++i)
                ReadElement<Stored>(transfer, elements, i, fresh);
            // Published after the loop, once the elements have been filled.
            count = static_cast<uint32_t>(storedCount);
            values.Set(elements);
        });
        transfer.EndTransfer();
    }
}
