#pragma once

// The stored forms of blob records for the stream serializers (BinaryStreamRead and Write,
// ConvertingBinaryRead, TypeTreeBuild; RemapPPtr has nothing to visit in a blob). In a file a
// blob is a plain nested field list: an offset pointer's target is stored inline under a node
// "OffsetPtr" with one child "data", an array held as count and offset pointer is a "vector",
// and a fixed-capacity inline array a "staticvector". Readers and writers create every missing
// record in the blob allocator that the serializer's user data points at. Included only by the
// files that define stored forms.

#include <cstring>
#include <type_traits>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Pose/Xform.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

// Flow style of the stored vector records.
inline constexpr int32_t kStoredVectorMetaFlags = 0x200000;

// The blob allocator the serializer carries; null, with an error, when it carries none.
inline RuntimeBaseAllocator* GetStreamBlobAllocator(TransferBase& transfer)
{
    RuntimeBaseAllocator* allocator = static_cast<RuntimeBaseAllocator*>(transfer.GetUserData());
    if (allocator == nullptr)
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot transfer blob data: the serializer carries no blob allocator.");
    return allocator;
}

// Stored forms of the 16-byte vector slots: x, y, z (and w).
struct StoredFloat3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    static const char* GetTypeString() { return "float3"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
    static StoredFloat3 From(Float4 v) { return StoredFloat3 { v[0], v[1], v[2] }; }
    // The slot's w is not stored and keeps its value.
    void To(Float4& v) const { v = Float4{x, y, z, v[3]}; }
};

struct StoredFloat4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    static const char* GetTypeString() { return "float4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
    static StoredFloat4 From(Float4 v) { return StoredFloat4 { v[0], v[1], v[2], v[3] }; }
    void To(Float4& v) const { v = Float4{x, y, z, w}; }
};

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

template<class Stored, class = void>
struct StoredSizeOf
{
    static constexpr uint64_t value = std::is_same_v<Stored, StoredFloat3> ? 12 : std::is_same_v<Stored, StoredFloat4> ? 16 : sizeof(Stored);
};
// Records whose stored form is smaller than their memory (offset pointers, padding) state the
// fewest bytes one of them takes.
template<class Stored>
struct StoredSizeOf<Stored, std::void_t<decltype(Stored::kMinimumStoredSize)> >
{
    static constexpr uint64_t value = Stored::kMinimumStoredSize;
};

// Bytes one stored element takes at least in the binary stream.
template<class Stored>
constexpr uint64_t kStoredSize = StoredSizeOf<Stored>::value;

// Records stored as themselves are transferred in place: those holding offset pointers cannot be
// copied.
template<class Stored, class T>
inline constexpr bool kStoredInPlace = std::is_same_v<Stored, T> && !std::is_arithmetic_v<T>;

// A value kept in memory as T and stored as Stored; the converting read starts from the value in
// memory, so lanes that are not stored keep theirs.
template<class Stored, class TransferFunction, class T>
void TransferStoredValue(TransferFunction& transfer, T& value, const char* name, int32_t metaFlags = 0)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (kStoredInPlace<Stored, T>)
        transfer.Transfer(value, name, metaFlags);
    else
    {
        Stored stored = ToStored<Stored>(value);
        transfer.Transfer(stored, name, metaFlags);
        if constexpr (TransferFunction::IsReading())
            FromStored(stored, value);
    }
}

template<class TransferFunction>
void TransferFloat3(TransferFunction& transfer, Float4& value, const char* name)
{
    TransferStoredValue<StoredFloat3>(transfer, value, name, kStoredVectorMetaFlags);
}

template<class TransferFunction>
void TransferFloat4(TransferFunction& transfer, Float4& value, const char* name)
{
    TransferStoredValue<StoredFloat4>(transfer, value, name, kStoredVectorMetaFlags);
}

