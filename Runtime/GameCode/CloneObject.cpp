/*
 * Clones an object, and for a game object or component the whole transform sub-tree it belongs to,
 * from its game object down. The first stage creates bare clones and records a pair of source and
 * clone IDs for each in a table. The second copies each source's serialized state into its clone
 * and uses the table to redirect references to the clones. Last, the clones are awakened together,
 * after InstantiateObject has set the pose. The table is the state the stages share, so it has to
 * be filled before anything is remapped.
 */
#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>

#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
constexpr uint32_t kRemapTableReserve = 64;
constexpr int32_t kRunningPlatform = -2;
// Hierarchy references stay out of the copy: the hierarchy is cloned apart.
constexpr TransferFlags kCloneWriteFlags = kTransferSkipHierarchyReferences;
// Bits 7 and 28 are passed on to the objects' read transfers.
constexpr TransferFlags kCloneReadFlags = 0x10004080;
constexpr TransferFlags kCloneRemapFlags = 0x4080;

// An object is live when looking up its ID gives this same object and its game object, if it has
// one, is not being destroyed. Objects that are neither game objects nor components need to pass
// only the lookup.
bool IsLive(Object* object)
{
    if (object == nullptr || Object::IDToPointer(object->GetInstanceID()) != object)
        return false;
    const GameObject* gameObject = nullptr;
    if (object->IsDerivedFrom(&GameObject::s_TypeRecord))
        gameObject = static_cast<GameObject*>(object);
    else if (object->IsDerivedFrom(&Component::s_TypeRecord))
        gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
    return gameObject == nullptr || !gameObject->IsBeingDestroyed();
}

// True means refused: an error was logged and the caller has to give up.
bool RefuseDeadSource(Object* source)
{
    if (IsLive(source))
        return false;
    LogString("The object to clone is null or has been destroyed.", 0, __FILE__, __LINE__, kLogModeError, 0, 0, 0);
    return true;
}


// The source ID comes first and the clone ID second; sorting, remapping and awaking depend on this
// order.
void AddPair(TempRemapTable& table, const Object& source, const Object& clone)
{
    table.push_back(std::make_pair(source.GetInstanceID(), clone.GetInstanceID()));
}

