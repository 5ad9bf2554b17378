#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class Object;
class BinaryStreamWrite;
class BinaryStreamRead;
class RemapPPtr;
class TypeTreeBuild;
class ConvertingBinaryRead;

// Receives (user data, object, event kind).
typedef void (*ObjectEventCallback)(void* userData, Object* object, int32_t kind);

enum ObjectEventKind : int32_t
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimatorBindingsReset = 3,
};

// Flags of Object::IDToPointerThreadSafe.
enum : uint32_t
{
    // Look the id up under the mutex and never read it from its file.
    kIDToPointerNoLoad = 1,
    // With kIDToPointerNoLoad: only registered objects, not those awaiting integration, so that
    // no persistent-manager lock is taken (for callers holding the object-creation lock, which
    // comes after those locks).
    kIDToPointerLiveOnly = 2,
};

// The root of every engine class. An object carries its instance id, a flag word (memory label,
// hide flags, persistent bit, runtime type index), its event listeners and its managed wrapper.
// Objects are made by their type's factory through Produce and end in DestroySingleObject; they
// are never deleted directly.
class Object
{
public:
    explicit Object(MemLabelId label);

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static TypeRecord s_TypeRecord;

    // Creates an instance of type and registers it (see ObjectCreationMode). id 0 draws a new
    // run-time id. Null when type cannot be created or the result is not of the expected type;
    // such an object is destroyed and nothing stays registered.
    static Object* Produce(const TypeRecord* expected, const TypeRecord* type, InstanceID id, MemLabelId label, ObjectCreationMode mode);

    static void AllocateInstanceID(Object* object);
    static void AllocateInstanceIDNoLock(Object* object);
    // A fresh id from the object id counter, for handles that need an id of their own.
    static InstanceID AllocateNextLowestInstanceID();
    // Registers an object whose id is already set; an id already present keeps its object.
    static void RegisterWithExistingID(Object* object);
    // Caller holds the object-creation mutex. True when the object's id maps to it afterwards
    // (false when the id already held another object, which keeps it).
    static bool InsertIntoMaps(Object* object);
    static void RemoveFromMaps(Object* object);
    // How many objects have left the id map so far: while it stays the same, every id keeps the
    // object it mapped to, so a walk that saw its objects mapped need not look each up again.
    static uint64_t GetRemovedFromMapsCount();
    // The lock order: the persistent manager's main mutex, its integration mutex, this
    // object-creation lock, then the graphics device's geometry-job mutex. Whoever holds this
    // lock (a destruction's listeners and clean-up among them) must not take the persistent
    // manager's, so must not read or look for awaiting objects; it may end geometry jobs, since
    // no job runs or is waited for under the geometry-job mutex.
    static void LockObjectCreation();
    static void UnlockObjectCreation();

    // The object of id: a live one, else read by the persistent manager (ids above 0 only).
    static Object* IDToPointer(InstanceID id);
    static Object* IDToPointerThreadSafe(InstanceID id, uint32_t flags);
    // Threaded: the persistent manager's loading-thread read, which creates an object its file
    // holds but that is not read yet; otherwise IDToPointer.
    static Object* IDToPointerOrLoad(InstanceID id, bool threaded);
    static bool IsObjectAvailable(InstanceID id);

    // Every live object of type and its subclasses (main thread); sorted by instance id on ask.
    static void FindAllDerivedObjects(const TypeRecord* type, dynamic_array<Object*>& output, bool sorted);
    static void FindAllDerivedObjectIDs(const TypeRecord* type, dynamic_array<InstanceID>& output, bool sorted);

    // Forgets a persistent object, tells listeners (kind 2), unregisters, cleans up and frees.
    // Null is ignored.
    static void DestroySingleObject(Object* object);
    // Shutdown form: no mutex, no persistent-manager step.
    static void DestroyObjectNoLock(Object* object);
    // Destructs and frees an object already taken out of the registries.
    static void DeleteRemovedObject(Object* object);

    // Listeners. A listener may remove itself or others from inside its callback.
    void AddEvent(ObjectEventCallback callback, void* userData);
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    void InvokeEvent(int32_t kind);

    InstanceID GetInstanceID() const { return m_InstanceID; }
    MemLabelId GetMemoryLabel() const { return MemLabelId(static_cast<int32_t>(m_Flags & kLabelMask)); }
    uint32_t GetHideFlags() const { return (m_Flags >> kHideFlagsShift) & kHideFlagsMask; }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    // 0x7FF until the object is registered.
    RuntimeTypeIndex GetRuntimeTypeIndex() const { return m_Flags >> kTypeIndexShift; }
    // One range compare on the index in the flag word.
    bool IsDerivedFrom(const TypeRecord* type) const
    {
        return GetRuntimeTypeIndex() - type->runtimeTypeIndex < type->descendantCount;
    }
    const ScriptingGCHandle& GetManagedHandle() const { return m_ManagedHandle; }

    virtual void CleanupBeforeDestroy() {}
    virtual void AwakeFromLoad(int32_t mode) { (void)mode; }
    // Runs right after the object's data was read from its file, on the reading thread (often the
    // loading thread) and before the object is registered: it may touch only the object's own state.
    // Work prepared here is taken up by AwakeFromLoad on the main thread.
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void ResetDefaults() {}
    virtual const TypeRecord* GetTypeRecord() const { return &s_TypeRecord; }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) { (void)name; }
    virtual void SetHideFlags(uint32_t flags);
    // A wrapper is held strongly; null disconnects the wrapper from this object and releases it.
    virtual void SetCachedManagedWrapper(ScriptingObjectPtr wrapper);

    // The class's Transfer template for each serializer (DECLARE_OBJECT_SERIALIZE); Object
    // itself has no serialized fields.
    virtual void VirtualRedirectTransfer(BinaryStreamWrite& transfer);
    virtual void VirtualRedirectTransfer(BinaryStreamRead& transfer);
    virtual void VirtualRedirectTransfer(RemapPPtr& transfer);
    virtual void VirtualRedirectTransfer(TypeTreeBuild& transfer);
    virtual void VirtualRedirectTransfer(ConvertingBinaryRead& transfer);

    template<class TransferFunction>
    void Transfer(TransferFunction&) {}

protected:
    virtual ~Object() = default;

private:
    struct EventNode;
    enum : uint32_t
    {
        kLabelMask = 0xFFF,
        kHideFlagsShift = 13,
        kHideFlagsMask = 0x7F,
        kPersistentBit = 1u << 20,
        kTypeIndexShift = 21,
    };

    void SetRuntimeTypeIndex(RuntimeTypeIndex index);
    void ReleaseAllEvents();
    static void ReleaseEventNode(EventNode* node);
    static void DestroyLocked(Object* object);

    InstanceID m_InstanceID;
    uint32_t m_Flags;          // bits 0-11 label, 13-19 hide flags, 20 persistent, 21-31 type index
    EventNode* m_EventList;    // null when no listener
    ScriptingGCHandle m_ManagedHandle;
};

// Objects of ids above 0 read by the persistent manager; null otherwise.
Object* LoadObjectFromPersistentManager(InstanceID id);

// Restrictions on engine callbacks; Set returns the previous value so callers can restore it.
uint32_t GetCallbackRestrictions();
uint32_t SetCallbackRestrictions(uint32_t flags);

// Always true in the player.
bool IsPlaying();
