#include "Runtime/Transform/Transform.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

TypeRecord Transform::s_TypeRecord {};

namespace
{
bool RemoveChildLink(Transform& parent, const Transform* child)
{
    Transform** found = std::find(parent.m_Children.begin(), parent.m_Children.end(), child);
    if (found == parent.m_Children.end())
        return false;
    parent.m_Children.erase(found);
    return true;
}
}

void Transform::RemoveFromParentForDestroy(bool raiseEvents)
{
    Transform* parent = m_Father;
    if (parent == nullptr || !RemoveChildLink(*parent, this))
        return;
    if (!raiseEvents)
        return;
    if (GameObject* parentObject = parent->GetGameObjectPtr())
    {
        MessageData data;
        parentObject->SendMessageAny(kTransformChildrenChanged, data);
    }
}

void Transform::CleanupBeforeDestroy()
{
    // No link may outlive this transform: its parent forgets it and its children become roots.
    if (m_Father != nullptr)
        RemoveChildLink(*m_Father, this);
    for (Transform* child : m_Children)
    {
        if (child->m_Father == this)
            child->m_Father = nullptr;
    }
    m_Children.clear();
    m_Father = nullptr;
    Super::CleanupBeforeDestroy();
}

void RegisterTransformType()
{
    RegisterObjectClass<Transform>({ "Transform", "", "Core", 4, kConcreteClass });
}