// A nested record under name, typed typeName, whose fields body() transfers. The converting read
// runs body only when the record is stored with that type; answers whether body ran.
template<class TransferFunction, class Body>
bool TransferStreamRecord(TransferFunction& transfer, const char* name, const char* typeName, const void* address, int32_t version, Body&& body)
{
    if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, typeName, address, 0);
        transfer.SetVersion(version);
        body();
        transfer.EndTransfer();
        return true;
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        const int32_t result = transfer.BeginTransfer(name, typeName, &converter);
        if (result == kConvertingFieldAbsent)
            return false;
        const bool same = result != kConvertingFieldOtherType;
        if (same)
        {
            transfer.SetVersion(version);
            body();
        }
        transfer.EndTransfer();
        return same;
    }
    else
    {
        (void)name, (void)typeName, (void)address, (void)version;
        body();
        return true;
    }
}

// The stored "xform": t as float3, q as float4, s as float3.
template<class TransferFunction>
void TransferXform(TransferFunction& transfer, xform& x, const char* name)
{
    TransferStreamRecord(transfer, name, "xform", &x, 1, [&] {
        TransferFloat3(transfer, x.t, "t");
        TransferFloat4(transfer, x.q, "q");
        TransferFloat3(transfer, x.s, "s");
    });
}

// An offset pointer to one record: a node "OffsetPtr" whose child "data" is the record. A null
// pointer is first given a record made by create(allocator) (null when it cannot be had), on read
// and on write alike; the converting read does so only when the pointer's field is stored. The
// type tree describes record made by create on the stack.
template<class T, class TransferFunction, class Create, class Body>
void TransferStreamOffsetPtr(TransferFunction& transfer, OffsetPtr<T>& pointer, const char* name, const char* typeName, int32_t version, Create&& create, Body&& body)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        T fresh {};
        transfer.BeginTransfer(name, "OffsetPtr", &pointer, 0);
        TransferStreamRecord(transfer, "data", typeName, &fresh, version, [&] { body(fresh); });
        transfer.EndTransfer();
    }
    else
    {
        if constexpr (TransferFunction::IsConvertingRead())
        {
            ConversionFunction converter = nullptr;
            if (transfer.BeginTransfer(name, "OffsetPtr", &converter) == kConvertingFieldAbsent)
                return;
        }
        if (pointer.IsNull())
        {
            if (RuntimeBaseAllocator* allocator = GetStreamBlobAllocator(transfer))
                pointer.Set(create(*allocator));
        }
        if (T* target = pointer.Get())
            TransferStreamRecord(transfer, "data", typeName, target, version, [&] { body(*target); });
        else if constexpr (!TransferFunction::IsConvertingRead())
        {
            // Without a record the stream still holds one: read it into a temporary to stay in step.
            T temporary {};
            body(temporary);
        }
        if constexpr (TransferFunction::IsConvertingRead())
            transfer.EndTransfer();
    }
}

// count elements from the serializer's blob allocator, each set up by init; null for count 0 or
// when the allocator has no room.
template<class Element, class Init>
Element* AllocateStreamArray(TransferBase& transfer, uint32_t count, size_t alignment, Init&& init)
{
    if (count == 0)
        return nullptr;
    RuntimeBaseAllocator* allocator = GetStreamBlobAllocator(transfer);
    if (allocator == nullptr)
        return nullptr;
    Element* elements = static_cast<Element*>(allocator->Allocate(sizeof(Element) * count, alignment));
    if (elements == nullptr)
        return nullptr;
    memset(static_cast<void*>(elements), 0, sizeof(Element) * count);
    for (uint32_t i = 0; i < count; ++i)
        init(*new (&elements[i]) Element());
    return elements;
}

