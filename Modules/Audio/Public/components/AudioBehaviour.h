#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Containers/DynamicArray.h"

class Transform;

// Base of the audio components.
class AudioBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    explicit AudioBehaviour(MemLabelId label) : Behaviour(label), m_ExtensionProperties(kMemDynamicArray) {}

    // Extension properties that spatializer plug-ins keep on sources and listeners: entries of
    // (extension name, property name, value), names as interned property-name ids. Reads outside
    // 0 .. count - 1 answer 0.
    int32_t GetNumExtensionProperties() const { return static_cast<int32_t>(m_ExtensionProperties.size()); }
    int32_t ReadExtensionName(int32_t index) const;
    int32_t ReadExtensionPropertyName(int32_t index) const;
    float ReadExtensionPropertyValue(int32_t index) const;
    // Removes every entry of the extension, each replaced by the last entry.
    void ClearExtensionProperties(int32_t extensionName);
    void AppendExtensionProperty(int32_t extensionName, int32_t propertyName, float value);

protected:
    struct ExtensionProperty
    {
        int32_t extensionName;
        int32_t propertyName;
        float value;
    };

    // The game object's transform, or null.
    Transform* QueryTransform() const;
    // Whether the game object or one of its parents carries a Rigidbody, whose physics step then
    // moves it (its audio follows the fixed step).
    bool IsMovedByPhysics() const;

    dynamic_array<ExtensionProperty> m_ExtensionProperties;
};

void RegisterAudioBehaviourType();
