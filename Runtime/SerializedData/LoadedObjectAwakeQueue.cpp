/*
 * Files loaded objects into 18 queues by class, enters them into the id map and awakes them queue
 * by queue. Add picks the queue, RegisterObjects makes the objects findable by id, and one of the
 * two awake methods then runs; without registration LiveObject finds nothing under the id and the
 * object is skipped. Since an awake can destroy objects still waiting, items are checked through
 * LiveObject just before use.
 */
#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"

#include <algorithm>
#include <new>

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptExecutionOrderRegistry.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"

namespace
{
// A registry answer from 0 up to but not including this index is a real placement; anything else
// leaves the choice to BuiltInQueueIndex.
const int32_t kNoRegistryQueue = ScriptExecutionOrderRegistry::kDefaultQueueIndex;
const uint32_t kRestrictDuringAwake = 4;

// The order of the tests matters: a component class with a queue of its own must be tested before
// the general Component test, or it would end up in queue 14. Tests with == match that one class,
// while IsDerivedFrom also takes subclasses, as a RectTransform lands in queue 2 with Transform.
uint32_t BuiltInQueueIndex(const TypeRecord* type)
{
    if (type->IsDerivedFrom(&Transform::s_TypeRecord))
        return 2;
    if (type == &MonoBehaviour::s_TypeRecord)
        return LoadedObjectAwakeQueue::kScriptQueue;
    if (type == &GameObject::s_TypeRecord)
        return LoadedObjectAwakeQueue::kGameObjectQueue;
    if (type == &Animator::s_TypeRecord)
        return 15;
    if (type == &Rigidbody::s_TypeRecord)
        return 11;
    if (type == &UI::Canvas::s_TypeRecord)
        return 8;
    if (type->IsDerivedFrom(&Component::s_TypeRecord))
        return 14;
    if (type->IsDerivedFrom(&GameManager::s_TypeRecord))
        return 0;
    if (type == &Material::s_TypeRecord)
        return 5;
    if (type == &Shader::s_TypeRecord)
        return 4;
    if (type->IsDerivedFrom(&Texture::s_TypeRecord))
        return 3;
    return 7;
}

// Puts back the restrictions found on entry instead of clearing them, so it can run inside code
// that is already restricted.
void CheckConsistencyRestricted(Object& object)
{
    const uint32_t previous = SetCallbackRestrictions(kRestrictDuringAwake);
    object.CheckConsistency();
    SetCallbackRestrictions(previous);
}
}

LoadedObjectAwakeQueue::LoadedObjectAwakeQueue(MemLabelId label)
{
    // Members of a union are not constructed by themselves, so each array is built in place here
    // and destroyed by hand in the destructor.
    for (dynamic_array<AwakeQueueItem>& queue : m_Queues)
        new (&queue) dynamic_array<AwakeQueueItem>(label);
}

LoadedObjectAwakeQueue::~LoadedObjectAwakeQueue()
{
    for (dynamic_array<AwakeQueueItem>& queue : m_Queues)
        queue.~dynamic_array<AwakeQueueItem>();
}

uint32_t LoadedObjectAwakeQueue::GetQueueIndex(const TypeRecord* type)
{
    const int32_t queue = GetScriptExecutionOrderRegistry().GetQueueIndex(type);
    if (queue >= 0 && queue < kNoRegistryQueue)
        return static_cast<uint32_t>(queue);
    return BuiltInQueueIndex(type);
}

void LoadedObjectAwakeQueue::Reserve(uint32_t count)
{
    // The classes are not known yet, so any of these queues might receive the full count.
    for (uint32_t i = 1; i < kQueueCount; ++i)
        m_Queues[i].reserve(count);
}

void LoadedObjectAwakeQueue::Add(Object& object)
{
    // The new item is not registered, so LiveObject may not take its shortcut until
    // RegisterObjects runs again.
    m_AllRegistered = false;
    const TypeRecord* type = GetTypeByRuntimeTypeIndex(object.GetRuntimeTypeIndex());
    if (type == nullptr)
        type = object.GetTypeRecord();
    m_Queues[GetQueueIndex(type)].push_back({ &object, object.GetInstanceID(), type });
}

