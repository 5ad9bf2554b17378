#pragma once

#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class Component;
class GameObject;
class LoadedObjectAwakeQueue;
class MessageIdentifier;
class Transform;
struct MessageData;

// Modes of AwakeFromLoad as the object model passes them.
enum AwakeFromLoadMode : int32_t
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

// Values of a game object's activation state.
enum GameObjectActivationState : uint32_t
{
    kActivationIdle = 0,
    kActivatingWalk = 1,
    kActivatingComponents = 2,
    kDeactivatingWalk = 4,
    kDeactivatingComponents = 8,
    kActivationInProgressMask = 15,
    kBeingDestroyed = 16,
};

// Link of a game object in one of the two active-object lists; a list head has no owner.
struct GameObjectListNode
{
    GameObjectListNode* next = nullptr;
    GameObjectListNode* previous = nullptr;
    GameObject* owner = nullptr;

    bool IsInList() const { return next != nullptr; }
};

// An entity of a scene: a named, tagged holder of components. The transform is kept first in
// the component list; messages, queries and activation walk the list in order. Main thread only.
class GameObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension)
public:
    struct ComponentPair
    {
        RuntimeTypeIndex typeIndex;
        Component* component;
    };

    explicit GameObject(MemLabelId label);

    // Stored (version 6): "m_Component" (left out when the flags skip hierarchy references),
    // "m_Layer", "m_Name", "m_Tag", "m_IsActive".
    DECLARE_OBJECT_SERIALIZE()

    // Components
    uint32_t GetComponentCount() const { return static_cast<uint32_t>(m_Components.size()); }
    Component& GetComponentAtIndex(uint32_t index) const { return *m_Components[index].component; }
    RuntimeTypeIndex GetComponentTypeIndexAtIndex(uint32_t index) const { return m_Components[index].typeIndex; }
    int32_t GetComponentIndex(const Component* component) const;
    // First component of the class or derived; null when none.
    Component* QueryComponentByType(const TypeRecord* type) const;
    Component* QueryComponentExactType(const TypeRecord* type) const;
    Transform* QueryTransform() const;

    void AddComponentInternal(Component* component);
    void AddComponentAtFront(Component* component);
    // Loading: appends and links without awaking.
    void AddComponentPairNoAwake(Component* component);
    void AttachComponent(Component* component);
    void RemoveComponentAtIndex(uint32_t index);

    // Keeps exactly one transform, first; true when exactly one was there to begin with.
    bool EnsureTransform();
    void ReplaceTransform(Transform* newTransform);

    // Activation
    bool IsActive() const;
    bool IsSelfActive() const { return m_IsActive != 0; }
    void SetActive(bool active);
    void Activate();
    void Deactivate(int32_t mode);
    void SetActiveInternal(int32_t mode);
    void ActivateRecursively(int32_t mode, LoadedObjectAwakeQueue& queue);
    void SetActiveFromTransform();
    uint32_t GetActivationState() const { return m_ActivationState; }
    bool IsBeingDestroyed() const { return (m_ActivationState & kBeingDestroyed) != 0; }
    bool IsActivating() const { return (m_ActivationState & kActivationInProgressMask) != 0; }

    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    uint64_t GetCullSceneMask() const { return m_CullSceneMask; }
    int32_t GetSceneHandle() const;

    void UpdateSupportedMessages();
    void RecomputeSupportedMessages() { UpdateSupportedMessages(); }
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    bool UpdateActiveObjectLists();
    // [0] active game objects with a tag, [1] those without; null before the class initialised.
    static GameObjectListNode* GetActiveObjectLists();

    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    void CopyHeaderFrom(const GameObject& source);
    void WillDestroyGameObject();

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t flags) override;
    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CleanupBeforeDestroy() override;

    static void InitializeClass();
    static void CleanupClass();

private:
    ~GameObject() override;

    uint32_t EnsureTransformCounted();
    void MergeTransform(Transform& removed, Transform& kept, bool copyPose);
    void RemoveAndDestroyComponent(Component* component);
    void UnlinkFromActiveList();
    template<class TransferFunction>
    void TransferComponents(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferHeader(TransferFunction& transfer);

    dynamic_array<ComponentPair> m_Components;
    uint64_t m_CullSceneMask;
    uint32_t m_Layer = 0;                 // 0 to 31
    uint16_t m_Tag = 0;                   // the tag manager's numbers; 0 untagged
    uint8_t m_IsActive = 0;               // own flag
    mutable uint8_t m_IsActiveCached = 255;  // 0 or 1; 255 unknown
    uint8_t m_ActivationChanged = 0;      // during an activation walk: the walk changes its activity
    uint32_t m_ActivationState = kActivationIdle;
    uint32_t m_SupportedMessages = 0;
    ConstantString m_Name;
    GameObjectListNode m_ActiveListNode;
};

void RegisterGameObjectType();