// An array held as count and offset pointer, stored as a "vector": an i32 count, then each
// element through transferElement(element) under the name "data". A read allocates fresh storage
// (alignment, each element set up by init) and keeps the previous one in the allocator; a count
// that cannot fit in the bytes left (each element taking at least minimumElementSize) is
// reported as corrupt and reads as empty. Plain 4-byte elements are read with one direct read.
template<class Element, class TransferFunction, class Init, class TransferElement>
void TransferStreamArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<Element>& elements, const char* name, uint64_t minimumElementSize, size_t alignment, Init&& init,
    TransferElement&& transferElement, bool alignAfterArray = false)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, "vector", &elements, 0);
        transfer.BeginArrayTransfer("Array", "Array", 0);
        alignas(Element) uint8_t storage[sizeof(Element)] = {};
        Element& fresh = *new (storage) Element();
        init(fresh);
        transferElement(fresh);
        transfer.EndArrayTransfer();
        if (alignAfterArray)
            transfer.Align();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        int32_t storedCount = elements.IsNull() ? 0 : static_cast<int32_t>(count);
        transfer.Transfer(storedCount, "size");
        for (int32_t i = 0; i < storedCount; ++i)
            transferElement(elements[i]);
        if (alignAfterArray)
            transfer.Align();
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
    {
        int32_t storedCount = 0;
        const bool fits = transfer.ReadArrayCount(storedCount, minimumElementSize);
        count = 0;
        elements.Set(nullptr);
        if (!fits)
            return;
        Element* read = nullptr;
        if constexpr (std::is_arithmetic_v<Element> && sizeof(Element) == 4)
        {
            // The count fits the bytes left, so one direct read fills every element: no set-up.
            RuntimeBaseAllocator* allocator = storedCount != 0 ? GetStreamBlobAllocator(transfer) : nullptr;
            if (allocator != nullptr)
                read = static_cast<Element*>(allocator->Allocate(sizeof(Element) * static_cast<size_t>(storedCount), alignment));
            if (read != nullptr)
                transfer.ReadDirect(read, sizeof(Element) * static_cast<size_t>(storedCount));
            else
                for (int32_t i = 0; i < storedCount; ++i)
                {
                    Element skipped {};
                    transferElement(skipped);
                }
        }
        else
        {
            read = AllocateStreamArray<Element>(transfer, static_cast<uint32_t>(storedCount), alignment, init);
            for (int32_t i = 0; i < storedCount; ++i)
            {
                if (read != nullptr)
                    transferElement(read[i]);
                else
                {
                    alignas(Element) uint8_t storage[sizeof(Element)] = {};
                    Element& skipped = *new (storage) Element();
                    init(skipped);
                    transferElement(skipped);
                }
            }
        }
        if (alignAfterArray)
            transfer.Align();
        if (read != nullptr)
        {
            count = static_cast<uint32_t>(storedCount);
            elements.Set(read);
        }
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        if (transfer.BeginTransfer(name, "vector", &converter) == kConvertingFieldAbsent)
            return;
        const bool fits = transfer.ReadCheckedArray(minimumElementSize, [&](int32_t storedCount) {
            Element* read = AllocateStreamArray<Element>(transfer, static_cast<uint32_t>(storedCount), alignment, init);
            if (read == nullptr && storedCount != 0)
                return;
            for (int32_t i = 0; i < storedCount; ++i)
                transferElement(read[i]);
            count = static_cast<uint32_t>(storedCount);
            elements.Set(read);
        });
        if (!fits)
        {
            count = 0;
            elements.Set(nullptr);
        }
        transfer.EndTransfer();
    }
}

// One counted array of plain or vector values, stored as a "vector" of Stored elements; fresh
// elements hold fresh.
template<class Stored, class TransferFunction, class T>
void TransferStoredArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& values, const char* name, int32_t elementFlags, const T& fresh, bool alignAfterArray = false)
{
    TransferStreamArray(transfer, count, values, name, kStoredSize<Stored>, alignof(T) > 4 ? alignof(T) : 4,
        [&](T& element) {
            if constexpr (std::is_copy_assignable_v<T>)
                element = fresh;
        },
        [&](T& element) { TransferStoredValue<Stored>(transfer, element, "data", elementFlags); }, alignAfterArray);
}

