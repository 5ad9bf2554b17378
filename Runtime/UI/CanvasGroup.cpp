/*
 * Holds alpha and interaction flags for a UI subtree and announces changes that may affect it.
 * SetAlpha, loading and hierarchy messages end in NotifyGroupChanged, which broadcasts
 * kCanvasGroupChanged from the group's transform downward. No combined alpha is stored on a group:
 * GroupAlphaProduct works it out on request by walking upward through the parents. The hierarchy
 * callbacks exist only once InitializeClass has run, which RegisterCanvasGroupType arranges
 * through the class callbacks.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

TypeRecord UI::CanvasGroup::s_TypeRecord {};

namespace
{
// Re-parenting may change which groups lie above a subtree.
void NotifyOnHierarchyChange(void* receiver, int32_t, MessageData&)
{
    UI::CanvasGroup& group = *static_cast<UI::CanvasGroup*>(receiver);
    if (group.GetEnabled())
        group.NotifyGroupChanged();
}
}

namespace UI
{
template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)

void CanvasGroup::SetAlpha(float alpha)
{
    // The raw request is compared before clamping: with 1 stored, a request of 1.5 passes this
    // test, stores 1 again and still broadcasts.
    if (alpha == m_Alpha)
        return;
    m_Alpha = Clamp01(alpha);
    if (GetEnabled())
        NotifyGroupChanged();
}

void CanvasGroup::NotifyGroupChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessage(kCanvasGroupChanged, data);
}

void CanvasGroup::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Only a mode with both bits 1 and 4 set skips the broadcast; mode 1 or mode 4 alone still
    // sends it.
    if ((mode & 5) != 5)
        NotifyGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Transfer writes m_Alpha directly, without SetAlpha's clamp, so the 0..1 range is restored
    // here.
    m_Alpha = Clamp01(m_Alpha);
}

void CanvasGroup::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(&s_TypeRecord, kTransformParentChanged, NotifyOnHierarchyChange, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kTransformChildrenChanged, NotifyOnHierarchyChange, nullptr);
}

float GroupAlphaProduct(const Transform& transform, const Transform* stop, float inherited)
{
    float product = 1.0f;
    for (const Transform* current = &transform; current != nullptr && current != stop; current = current->GetParent())
    {
        const GameObject* gameObject = current->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        for (uint32_t index = 0; index < gameObject->GetComponentCount(); ++index)
        {
            Component& component = gameObject->GetComponentAtIndex(index);
            if (!component.IsDerivedFrom(&CanvasGroup::s_TypeRecord))
                continue;
            const CanvasGroup& group = static_cast<const CanvasGroup&>(component);
            if (!group.GetEnabled())
                continue;
            product *= group.GetAlpha();
            // Groups later on the same object are skipped too, not just those on its ancestors.
            if (group.GetIgnoreParentGroups())
                return product;
        }
    }
    return product * inherited;
}
}

void RegisterCanvasGroupType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = UI::CanvasGroup::InitializeClass;
    RegisterObjectClass<UI::CanvasGroup>({ "CanvasGroup", "UI", "UI", 225, kConcreteClass }, callbacks);
}
