/*
 * Creates, registers, finds and destroys engine objects. Produce calls a type's factory, gives the
 * object an id and a type index, and usually enters it in two tables: id to pointer, and one set
 * per runtime type. A lookup tries the id table first and may then turn to the persistent manager.
 * Destruction tells the listeners, takes the object out of the tables and frees it. The locking
 * entry points guard the tables with the creation mutex, while listener nodes come from a pool
 * with its own mutex.
 */
#include "Runtime/BaseClasses/Object.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FixedBlockPool.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

// One listener in an object's linked list. The list holds one reference and each InvokeEvent walk
// adds another, so a node returns to the pool only when it is unlinked and no walk still needs it.
struct Object::EventNode
{
    void* userData;
    EventNode* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> referenceCount;
};

TypeRecord Object::s_TypeRecord {};

namespace
{
typedef OpenHashMap<int32_t, Object*> IDToPointerMap;
typedef OpenHashSet<Object*> ObjectSet;

enum : uint32_t
{
    kIDToPointerMapBuckets = 262144,
    // All 11 index bits set, as in a newly constructed object. The value 2047 lies above
    // kMaxRuntimeTypeCount (1024), so TypeSetFor gives null for it.
    kUnassignedFlagIndex = 0x7FF,
    kEventNodeBytes = 32,
};

// Ids go down by 2 from here, so the first one handed out is -12 and the next -14.
std::atomic<int64_t> s_InstanceIDCounter { -10 };
// Last in the lock order, after the persistent manager's mutexes (see LockObjectCreation).
Mutex* s_CreationMutex = nullptr;
IDToPointerMap* s_IDToPointer = nullptr;
std::atomic<uint64_t> s_RemovedFromMaps { 0 };
ObjectSet* s_TypeSets = nullptr;  // kMaxRuntimeTypeCount sets, one per runtime type index
FixedBlockPool* s_EventPool = nullptr;
Mutex* s_EventPoolMutex = nullptr;
uint32_t s_CallbackRestrictions = 0;

// Builds the shared state in an order that CleanupObjectBase exactly reverses. The type registry
// must exist before RegisterType is called at the end.
void InitializeObjectBase(void*)
{
    s_CreationMutex = NewObjectWithLabel<Mutex>(kMemBaseObject);
    s_EventPoolMutex = NewObjectWithLabel<Mutex>(kMemManager);
    s_EventPool = NewObjectWithLabel<FixedBlockPool>(kMemManager, MemLabelId(kMemManager), uint32_t(kEventNodeBytes), 4096u, 8);
    TypeRegistry::Create();

    s_IDToPointer = NewObjectWithLabel<IDToPointerMap>(kMemBaseObject, MemLabelId(kMemBaseObject));
    s_IDToPointer->resize_buckets(kIDToPointerMapBuckets);
    // This is raw memory: each set is constructed in place below and must be destructed one by one
    // before the block is freed.
    s_TypeSets = static_cast<ObjectSet*>(NewWithLabel(sizeof(ObjectSet) * kMaxRuntimeTypeCount, kMemBaseObject, alignof(ObjectSet), __FILE__, __LINE__));
    for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
        new (&s_TypeSets[i]) ObjectSet(kMemHashMap);

    TypeRegistrationDesc desc {};
    desc.init.className = "Object";
    desc.init.classNamespace = "";
    desc.init.moduleName = "Core";
    desc.init.persistentTypeID = 0;
    desc.init.size = sizeof(Object);
    desc.init.runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
    desc.init.isAbstract = 1;
    // The descriptor names no factory, so Produce returns null when asked for a plain Object.
    desc.storage = &Object::s_TypeRecord;
    RegisterType(desc);
}

void CleanupObjectBase(void*)
{
    for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
        s_TypeSets[i].~ObjectSet();
    DeleteWithLabel(s_TypeSets, kMemBaseObject);
    s_TypeSets = nullptr;
    DeleteObjectWithLabel(s_IDToPointer, kMemBaseObject);
    s_IDToPointer = nullptr;
    TypeRegistry::Destroy();
    DeleteObjectWithLabel(s_EventPool, kMemManager);
    s_EventPool = nullptr;
    DeleteObjectWithLabel(s_EventPoolMutex, kMemManager);
    s_EventPoolMutex = nullptr;
    DeleteObjectWithLabel(s_CreationMutex, kMemBaseObject);
    s_CreationMutex = nullptr;
}

StaticInitRegistration s_ObjectBaseRegistration(InitializeObjectBase, CleanupObjectBase, 0);

// An object can carry an index up to 2047 but there are only 1024 sets, so callers must handle
// null.
ObjectSet* TypeSetFor(RuntimeTypeIndex index)
{
    return index < kMaxRuntimeTypeCount ? &s_TypeSets[index] : nullptr;
}
}

