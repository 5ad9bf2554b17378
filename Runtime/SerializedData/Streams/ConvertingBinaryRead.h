#pragma once

#include <type_traits>

#include "Runtime/SerializedData/Caches/BlockCacheReader.h"
#include "Runtime/SerializedData/Streams/SwapEndianBytes.h"
#include "Runtime/SerializedData/TransferBase.h"
#include "Runtime/SerializedData/TypeTrees/SerializeTypeName.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"

class CacheReaderBase;
class ConvertingBinaryRead;
class RenamedFieldTable;
struct StreamingInfo;

// Writes the stored value of the current field into the field at data, converted; true when done.
typedef bool (*ConversionFunction)(void* data, ConvertingBinaryRead& reader);

// Results of ConvertingBinaryRead::BeginTransfer.
enum ConvertingTransferResult : int32_t
{
    kConvertingFieldOtherType = -1,  // stored with another type name; a conversion may exist
    kConvertingFieldAbsent = 0,      // nothing was entered
    kConvertingFieldDescend = 1,     // same type, variable size or aligned inside
    kConvertingFieldFixedSize = 2,   // same type, the stored bytes may be read as they are
};

// Reads data whose stored layout, described by its stored type tree, differs from the layout the
// Transfer template has now, or whose byte order must be swapped. Each field is looked up by name
// among the stored fields (also under former names); fields not stored keep their values, and
// stored values of another type go through the registered conversions.
class ConvertingBinaryRead : public TransferBase
{
public:
    ConvertingBinaryRead(CacheReaderBase& source, uint64_t position, uint64_t size, const TypeTree& storedTree, TransferFlags flags, MemLabelId label);

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsConvertingRead() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    // The object itself, matched against the stored root whatever its type name.
    template<class T>
    void TransferRoot(T& data, const char* typeName);

    int32_t BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter, bool forceMatch = false);
    void EndTransfer();
    // Enters a stored array and reads its element count (untouched when "size" is absent);
    // false, with nothing entered, when the array is not stored.
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& count);
    void EndArrayTransfer();
    // Enters the current field's stored "Array" and checks its count against the bytes left,
    // each element taking at least minimumElementSize bytes. A count that fits goes to
    // readElements(count); one that cannot fit is reported as corrupt and nothing is read.
    // False only for a corrupt count; an array that is not stored reads nothing.
    template<class ReadElements>
    bool ReadCheckedArray(uint64_t minimumElementSize, ReadElements&& readElements);
    // ReadCheckedArray into list, resized to the stored count; a corrupt count leaves it as it was.
    template<class T, size_t Alignment>
    bool ReadArrayElements(dynamic_array<T, Alignment>& list, uint64_t minimumElementSize);

    void Align() {}
    void SetVersion(int32_t version);
    bool IsCurrentVersion() const;
    bool IsStoredVersion(int32_t version) const;
    bool IsStoredVersionAtMost(int32_t version) const;

    void TransferTypeless(uint32_t* byteCount, const char* name, int32_t metaFlags = 0);
    void TransferTypelessData(uint32_t byteCount, void* data);
    // The stored node is taken whatever its type name; "offset", "size" and "path" are then
    // looked up and converted field by field.
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    // The current field's stored value, read at its stored position as a T and swapped when the
    // data has the other byte order. For conversion functions and hand-written reads. A bool is
    // never loaded from a raw byte: any stored byte other than 0 reads as true.
    template<class T>
    void ReadStoredValue(T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte = 0;
            m_Cache.ReadAt(CurrentRecord().position, &byte, 1);
            value = byte != 0;
        }
        else
        {
            m_Cache.ReadAt(CurrentRecord().position, &value, sizeof(T));
            if (ConvertEndianess())
                SwapEndianBytes(value);
        }
    }
    // Raw bytes at a stored position.
    void ReadStoredBytes(uint64_t position, void* data, size_t size) { m_Cache.ReadAt(position, data, size); }
    const TypeTreeNode& GetStoredNode() const { return CurrentRecord().node.GetNode(); }
    TypeTreeIterator GetStoredIterator() const { return CurrentRecord().node; }
    uint64_t GetStoredPosition() const { return CurrentRecord().position; }
    // Bytes of the object's data from position to its end.
    uint64_t GetBytesLeft(uint64_t position) const { return m_Cache.m_RangeEnd > position ? m_Cache.m_RangeEnd - position : 0; }
    // Reports corrupt data (once) and sets the out-of-range flag.
    void ReportCorrupted(uint64_t position);
    bool DidReadLastField() const { return m_DidReadLastField != 0; }

    void SetRenamedFieldTable(const RenamedFieldTable* table) { m_RenamedFields = table; }
    // Names the type the current stored node is read as; former names of its children are looked
    // up under it. The text must outlive the node.
    void SetExpectedTypeName(const char* typeName)
    {
        if (!m_Records.empty())
            m_Records.back().expectedType = typeName;
    }
    MemLabelId GetMemoryLabel() const { return m_MemoryLabel; }
    bool IsOutOfRange() const { return m_Cache.IsOutOfRange(); }
    uint64_t End() { return m_Cache.End(); }

    // Advances position over a stored field without reading it.
    uint64_t SkipField(const TypeTreeIterator& node, uint64_t position);
    // Stored fields passed so far, nested ones included: the work that skipping cost.
    uint64_t GetSkippedFieldCount() const { return m_SkippedFieldCount; }

