/*
 * Stores an object's name and serializes it through a temporary string, so that a read replaces
 * the shared, immutable text as a whole.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord NamedObject::s_TypeRecord {};

void NamedObject::SetName(const char* name)
{
    // Null must not reach strcmp, so it goes straight on to Set.
    if (name != nullptr && std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Set(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A name holds no references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;

    core::string name(kMemString);
    if constexpr (!TransferFunction::IsReading())
        name.assign_external(m_Name.c_str(), std::strlen(m_Name.c_str()));
    else if constexpr (TransferFunction::IsConvertingRead())
        name.assign(m_Name.c_str());  // kept when the stored data has no name
    // If the field is absent, a converting read still holds the present name here.
    transfer.Transfer(name, "m_Name");
    // A name can have any length, so the position is aligned again for the next field.
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        m_Name.Set(name.c_str(), kMemString);
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)

void RegisterNamedObjectType()
{
    RegisterObjectClass<NamedObject>({ "NamedObject", "", "Core", 130, kAbstractClass });
}