// The transform of a clone: its own when it is a game object, its game object's when it is a
// component; else null.
Transform* TransformOfClone(Object& clone)
{
    if (clone.IsDerivedFrom(&GameObject::s_TypeRecord))
        return static_cast<GameObject&>(clone).QueryTransform();
    if (!clone.IsDerivedFrom(&Component::s_TypeRecord))
        return nullptr;
    GameObject* gameObject = static_cast<Component&>(clone).GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

void PlaceClone(Transform& transform, const Vector3f& position, const Quaternionf& rotation)
{
    if (transform.GetTypeRecord() == &UI::RectTransform::s_TypeRecord)
    {
        // The copy's serialized pose was never written; awake must not undo the cloned pose.
        transform.WriteBackSerializedTRS();
        transform.AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    // Runs after both setters, so the rect transform is updated once, from the final pose.
    if (transform.GetTypeRecord() == &UI::RectTransform::s_TypeRecord)
        static_cast<UI::RectTransform&>(transform).UpdateIfTransformChanged(false);
}

// Clones one game object of the sub-tree: its header, and every component in order.
GameObject* CloneGameObjectHeader(const GameObject& source, TempRemapTable& table)
{
    const TypeRecord* type = source.GetTypeRecord();
    // The new object is still blank: the header is copied here and the components are attached
    // without awaking, as their state is read only later, in CloneObjectImpl.
    GameObject* copy = static_cast<GameObject*>(Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefaultNoLock));
    if (copy == nullptr)
        return nullptr;
    AddPair(table, source, *copy);
    copy->CopyHeaderFrom(source);
    for (uint32_t i = 0; i < source.GetComponentCount(); ++i)
    {
        Component& component = source.GetComponentAtIndex(i);
        Object* clone = ProduceClone(component);
        // A component that cannot be produced is left out of the clone and gets no pair, so the
        // remaining components are still cloned.
        if (clone == nullptr)
            continue;
        copy->AddComponentPairNoAwake(static_cast<Component*>(clone));
        AddPair(table, component, *clone);
    }
    return copy;
}

// A script object made from its class alone has no script asset that reading its state could
// bind, so its clone takes the class before the state is read.
void BindScriptClassOfClone(const MonoBehaviour& source, MonoBehaviour& clone)
{
    // Nothing to do when the source has a script asset, when the clone already has its script
    // cache, or when the source has no class to hand on.
    if (source.m_Script.GetInstanceID() != 0 || clone.GetScriptCache() != nullptr || GetBehaviourScriptClass(source) == nullptr)
        return;
    clone.CopyScriptFrom(source);
}

// Writes the source, reads the bytes into the clone and remaps the clone's references.
void CopySerializedState(Object& source, Object& clone, BlockMemoryCacheWriter& memory, RemapFunctorTempRemapTable& remap)
{
    uint64_t size = 0;
    {
        BinaryStreamWrite writer(memory, kCloneWriteFlags, kRunningPlatform);
        source.VirtualRedirectTransfer(writer);
        // The position is taken before Finish and is the exact length of the state. The cache
        // works in fixed-size blocks and serves one object after another, so the reader needs this
        // limit to stop at the end of the current object's bytes.
        size = writer.GetPosition();
        writer.Finish();
    }
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int64_t>(size), BlockMemoryCacheWriter::kBlockSize);
    BinaryStreamRead reader(blocks, 0, size, kCloneReadFlags, clone.GetMemoryLabel());
    clone.VirtualRedirectTransfer(reader);
    // Remapping has to follow the read, which leaves the source's IDs in the clone. With a pair
    // (100, -20) a reference to 100 becomes -20, while an ID without a pair is kept, so references
    // to objects outside the cloned set still point at the originals.
    RemapPPtr remapper(kCloneRemapFlags, true, remap);
    clone.VirtualRedirectTransfer(remapper);
}

// Produces and fills the clones of a live source; the clone's name gets "(Clone)".
Object* CloneAndName(Object* source, TempRemapTable& table)
{
    if (RefuseDeadSource(source))
        return nullptr;
    Object* clone = CloneObjectImpl(*source, table);
    if (clone == nullptr)
        return nullptr;
    core::string name(clone->GetName());
    name += "(Clone)";
    clone->SetName(name.c_str());
    return clone;
}
}

Object* CloneObject(Object* source)
{
    TempRemapTable table(kMemTempAlloc);
    Object* clone = CloneAndName(source, table);
    // The clone is passed by reference and may come back null, when it did not survive its own
    // awakening.
    if (clone != nullptr)
        AwakeAndActivateClonedObjects(clone, table);
    return clone;
}

Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table(kMemTempAlloc);
    Object* clone = CloneAndName(source, table);
    if (clone == nullptr)
        return nullptr;
    // The pose is set before the awakening, so code that runs then already finds the clone in
    // place. A clone without a transform ignores position and rotation.
    if (Transform* transform = TransformOfClone(*clone))
        PlaceClone(*transform, position, rotation);
    AwakeAndActivateClonedObjects(clone, table);
    return clone;
}

