#pragma once

#include <string>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"

class GameObject;

// A component of tests that writes what happens to it into one shared journal:
// "<name>:deactivate", "<name>:destroy", "<name>:awake<mode>", "<name>:<message name>"; a message
// with a component parameter adds its class in brackets, or for a collider its game object's name;
// one with a game object parameter adds that object's name.
class RecordingComponent : public Component
{
    DECLARE_OBJECT_CLASS(RecordingComponent, Component)
public:
    explicit RecordingComponent(MemLabelId label) : Component(label) {}

    void Deactivate(int32_t mode) override;
    void WillDestroyComponent() override;
    void AwakeFromLoad(int32_t mode) override;
    uint32_t GetSupportedMessages() override { return m_SupportedMessages; }

    std::string m_Label;
    // Destroys its game object when it receives a message.
    bool m_DestroyGameObjectOnMessage = false;
    // The supported-messages bits it claims; its game object must recompute its mask after a change.
    uint32_t m_SupportedMessages = 0;
    // Called after a received message is recorded; may be null.
    void (*m_OnMessage)(RecordingComponent& component) = nullptr;

    static std::string& Journal();
    // The data of the last message any recording component received.
    static MessageData& LastMessageData();
    // Registers its message handlers once per process.
    static void EnsureRegistered();
};

// A new game object with a Transform, optionally under parent.
GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr);
RecordingComponent* AddRecording(GameObject& gameObject, const char* label);