void Object::ReleaseEventNode(EventNode* node)
{
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference. The acquire-release order makes other holders' use of the node happen before its
    // block is freed.
    if (node->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    ScopedMutexLock lock(*s_EventPoolMutex);
    s_EventPool->Free(node);
}

// The constant fills bits 21-31, which reads as type index 0x7FF, and leaves the hide flags and
// the persistent bit clear. The id stays 0 until Produce or an allocation sets it.
Object::Object(MemLabelId label)
    : m_InstanceID(0)
    , m_Flags((static_cast<uint32_t>(label.identifier) & kLabelMask) | 0xFFE00000u)
    , m_EventList(nullptr)
{
}

void Object::SetIsPersistent(bool persistent)
{
    m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~kPersistentBit);
}

void Object::SetHideFlags(uint32_t flags)
{
    // Masking the input keeps extra bits out of the persistent bit and the type index: 0xFFFF is
    // stored as 0x7F.
    m_Flags = (m_Flags & ~(kHideFlagsMask << kHideFlagsShift)) | ((flags & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetRuntimeTypeIndex(RuntimeTypeIndex index)
{
    // Keeps bits 0-20 and replaces the rest; index 5, for example, becomes 0x00A00000 in the word.
    m_Flags = (m_Flags & ((1u << kTypeIndexShift) - 1)) | ((index & kUnassignedFlagIndex) << kTypeIndexShift);
}

// Creation and registration

Object* Object::Produce(const TypeRecord* expected, const TypeRecord* type, InstanceID id, MemLabelId label, ObjectCreationMode mode)
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    Object* object = type->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    // With a given id, kCreateObjectFromNonMainThread sets the id and type index but enters no
    // table, so the object cannot be found by id until it is registered.
    if (id != 0)
    {
        object->m_InstanceID = id;
        object->SetRuntimeTypeIndex(object->GetTypeRecord()->runtimeTypeIndex);
        if (mode == kCreateObjectDefault)
            RegisterWithExistingID(object);
        else if (mode == kCreateObjectDefaultNoLock)
            InsertIntoMaps(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
        AllocateInstanceIDNoLock(object);
    else
        AllocateInstanceID(object);

    // The check waits until here because IsDerivedFrom reads the type index from the flag word,
    // which the steps above set. By then the object may be in the tables, so a mismatch ends in
    // DestroySingleObject, which takes it out again. A null expected type means type itself.
    if (object->IsDerivedFrom(expected ? expected : type))
        return object;
    object->Reset();
    DestroySingleObject(object);
    return nullptr;
}

InstanceID Object::AllocateNextLowestInstanceID()
{
    // fetch_add returns the old value, so the second -2 yields the new one: -10 gives -12. The
    // atomic step alone keeps ids distinct between threads, so no mutex is needed.
    return static_cast<InstanceID>(s_InstanceIDCounter.fetch_add(-2, std::memory_order_relaxed) - 2);
}

void Object::AllocateInstanceID(Object* object)
{
    ScopedMutexLock lock(*s_CreationMutex);
    AllocateInstanceIDNoLock(object);
}

void Object::AllocateInstanceIDNoLock(Object* object)
{
    object->m_InstanceID = AllocateNextLowestInstanceID();
    // The index must be set before InsertIntoMaps, which chooses the type set by it.
    object->SetRuntimeTypeIndex(object->GetTypeRecord()->runtimeTypeIndex);
    InsertIntoMaps(object);
}

void Object::RegisterWithExistingID(Object* object)
{
    ScopedMutexLock lock(*s_CreationMutex);
    InsertIntoMaps(object);
}

bool Object::InsertIntoMaps(Object* object)
{
    // An insert does not replace an entry, so the stored value is compared to learn who holds the
    // id. If two objects share id 6000, the second returns false but is still listed with its type
    // below.
    const auto inserted = s_IDToPointer->insert(object->m_InstanceID, object);
    const bool mapped = inserted.first != s_IDToPointer->end() && inserted.first->value == object;
    ObjectSet* set = TypeSetFor(object->GetRuntimeTypeIndex());
    if (set == nullptr)
    {
        LogFormatted(kLogModeError, object->m_InstanceID, __LINE__, "Object of type %s has no runtime type index and is not listed with its type.",
            object->GetTypeRecord()->className);
        return mapped;
    }
    set->insert(object);
    return mapped;
}

void Object::RemoveFromMaps(Object* object)
{
    // An id that another object holds (a duplicate registration kept the first) stays with it.
    auto found = s_IDToPointer->find(object->m_InstanceID);
    if (found != s_IDToPointer->end() && found->value == object)
    {
        s_IDToPointer->erase(object->m_InstanceID);
        // Raised after the erase with release order, which pairs with the acquire load in
        // GetRemovedFromMapsCount.
        s_RemovedFromMaps.fetch_add(1, std::memory_order_release);
    }
    // Done outside the id check, because a duplicate that never held its id is still in its type
    // set.
    if (ObjectSet* set = TypeSetFor(object->GetRuntimeTypeIndex()))
        set->erase(object);
}

uint64_t Object::GetRemovedFromMapsCount()
{
    return s_RemovedFromMaps.load(std::memory_order_acquire);
}

void Object::LockObjectCreation()
{
    s_CreationMutex->Lock();
}

void Object::UnlockObjectCreation()
{
    s_CreationMutex->Unlock();
}

// Lookup

Object* Object::IDToPointer(InstanceID id)
{
    if (id == 0)
        return nullptr;
    // This lookup takes no mutex; the locked one is in IDToPointerThreadSafe.
    if (Object* live = s_IDToPointer->Get(id, nullptr))
        return live;
    return LoadObjectFromPersistentManager(id);
}

Object* Object::IDToPointerThreadSafe(InstanceID id, uint32_t flags)
{
    // The locked lookup below applies only with kIDToPointerNoLoad; kIDToPointerLiveOnly on its
    // own changes nothing.
    if ((flags & kIDToPointerNoLoad) == 0)
        return IDToPointer(id);
    if (id == 0)
        return nullptr;
    {
        // The inner scope releases the mutex before the manager is asked, since the manager's
        // mutexes come earlier in the lock order.
        ScopedMutexLock lock(*s_CreationMutex);
        if (Object* live = s_IDToPointer->Get(id, nullptr))
            return live;
    }
    if ((flags & kIDToPointerLiveOnly) != 0)
        return nullptr;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager ? manager->FindAwaitingIntegration(id) : nullptr;
}

Object* Object::IDToPointerOrLoad(InstanceID id, bool threaded)
{
    if (!threaded)
        return IDToPointer(id);
    // A reference met while reading names an object that its file may not have given yet: it
    // is created now and read before the objects are integrated.
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return IDToPointerThreadSafe(id, kIDToPointerNoLoad);
    return manager->ReadObjectThreaded(id, kPersistentLockNone);
}

bool Object::IsObjectAvailable(InstanceID id)
{
    if (id == 0)
        return false;
    if (s_IDToPointer->contains(id))
        return true;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsObjectAvailable(id);
}

Object* LoadObjectFromPersistentManager(InstanceID id)
{
    // Run-time ids are negative and 0 is no object, so neither can name an object in a file.
    if (id <= 0)
        return nullptr;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager ? manager->ReadObject(id) : nullptr;
}

void Object::FindAllDerivedObjects(const TypeRecord* type, dynamic_array<Object*>& output, bool sorted)
{
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    FindAllDerivedTypes(type, types, false);
    // Each set lists only objects of its exact type, so the sets of all subclasses are walked too.
    // Results are appended, and a sort covers whatever output already held.
    for (const TypeRecord* derived : types)
    {
        ObjectSet* set = TypeSetFor(derived->runtimeTypeIndex);
        if (set == nullptr)
            continue;
        for (auto& entry : *set)
            output.push_back(entry.key);
    }
    if (sorted)
        std::sort(output.begin(), output.end(), [](Object* a, Object* b) { return a->m_InstanceID < b->m_InstanceID; });
}

void Object::FindAllDerivedObjectIDs(const TypeRecord* type, dynamic_array<InstanceID>& output, bool sorted)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    // Sorting is left out here because the ids themselves are sorted afterwards.
    FindAllDerivedObjects(type, objects, false);
    for (Object* object : objects)
        output.push_back(object->m_InstanceID);
    if (sorted)
        std::sort(output.begin(), output.end());
}

// Events

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    static_assert(sizeof(EventNode) <= kEventNodeBytes, "listener nodes come from 32-byte pool blocks");
    EventNode* node = nullptr;
    {
        // The pool is shared by all objects, so the mutex covers the allocation; linking the node
        // below happens outside it.
        ScopedMutexLock lock(*s_EventPoolMutex);
        node = static_cast<EventNode*>(s_EventPool->Allocate(sizeof(EventNode)));
    }
    // Without a block the listener is not added, which HasEvent can reveal.
    if (node == nullptr)
        return;
    node->userData = userData;
    node->callback = callback;
    node->next = m_EventList;
    // The block is raw memory, so the atomic must be constructed before the node is linked and
    // counted. The 1 is the list's own reference.
    new (&node->referenceCount) std::atomic<int32_t>(1);
    // Prepending means that the newest listener is called first, and one added from inside a
    // callback is not visited by the walk in progress. Duplicates are not filtered: a pair added
    // twice is called twice.
    m_EventList = node;
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    // link addresses the pointer that leads to the current node, so the head and later nodes are
    // unlinked the same way. Only the first match goes, which for a pair added twice is the newer
    // one.
    for (EventNode** link = &m_EventList; *link != nullptr; link = &(*link)->next)
    {
        EventNode* node = *link;
        if (node->callback != callback || node->userData != userData)
            continue;
        // The node keeps its next pointer: a walk in progress may still step through it.
        *link = node->next;
        ReleaseEventNode(node);
        return;
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (EventNode* node = m_EventList; node != nullptr; node = node->next)
    {
        if (node->callback == callback && node->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(int32_t kind)
{
    // Holding a reference to every node keeps removed nodes, and their next pointers, alive
    // until the walk has passed them; a count of 1 means the node left the list meanwhile.
    for (EventNode* node = m_EventList; node != nullptr; node = node->next)
        node->referenceCount.fetch_add(1, std::memory_order_relaxed);
    EventNode* node = m_EventList;
    while (node != nullptr)
    {
        // A listed node counts 2 here, one for the list and one for this walk. If an earlier
        // callback removed it, only the walk's 1 is left and it is skipped.
        if (node->referenceCount.load(std::memory_order_acquire) > 1)
            node->callback(node->userData, this, kind);
        // Read before the release, which may hand the node back to the pool.
        EventNode* next = node->next;
        ReleaseEventNode(node);
        node = next;
    }
}

void Object::ReleaseAllEvents()
{
    EventNode* node = m_EventList;
    m_EventList = nullptr;
    while (node != nullptr)
    {
        EventNode* next = node->next;
        ReleaseEventNode(node);
        node = next;
    }
}

// Managed wrapper

void Object::VirtualRedirectTransfer(BinaryStreamWrite& transfer) { transfer.TransferRoot(*this, s_TypeRecord.className); }
// The body is repeated for each serializer because a virtual function cannot be a template.
void Object::VirtualRedirectTransfer(BinaryStreamRead& transfer) { transfer.TransferRoot(*this, s_TypeRecord.className); }
void Object::VirtualRedirectTransfer(RemapPPtr& transfer) { transfer.TransferRoot(*this, s_TypeRecord.className); }
void Object::VirtualRedirectTransfer(TypeTreeBuild& transfer) { transfer.TransferRoot(*this, s_TypeRecord.className); }
void Object::VirtualRedirectTransfer(ConvertingBinaryRead& transfer) { transfer.TransferRoot(*this, s_TypeRecord.className); }

void Object::SetCachedManagedWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr)
    {
        GCHandle::AcquireStrong(m_ManagedHandle, wrapper);
        return;
    }
    // A handle of -1 means that no wrapper is held, so there is nothing to disconnect.
    if (m_ManagedHandle.handle == -1)
        return;
    // A strong handle has its target at hand in cachedTarget; any other kind must be resolved
    // first.
    ScriptingObjectPtr current = m_ManagedHandle.weakness == kGCHandleStrong ? m_ManagedHandle.cachedTarget
                                                                             : GetScriptingGCHandleTarget(m_ManagedHandle);
    // The wrapper's native pointer is cleared while the handle still leads to the wrapper; after
    // the release it could keep pointing at a freed object.
    SetCachedPtrOnScriptingWrapper(current, nullptr);
    GCHandle::Release(m_ManagedHandle);
}

// Destruction

void Object::DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    // This step comes before the creation mutex is taken, because the manager's mutexes precede it
    // in the lock order.
    if (object->IsPersistent())
    {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object->m_InstanceID, 1);
    }
    ScopedMutexLock lock(*s_CreationMutex);
    DestroyLocked(object);
}

void Object::DestroyObjectNoLock(Object* object)
{
    if (object != nullptr)
        DestroyLocked(object);
}

// Shared last stage of both destroy calls. Listeners run first, while the object still has its id
// and can be found in the tables.
void Object::DestroyLocked(Object* object)
{
    if (object->m_EventList != nullptr)
    {
        object->InvokeEvent(kObjectEventWillDestroy);
        object->ReleaseAllEvents();
    }
    // Must come before the id is zeroed, since the id and the type index are the keys for removal.
    RemoveFromMaps(object);
    object->CleanupBeforeDestroy();
    object->m_InstanceID = 0;
    // The call is virtual, so it has to happen before the destructor runs.
    if (object->m_ManagedHandle.handle != -1)
        object->SetCachedManagedWrapper(nullptr);
    DeleteRemovedObject(object);
}

void Object::DeleteRemovedObject(Object* object)
{
    if (object == nullptr)
        return;
    // The label lives in the object's flag word, so it is copied out before the destructor ends
    // the object's life.
    const MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    DeleteWithLabel(object, label);
}

// Other

uint32_t GetCallbackRestrictions()
{
    return s_CallbackRestrictions;
}

uint32_t SetCallbackRestrictions(uint32_t flags)
{
    const uint32_t previous = s_CallbackRestrictions;
    s_CallbackRestrictions = flags;
    return previous;
}

bool IsPlaying()
{
    return true;
}