void LoadedObjectAwakeQueue::RegisterObjects()
{
    // Objects produced for a read already carry their id and runtime type index.
    Object::LockObjectCreation();
    bool allRegistered = true;
    for (dynamic_array<AwakeQueueItem>& queue : m_Queues)
    {
        // The &= does not short-circuit: the remaining objects are still inserted after one
        // insertion has failed.
        for (const AwakeQueueItem& item : queue)
            allRegistered &= Object::InsertIntoMaps(item.object);
    }
    m_AllRegistered = allRegistered;
    m_RemovedCountAtRegistration = Object::GetRemovedFromMapsCount();
    Object::UnlockObjectCreation();
}

Object* LoadedObjectAwakeQueue::LiveObject(const AwakeQueueItem& item) const
{
    // While the removal count stands still, nothing has left the id map since registration, so the
    // stored pointer can be used without a lookup.
    if (m_AllRegistered && Object::GetRemovedFromMapsCount() == m_RemovedCountAtRegistration)
        return item.object;
    // The stored pointer may dangle, so it is compared with the map's answer and not dereferenced.
    Object* object = Object::IDToPointerThreadSafe(item.instanceID, kIDToPointerNoLoad);
    return object == item.object ? object : nullptr;
}

void LoadedObjectAwakeQueue::AwakeQueue(uint32_t index, int32_t mode)
{
    // The loop walks the array itself, so nothing may be added to this queue while its objects
    // awake.
    for (const AwakeQueueItem& item : m_Queues[index])
    {
        if (Object* object = LiveObject(item))
            object->AwakeFromLoad(mode);
    }
}

void LoadedObjectAwakeQueue::AwakeFromLoadSorted()
{
    // Callers may add items in hash table order; sorting by id makes the result independent of
    // that.
    for (dynamic_array<AwakeQueueItem>& queue : m_Queues)
        std::stable_sort(queue.begin(), queue.end(), [](const AwakeQueueItem& a, const AwakeQueueItem& b) { return a.instanceID < b.instanceID; });

    // Every object is repaired before any awakes: an awake may walk objects of later queues, as a
    // transform builds the hierarchy of its whole tree.
    for (const dynamic_array<AwakeQueueItem>& queue : m_Queues)
    {
        for (const AwakeQueueItem& item : queue)
        {
            if (Object* object = LiveObject(item))
                CheckConsistencyRestricted(*object);
        }
    }

    for (uint32_t index = 0; index < kQueueCount; ++index)
    {
        if (index != kGameObjectQueue)
        {
            AwakeQueue(index, kDidLoadFromDisk);
            continue;
        }
        const uint32_t previous = SetCallbackRestrictions(kRestrictDuringAwake);
        AwakeQueue(index, kDidLoadFromDisk);
        SetCallbackRestrictions(previous);
    }
}

void LoadedObjectAwakeQueue::AwakeFromLoad(int32_t mode)
{
    dynamic_array<AwakeQueueItem>& scripts = m_Queues[kScriptQueue];
    if (scripts.size() > 1)
    {
        const ScriptExecutionOrderRegistry& registry = GetScriptExecutionOrderRegistry();
        auto order = [&registry](const AwakeQueueItem& item) { return registry.GetExecutionOrder(item.instanceID, item.type); };
        std::stable_sort(scripts.begin(), scripts.end(), [&order](const AwakeQueueItem& a, const AwakeQueueItem& b) {
            const int32_t orderA = order(a);
            const int32_t orderB = order(b);
            // With orders 0, -100 and 0 for ids 10, 20 and 30, the sequence is 20, 30, 10.
            return orderA != orderB ? orderA < orderB : a.instanceID > b.instanceID;
        });
    }
    for (uint32_t index = 0; index < kQueueCount; ++index)
        AwakeQueue(index, mode);
}

void LoadedObjectAwakeQueue::Clear()
{
    m_AllRegistered = false;
    for (dynamic_array<AwakeQueueItem>& queue : m_Queues)
        queue.clear_dealloc();
}

void AwakeSingleLoadedObject(Object& object, int32_t mode)
{
    // The object is not entered into the id map here; TakeAndAwakeAwaiting does that first, and
    // ReloadFromDisk passes an object that is already live.
    CheckConsistencyRestricted(object);
    object.AwakeFromLoad(mode);
}
