#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class GameObject;
class MessageIdentifier;
struct MessageData;

// A part of a game object that gives it data or behaviour. The game object talks to its
// components through the virtual operations below.
class Component : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Component, EditorExtension)
public:
    explicit Component(MemLabelId label) : EditorExtension(label) {}

    // Stored: "m_GameObject", a reference, left out when the flags skip hierarchy references.
    DECLARE_OBJECT_SERIALIZE()

    // Null while detached.
    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Only the game object's own list operations set this.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

    // Bits of the supported-messages mask this component wants.
    virtual uint32_t GetSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(uint32_t mask) { (void)mask; }
    // Called on every component when its game object starts being destroyed.
    virtual void WillDestroyComponent() {}
    // Called when the game object leaves the active hierarchy.
    virtual void Deactivate(int32_t mode) { (void)mode; }
    virtual bool CanBeEnabled() const { return false; }
    virtual bool GetEnabled() const { return true; }
    // Refused with a warning by classes that cannot be switched.
    virtual void SetEnabled(bool enabled);

    const char* GetName() const override;
    void SetName(const char* name) override;
    void CheckConsistency() override;

    // Sends to the owning game object; nothing while detached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

private:
    GameObject* m_GameObject = nullptr;
};

void RegisterComponentType();
