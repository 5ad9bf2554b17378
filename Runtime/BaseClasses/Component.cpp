/*
 * Gives a component its link to the owning game object and passes names and messages on to that
 * owner. While detached, SetName and SendMessage do nothing and GetName falls back to a class
 * name. CheckConsistency repairs the link from the component's side, when the owner's list lacks
 * it.
 */
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord Component::s_TypeRecord {};

void Component::SetEnabled(bool)
{
    LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__,
        "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.", GetTypeRecord()->className);
}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    // The class is looked up by runtime type index first; the object's own type record serves when
    // that finds nothing.
    const TypeRecord* type = GetTypeByRuntimeTypeIndex(GetRuntimeTypeIndex());
    return type != nullptr ? type->className : GetTypeRecord()->className;
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

void Component::CheckConsistency()
{
    // A detached component has no list to be missing from.
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) != -1)
        return;
    LogFormatted(kLogModeError, m_GameObject->GetInstanceID(), __LINE__,
        "CheckConsistency: GameObject does not reference component %s. Fixing.", GetTypeRecord()->className);
    m_GameObject->AddComponentInternal(this);
}

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kTransferSkipHierarchyReferences) != 0)
        return;
    PPtr<GameObject> gameObject(m_GameObject);
    transfer.Transfer(gameObject, "m_GameObject", kTransferMetaFlagStrongPPtr | 1);
    // Writing leaves m_GameObject alone. A remap counts as a read only when it writes changed
    // references back.
    bool resolve = TransferFunction::IsReading();
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        resolve = transfer.IsWritingBack();
    if (resolve)
        m_GameObject = ResolveTransferredReference(transfer, gameObject);
}

IMPLEMENT_OBJECT_SERIALIZE(Component)

void RegisterComponentType()
{
    RegisterObjectClass<Component>({ "Component", "Vorel", "Core", 2, kConcreteClass });
}
