#pragma once
// The plug-in properties the engine collected for an audio source or the listener: the same five
// internal calls on either class, each resolved by its own signature.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/ValueTypes.h"

namespace VorelEngine
{
struct AudioExtensionProperties
{
    // The owner class's five signatures, in the order of the members below.
    explicit constexpr AudioExtensionProperties(const char* const (&signatures)[5]) : m_Signatures(signatures) {}

    int32_t GetNumExtensionProperties(OrvaneObject* owner);
    // The extension and property names of property index, read through a zeroed local.
    PropertyName ReadExtensionName(OrvaneObject* owner, int32_t index);
    PropertyName ReadExtensionPropertyName(OrvaneObject* owner, int32_t index);
    float ReadExtensionPropertyValue(OrvaneObject* owner, int32_t index);
    // Drops the collected properties of that extension.
    void ClearExtensionProperties(OrvaneObject* owner, PropertyName extensionName);

private:
    const char* const (&m_Signatures)[5];
    int32_t (*m_Count)(OrvaneObject*) = nullptr;
    void (*m_ReadExtensionName)(OrvaneObject*, int32_t, PropertyName*) = nullptr;
    void (*m_ReadPropertyName)(OrvaneObject*, int32_t, PropertyName*) = nullptr;
    float (*m_ReadValue)(OrvaneObject*, int32_t) = nullptr;
    void (*m_Clear)(OrvaneObject*, PropertyName*) = nullptr;
};
}
