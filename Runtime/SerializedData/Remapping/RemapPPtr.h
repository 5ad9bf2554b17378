#pragma once

#include "Runtime/SerializedData/Remapping/GenerateIDFunctor.h"
#include "Runtime/SerializedData/TransferBase.h"

struct StreamingInfo;

// Visits every object reference of a record and passes it through a GenerateIDFunctor. With
// write-back on, each reference takes the functor's result (kept only when the object it names
// fits the reference's class). Plain values, strings and arrays of plain values are skipped.
class RemapPPtr : public TransferBase
{
public:
    RemapPPtr(TransferFlags flags, bool writeBack, GenerateIDFunctor& functor);

    static constexpr bool IsRemapPPtrTransfer() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    // The object itself: its fields in place, no header.
    template<class T>
    void TransferRoot(T& data, const char*) { data.Transfer(*this); }

    void Align() {}
    void SetVersion(int32_t) {}
    void TransferTypeless(uint32_t*, const char*, int32_t = 0) {}
    void TransferTypelessData(uint32_t, const void*) {}
    void TransferStreamingInfo(const char*, StreamingInfo&) {}

    // The pushed flags combine with those in force; pop restores the previous ones.
    void PushMetaFlag(int32_t flags);
    void PopMetaFlag();
    int32_t GetMetaFlags() const { return m_MetaFlags; }

    bool IsWritingBack() const { return m_WriteBack != 0; }
    InstanceID GenerateInstanceID(InstanceID id) { return m_Functor->GenerateInstanceID(id, m_MetaFlags); }

private:
    GenerateIDFunctor* m_Functor;
    dynamic_array<int32_t> m_MetaFlagStack;  // never empty: 0 at the bottom
    int32_t m_MetaFlags;                      // the top of the stack
    uint8_t m_WriteBack;
};

template<class T>
void RemapPPtr::Transfer(T& data, const char*, int32_t metaFlags)
{
    if constexpr (kIsBasicTransferType<T> || kIsStringTransferType<T>)
    {
        return;
    }
    else if constexpr (IsDynamicArrayTransferType<T>::value)
    {
        typedef typename std::remove_reference_t<decltype(data[0])> Element;
        if constexpr (!kIsBasicTransferType<Element> && !kIsStringTransferType<Element>)
        {
            PushMetaFlag(metaFlags);
            for (Element& element : data)
                Transfer(element, "data");
            PopMetaFlag();
        }
    }
    else
    {
        PushMetaFlag(metaFlags);
        data.Transfer(*this);
        PopMetaFlag();
    }
}
