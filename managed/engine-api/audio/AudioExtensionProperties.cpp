/*
 * Makes five internal calls for whichever class owns the signature array given at construction.
 * Each call pairs one function pointer member, null at first, with the signature at a fixed index,
 * so the array's order is part of the contract.
 */
#include "managed/engine-api/audio/AudioExtensionProperties.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"

namespace VorelEngine
{
int32_t AudioExtensionProperties::GetNumExtensionProperties(OrvaneObject* owner)
{
    return OrvaneInternalCall(m_Count, m_Signatures[0])(owner);
}

PropertyName AudioExtensionProperties::ReadExtensionName(OrvaneObject* owner, int32_t index)
{
    // The name comes back through the pointer, so an untouched local returns zeroed.
    PropertyName name {};
    OrvaneInternalCall(m_ReadExtensionName, m_Signatures[1])(owner, index, &name);
    return name;
}

PropertyName AudioExtensionProperties::ReadExtensionPropertyName(OrvaneObject* owner, int32_t index)
{
    PropertyName name {};
    OrvaneInternalCall(m_ReadPropertyName, m_Signatures[2])(owner, index, &name);
    return name;
}

float AudioExtensionProperties::ReadExtensionPropertyValue(OrvaneObject* owner, int32_t index)
{
    return OrvaneInternalCall(m_ReadValue, m_Signatures[3])(owner, index);
}

void AudioExtensionProperties::ClearExtensionProperties(OrvaneObject* owner, PropertyName extensionName)
{
    OrvaneInternalCall(m_Clear, m_Signatures[4])(owner, &extensionName);
}
}