// A fixed-capacity inline array of capacity elements, stored as a "staticvector": an i32 count,
// then that many elements through transferElement(element). Writers store all capacity
// elements. Readers keep at most capacity stored elements, skip the others, and leave the
// elements past the stored count as they are; readCount (may be null) receives the count kept,
// or -1 when the converting read finds no stored array.
template<class Element, class TransferFunction, class TransferElement>
void TransferStaticVector(TransferFunction& transfer, Element* elements, uint32_t capacity, const char* name, uint64_t minimumElementSize, TransferElement&& transferElement,
    int32_t* readCount = nullptr)
{
    if (readCount != nullptr)
        *readCount = -1;
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, "staticvector", elements, 0);
        transfer.BeginArrayTransfer("Array", "Array", 0);
        Element fresh = elements[0];
        transferElement(fresh);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        int32_t storedCount = static_cast<int32_t>(capacity);
        transfer.Transfer(storedCount, "size");
        for (uint32_t i = 0; i < capacity; ++i)
            transferElement(elements[i]);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
    {
        int32_t storedCount = 0;
        if (!transfer.ReadArrayCount(storedCount, minimumElementSize))
            return;
        const int32_t kept = storedCount < static_cast<int32_t>(capacity) ? storedCount : static_cast<int32_t>(capacity);
        for (int32_t i = 0; i < kept; ++i)
            transferElement(elements[i]);
        for (int32_t i = kept; i < storedCount; ++i)
        {
            Element skipped = elements[0];
            transferElement(skipped);
        }
        if (readCount != nullptr)
            *readCount = kept;
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        if (transfer.BeginTransfer(name, "staticvector", &converter) == kConvertingFieldAbsent)
            return;
        transfer.ReadCheckedArray(minimumElementSize, [&](int32_t storedCount) {
            const int32_t kept = storedCount < static_cast<int32_t>(capacity) ? storedCount : static_cast<int32_t>(capacity);
            for (int32_t i = 0; i < kept; ++i)
                transferElement(elements[i]);
            if (readCount != nullptr)
                *readCount = kept;
        });
        transfer.EndTransfer();
    }
}

// A staticvector of plain values stored as themselves.
template<class TransferFunction, class T>
void TransferStaticValues(TransferFunction& transfer, T* values, uint32_t capacity, const char* name, int32_t* readCount = nullptr)
{
    TransferStaticVector(transfer, values, capacity, name, sizeof(T), [&](T& value) { transfer.Transfer(value, "data"); }, readCount);
}

// A recorded blob size is a hint for one block, honoured only when it is in proportion to the
// bytes the object has left (blob records are larger than their stored forms, but not by more
// than this), so a corrupt size cannot demand memory the data could never fill.
inline bool IsReasonableBlobReservation(uint64_t recordedSize, uint64_t bytesLeft)
{
    const uint64_t kBlobBytesPerStoredByte = 8;
    const uint64_t kBlobReservationSlack = 4096;
    return recordedSize <= bytesLeft * kBlobBytesPerStoredByte + kBlobReservationSlack;
}

template<class TransferFunction>
uint64_t BytesLeftToRead(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsConvertingRead())
        return transfer.GetBytesLeft(transfer.GetStoredPosition());
    else
        return transfer.GetBytesLeft();
}

// The root record of a blob its owner keeps in allocator, stored under name. A missing root is
// made by create(allocator) (on read and on write) after reserving recordedSize bytes in one
// block when the size is reasonable. A read that finds corrupt data or a root that isValid
// refuses is reported as an error naming what, and leaves a fresh root. The type tree describes a
// default root.
template<class T, class TransferFunction, class Create, class IsValid>
void TransferBlobRoot(TransferFunction& transfer, T*& root, uint32_t recordedSize, const char* name, anvora::memory::ChainedAllocator& allocator, Create&& create, IsValid&& isValid,
    const char* what)
{
    if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        T fresh;
        transfer.Transfer(fresh, name);
    }
    else if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.SetUserData(static_cast<RuntimeBaseAllocator*>(&allocator));
        if (root == nullptr)
        {
            bool reserve = true;
            if constexpr (TransferFunction::IsReading())
                reserve = IsReasonableBlobReservation(recordedSize, BytesLeftToRead(transfer));
            if (reserve)
                allocator.Reserve(recordedSize);
            root = create(allocator);
        }
        if (root == nullptr)
        {
            T unkept;
            transfer.Transfer(unkept, name);
            return;
        }
        transfer.Transfer(*root, name);
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.IsOutOfRange() || !isValid(*root))
            {
                LogFormatted(kLogModeError, 0, __LINE__, "%s is corrupt or indexes outside its records; it is replaced by an empty one.", what);
                root = create(allocator);
            }
        }
    }
}