// Fills the table, then goes over it twice: once to bind script classes and once to copy state.
// The clones are returned unawakened; the caller still has to pass the table to
// AwakeAndActivateClonedObjects.
Object* CloneObjectImpl(Object& source, TempRemapTable& table)
{
    CloneGameObjectHierarchy(source, table);
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    RemapFunctorTempRemapTable remap(table);
    // Every script clone gets its managed instance first, so that a reference from one cloned
    // script to another finds its copy whatever the order of the table.
    for (const std::pair<InstanceID, InstanceID>& pair : table)
    {
        Object* original = Object::IDToPointer(pair.first);
        Object* clone = Object::IDToPointer(pair.second);
        if (original != nullptr && clone != nullptr && original->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
            BindScriptClassOfClone(static_cast<MonoBehaviour&>(*original), static_cast<MonoBehaviour&>(*clone));
    }
    for (const std::pair<InstanceID, InstanceID>& pair : table)
    {
        Object* original = Object::IDToPointer(pair.first);
        Object* clone = Object::IDToPointer(pair.second);
        if (original == nullptr || clone == nullptr)
            continue;
        const TypeRecord* type = original->GetTypeRecord();
        // Game objects got their header and plain transforms their hierarchy data when the
        // sub-tree was cloned. The comparison is for the exact type, so a RectTransform is not
        // skipped and has its own fields copied.
        if (type == &GameObject::s_TypeRecord || type == &Transform::s_TypeRecord)
            continue;
        CopySerializedState(*original, *clone, memory, remap);
    }
    const InstanceID sourceID = source.GetInstanceID();
    // The lookup gives back the source ID when the table has no pair for it. That means the source
    // itself was not cloned, and the result is null instead of the original.
    const InstanceID cloneID = remap.GenerateInstanceID(sourceID, 0);
    return cloneID != sourceID ? Object::IDToPointer(cloneID) : nullptr;
}

// Chooses what is cloned. A game object, or a component on one, brings the sub-tree under its
// transform, so cloning a component also clones its game object and the children. Another object,
// such as an asset, or a component with no transform to start from, is cloned alone. A game object
// without a transform adds no pair, and CloneObjectImpl then returns null.
void CloneGameObjectHierarchy(Object& source, TempRemapTable& table)
{
    table.reserve(kRemapTableReserve);
    // Held around all the Produce calls below, which pass the NoLock option and leave the locking
    // to this function. An early return added before the unlock would leave object creation
    // locked.
    Object::LockObjectCreation();
    Transform* root = nullptr;
    if (source.IsDerivedFrom(&GameObject::s_TypeRecord))
        root = static_cast<GameObject&>(source).QueryTransform();
    else if (source.IsDerivedFrom(&Component::s_TypeRecord) && static_cast<Component&>(source).GetGameObjectPtr() != nullptr)
        root = static_cast<Component&>(source).GetGameObject().QueryTransform();

    if (root != nullptr)
        CloneTransformHierarchy(*root, table);
    else if (!source.IsDerivedFrom(&GameObject::s_TypeRecord))
    {
        if (Object* clone = ProduceClone(source))
            AddPair(table, source, *clone);
    }
    Object::UnlockObjectCreation();
    // From here on the table is ordered by source ID and no longer by hierarchy: pairs added as
    // (30, -2) and (10, -4) are visited with 10 first. The later passes therefore may not assume
    // that a parent comes before its children.
    std::sort(table.begin(), table.end(), [](const std::pair<InstanceID, InstanceID>& a, const std::pair<InstanceID, InstanceID>& b) { return a.first < b.first; });
}

// Copies the hierarchy data of the sub-tree in one block, then creates a game object for each slot
// and translates the parent indices. ProduceClone and CloneGameObjectHeader do not lock, so the
// caller has to hold the object creation lock.
void CloneTransformHierarchy(Transform& root, TempRemapTable& table)
{
    root.EnsureHierarchy();
    const TransformAccess access = root.GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const TransformHierarchy& source = *access.hierarchy;
    // The count includes the transform itself: a root without children gives 1, and slot 0 of the
    // copy is always the root.
    const uint32_t count = source.deepChildCount[access.index];

    TransformHierarchy* copy = TransformHierarchy::Create(count, kMemTransform);
    if (copy == nullptr)
        return;
    const uint64_t permanent = gTransformChangeDispatch != nullptr ? gTransformChangeDispatch->permanentSystems : 0;
    const int32_t hasChangedSystem = Transform::GetHasChangedSystem();
    // A negative index means there is no such system and gives an empty mask, which also avoids a
    // shift by a negative amount. Index 5 would give 1 << 5 = 32.
    const uint64_t hasChangedBit = hasChangedSystem >= 0 ? uint64_t(1) << hasChangedSystem : 0;
    // Of the hierarchy-event systems only the rect transforms' parent-change system stays.
    const int32_t parentChangeSystem = UI::RectTransform::GetParentHierarchyChangeSystem();
    const uint32_t hierarchySystems = parentChangeSystem >= 0 ? 1u << parentChangeSystem : 0;
    TransformHierarchy::CopySubtree(source, access.index, *copy, permanent, hasChangedBit, hierarchySystems, true);

    VOREL_SCRATCH(sourceBySlot, Transform*, count);
    // Indexed by the source hierarchy's own indices, which can be anywhere below its capacity, and
    // so larger than the sub-tree's count. Only entries of the sub-tree are filled in.
    VOREL_SCRATCH(sourceToCopySlot, int32_t, source.capacity);
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        // After CopySubtree the copy's slots still hold the source transforms. Each is saved
        // before its slot is overwritten with the clone's transform, as the next loop and the link
        // restoring need the originals.
        Transform* original = copy->transforms[slot];
        sourceBySlot[slot] = original;
        sourceToCopySlot[original->m_TransformData.index] = static_cast<int32_t>(slot);
        GameObject* clone = CloneGameObjectHeader(original->GetGameObject(), table);
        copy->transforms[slot] = clone != nullptr ? clone->QueryTransform() : nullptr;
    }
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        // Translates parents in a loop of its own, once the slot map is complete. If the root has
        // source index 7 and its child 9, they take slots 0 and 1; the child's parent 7 maps to
        // slot 0. The root gets -1 even if the source has a parent, so the clone starts as a root
        // of its own.
        const int32_t parent = slot == 0 ? -1 : source.parentIndices[sourceBySlot[slot]->m_TransformData.index];
        copy->parentIndices[slot] = parent == -1 ? -1 : sourceToCopySlot[parent];
    }
    // Needs the finished slots and parents from both loops. The new hierarchy is queued for change
    // dispatch only after its links are restored.
    copy->transforms[0]->RestoreLinksFromHierarchy(*copy, sourceBySlot, sourceToCopySlot, 0);
    TransformChangeDispatch::QueueChangedHierarchy(*copy);
}

