/*
 * Holds a game object's ordered component list, its activity, layer, tag and name, and their
 * stored form. Adding or removing a component changes the pair list and the component's owner
 * pointer together. Activity follows from the object's own flag and its parents, is cached, and is
 * spread by a walk over the children that deactivates components at once but queues awakenings
 * until the walk is over. Active objects are linked into one of two circular lists, chosen by tag.
 * After loading, CheckConsistency cleans the pair list and then checks the transforms.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObjectWalk.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/SceneStructureVersion.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

TypeRecord GameObject::s_TypeRecord {};

namespace
{
enum : uint64_t { kDefaultCullSceneMask = 0x8000000000000000ull };

// Index 0 heads the list of tagged objects and index 1 that of untagged ones;
// UpdateActiveObjectLists makes the choice.
struct ActiveObjectLists
{
    GameObjectListNode heads[2];  // circular; an empty list's head points at itself
};

ActiveObjectLists* s_ActiveObjectLists = nullptr;

// Adding N to the ring head, A, B gives head, N, A, B. head.next is overwritten last because the
// lines before it still need the old first node. In an empty ring that node is the head itself.
void LinkAtFront(GameObjectListNode& head, GameObjectListNode& node)
{
    node.previous = &head;
    node.next = head.next;
    head.next->previous = &node;
    head.next = &node;
}

void Unlink(GameObjectListNode& node)
{
    // A node outside any list is passed over, so callers can unlink without asking first. The null
    // links set below put the node back into that state.
    if (!node.IsInList())
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.next = nullptr;
    node.previous = nullptr;
}

void SendWithoutParameter(GameObject& gameObject, const MessageIdentifier& message)
{
    MessageData data;
    gameObject.SendMessageAny(message, data);
}

const char* ClassNameOfIndex(RuntimeTypeIndex index)
{
    const TypeRecord* type = GetTypeByRuntimeTypeIndex(index);
    return type != nullptr ? type->className : "";
}

bool HasChild(const Transform& parent, const Transform* child)
{
    return std::find(parent.m_Children.begin(), parent.m_Children.end(), child) != parent.m_Children.end();
}

void ReplaceChildLink(Transform& parent, const Transform* oldChild, Transform* newChild)
{
    std::replace(parent.m_Children.begin(), parent.m_Children.end(), const_cast<Transform*>(oldChild), newChild);
}

// Puts replacement where old stands in its scene's root list; nothing when old is no scene root.
void TakeOverSceneRoot(Transform& old, Transform& replacement)
{
    TransformSceneRootNode& node = old.m_SceneRootNode;
    if (node.previous == nullptr)
        return;
    // Removed before the neighbours are read, so the links taken below are right even when the
    // replacement stood directly next to the old root.
    VorelScene::RemoveRoot(replacement);
    TransformSceneRootNode& taken = replacement.m_SceneRootNode;
    taken.previous = node.previous;
    taken.next = node.next;
    taken.owner = &replacement;
    node.previous->next = &taken;
    node.next->previous = &taken;
    node.previous = node.next = nullptr;
    replacement.m_Scene = old.m_Scene;
    old.m_Scene = nullptr;
}

// Copies the serialized local pose; both transforms are outside any hierarchy.
void TakeOverLocalPose(const Transform& from, Transform& to)
{
    to.m_LocalPosition = from.m_LocalPosition;
    to.m_LocalRotation = from.m_LocalRotation;
    to.m_LocalScale = from.m_LocalScale;
}

// Moves the children of from that are not yet children of to under to, in order.
void MoveChildren(Transform& from, Transform& to)
{
    for (Transform* child : from.m_Children)
    {
        // When one transform is a child of the other, it must not become its own child. Children
        // already listed under to keep their place.
        if (child == nullptr || child == &to || HasChild(to, child))
            continue;
        child->m_Father = &to;
        to.m_Children.push_back(child);
    }
    from.m_Children.clear();
}
}

GameObject::GameObject(MemLabelId label)
    : EditorExtension(label)
    , m_Components(label)
    , m_CullSceneMask(kDefaultCullSceneMask)
{
    m_ActiveListNode.owner = this;
}

GameObject::~GameObject()
{
    // After CleanupBeforeDestroy this does nothing. For an object freed without it, this keeps its
    // list neighbours from pointing at dead memory.
    UnlinkFromActiveList();
}

void GameObject::InitializeClass()
{
    if (s_ActiveObjectLists != nullptr)
        return;
    s_ActiveObjectLists = NewObjectWithLabel<ActiveObjectLists>(kMemBaseObject);
    for (GameObjectListNode& head : s_ActiveObjectLists->heads)
        head.next = head.previous = &head;
}

void GameObject::CleanupClass()
{
    if (s_ActiveObjectLists == nullptr)
        return;
    for (GameObjectListNode& head : s_ActiveObjectLists->heads)
    {
        // The nodes are taken out before the heads are freed, since a game object that lives on
        // would otherwise write to freed heads when it unlinks itself.
        while (head.next != &head)
            Unlink(*head.next);
    }
    DeleteObjectWithLabel(s_ActiveObjectLists, kMemBaseObject);
    s_ActiveObjectLists = nullptr;
}

GameObjectListNode* GameObject::GetActiveObjectLists()
{
    return s_ActiveObjectLists != nullptr ? s_ActiveObjectLists->heads : nullptr;
}

void GameObject::UnlinkFromActiveList()
{
    Unlink(m_ActiveListNode);
}

void GameObject::CleanupBeforeDestroy()
{
    UnlinkFromActiveList();
    Super::CleanupBeforeDestroy();
}

// Components

int32_t GameObject::GetComponentIndex(const Component* component) const
{
    // A null argument finds the first empty slot, which a failed load can leave in the list until
    // CheckConsistency removes it.
    for (uint32_t i = 0; i < m_Components.size(); ++i)
    {
        if (m_Components[i].component == component)
            return static_cast<int32_t>(i);
    }
    return -1;
}

Component* GameObject::QueryComponentByType(const TypeRecord* type) const
{
    for (const ComponentPair& pair : m_Components)
    {
        // One comparison covers a type and its descendants, whose runtime indices follow one
        // another. With index 10 and a descendantCount of 3, pairs with 10, 11 and 12 match and 13
        // does not. Turning away lower indices relies on the subtraction being unsigned.
        if (pair.typeIndex - type->runtimeTypeIndex < type->descendantCount)
            return pair.component;
    }
    return nullptr;
}

Component* GameObject::QueryComponentExactType(const TypeRecord* type) const
{
    for (const ComponentPair& pair : m_Components)
    {
        if (pair.typeIndex == type->runtimeTypeIndex)
            return pair.component;
    }
    return nullptr;
}

Transform* GameObject::QueryTransform() const
{
    return static_cast<Transform*>(QueryComponentByType(&Transform::s_TypeRecord));
}

// Expects the component to be in the list already, because the message mask is built from the
// list. The awakening comes last as it may depend on the owner: Behaviour::AwakeFromLoad registers
// only when its game object is active.
void GameObject::AttachComponent(Component* component)
{
    component->SetGameObjectInternal(this);
    component->SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

void GameObject::AddComponentInternal(Component* component)
{
    MarkSceneStructureChanged();
    m_Components.push_back({ component->GetRuntimeTypeIndex(), component });
    AttachComponent(component);
}

void GameObject::AddComponentAtFront(Component* component)
{
    MarkSceneStructureChanged();
    m_Components.insert(m_Components.begin(), { component->GetRuntimeTypeIndex(), component });
    AttachComponent(component);
}

// Sets only the pair and the owner. Hide flags, message mask and awakening are left for later;
// GameObject::AwakeFromLoad rebuilds the mask.
void GameObject::AddComponentPairNoAwake(Component* component)
{
    MarkSceneStructureChanged();
    m_Components.push_back({ component->GetRuntimeTypeIndex(), component });
    component->SetGameObjectInternal(this);
}

// Detaches without destroying, so the caller still has to dispose of the component or attach it
// elsewhere. An index past the end is ignored.
void GameObject::RemoveComponentAtIndex(uint32_t index)
{
    if (index >= m_Components.size())
        return;
    MarkSceneStructureChanged();
    Component* component = m_Components[index].component;
    m_Components.erase(m_Components.begin() + index);
    if (component != nullptr)
    {
        component->SetGameObjectInternal(nullptr);
        // The component has left the list by now, so it does not receive this message itself; the
        // remaining ones find it in the data.
        MessageData data;
        data.SetData(component, &Component::s_TypeRecord);
        SendMessageAny(kDidRemoveComponent, data);
    }
    UpdateSupportedMessages();
}

// Serves the merging of transforms. Unlike RemoveComponentAtIndex it sends no kDidRemoveComponent,
// and the component is gone afterwards.
void GameObject::RemoveAndDestroyComponent(Component* component)
{
    const int32_t index = GetComponentIndex(component);
    if (index >= 0)
        m_Components.erase(m_Components.begin() + index);
    component->SetGameObjectInternal(nullptr);
    Object::DestroySingleObject(component);
}

// Transforms

void GameObject::MergeTransform(Transform& removed, Transform& kept, bool copyPose)
{
    // The tree's storage is rebuilt around the new links.
    const bool hadHierarchy = removed.HasHierarchy() || kept.HasHierarchy();
    removed.DestroyHierarchy();
    kept.DestroyHierarchy();
    TakeOverSceneRoot(removed, kept);
    if (copyPose)
    {
        TakeOverLocalPose(removed, kept);
        if (kept.IsDerivedFrom(&UI::RectTransform::s_TypeRecord))
            static_cast<UI::RectTransform&>(kept).SyncAnchoredPositionFromLocalPosition(false);
    }
    // The kept transform takes the removed one's place under its parent when it has none.
    if (kept.m_Father == nullptr && removed.m_Father != nullptr && !HasChild(*removed.m_Father, &kept))
    {
        kept.m_Father = removed.m_Father;
        ReplaceChildLink(*removed.m_Father, &removed, &kept);
        removed.m_Father = nullptr;
    }
    MoveChildren(removed, kept);
    // Tree storage comes back only if one of the two had it, and only now that the parent and
    // child links are final.
    if (hadHierarchy)
        kept.EnsureHierarchy();
}

// Aims at one transform in slot 0 and returns how many were found on the way: 0 when one had to be
// added, 1 in the usual case, more after a merge. A persistent object is not merged, and its count
// stops at 2.
uint32_t GameObject::EnsureTransformCounted()
{
    Transform* kept = nullptr;
    uint32_t found = 0;
    bool merged = false;
    for (uint32_t i = 0; i < m_Components.size();)
    {
        Component* component = m_Components[i].component;
        if (component == nullptr || !component->IsDerivedFrom(&Transform::s_TypeRecord))
        {
            ++i;
            continue;
        }
        ++found;
        Transform* transform = static_cast<Transform*>(component);
        if (kept == nullptr)
        {
            kept = transform;
            ++i;
            continue;
        }
        if (IsPersistent())
            return found;
        // With a plain A, a rect B and a plain C in the list, B replaces A and takes its pose; C
        // is then folded into B without touching the pose, because merged is set by then. Between
        // two transforms of one class, the first keeps its own pose.
        const bool sameClass = transform->GetTypeRecord() == kept->GetTypeRecord();
        if (sameClass || merged || kept->IsDerivedFrom(&UI::RectTransform::s_TypeRecord))
        {
            // A plain transform merged into a rect transform hands over its pose.
            MergeTransform(*transform, *kept, !sameClass && !merged);
            RemoveAndDestroyComponent(transform);
        }
        else
        {
            // The rect transform wins over a plain one and takes its pose.
            MergeTransform(*kept, *transform, true);
            RemoveAndDestroyComponent(kept);
            kept = transform;
        }
        // The index is not advanced. Either the entry at i was removed or the old kept one before
        // it, and in both cases the next entry to look at has moved to i.
        merged = true;
    }

    if (kept == nullptr)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Transform component could not be found on game object. Adding one!");
        kept = static_cast<Transform*>(AddComponentUnchecked(*this, &Transform::s_TypeRecord));
        if (kept == nullptr)
            return found;
    }

    const int32_t index = GetComponentIndex(kept);
    if (index > 0)
    {
        const ComponentPair pair = m_Components[index];
        m_Components.erase(m_Components.begin() + index);
        m_Components.insert(m_Components.begin(), pair);
    }
    return found;
}

bool GameObject::EnsureTransform()
{
    return EnsureTransformCounted() == 1;
}

// Puts the new transform where the old one was: under its parent, above its children, among the
// scene roots and in slot 0. A parent's children X, old, Y become X, new, Y, so sibling order is
// kept. The new transform must not be in the component list yet, or it would be listed twice.
void GameObject::ReplaceTransform(Transform* newTransform)
{
    MarkSceneStructureChanged();
    Transform* old = QueryTransform();
    if (old == nullptr || newTransform == nullptr || old == newTransform)
        return;
    // The new transform's tree storage is rebuilt when it is attached.
    old->DestroyHierarchy();
    newTransform->DestroyHierarchy();
    if (old->m_Father != nullptr)
    {
        newTransform->m_Father = old->m_Father;
        ReplaceChildLink(*old->m_Father, old, newTransform);
        old->m_Father = nullptr;
    }
    MoveChildren(*old, *newTransform);
    TakeOverSceneRoot(*old, *newTransform);
    TakeOverLocalPose(*old, *newTransform);
    // A rect transform keeps the taken-over position by deriving its anchored position from it.
    if (newTransform->IsDerivedFrom(&UI::RectTransform::s_TypeRecord))
        static_cast<UI::RectTransform*>(newTransform)->SyncAnchoredPositionFromLocalPosition(false);

    const int32_t index = GetComponentIndex(old);
    m_Components[index] = { newTransform->GetRuntimeTypeIndex(), newTransform };
    if (index != 0)
    {
        const ComponentPair pair = m_Components[index];
        m_Components.erase(m_Components.begin() + index);
        m_Components.insert(m_Components.begin(), pair);
    }
    // The list already holds the new transform, so it has no pointer to the old one when that is
    // destroyed. The awakening comes last and sees the final parent and children.
    old->SetGameObjectInternal(nullptr);
    Object::DestroySingleObject(old);
    AttachComponent(newTransform);
}

namespace
{
// Moved by any thread that builds a game object, the loading thread's reads among them; it only
// tells that something changed, so it orders nothing else.
std::atomic<uint64_t> s_SceneStructureVersion { 0 };
}

uint64_t GetSceneStructureVersion()
{
    return s_SceneStructureVersion.load(std::memory_order_relaxed);
}

void MarkSceneStructureChanged()
{
    s_SceneStructureVersion.fetch_add(1, std::memory_order_relaxed);
}

// Activation

bool GameObject::IsActive() const
{
    // 255 means the answer is not worked out; 0 and 1 are cached answers. A change to the flag or
    // the parent must therefore be followed by a walk or by setting 255 again.
    if (m_IsActiveCached != 255)
        return m_IsActiveCached != 0;
    // A persistent object is inactive whatever its flag says. For others the parent counts too, so
    // a child with its flag set under an inactive parent is inactive. Each ancestor asked caches
    // its own answer as well.
    bool result = m_IsActive != 0 && !IsPersistent();
    if (result)
    {
        Transform* transform = QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        if (parentObject != nullptr)
            result = parentObject->IsActive();
    }
    m_IsActiveCached = result ? 1 : 0;
    return result;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::Activate()
{
    // Asking also fills the cache, which the walk compares with the new state. Under an inactive
    // parent it finds 0 before and 0 after, so only the flag changes and no component is told.
    if (IsActive())
        return;
    if (IsBeingDestroyed())
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "GameObjects can not be made active when they are being destroyed.");
        return;
    }
    m_IsActive = 1;
    SetActiveInternal(0);
}

void GameObject::Deactivate(int32_t mode)
{
    // Asked before the flag is cleared, so the walk later finds 1 in the cache and 0 as the new
    // state. An object already inactive just stores the flag.
    const bool wasActive = IsActive();
    m_IsActive = 0;
    if (wasActive)
        SetActiveInternal(mode);
}

void GameObject::SetActiveInternal(int32_t mode)
{
    // Components of activated objects are collected here and awakened after the walk, when the
    // activity of the whole subtree is settled.
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    ActivateRecursively(mode, queue);
    queue.AwakeFromLoad(kActivateAwakeFromLoad);
}

void GameObject::ActivateRecursively(int32_t mode, LoadedObjectAwakeQueue& queue)
{
    MarkSceneStructureChanged();
    // Children are walked before their parent's components; each object keeps whether it
    // changed in its walk state until it is left.
    WalkGameObjectHierarchy(*this,
        [](GameObject& object) {
            // Any state but idle means that a walk is still at this object or that it is being
            // destroyed. A component that switches its game object back on from within its own
            // Deactivate ends up here.
            if (object.m_ActivationState != kActivationIdle)
            {
                LogFormatted(kLogModeError, object.GetInstanceID(), __LINE__, "GameObject is already being activated or deactivated.");
                return false;
            }
            // A parent is entered before its children and has its new answer cached by then, so
            // asking it is cheap and correct. An old value of 255 counts as a change, so such an
            // object always has its components informed.
            const uint8_t oldCache = object.m_IsActiveCached;
            object.m_IsActiveCached = 255;
            const bool now = object.IsActive();
            const bool changed = oldCache == 255 || (oldCache != 0) != now;
            object.m_ActivationState = now ? kActivatingWalk : kDeactivatingWalk;
            object.m_ActivationChanged = changed;
            return true;
        },
        [mode, &queue](GameObject& object) {
            const bool now = object.m_ActivationState == kActivatingWalk;
            if (object.m_ActivationChanged)
            {
                object.m_ActivationState = now ? kActivatingComponents : kDeactivatingComponents;
                // The size is read again on each pass, because Deactivate runs subclass code that
                // may change the list.
                for (uint32_t i = 0; i < object.m_Components.size(); ++i)
                {
                    Component* component = object.m_Components[i].component;
                    if (component == nullptr)
                        continue;
                    if (now)
                    {
                        component->SetGameObjectInternal(&object);
                        queue.Add(*component);
                    }
                    else
                        component->Deactivate(mode);
                }
                if (now)
                    object.UpdateActiveObjectLists();
                else
                    object.UnlinkFromActiveList();
            }
            object.m_ActivationState = kActivationIdle;
        });
}

void GameObject::SetActiveFromTransform()
{
    // With nothing cached there is no old state to correct; the next IsActive works the answer out
    // under the new parent.
    if (m_IsActiveCached != 255)
        SetActiveInternal(0);
}

bool GameObject::UpdateActiveObjectLists()
{
    // Taken out even when already linked, so that a new tag moves the object. When an active
    // object's tag goes from 0 to 5, it leaves list 1 and enters list 0.
    UnlinkFromActiveList();
    const bool active = IsActive();
    if (active && s_ActiveObjectLists != nullptr)
        LinkAtFront(s_ActiveObjectLists->heads[m_Tag != 0 ? 0 : 1], m_ActiveListNode);
    return active;
}

// Layer, tag, name, flags

void GameObject::SetLayer(uint32_t layer)
{
    if (layer >= 32)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    SendWithoutParameter(*this, kLayersChanged);
}

void GameObject::SetTag(uint16_t tag)
{
    // Stored first, since both the choice of list and the receivers of the message read the new
    // tag.
    m_Tag = tag;
    UpdateActiveObjectLists();
    SendWithoutParameter(*this, kLayersChanged);
}

void GameObject::SetName(const char* name)
{
    m_Name.Set(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags)
{
    Super::SetHideFlags(flags);
    for (const ComponentPair& pair : m_Components)
    {
        if (pair.component != nullptr)
            pair.component->SetHideFlags(flags);
    }
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
    m_CullSceneMask = kDefaultCullSceneMask;
}

int32_t GameObject::GetSceneHandle() const
{
    const VorelScene* scene = GetSceneManager().GetActiveScene();
    return scene != nullptr ? scene->handle : -1;
}

void GameObject::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // The flag may have just been read from the data, so an answer cached earlier no longer
    // counts. UpdateActiveObjectLists below asks again.
    if (mode == kDidLoadFromDisk)
        m_IsActiveCached = 255;
    UpdateSupportedMessages();
    UpdateActiveObjectLists();
}

void GameObject::CopyHeaderFrom(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    // The copied flag makes any cached answer stale. The name below shares the source's text by
    // reference count instead of copying it.
    m_IsActiveCached = 255;
    m_Name.Assign(source.m_Name);
}

void GameObject::WillDestroyGameObject()
{
    // Set before any component is told. From here on ActivateRecursively refuses this object,
    // because its state is no longer idle.
    m_ActivationState = kBeingDestroyed;
    for (uint32_t i = 0; i < m_Components.size(); ++i)
    {
        if (Component* component = m_Components[i].component)
            component->WillDestroyComponent();
    }
}

// Messages

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    // Cleared first, so an object being destroyed keeps an empty mask and informs nobody.
    // Otherwise component masks of 1 and 4 give 5, and the components hear of it only when the
    // result differs from the old mask.
    m_SupportedMessages = 0;
    if (IsBeingDestroyed())
        return;
    uint32_t mask = 0;
    for (const ComponentPair& pair : m_Components)
    {
        if (pair.component != nullptr)
            mask |= pair.component->GetSupportedMessages();
    }
    m_SupportedMessages = mask;
    if (mask == old)
        return;
    for (uint32_t i = 0; i < m_Components.size(); ++i)
    {
        if (Component* component = m_Components[i].component)
            component->SupportedMessagesDidChange(mask);
    }
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if ((GetCallbackRestrictions() & 4) != 0)
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate");

    const ScriptingGCHandle& handle = GetManagedHandle();
    ScriptingObjectPtr wrapper = nullptr;
    if (handle.handle != -1)
        wrapper = handle.weakness == kGCHandleStrong ? handle.cachedTarget : GetScriptingGCHandleTarget(handle);
    // The id tells a destroyed game object apart also when it has no wrapper.
    const InstanceID selfID = GetInstanceID();

    MessageHandler& handler = GetMessageHandler();
    for (uint32_t i = 0; i < m_Components.size(); ++i)
    {
        // Copied, because a handler may add or remove components and move the list's storage.
        const ComponentPair pair = m_Components[i];
        if (pair.component == nullptr || !handler.HasMessageCallback(pair.typeIndex, message.messageIndex))
            continue;
        handler.HandleMessage(pair.typeIndex, pair.component, message, data);
        // A handler may destroy this game object. Both checks work from local values and the bare
        // address, so no member of a dead object is read.
        if (wrapper != nullptr && GetCachedPtrFromScriptingWrapper(wrapper) == nullptr)
            return;
        if (Object::IDToPointerThreadSafe(selfID, kIDToPointerNoLoad) != this)
            return;
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandler& handler = GetMessageHandler();
    for (const ComponentPair& pair : m_Components)
    {
        if (pair.component == nullptr || !handler.HasMessageCallback(pair.typeIndex, message.messageIndex))
            continue;
        if (handler.CanHandleMessage(pair.typeIndex, pair.component, message))
            return true;
    }
    return false;
}

// Consistency after loading

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    // Duplicates are found by instance id, and the first entry stays: ids 5, 7, 5 become 5, 7. An
    // empty slot counts as id 0, so several of them shrink to one, which the next loop removes.
    for (uint32_t i = 0; i < m_Components.size(); ++i)
    {
        const InstanceID id = m_Components[i].component != nullptr ? m_Components[i].component->GetInstanceID() : 0;
        for (uint32_t j = i + 1; j < m_Components.size();)
        {
            const InstanceID other = m_Components[j].component != nullptr ? m_Components[j].component->GetInstanceID() : 0;
            if (other != id)
            {
                ++j;
                continue;
            }
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                GetTypeRecord()->className, GetName(), ClassNameOfIndex(m_Components[j].typeIndex));
            m_Components.erase(m_Components.begin() + j);
        }
    }

    for (uint32_t i = 0; i < m_Components.size();)
    {
        Component* component = m_Components[i].component;
        // After this loop no slot is empty, which the owner check below relies on. The type index
        // is refreshed because queries and message dispatch compare it instead of asking the
        // component.
        if (component != nullptr && Object::IsObjectAvailable(component->GetInstanceID()))
        {
            m_Components[i].typeIndex = component->GetRuntimeTypeIndex();
            ++i;
            continue;
        }
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Component could not be loaded when loading game object. Cleaning up!");
        m_Components.erase(m_Components.begin() + i);
    }

    for (uint32_t i = 0; i < m_Components.size();)
    {
        Component* component = m_Components[i].component;
        // A missing owner is filled in. A different owner means the component belongs to that
        // object, so only the entry in this list goes and the component itself is not destroyed.
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Component (%s) has a broken GameObject reference. Fixing!", component->GetTypeRecord()->className);
            ++i;
            continue;
        }
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Failed to load component (%s)! Removing it!", component->GetTypeRecord()->className);
        component->SetHideFlags(61);
        m_Components.erase(m_Components.begin() + i);
    }

    // Runs last because it needs a list without empty slots. A count of 0 was already logged while
    // adding the transform, so only 2 or more is reported here.
    if (EnsureTransformCounted() <= 1)
        return;
    if (IsPersistent())
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Prefab has multiple Transform components! Removing them automatically would not be safe.");
    else
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "GameObject has multiple Transform components! Merged into single one.");
}

// Serialization

namespace
{
enum { kGameObjectVersion = 6 };

// One entry of the stored component list.
struct StoredComponentPair
{
    PPtr<Component> component;

    static const char* GetTypeString() { return "ComponentPair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(component, "component"); }
};

// An entry of the component list as versions up to 4 stored it; first is not used.
struct LegacyComponentPair
{
    int32_t first = 0;
    PPtr<Component> second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A reference that cannot be resolved becomes an empty slot with type index 0, which
// CheckConsistency removes later.
template<class TransferFunction>
GameObject::ComponentPair ResolvedPair(const TransferFunction& transfer, const PPtr<Component>& reference)
{
    Component* component = ResolveTransferredReference(transfer, reference);
    return { component != nullptr ? component->GetRuntimeTypeIndex() : 0, component };
}
}

template<class TransferFunction>
void GameObject::TransferComponents(TransferFunction& transfer)
{
    dynamic_array<StoredComponentPair> stored(kMemTempAlloc);
    stored.reserve(m_Components.size());
    for (const ComponentPair& pair : m_Components)
        stored.push_back({ PPtr<Component>(pair.component) });

    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(4))
        {
            dynamic_array<LegacyComponentPair> legacy(kMemTempAlloc);
            transfer.Transfer(legacy, "m_Component", kTransferMetaFlagStrongPPtr | 1);
            for (const LegacyComponentPair& pair : legacy)
            {
                if (!pair.second.IsNull())
                    stored.push_back({ pair.second });
            }
        }
        else
            transfer.Transfer(stored, "m_Component", kTransferMetaFlagStrongPPtr | 1);
    }
    else
        transfer.Transfer(stored, "m_Component", kTransferMetaFlagStrongPPtr | 1);

    // Writing ends here with the list untouched. A remap goes on to rebuild the list only when it
    // writes changed references back.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        if (!transfer.IsWritingBack())
            return;
    }
    else if constexpr (!TransferFunction::IsReading())
        return;
    MarkSceneStructureChanged();
    m_Components.clear();
    for (const StoredComponentPair& pair : stored)
        m_Components.push_back(ResolvedPair(transfer, pair.component));
}

template<class TransferFunction>
void GameObject::TransferHeader(TransferFunction& transfer)
{
    // Read into a local, so a stored value such as 40 is logged and the object keeps the layer it
    // had.
    uint32_t layer = m_Layer;
    transfer.Transfer(layer, "m_Layer");

    core::string name(kMemString);
    if constexpr (!TransferFunction::IsReading())
        name.assign_external(m_Name.c_str(), std::strlen(m_Name.c_str()));
    else if constexpr (TransferFunction::IsConvertingRead())
        name.assign(m_Name.c_str());  // kept when the stored data has no name
    transfer.Transfer(name, "m_Name");
    transfer.Align();

    transfer.Transfer(m_Tag, "m_Tag");
    bool isActive = m_IsActive != 0;
    transfer.Transfer(isActive, "m_IsActive");

    if constexpr (!TransferFunction::IsReading())
        return;
    if (layer < 32)
        m_Layer = layer;
    else
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    m_Name.Set(name.c_str(), GetMemoryLabel());
    m_IsActive = isActive ? 1 : 0;
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Persistent objects from version 3 or older become active whatever flag was stored.
        if (transfer.IsStoredVersionAtMost(3) && IsPersistent())
            m_IsActive = 1;
    }
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kGameObjectVersion);
    // Skipping hierarchy references leaves out the whole component list. A remap in turn skips the
    // header, which has no references in it.
    if ((transfer.GetFlags() & kTransferSkipHierarchyReferences) == 0)
        TransferComponents(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        TransferHeader(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)

void RegisterGameObjectType()
{
    // InitializeClass creates the heads of the active lists and CleanupClass frees them; while
    // they do not exist, active objects are simply not linked.
    RegisterObjectClass<GameObject>({ "GameObject", "", "Core", 1, kConcreteClass },
        { GameObject::InitializeClass, nullptr, GameObject::CleanupClass });
}
