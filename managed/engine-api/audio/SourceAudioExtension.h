#pragma once
// The script side of a spatializer or ambisonic-decoder plug-in on one audio source. Subclasses
// override the five operations; the extension manager keeps the playing ones in its active list.
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct AudioSource;

struct SourceAudioExtension : ScriptableObject
{
    enum : int32_t
    {
        kSlotReadExtensionProperty = ScriptableObject::kVirtualSlotCount,
        kSlotWriteExtensionProperty,
        kSlotPlay,
        kSlotStop,
        kSlotExtensionUpdate,
        kVirtualSlotCount
    };

    AudioSource* m_AudioSource;  // the owner; may be null
    int32_t m_UpdateIndex;       // position in the manager's active list; -1 when not in it

    void ctor();
    AudioSource* get_audioSource() { return m_AudioSource; }
    void set_audioSource(AudioSource* value) { m_AudioSource = value; }

    float ReadExtensionProperty(PropertyName propertyName) { return OrvaneCallVirtual<float>(this, kSlotReadExtensionProperty, propertyName); }
    void WriteExtensionProperty(PropertyName propertyName, float propertyValue)
    {
        OrvaneCallVirtual<void>(this, kSlotWriteExtensionProperty, propertyName, propertyValue);
    }
    void Play() { OrvaneCallVirtual<void>(this, kSlotPlay); }
    void Stop() { OrvaneCallVirtual<void>(this, kSlotStop); }
    void ExtensionUpdate() { OrvaneCallVirtual<void>(this, kSlotExtensionUpdate); }
    // Stops the extension, takes it out of the active list and off its owner.
    void Shutdown();
};
}