// Gives an object of the source's exact type with none of its state except a script reference. The
// caller adds the pair to the table; without it the clone would be neither filled nor awakened.
Object* ProduceClone(Object& source)
{
    const TypeRecord* type = source.GetTypeRecord();
    Object* clone = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    if (clone == nullptr)
        return nullptr;
    // A script component needs its script before its state can be read.
    if (source.IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        static_cast<MonoBehaviour*>(clone)->m_Script = static_cast<MonoBehaviour&>(source).m_Script;
    return clone;
}

// Awakes every clone in the table and then finds the result again by ID, because awaking can run
// script code that destroys clones. The clone must not be null on entry but can be null on return.
void AwakeAndActivateClonedObjects(Object*& clone, const TempRemapTable& table)
{
    const InstanceID cloneID = clone->GetInstanceID();
    InstanceID gameObjectID = 0;
    // For a transform the game object's ID is kept too, so that the transform can be asked for
    // afresh afterwards. For other clones the ID stays 0 and the plain lookup decides.
    if (clone->IsDerivedFrom(&Transform::s_TypeRecord))
        gameObjectID = static_cast<Transform*>(clone)->GetGameObject().GetInstanceID();

    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(static_cast<uint32_t>(table.size()));
    for (const std::pair<InstanceID, InstanceID>& pair : table)
    {
        Object* copy = Object::IDToPointer(pair.second);
        if (copy == nullptr)
            continue;
        copy->SetHideFlags(0);
        // All clones are queued first and awakened in one call, so no clone awakes while another
        // is still missing from the queue.
        queue.Add(*copy);
    }
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    // The old pointer may be dangling by now, so only the saved ID is used. If the clone is gone
    // the result is null, even when its game object is still there.
    clone = Object::IDToPointer(cloneID);
    if (clone == nullptr || gameObjectID == 0)
        return;
    Object* gameObject = Object::IDToPointer(gameObjectID);
    clone = gameObject != nullptr ? static_cast<GameObject*>(gameObject)->QueryTransform() : nullptr;
}
