/*
 * Finds loaded objects that nothing needs any more and destroys them, by marking from roots and
 * sweeping the rest. UnloadUnusedAssets builds a table of candidates, puts the roots on its stack
 * and indexes the remaining ones by instance id. The collector then follows references: each
 * reported id is looked up in that index, taken out, marked and queued for a visit. Whatever is
 * still unmarked at the end is destroyed in one batch. Table positions serve as handles
 * throughout, so entries must not be added or moved once marking has begun.
 */
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

#include <atomic>
#include <chrono>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Objects/ScriptingLiveness.h"
#include "Runtime/SerializedData/BatchDelete.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Transform/Transform.h"

namespace
{
enum : uint32_t
{
    kTypeIndexMask = (1u << 29) - 1,
    kMarkedBit = 1u << 29,
    kPersistentBit = 1u << 30,
    kRootBit = 1u << 31,
    kHideFlagDontUnloadUnusedAsset = 32,
    kRemapFlags = 0x2002000,
};

// Manager-table slots 0 to 22 hold the managers that keep what they reference.
const int32_t kRootManagerSlots = 23;

const TypeAttribute kNoVisitAttributeList[] = { { &kNoVisitClassAttribute, nullptr } };

// Compares the key's address and not its name, and looks only at the type's own list, so a derived
// class has to carry the attribute itself.
bool HasNoVisitAttribute(const TypeRecord& type)
{
    for (uint32_t i = 0; i < type.attributeCount; ++i)
    {
        if (type.attributes[i].type == &kNoVisitClassAttribute)
            return true;
    }
    return false;
}

double NowMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Walks all live objects on each call, so it is meant for a few calls per collection and not for
// loops.
uint32_t LiveObjectCount()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Object::s_TypeRecord, objects, false);
    return static_cast<uint32_t>(objects.size());
}
}

const TypeRecord kNoVisitClassAttribute = { nullptr, nullptr, "GarbageCollectorNoVisit", "", "undefined", -1, 0, kRuntimeTypeIndexUnassigned, 0, 0, 1, nullptr, 0 };
const ClassAttributes kNoVisitClassAttributes = { kNoVisitAttributeList, 1 };

CollectRootsCallbacks& GetCollectRootsCallbacks()
{
    // Built on first use, so callbacks can be registered from other static initialisers whatever
    // their order.
    static CollectRootsCallbacks s_Callbacks;
    return s_Callbacks;
}

struct CollectorEntry
{
    Object* object;
    uint32_t flags;  // bits 0-28 type index, 29 marked, 30 persistent, 31 root
};

// State shared by the set-up and the collector. Once the index is filled, an entry is either
// marked or present in unmarked, never both; marking through the collector keeps this by erasing
// and marking together.
struct CollectorObjectTable
{
    dynamic_array<CollectorEntry> entries { kMemGarbageCollector };
    dynamic_array<uint32_t> stack { kMemGarbageCollector };
    // The number of roots still to take. Taking a root lowers this count and leaves the stack
    // array itself untouched.
    std::atomic<uint32_t> stackCount { 0 };
    OpenHashMap<int32_t, uint32_t> unmarked { kMemGarbageCollector };  // instance id -> entry
    bool noVisit[kMaxRuntimeTypeCount] = {};  // by runtime type index: classes with kNoVisitClassAttribute
    bool traverseManaged = false;

    bool IsMarked(uint32_t index) const { return (entries[index].flags & kMarkedBit) != 0; }
    RuntimeTypeIndex TypeIndex(uint32_t index) const { return entries[index].flags & kTypeIndexMask; }

    // Marks an entry; true when it should be visited.
    bool Mark(uint32_t index)
    {
        entries[index].flags |= kMarkedBit;
        // The modulo keeps the lookup inside the array. An entry of a no-visit class is marked,
        // and so survives, but the false result keeps it off the stacks and its references are not
        // followed.
        return !noVisit[TypeIndex(index) % kMaxRuntimeTypeCount];
    }

    // Meant for the time before the unmarked index is filled, since it does not erase from it.
    void MarkAsRoot(uint32_t index)
    {
        if (Mark(index))
        {
            stack.push_back(index);
            stackCount.store(static_cast<uint32_t>(stack.size()), std::memory_order_relaxed);
        }
    }
};

GenericSlowGarbageCollector::GenericSlowGarbageCollector(CollectorObjectTable& table)
    : m_Table(table)
    , m_Stack(kMemDynamicArray)
{
}

