#pragma once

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
