#pragma once

// The blob writers: one set of field transfers that a record's Transfer template calls, served
// once by the BlobBuilder (bytes) and once by the BlobSizeCalculator (sizes). Records are laid out
// depth first: the root record, then each offset pointer's target in the order its field is
// written, each at the next position aligned for it.

#include <type_traits>

#include "Runtime/Animation/Blobs/BlobSizeCalculator.h"
#include "Runtime/Animation/Blobs/OffsetPtr.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/SerializedData/BlobBuilder.h"

template<class T>
void TransferBlobRecord(BlobSizeCalculator& calculator, T& record)
{
    calculator.AlignTo(alignof(T));
    record.Transfer(calculator);
    calculator.AlignTo(alignof(T));
}

template<class T>
void TransferBlobField(BlobSizeCalculator& calculator, T& field, const char*)
{
    if constexpr (kIsBasicTransferType<T>)
        calculator.AddValue(sizeof(T));
    else if constexpr (std::is_same_v<T, Float4>)
        calculator.AddValue(sizeof(Float4));
    else if constexpr (std::is_array_v<T>)
    {
        calculator.AlignTo(alignof(T));
        for (auto& element : field)
            TransferBlobField(calculator, element, "data");
    }
    else
        TransferBlobRecord(calculator, field);
}

template<class T>
void BlobSizeCalculator::Transfer(T& data, const char* name)
{
    TransferBlobField(*this, data, name);
}

template<class T>
void TransferOffsetPtrField(BlobSizeCalculator& calculator, OffsetPtr<T>&, const char*)
{
    calculator.AddOffsetPtr();
}

// An element of an array of offset pointers: a pointer slot.
template<class T>
void TransferBlobField(BlobSizeCalculator& calculator, OffsetPtr<T>& pointer, const char* name)
{
    TransferOffsetPtrField(calculator, pointer, name);
}

template<class T>
inline constexpr bool kIsOffsetPtr = false;
template<class T>
inline constexpr bool kIsOffsetPtr<OffsetPtr<T> > = true;

template<class T>
void TransferBlobArrayField(BlobSizeCalculator& calculator, uint32_t, OffsetPtr<T>&, const char*)
{
    calculator.AddOffsetPtr();
}

// The bytes one element of an array of T takes in a blob.
template<class T>
uint64_t BlobElementSize(bool wideOffsets)
{
    if constexpr (kIsBasicTransferType<T> || std::is_same_v<T, Float4> || kIsOffsetPtr<T>)
        return sizeof(T);
    else
    {
        BlobSizeCalculator calculator(wideOffsets);
        T element {};
        TransferBlobRecord(calculator, element);
        return calculator.GetSize();
    }
}

// A record: a structure of its own when nothing holds it (the root, or a pointer's target), else
// inline at the enclosing structure's cursor aligned for it.
template<class T>
void TransferBlobRecord(BlobBuilder& builder, T& record)
{
    const bool pushed = builder.IsRootPending();
    if (pushed)
    {
        BlobSizeCalculator calculator(builder.HasWideOffsets(), builder.GetAuxFlag());
        TransferBlobRecord(calculator, record);
        builder.Push(static_cast<size_t>(calculator.GetSize()), &record, alignof(T));
    }
    builder.AlignCursor(alignof(T));
    builder.Align();
    record.Transfer(builder);
    if (pushed)
        builder.Pop();
}

template<class T>
void TransferBlobField(BlobBuilder& builder, T& field, const char* name)
{
    if constexpr (kIsBasicTransferType<T>)
        builder.Transfer(field, name);
    else if constexpr (std::is_same_v<T, Float4>)
    {
        builder.AlignCursor(sizeof(Float4));
        for (int lane = 0; lane < 4; ++lane)
        {
            float value = field[lane];
            builder.Transfer(value, name);
        }
    }
    else if constexpr (std::is_array_v<T>)
    {
        builder.AlignCursor(alignof(T));
        for (auto& element : field)
            TransferBlobField(builder, element, "data");
    }
    else
        TransferBlobRecord(builder, field);
}

// An offset pointer to one record, followed in the blob by its target when it has one.
template<class T>
void TransferOffsetPtrField(BlobBuilder& builder, OffsetPtr<T>& pointer, const char*)
{
    const bool pushed = builder.IsRootPending();
    if (pushed)
        builder.Push(builder.GetAuxFlag() != 0 ? 16 : 8, &pointer, 8);
    builder.AlignCursor(8);
    const bool present = !pointer.IsNull();
    BlobOffsetReport report {};
    builder.TransferOffsetPtr(present, &report, 8);
    if (present)
        TransferBlobRecord(builder, *pointer);
    builder.ReduceCopy(report, 8);
    if (pushed)
        builder.Pop();
}

template<class T>
void TransferBlobField(BlobBuilder& builder, OffsetPtr<T>& pointer, const char* name)
{
    TransferOffsetPtrField(builder, pointer, name);
}

// An offset pointer to count elements, followed in the blob by the elements when count is not 0.
template<class T>
void TransferBlobArrayField(BlobBuilder& builder, uint32_t count, OffsetPtr<T>& pointer, const char*)
{
    const bool pushed = builder.IsRootPending();
    if (pushed)
        builder.Push(builder.GetAuxFlag() != 0 ? 16 : 8, &pointer, 8);
    builder.AlignCursor(8);
    const bool present = count != 0 && !pointer.IsNull();
    const size_t alignment = alignof(T) > 4 ? alignof(T) : 4;
    BlobOffsetReport report {};
    builder.TransferOffsetPtr(present, &report, alignment);
    if (present)
    {
        builder.Push(static_cast<size_t>(count * BlobElementSize<T>(builder.HasWideOffsets())), pointer.Get(), alignment);
        for (uint32_t i = 0; i < count; ++i)
            TransferBlobField(builder, pointer[i], "data");
        builder.Pop();
    }
    builder.ReduceCopy(report, alignment);
    if (pushed)
        builder.Pop();
}

// True for the two transfers that lay out blobs.
template<class TransferFunction>
inline constexpr bool kIsBlobTransfer = std::is_same_v<TransferFunction, BlobBuilder> || std::is_same_v<TransferFunction, BlobSizeCalculator>;

// Flattens the tree under root into output as one position-independent block (8-byte offsets);
// output's final size is the blob size.
template<class T>
void BuildBlob(T& root, dynamic_array<uint8_t>& output)
{
    BlobBuilder builder(output, 0, -2);
    TransferBlobRecord(builder, root);
}