InstanceID GenericSlowGarbageCollector::GenerateInstanceID(InstanceID id, int32_t)
{
    MarkInstanceID(id);
    return id;
}

void GenericSlowGarbageCollector::MarkInstanceID(InstanceID id)
{
    if (id == 0)
        return;
    // An id that is not in the index is ignored: it is already marked, or it never was a
    // candidate, like a scene game object. Nothing gets loaded for it.
    auto found = m_Table.unmarked.find(id);
    if (found == m_Table.unmarked.end())
        return;
    const uint32_t index = found->value;
    // Erased before any visit, which ends reference cycles: with A and B referring to each other,
    // the second lookup of A finds nothing. Queuing the entry instead of visiting it here also
    // keeps long chains from becoming deep recursion.
    m_Table.unmarked.erase(id);
    if (m_Table.Mark(index))
        m_Stack.push_back(index);
}

void GenericSlowGarbageCollector::MarkReachable()
{
    for (;;)
    {
        uint32_t count = m_Table.stackCount.load(std::memory_order_relaxed);
        // Claims the top root by lowering the count, so a count of 3 becomes 2 and slot 2 is
        // visited. Everything that root leads to is drained from m_Stack before the next one is
        // claimed.
        if (count > 0 && m_Table.stackCount.compare_exchange_strong(count, count - 1))
            Visit(m_Table.stack[count - 1]);
        else if (m_Stack.empty())
            return;
        while (!m_Stack.empty())
        {
            const uint32_t index = m_Stack.back();
            m_Stack.pop_back();
            Visit(index);
        }
    }
}

