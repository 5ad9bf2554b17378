/*
 * Gives audio components access to their transform, a test for physics-driven movement and a list
 * of extension properties. The list is read by index, with out-of-range reads giving 0, and is
 * changed by appending or by clearing one extension's entries.
 */
#include "Modules/Audio/Public/components/AudioBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"

TypeRecord AudioBehaviour::s_TypeRecord {};

Transform* AudioBehaviour::QueryTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

bool AudioBehaviour::IsMovedByPhysics() const
{
    // The walk starts at the component's own transform and goes up to the root, so a Rigidbody on
    // a parent counts too.
    for (Transform* transform = QueryTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->QueryComponentByType(&Rigidbody::s_TypeRecord) != nullptr)
            return true;
    }
    return false;
}

int32_t AudioBehaviour::ReadExtensionName(int32_t index) const
{
    return index >= 0 && index < GetNumExtensionProperties() ? m_ExtensionProperties[index].extensionName : 0;
}

int32_t AudioBehaviour::ReadExtensionPropertyName(int32_t index) const
{
    return index >= 0 && index < GetNumExtensionProperties() ? m_ExtensionProperties[index].propertyName : 0;
}

float AudioBehaviour::ReadExtensionPropertyValue(int32_t index) const
{
    return index >= 0 && index < GetNumExtensionProperties() ? m_ExtensionProperties[index].value : 0.0f;
}

void AudioBehaviour::ClearExtensionProperties(int32_t extensionName)
{
    // Each match is overwritten by the last entry and the list shortened, so order is not kept.
    // Going backwards means the moved entry has already been checked: clearing A from A, B, A pops
    // the last, keeps B, then moves B to the front, leaving B.
    for (int32_t index = GetNumExtensionProperties() - 1; index >= 0; --index)
    {
        if (m_ExtensionProperties[index].extensionName != extensionName)
            continue;
        m_ExtensionProperties[index] = m_ExtensionProperties[m_ExtensionProperties.size() - 1];
        m_ExtensionProperties.pop_back();
    }
}

void AudioBehaviour::AppendExtensionProperty(int32_t extensionName, int32_t propertyName, float value)
{
    m_ExtensionProperties.push_back(ExtensionProperty { extensionName, propertyName, value });
}

void RegisterAudioBehaviourType()
{
    RegisterObjectClass<AudioBehaviour>({ "AudioBehaviour", "", "Audio", 180, kAbstractClass });
}
