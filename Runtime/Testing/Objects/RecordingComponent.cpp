/*
 * Records the messages and lifecycle callbacks a component receives as text in one shared journal,
 * with entries separated by spaces. EnsureRegistered has to run before messages are sent, because
 * it connects the listed messages to RecordMessage; the lifecycle overrides write without it.
 * RecordMessage formats the payload, stores the entry and then lets the test react through a hook
 * or by destroying the game object. MakeGameObject and AddRecording build the scene objects such
 * tests work on.
 */
#include "Runtime/Testing/Objects/RecordingComponent.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Transform/Transform.h"

TypeRecord RecordingComponent::s_TypeRecord {};

namespace
{
Object* ProduceRecording(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<RecordingComponent>(label, label);
}

void RegisterRecordingComponentType()
{
    RegisterTestType(&RecordingComponent::s_TypeRecord, "RecordingComponent", 990711, &Component::s_TypeRecord, ProduceRecording);
}
const TestTypesAtStartUp s_RecordingComponentType(RegisterRecordingComponentType);

// The payload type decides the suffix: an int payload of 3 for label "a" gives "a:", the message
// name and "(3) ". A payload of a type not handled here, or none, leaves just label and name.
void RecordMessage(void* receiver, int32_t messageIndex, MessageData& data)
{
    RecordingComponent& component = *static_cast<RecordingComponent*>(receiver);
    std::string entry = component.m_Label + ":" + GetMessageIdentifierByIndex(messageIndex).name;
    if (data.type == &Component::s_TypeRecord)
        entry += std::string("(") + data.GetData<Component*>()->GetTypeRecord()->className + ")";
    else if (data.type != nullptr && data.type->descendantCount != 0 && data.type->IsDerivedFrom(&Component::s_TypeRecord))
    {
        // A component of a subclass (a collider) names its game object, or "null".
        const Component* parameter = static_cast<const Component*>(data.GetData<Object*>());
        // A component that exists but has no game object is also written as "null", so the entry
        // does not tell the two cases apart.
        entry += std::string("(") + (parameter != nullptr && parameter->GetGameObjectPtr() != nullptr ? parameter->GetGameObject().GetName() : "null") + ")";
    }
    else if (data.type == &GameObject::s_TypeRecord)
        entry += std::string("(") + (data.GetData<GameObject*>() != nullptr ? data.GetData<GameObject*>()->GetName() : "null") + ")";
    else if (data.type == &PlainTypes::Int)
        entry += "(" + std::to_string(data.GetData<int32_t>()) + ")";
    // The payload and the entry are stored before the hook runs, so the hook can already read
    // both.
    RecordingComponent::LastMessageData() = data;
    RecordingComponent::Journal() += entry + " ";
    if (component.m_OnMessage != nullptr)
        component.m_OnMessage(component);
    // This stays the last step: destroying the game object destroys its components too, so
    // `component` must not be used afterwards. The pointer is tested after the hook, which may
    // have changed it.
    if (component.m_DestroyGameObjectOnMessage && component.GetGameObjectPtr() != nullptr)
        DestroyObjectImmediate(component.GetGameObjectPtr());
}
}

MessageData& RecordingComponent::LastMessageData()
{
    static MessageData s_Data;
    return s_Data;
}

std::string& RecordingComponent::Journal()
{
    // One string for all instances, kept between tests; a test that compares the whole journal has
    // to clear it first.
    static std::string s_Journal;
    return s_Journal;
}

void RecordingComponent::Deactivate(int32_t)
{
    Journal() += m_Label + ":deactivate ";
}

void RecordingComponent::WillDestroyComponent()
{
    Journal() += m_Label + ":destroy ";
}

void RecordingComponent::AwakeFromLoad(int32_t mode)
{
    // The mode follows the word directly: label "a" with mode 3 gives "a:awake3 ".
    Journal() += m_Label + ":awake" + std::to_string(mode) + " ";
}

void RecordingComponent::EnsureRegistered()
{
    // Later calls return at once, so the callbacks are registered a single time per process
    // however many tests ask for them.
    static bool s_HandlersRegistered = false;
    if (s_HandlersRegistered)
        return;
    s_HandlersRegistered = true;
    MessageHandler& handler = GetMessageHandler();
    // A message missing from this list never reaches RecordMessage through this registration, so a
    // test that needs another one must have it added here.
    for (const MessageIdentifier* message : { &kLayersChanged, &kDidAddComponent, &kDidRemoveComponent, &kTransformChildrenChanged, &kDidVelocityChange,
             &kControllerColliderHit, &kTriggerEnter, &kTriggerStay, &kTriggerExit, &kCollisionEnter, &kCollisionStay, &kCollisionExit, &kJointBreak,
             &kAnimatorMove, &kAnimatorIK, &kParticleSystemStopped, &kParticleCollision, &kParticleTrigger })
        handler.RegisterMessageCallback(&s_TypeRecord, *message, RecordMessage, nullptr);
    handler.Initialize();
}

GameObject* MakeGameObject(const char* name, GameObject* parent)
{
    // The Transform is requested by name because the linking below needs one on both objects.
    GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    if (parent == nullptr)
        return gameObject;
    Transform* child = gameObject->QueryTransform();
    Transform* father = parent->QueryTransform();
    // Linked quietly, without messages; the tree's storage is rebuilt around the new link.
    child->DestroyHierarchy();
    // Both old hierarchies are dropped before either pointer changes. The link then has to be made
    // on both sides, father and child list, before EnsureHierarchy builds the joined tree. The new
    // child becomes the last of its siblings.
    father->DestroyHierarchy();
    child->m_Father = father;
    father->m_Children.push_back(child);
    child->EnsureHierarchy();
    return gameObject;
}

RecordingComponent* AddRecording(GameObject& gameObject, const char* label)
{
    // The label is set only after the component has been added, so entries written during the
    // adding do not carry it yet.
    RecordingComponent* component = static_cast<RecordingComponent*>(AddComponentByType(gameObject, &RecordingComponent::s_TypeRecord, nullptr, nullptr));
    if (component != nullptr)
        component->m_Label = label;
    return component;
}