void GenericSlowGarbageCollector::Visit(uint32_t index)
{
    Object* object = m_Table.entries[index].object;
    const bool persistent = (m_Table.entries[index].flags & kPersistentBit) != 0;
    if (object->IsDerivedFrom(&GameObject::s_TypeRecord))
    {
        if (!persistent)
            return;
        GameObject& gameObject = *static_cast<GameObject*>(object);
        // A persistent game object keeps all its components, and a visited persistent component
        // marks its game object in turn, so they stay or go together.
        for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            MarkInstanceID(gameObject.GetComponentAtIndex(i).GetInstanceID());
        return;
    }
    if (object->IsDerivedFrom(&Transform::s_TypeRecord))
    {
        Transform& transform = *static_cast<Transform*>(object);
        if (persistent && transform.GetGameObjectPtr() != nullptr)
            MarkInstanceID(transform.GetGameObjectPtr()->GetInstanceID());
        // Going down to the children and up to the parent means that a reference to any one
        // transform keeps its whole persistent hierarchy.
        for (Transform* child : transform.m_Children)
            MarkInstanceID(child->GetInstanceID());
        if (transform.GetParent() != nullptr)
            MarkInstanceID(transform.GetParent()->GetInstanceID());
        return;
    }
    if (object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
    {
        Component& behaviour = *static_cast<Component*>(object);
        if (persistent && behaviour.GetGameObjectPtr() != nullptr)
            MarkInstanceID(behaviour.GetGameObjectPtr()->GetInstanceID());
        // The script's stored fields keep what they refer to, with or without a managed heap to
        // scan: the managed liveness pass reports no engine objects back, so a behaviour's clips
        // and materials would otherwise go as soon as the scene that loaded them unloads.
    }
    else if (object->IsDerivedFrom(&Component::s_TypeRecord) && persistent)
    {
        Component& component = *static_cast<Component*>(object);
        if (component.GetGameObjectPtr() != nullptr)
            MarkInstanceID(component.GetGameObjectPtr()->GetInstanceID());
    }
    RemapPPtr remap(kRemapFlags, false, *this);
    object->VirtualRedirectTransfer(remap);
}

void UnloadUnusedAssets(bool traverseManaged, bool keepRunTimeObjects)
{
    const double start = NowMilliseconds();
    // Used twice: to notice objects loaded during marking, and to work out how many were unloaded.
    const uint32_t liveAtStart = LiveObjectCount();

    GetMemoryManager().BeforeUnusedAssetCollection();
    CollectorObjectTable table;
    table.traverseManaged = traverseManaged;
    // Resolves the attribute once per type, so marking an object costs only an array lookup.
    for (RuntimeTypeIndex index = 0; index < kMaxRuntimeTypeCount; ++index)
    {
        const TypeRecord* type = GetTypeByRuntimeTypeIndex(index);
        table.noVisit[index] = type != nullptr && HasNoVisitAttribute(*type);
    }

    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Object::s_TypeRecord, objects, false);
    table.entries.reserve(objects.size());
    for (Object* object : objects)
    {
        const bool persistent = object->IsPersistent();
        const bool root = (object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0 || (keepRunTimeObjects && !persistent);
        // Scene objects that exist at run time are never unloaded here.
        if (!persistent && (object->IsDerivedFrom(&GameObject::s_TypeRecord) || object->IsDerivedFrom(&Transform::s_TypeRecord)))
            continue;
        table.entries.push_back({ object, (object->GetRuntimeTypeIndex() & kTypeIndexMask) | (persistent ? kPersistentBit : 0u) | (root ? kRootBit : 0u) });
        const uint32_t index = static_cast<uint32_t>(table.entries.size() - 1);
        const bool component = object->IsDerivedFrom(&Component::s_TypeRecord);
        if (!persistent && component)
        {
            const bool isScript = object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord);
            // Components living in a scene are roots, and what they reference is kept through
            // them. A script without a game object is not made a root here and has to be marked by
            // something else.
            if (!isScript || static_cast<Component*>(object)->GetGameObjectPtr() != nullptr)
                table.MarkAsRoot(index);
        }
        else if (root)
            table.MarkAsRoot(index);
    }
    const double foundLive = NowMilliseconds();

    uint32_t unmarkedCount = 0;
    for (uint32_t i = 0; i < table.entries.size(); ++i)
        unmarkedCount += table.IsMarked(i) ? 0 : 1;
    uint32_t buckets = 1;
    // Takes the first power of two that is at least one and a half times the unmarked count. With
    // 10 entries the limit is 31 / 2 = 15, so buckets becomes 16 and 64 is requested; with none it
    // stays 1.
    while (buckets < (3 * unmarkedCount + 1) / 2)
        buckets <<= 1;
    table.unmarked.resize_buckets(buckets * 4);
    for (uint32_t i = 0; i < table.entries.size(); ++i)
    {
        if (!table.IsMarked(i))
            table.unmarked.insert(table.entries[i].object->GetInstanceID(), i);
    }
    const double mapped = NowMilliseconds();

    GenericSlowGarbageCollector collector(table);
    // Managers are looked up by id like any other reference, so this has to follow the filling of
    // the index. Empty slots are skipped.
    for (int32_t slot = 0; slot < kRootManagerSlots; ++slot)
    {
        if (Object* manager = GetManagerFromContext(slot))
            collector.MarkInstanceID(manager->GetInstanceID());
    }
    ScriptingLivenessState* liveness = traverseManaged ? ScriptingLivenessCalculationBegin(nullptr, 0, nullptr, nullptr) : nullptr;
    GetCollectRootsCallbacks().Invoke(collector);
    if (liveness != nullptr)
        ScriptingLivenessCalculationFromStatics(liveness);
    collector.MarkReachable();
    ScriptingLivenessCalculationEnd(liveness);
    // Marking must only look at objects. A changed count is logged, but the collection carries on.
    if (LiveObjectCount() != liveAtStart)
        LogFormatted(kLogModeError, 0, __LINE__, "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    const double marked = NowMilliseconds();

    dynamic_array<InstanceID> unused(kMemTempAlloc);
    for (const CollectorEntry& entry : table.entries)
    {
        if ((entry.flags & kMarkedBit) == 0)
            unused.push_back(entry.object->GetInstanceID());
    }
    const ScriptingComponentQueries& queries = GetScriptingComponentQueries();
    // Scripts are disabled in a pass of their own, while the other unused objects still exist. The
    // lookup goes by id without loading, so an object that has gone in the meantime is skipped.
    for (InstanceID id : unused)
    {
        Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
        if (object != nullptr && object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
            queries.disableBeforeUnload(*static_cast<MonoBehaviour*>(object));
    }
    DestroyObjectsBatchedByInstanceID(unused.data(), static_cast<uint32_t>(unused.size()));
    const double end = NowMilliseconds();

    const uint32_t liveNow = LiveObjectCount();
    PrintConsoleLog("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", static_cast<int>(liveAtStart - liveNow), static_cast<int>(liveNow));
    // The four phases add up to the total. The delete time also covers gathering the unused ids
    // and disabling scripts.
    PrintConsoleLog("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
        end - start, foundLive - start, mapped - foundLive, marked - mapped, end - marked);
    GetMemoryManager().AfterUnusedAssetCollection();
    // Sent last, so listeners run when the unused objects are already gone.
    GetGlobalCallbacks().unusedAssetsUnloaded.Invoke();
}
