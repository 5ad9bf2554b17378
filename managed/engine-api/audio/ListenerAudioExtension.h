/*
 * Declares a listener extension whose operations are dispatched by slot number, so a call on the
 * base type reaches the subclass's function.
 */
#pragma once
// The script side of the spatializer plug-in on the audio listener.
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct AudioListener;

struct ListenerAudioExtension : ScriptableObject
{
    enum : int32_t
    {
        // Numbering goes on where ScriptableObject stops. With N slots there, these take N to N+2
        // and kVirtualSlotCount becomes N+3, the first free number for a subclass. The order must
        // match the registration.
        kSlotReadExtensionProperty = ScriptableObject::kVirtualSlotCount,
        kSlotWriteExtensionProperty,
        kSlotExtensionUpdate,
        kVirtualSlotCount
    };

    AudioListener* m_AudioListener;  // the owner; may be null

    void ctor() { ScriptableObject::ctor(); }
    AudioListener* get_audioListener() { return m_AudioListener; }
    void set_audioListener(AudioListener* value) { m_AudioListener = value; }

    float ReadExtensionProperty(PropertyName propertyName) { return OrvaneCallVirtual<float>(this, kSlotReadExtensionProperty, propertyName); }
    void WriteExtensionProperty(PropertyName propertyName, float propertyValue)
    {
        OrvaneCallVirtual<void>(this, kSlotWriteExtensionProperty, propertyName, propertyValue);
    }
    void ExtensionUpdate() { OrvaneCallVirtual<void>(this, kSlotExtensionUpdate); }
};
}
