#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/SerializedData/PersistentManager.h"

class Object;
struct TypeRecord;

// The persistent identifiers of an object as the file being written refers to it; {0, 0} for
// id 0, for objects of no file and before the persistent manager exists.
LocalObjectReference InstanceIDToLocalIdentifier(InstanceID id);
// The instance id of a stored reference; 0 for a null reference or without a persistent manager.
InstanceID LocalIdentifierToInstanceID(const LocalObjectReference& local);

// The object of id when it is of type or a subclass of it (read from its file when needed, on a
// loading thread when threaded is set), else null.
Object* ResolveTypedReference(InstanceID id, const TypeRecord* type, bool threaded);

// Writes "PPtr<" + className + ">" into storage (truncated to capacity) and returns it.
const char* FormatPPtrTypeString(char* storage, size_t capacity, const char* className);

// A reference to an engine object, held as its instance id (0 is null). Dereferencing looks the
// object up on each use and gives null when the object is gone or is not a T. Its stored form
// is "m_FileID" (i32) and "m_PathID" (i64): the file and local ids when the serializer's flags
// ask for file references, else the instance id and 0.
template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(InstanceID id) : m_InstanceID(id) {}
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }
    bool IsNull() const { return m_InstanceID == 0; }

    operator T*() const { return static_cast<T*>(ResolveTypedReference(m_InstanceID, &T::s_TypeRecord, false)); }
    T* operator->() const { return *this; }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }

    // The type name of the field in type trees, such as "PPtr<Material>".
    static const char* GetTypeString()
    {
        static char name[96];
        static const char* formatted = FormatPPtrTypeString(name, sizeof(name), T::s_TypeRecord.className);
        return formatted;
    }

    // memberMetaFlags go to "m_FileID" and "m_PathID" only.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer, int32_t memberMetaFlags = 0);

private:
    InstanceID m_InstanceID;
};

template<class T>
template<class TransferFunction>
void PPtr<T>::Transfer(TransferFunction& transfer, int32_t memberMetaFlags)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        const InstanceID remapped = transfer.GenerateInstanceID(m_InstanceID);
        if (!transfer.IsWritingBack())
            return;
        const bool fits = ResolveTypedReference(remapped, &T::s_TypeRecord, transfer.IsThreadedLoad()) != nullptr;
        m_InstanceID = fits ? remapped : 0;
    }
    else if constexpr (TransferFunction::IsReading())
    {
        LocalObjectReference local {};
        transfer.Transfer(local.localFileID, "m_FileID", memberMetaFlags);
        transfer.Transfer(local.localPathID, "m_PathID", memberMetaFlags);
        m_InstanceID = transfer.NeedsInstanceIDRemapping() ? LocalIdentifierToInstanceID(local) : local.localFileID;
    }
    else
    {
        LocalObjectReference local { m_InstanceID, 0 };
        if (transfer.NeedsInstanceIDRemapping())
            local = InstanceIDToLocalIdentifier(m_InstanceID);
        transfer.Transfer(local.localFileID, "m_FileID", memberMetaFlags);
        transfer.Transfer(local.localPathID, "m_PathID", memberMetaFlags);
    }
}

// Transfers reference as the field name whose "m_FileID" and "m_PathID" carry memberMetaFlags
// in type trees, while the field's own node takes only what its parent passes down. Only type
// trees keep the flags; every other serializer transfers the field as usual.
template<class T, class TransferFunction>
void TransferPPtrWithMemberFlags(TransferFunction& transfer, PPtr<T>& reference, const char* name, int32_t memberMetaFlags)
{
    if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, PPtr<T>::GetTypeString(), &reference, 0);
        reference.Transfer(transfer, memberMetaFlags);
        transfer.EndTransfer();
    }
    else
    {
        transfer.Transfer(reference, name);
    }
}

// The object a reference just read or remapped by transfer names, as a dereference gives it; on
// a loading thread it is found or read through the loading path.
template<class T, class TransferFunction>
T* ResolveTransferredReference(const TransferFunction& transfer, const PPtr<T>& reference)
{
    return static_cast<T*>(ResolveTypedReference(reference.GetInstanceID(), &T::s_TypeRecord, transfer.IsThreadedLoad()));
}
