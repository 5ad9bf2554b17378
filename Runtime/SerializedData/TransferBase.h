#pragma once

#include <algorithm>
#include <type_traits>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/TransferFlags.h"

// What every stream serializer shares: its flag word and a user-data word. A transfer function
// asks the serializer which way it runs through the constant queries, which each serializer
// hides with its own answer.
class TransferBase
{
public:
    TransferFlags GetFlags() const { return m_Flags; }
    // References travel as (file id, path id) instead of instance ids.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kTransferReadWriteFromSerializedFile) != 0; }
    bool IsThreadedLoad() const { return (m_Flags & kTransferThreadedLoad) != 0; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsTypeTreeBuild() { return false; }
    static constexpr bool IsConvertingRead() { return false; }
    bool ConvertEndianess() const { return (m_Flags & kTransferSwapEndianness) != 0; }

protected:
    explicit TransferBase(TransferFlags flags) : m_Flags(flags), m_UserData(nullptr) {}

    TransferFlags m_Flags;
    void* m_UserData;  // null unless the caller sets one
};

// How a field is visited: a basic value is bytes, a string and a dynamic array have their own
// layout, anything else contributes its own fields through its Transfer template.
template<class T>
inline constexpr bool kIsBasicTransferType = std::is_arithmetic_v<T>;

template<class T>
inline constexpr bool kIsStringTransferType = std::is_same_v<T, core::string>;

template<class T>
struct IsDynamicArrayTransferType : std::false_type {};
template<class T, size_t Alignment>
struct IsDynamicArrayTransferType<dynamic_array<T, Alignment> > : std::true_type {};

// Reads count elements into data one by one. A corrupt count can still claim one element per
// remaining byte, and an element in memory is often far larger than its smallest stored form,
// so elements are added as they are read, from a bounded first block, and reading stops once
// the reader finds the data out of range; data then holds what was read. Elements already in
// data are read into in place.
template<class Reader, class T, size_t Alignment>
void ReadArrayElementsAsStored(Reader& reader, dynamic_array<T, Alignment>& data, size_t count)
{
    constexpr size_t kFirstBlockBytes = 64 * 1024;
    if (count < data.size())
        data.resize_initialized(count);
    else
        data.reserve(std::min(count, std::max<size_t>(data.size(), kFirstBlockBytes / sizeof(T))));
    size_t index = 0;
    for (; index < count && !reader.IsOutOfRange(); ++index)
    {
        if (index == data.size())
        {
            data.emplace_back();
            if (index == data.size())
                break;
        }
        reader.Transfer(data[index], "data");
    }
    if (index < data.size())
        data.resize_initialized(index);
}