private:
    struct FieldRecord
    {
        TypeTreeIterator node;
        const char* expectedType;
        uint64_t position;
        int32_t expectedVersion;
        uint64_t searchPosition;
        TypeTreeIterator searchChild;
    };
    struct ArrayRecord
    {
        int32_t count;
        int64_t cachedPosition;
        int32_t cachedIndex;
    };

    const FieldRecord& CurrentRecord() const { return m_Records.back(); }
    bool FindChild(const char* name, const char* ownerType, bool withFormerNames, TypeTreeIterator& child, uint64_t& position);
    uint64_t PositionOfElement(const TypeTreeIterator& element, uint64_t firstPosition);
    void PushRecord(const TypeTreeIterator& node, const char* expectedType, uint64_t position);
    // A stored count that cannot fit in the data is corrupt: reported, and false.
    bool CheckCount(int32_t count, uint64_t position, uint64_t minimumElementSize);
    // Skips count elements of one stored layout; a run of elements that take no bytes costs one step.
    uint64_t SkipElements(const TypeTreeIterator& element, int32_t count, uint64_t position);

    void TransferString(core::string& data, const char* name);
    template<class T, size_t Alignment>
    void TransferArray(dynamic_array<T, Alignment>& data, const char* name);

    MemLabelId m_MemoryLabel;
    BlockCacheReader m_Cache;
    uint64_t m_StartPosition;
    uint64_t m_Size;
    TypeTreeIterator m_StoredRoot;
    dynamic_array<FieldRecord> m_Records;
    dynamic_array<ArrayRecord> m_Arrays;
    uint64_t m_SkippedFieldCount;
    uint8_t m_DidReadLastField;
    const RenamedFieldTable* m_RenamedFields;
};

bool IsFixedSizeNode(const TypeTreeNode& node);

template<class T>
void ConvertingBinaryRead::Transfer(T& data, const char* name, int32_t)
{
    if constexpr (kIsStringTransferType<T>)
    {
        TransferString(data, name);
    }
    else if constexpr (IsDynamicArrayTransferType<T>::value)
    {
        TransferArray(data, name);
    }
    else
    {
        ConversionFunction converter = nullptr;
        const int32_t result = BeginTransfer(name, SerializeTypeName<T>::Get(), &converter);
        if (result == kConvertingFieldAbsent)
            return;
        if (result == kConvertingFieldOtherType)
        {
            if (converter != nullptr)
                converter(&data, *this);
        }
        else if constexpr (kIsBasicTransferType<T>)
        {
            ReadStoredValue(data);
        }
        else
        {
            data.Transfer(*this);
        }
        EndTransfer();
    }
}

template<class T>
void ConvertingBinaryRead::TransferRoot(T& data, const char* typeName)
{
    BeginTransfer("Base", typeName, nullptr, true);
    data.Transfer(*this);
    EndTransfer();
}

template<class ReadElements>
bool ConvertingBinaryRead::ReadCheckedArray(uint64_t minimumElementSize, ReadElements&& readElements)
{
    int32_t count = 0;
    if (!BeginArrayTransfer("Array", "Array", count))
        return true;
    const bool fits = CheckCount(count, GetStoredPosition(), minimumElementSize);
    if (fits)
        readElements(count);
    EndArrayTransfer();
    return fits;
}

template<class T, size_t Alignment>
bool ConvertingBinaryRead::ReadArrayElements(dynamic_array<T, Alignment>& list, uint64_t minimumElementSize)
{
    return ReadCheckedArray(minimumElementSize, [&](int32_t count) {
        ReadArrayElementsAsStored(*this, list, static_cast<size_t>(count));
    });
}

template<class T, size_t Alignment>
void ConvertingBinaryRead::TransferArray(dynamic_array<T, Alignment>& data, const char* name)
{
    ConversionFunction converter = nullptr;
    const int32_t result = BeginTransfer(name, "vector", &converter);
    if (result == kConvertingFieldAbsent)
        return;
    if (result == kConvertingFieldOtherType)
    {
        if (converter != nullptr)
            converter(&data, *this);
        EndTransfer();
        return;
    }
    if (!ReadArrayElements(data, 1))
        data.clear();
    EndTransfer();
}
