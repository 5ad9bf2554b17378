/*
 * Keeps a behaviour's registration in step with its enabled flag and its game object's activity.
 * SetEnabled and AwakeFromLoad both end in UpdateEnabledState, which compares the wanted state
 * with m_AddedToManagers and calls the subclass's AddToManager or RemoveFromManager only when the
 * two differ. Deactivate asks for neither condition and leaves the managers whenever the behaviour
 * is registered.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord Behaviour::s_TypeRecord {};

bool Behaviour::IsGameObjectActive() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool shouldBeAdded = active && m_Enabled != 0;
    if (shouldBeAdded == (m_AddedToManagers != 0))
        return;
    m_AddedToManagers = shouldBeAdded ? 1 : 0;
    if (shouldBeAdded)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::Deactivate(int32_t)
{
    if (m_AddedToManagers == 0)
        return;
    m_AddedToManagers = 0;
    RemoveFromManager();
}

void Behaviour::CleanupBeforeDestroy()
{
    // The qualified call bypasses overrides, and it does nothing when the behaviour has already
    // left its managers.
    Behaviour::Deactivate(0);
    Super::CleanupBeforeDestroy();
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remap visits references only, and the flag is not one.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

void RegisterBehaviourType()
{
    RegisterObjectClass<Behaviour>({ "Behaviour", "", "Core", 8, kAbstractClass },
        { Behaviour::InitializeClass, nullptr, Behaviour::CleanupClass });
}
