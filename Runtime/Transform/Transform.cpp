/*
 * Keeps the local pose of each transform in arrays shared by its whole tree, one slot per
 * transform, and derives world values by walking parent slots. Setters make sure the hierarchy
 * exists, wait for jobs using it, write the slot if the value differs, and mark change bits on it
 * and its descendants; queueing then hands the tree to change dispatch. The tree is held twice, as
 * father and child pointers and as parent, next and count arrays, and each structural edit must
 * keep both in step. The serialized pose fields are a copy that counts only while there is no
 * hierarchy, so they are synchronised around saving, loading and teardown.
 */
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Float4Conversion.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

TypeRecord Transform::s_TypeRecord {};

namespace
{
// A root joins a scene's root list, unless it is stored in an asset file or there is no scene.
void JoinSceneAsRoot(Transform& root, VorelScene* scene)
{
    if (scene != nullptr && !root.IsPersistent())
        VorelScene::AddRoot(*scene, root);
}

// Calls visit on every transform of the tree under root, root first, skipping unresolved (null)
// children. It keeps its own stack: a tree read from a file may be deeper than the thread's stack.
template<class Node, class Visit>
void VisitTree(Node& root, Visit visit)
{
    // Siblings are visited last to first, because the most recently pushed child is popped first:
    // root with children A and B gives root, B, A. Use this only where sibling order does not
    // matter; FillHierarchy has its own loop for that reason.
    dynamic_array<Node*> pending(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        Node* transform = pending.back();
        pending.pop_back();
        visit(*transform);
        // Children are read after the visit, so the callback may change the node's data, but link
        // changes it makes would affect the walk.
        for (Node* child : transform->m_Children)
        {
            if (child != nullptr)
                pending.push_back(child);
        }
    }
}

// Compared with the squared length of a rotation axis; anything shorter counts as no axis.
constexpr float kRotationEpsilon = 1e-30f;
// Limit for nested FindByPath calls, counted across path segments and restarts from the root.
constexpr uint32_t kMaxPathDepth = 2000;

// Bit number of the has-changed system, or -1 while it is not registered.
TransformChangeSystemHandle s_HasChangedSystem = -1;
// Current FindByPath nesting, shared by all calls.
uint32_t s_PathDepth = 0;

// Change-system masks by kind, from the hierarchy's cached copies.
uint64_t LocalSystems(const TransformHierarchy& h) { return h.kindSystemMasks[kKindMaskLocalTRS]; }
// Each system owns one bit of a 64-bit mask; these helpers return the bits of those interested in
// one kind of change.
uint64_t PositionSystems(const TransformHierarchy& h) { return h.kindSystemMasks[kKindMaskPosition]; }
uint64_t RotationSystems(const TransformHierarchy& h) { return h.kindSystemMasks[kKindMaskRotation]; }
uint64_t ScaleSystems(const TransformHierarchy& h) { return h.kindSystemMasks[kKindMaskScale]; }
// Used where a change affects world position, rotation and scale together, as a scale or parent
// change does for descendants.
uint64_t PoseSystems(const TransformHierarchy& h) { return PositionSystems(h) | RotationSystems(h) | ScaleSystems(h); }

// Reads the slot without waiting for jobs, like the two below; the caller must have completed the
// fence, usually through GetTransformAccess.
Vector3f PositionOf(const TransformHierarchy& h, int32_t slot) { return ToVector3(h.localTransforms[slot].position); }
Quaternionf RotationOf(const TransformHierarchy& h, int32_t slot) { return ToQuaternion(h.localTransforms[slot].rotation); }
Vector3f ScaleOf(const TransformHierarchy& h, int32_t slot) { return ToVector3(h.localTransforms[slot].scale); }

Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Uses the sign of the scale and ignores its size: (1, 2, 3) with scale (-2, 1, 1) gives (-1, 2,
// 3). Directions therefore mirror with a negative scale but keep their length.
Vector3f FlipNegative(const Vector3f& v, const Vector3f& scale)
{
    return Vector3f(scale.x < 0.0f ? -v.x : v.x, scale.y < 0.0f ? -v.y : v.y, scale.z < 0.0f ? -v.z : v.z);
}

// Rotation times scale: each column, the image of one axis, is multiplied by that axis's scale, so
// scaling happens before turning.
Matrix3x3f RotationScaleMatrix(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, &m);
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) *= scale.x;
        m.Get(row, 1) *= scale.y;
        m.Get(row, 2) *= scale.z;
    }
    return m;
}

// S^-1 R^T, with the inverse-scale rule.
Matrix3x3f InverseRotationScaleMatrix(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, &r);
    const Vector3f inverse = InverseScale(scale);
    Matrix3x3f m;
    // Swapping row and column transposes the rotation, which inverts it for a unit quaternion. The
    // inverse scale goes on the rows because it has to act after the rotation is undone.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.Get(row, column) = r.Get(column, row) * inverse[row];
    return m;
}

// Works on a copy, since MultiplyInPlace overwrites its left operand. The result is a times b, so
// b acts first on a vector.
Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f result = a;
    result.MultiplyInPlace(b);
    return result;
}

// S^-1 R^-1 T^-1 of one level.
Matrix4x4f InverseLocalMatrix(const TransformHierarchy& h, int32_t slot)
{
    const Matrix3x3f inverse = InverseRotationScaleMatrix(RotationOf(h, slot), ScaleOf(h, slot));
    Matrix4x4f m(inverse);
    const Vector3f p = PositionOf(h, slot);
    // The inverse maps x to M(x - p), so the translation column is -M * p and not simply -p.
    for (int row = 0; row < 3; ++row)
        m.Get(row, 3) = -(inverse.Get(row, 0) * p.x + inverse.Get(row, 1) * p.y + inverse.Get(row, 2) * p.z);
    return m;
}

// Undoes TransformDirection. It recurses to the root first and works downwards, undoing each
// ancestor's rotation and then its mirroring. For the target slot itself only the rotation is
// undone, because its own scale does not affect directions in TransformDirection either.
Vector3f InverseDirection(const TransformHierarchy& h, int32_t slot, Vector3f v, bool target)
{
    if (h.parentIndices[slot] != -1)
        v = InverseDirection(h, h.parentIndices[slot], v, false);
    v = RotateVectorByQuat(Conjugate(RotationOf(h, slot)), v);
    return target ? v : FlipNegative(v, ScaleOf(h, slot));
}

// Multiplies rotation and scale from the slot up to the root, then takes the world rotation out.
// Under a parent scaled (2, 1, 1), a child turned 90 degrees about z gets the diagonal (1, 2, 1).
// Intermediate angles leave off-diagonal entries, which is skew that three scale values cannot
// express.
Matrix3x3f WorldScaleMatrix(const TransformHierarchy& h, int32_t slot)
{
    Matrix3x3f m = RotationScaleMatrix(RotationOf(h, slot), ScaleOf(h, slot));
    for (int32_t a = h.parentIndices[slot]; a != -1; a = h.parentIndices[a])
        m = Multiply(RotationScaleMatrix(RotationOf(h, a), ScaleOf(h, a)), m);
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(NormalizeOrIdentity(WorldRotation(h, slot))), &inverseRotation);
    return Multiply(inverseRotation, m);
}

// selfMask goes to the slot, descendantMask to the transforms below it, whose local values did not
// change. With queue false the bits stay pending, and some later call has to queue the hierarchy.
void MarkAndMaybeQueue(TransformHierarchy& h, uint32_t slot, uint64_t selfMask, uint64_t descendantMask, bool queue)
{
    TransformHierarchy::MarkChanged(h, slot, selfMask, descendantMask);
    if (queue)
        TransformChangeDispatch::QueueChangedHierarchy(h);
}

// Returns false for an identical value, so that callers mark nothing. The comparison is exact;
// zero and minus zero count as the same, and a NaN differs from itself and so is written each
// time.
bool WritePosition(TransformHierarchy& h, uint32_t slot, const Vector3f& value)
{
    Float4& stored = h.localTransforms[slot].position;
    if (stored[0] == value.x && stored[1] == value.y && stored[2] == value.z)
        return false;
    stored = ToFloat4(value);
    return true;
}

// Callers pass a normalised quaternion. A negated quaternion is the same rotation but compares as
// different, so it counts as a change.
bool WriteRotation(TransformHierarchy& h, uint32_t slot, const Quaternionf& value)
{
    Float4& stored = h.localTransforms[slot].rotation;
    if (stored[0] == value.x && stored[1] == value.y && stored[2] == value.z && stored[3] == value.w)
        return false;
    stored = ToFloat4(value);
    return true;
}

bool WriteScale(TransformHierarchy& h, uint32_t slot, const Vector3f& value)
{
    Float4& stored = h.localTransforms[slot].scale;
    if (stored[0] == value.x && stored[1] == value.y && stored[2] == value.z)
        return false;
    stored = ToFloat4(value);
    // The scale kind is derived from the stored scale and has to be refreshed after the store;
    // writing the scale elsewhere without this would leave the two out of step.
    TransformHierarchy::UpdateScaleKind(h, slot);
    return true;
}

// Removes the first match and keeps the order of the remaining siblings. It touches the pointer
// list only; slots and counts are the caller's work. False means the child was not listed.
bool RemoveChildLink(Transform& parent, const Transform* child)
{
    Transform** found = std::find(parent.m_Children.begin(), parent.m_Children.end(), child);
    if (found == parent.m_Children.end())
        return false;
    parent.m_Children.erase(found);
    return true;
}

// Accepts null so that callers can pass an old or new parent without checking whether there is
// one.
void SendToGameObject(Transform* transform, const MessageIdentifier& message)
{
    if (transform == nullptr)
        return;
    if (GameObject* gameObject = transform->GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(message, data);
    }
}

// A stored slot number can outlive the slot, so the slot must still name this transform. The range
// check comes first because it guards the array read. The hierarchy itself has to be allocated
// still.
bool IsLiveInHierarchy(const Transform& transform)
{
    const TransformAccess& access = transform.m_TransformData;
    return access.hierarchy != nullptr && access.index < access.hierarchy->capacity && access.hierarchy->transforms[access.index] == &transform;
}

// Writes the live values back and forgets the hierarchy for the whole sub-tree.
void ForgetHierarchyDeep(Transform& root)
{
    VisitTree(root, [](Transform& transform) {
        if (IsLiveInHierarchy(transform))
            transform.WriteBackSerializedTRS();
        // Cleared even where the slot is no longer this transform's; in that case the serialized
        // fields are left as they were instead of taking over foreign values. The slots are not
        // freed here.
        transform.m_TransformData = TransformAccess();
    });
}

uint64_t HasChangedBit()
{
    // Gives an empty mask while the system is unregistered, which also avoids shifting by a
    // negative number.
    return s_HasChangedSystem >= 0 ? uint64_t(1) << s_HasChangedSystem : 0;
}

// The segment is part of a longer path and has no terminator of its own. Comparing lengths first
// keeps "Arm" from matching an object called "Armour".
bool NameEquals(const Transform& transform, const char* segment, size_t length)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    const char* name = gameObject->GetName();
    return strlen(name) == length && strncmp(name, segment, length) == 0;
}

// Handler rows follow runtime type indices, which a late class registration can shift: the
// receiver is checked before use.
Transform* AsTransform(void* receiver)
{
    Component* component = static_cast<Component*>(receiver);
    return component->IsDerivedFrom(&Transform::s_TypeRecord) ? static_cast<Transform*>(component) : nullptr;
}

// A new component may bring systems that watch this transform. Without a hierarchy nothing has to
// be done, because the interest is computed when the slot is first filled.
void OnDidAddComponent(void* receiver, int32_t, MessageData& data)
{
    Transform* transform = AsTransform(receiver);
    if (transform == nullptr)
        return;
    Object* added = reinterpret_cast<Object*>(data.data);
    if (!transform->HasHierarchy() || added == nullptr)
        return;
    TransformAccess access = transform->GetTransformAccess();
    TransformChangeDispatch::AddPermanentInterestForType(*access.hierarchy, access.index, added->GetTypeRecord());
}

// The counterpart for removal: interest for the removed component's type is worked out afresh on
// the slot.
void OnDidRemoveComponent(void* receiver, int32_t, MessageData& data)
{
    Transform* transform = AsTransform(receiver);
    if (transform == nullptr)
        return;
    Object* removed = reinterpret_cast<Object*>(data.data);
    if (!transform->HasHierarchy() || removed == nullptr)
        return;
    TransformAccess access = transform->GetTransformAccess();
    TransformChangeDispatch::RefreshPermanentInterestForType(*access.hierarchy, access.index, removed->GetTypeRecord());
}
}

// Starts with the identity pose in the serialized fields and without a hierarchy; the first call
// that needs a slot builds one.
Transform::Transform(MemLabelId label)
    : Component(label)
    , m_LocalRotation(Quaternionf::identity)
    , m_LocalPosition(0.0f, 0.0f, 0.0f)
    , m_LocalScale(1.0f, 1.0f, 1.0f)
    , m_Children(label)
{
    // Lets code walking a scene's root list get from the node back to its transform.
    m_SceneRootNode.owner = this;
}

// ---------------------------------------------------------------------------------------------
// Storage

TransformAccess Transform::GetTransformAccess()
{
    // Jobs may still be reading or writing the arrays, so access waits for them. The returned pair
    // is a snapshot: a rebuild, reallocation or reparenting makes it stale, and it must be fetched
    // again afterwards.
    if (m_TransformData.hierarchy != nullptr && m_TransformData.hierarchy->fence.group != nullptr)
        CompleteJobFence(m_TransformData.hierarchy->fence);
    return m_TransformData;
}

// Builds the hierarchy for the whole tree from its root, not just for this transform, so siblings
// get their slots at the same time.
void Transform::EnsureHierarchy()
{
    if (m_TransformData.hierarchy == nullptr)
        RebuildHierarchy();
}

// Counts through the child pointers, this transform included, and therefore works without a
// hierarchy.
uint32_t Transform::CountNodesDeep() const
{
    uint32_t count = 0;
    VisitTree(*this, [&](const Transform&) { ++count; });
    return count;
}

// Needs a slot already, as it uses the hierarchy unchecked. The rect system is set to interested
// or not interested according to the type, and is skipped while unregistered.
void Transform::RefreshSystemInterest()
{
    TransformHierarchy& h = *m_TransformData.hierarchy;
    const TransformHierarchySystemHandle rectSystem = UI::RectTransform::GetParentHierarchyChangeSystem();
    if (rectSystem >= 0)
        TransformHierarchyChangeDispatch::SetSystemInterested(h, m_TransformData.index, rectSystem, IsDerivedFrom(&UI::RectTransform::s_TypeRecord));
    TransformChangeDispatch::RecomputePermanentInterest(h, m_TransformData.index);
}

// Moves this transform into a slot. If it had a slot before, live values, pending change bits and
// interests are copied from there; otherwise the serialized fields supply the pose. The previous
// hierarchy must still be allocated at this point, which is why RebuildHierarchy destroys it last.
void Transform::FillSlot(TransformHierarchy& hierarchy, uint32_t slot, int32_t parentSlot)
{
    hierarchy.parentIndices[slot] = parentSlot;
    hierarchy.transforms[slot] = this;
    // Counts the transform itself; FillHierarchy adds the descendants afterwards.
    hierarchy.deepChildCount[slot] = 1;
    // Saved before the member is overwritten. The new value has to be in place before
    // RefreshSystemInterest, which finds the slot through it.
    const TransformAccess old = m_TransformData;
    m_TransformData = TransformAccess{&hierarchy, slot};
    if (old.hierarchy != nullptr)
    {
        hierarchy.localTransforms[slot] = old.hierarchy->localTransforms[old.index];
        hierarchy.scaleKind[slot] = old.hierarchy->scaleKind[old.index];
        hierarchy.hasChangedMask[slot] = old.hierarchy->hasChangedMask[old.index];
        hierarchy.interestMask[slot] = old.hierarchy->interestMask[old.index];
        hierarchy.hierarchySystemInterest[slot] = old.hierarchy->hierarchySystemInterest[old.index];
    }
    else
    {
        TransformHierarchy::SetLocalTRS(hierarchy, slot, m_LocalPosition, m_LocalRotation, m_LocalScale);
        // A transform without earlier state starts out as changed for the has-changed system.
        hierarchy.hasChangedMask[slot] = HasChangedBit();
        hierarchy.interestMask[slot] = HasChangedBit();
        hierarchy.hierarchySystemInterest[slot] = 0;
        RefreshSystemInterest();
    }
    // The combined masks are the union over the slots, so each filled slot has to be merged in.
    hierarchy.combinedChangedMask |= hierarchy.hasChangedMask[slot];
    hierarchy.combinedInterestMask |= hierarchy.interestMask[slot];
}

void Transform::FillHierarchy(TransformHierarchy& hierarchy)
{
    // Depth first with a stack of its own, as VisitTree, but children are pushed last to first so
    // that slots follow sibling order.
    struct PendingNode
    {
        Transform* transform;
        int32_t parentSlot;
    };
    // For a root with children A and B, where A has a child A1, the slots come out as root 0, A 1,
    // A1 2, B 3. Adding counts from the last slot back gives A = 2 and then root = 1 + 1 + 2 = 4.
    dynamic_array<PendingNode> pending(kMemTempAlloc);
    pending.push_back(PendingNode{this, -1});
    uint32_t filled = 0;
    while (!pending.empty())
    {
        const PendingNode node = pending.back();
        pending.pop_back();
        // Slots are numbered by visiting order from 0, matching the run the caller took from the
        // free list. A parent gets its number before its children are popped.
        const uint32_t slot = filled++;
        node.transform->FillSlot(hierarchy, slot, node.parentSlot);
        const dynamic_array<Transform*>& children = node.transform->m_Children;
        for (size_t i = children.size(); i-- > 0;)
        {
            if (children[i] != nullptr)
                pending.push_back(PendingNode{children[i], static_cast<int32_t>(slot)});
        }
    }
    // Slots are in depth-first order, so every sub-tree is complete before its parent's slot.
    for (uint32_t slot = filled; slot-- > 1;)
        hierarchy.deepChildCount[hierarchy.parentIndices[slot]] += hierarchy.deepChildCount[slot];
}

// Creates one hierarchy for the entire tree and retires those it replaces. If creation fails, the
// transforms keep the hierarchies they had.
void Transform::RebuildHierarchy()
{
    Transform& root = GetRoot();
    TransformHierarchy* old = root.m_TransformData.hierarchy;

    // Other hierarchies rooted inside this tree are absorbed too; they go once filling is done.
    // Each has one transform in its slot 0, so only the root's own can be met twice.
    dynamic_array<TransformHierarchy*> absorbed(kMemTempAlloc);
    if (old != nullptr)
        absorbed.push_back(old);
    uint32_t count = 0;
    VisitTree(root, [&](Transform& t) {
        ++count;
        TransformHierarchy* own = t.m_TransformData.hierarchy;
        // Slot 0 naming this transform identifies it as the top of another hierarchy, so each one
        // is collected once, through its root.
        if (own != nullptr && own != old && t.m_TransformData.index == 0 && own->transforms[0] == &t)
            absorbed.push_back(own);
    });

    TransformHierarchy* hierarchy = TransformHierarchy::Create(count, root.GetMemoryLabel());
    if (hierarchy == nullptr)
        return;
    // Takes slots 0 to count - 1, the exact number FillHierarchy is about to use.
    TransformHierarchy::TakeFreeRun(*hierarchy, static_cast<int32_t>(count) - 1);
    root.FillHierarchy(*hierarchy);
    TransformChangeDispatch::QueueChangedHierarchy(*hierarchy);
    // Only now, because filling copied poses and masks out of these hierarchies.
    for (TransformHierarchy* gone : absorbed)
        TransformHierarchy::Destroy(gone);
    // Hierarchy pointers and slot numbers have changed for the whole tree, so systems that
    // remember them must be told.
    TransformHierarchyChangeDispatch::NotifySubtree(*hierarchy, 0, kHierarchyMoved);
}

// Makes room for more transforms, using the root's deep count as the number in use. With 10 in
// use, 5 to add and a capacity of 12, 15 are needed and 30 are allocated; the doubling keeps
// repeated additions from reallocating each time. Callers must read m_TransformData again
// afterwards.
void Transform::EnsureHierarchyCapacity(uint32_t adding)
{
    TransformHierarchy* hierarchy = m_TransformData.hierarchy;
    if (hierarchy == nullptr)
        return;
    const uint32_t needed = hierarchy->deepChildCount[0] + adding;
    if (hierarchy->capacity < needed)
        ReallocateHierarchy(needed * 2);
}

// Copies the tree into a new block of the given capacity. An equal capacity, or one too small for
// the transforms present, leaves things as they are, and so does a failed allocation.
void Transform::ReallocateHierarchy(uint32_t newCapacity)
{
    TransformHierarchy* old = m_TransformData.hierarchy;
    if (old == nullptr || old->capacity == newCapacity || newCapacity < old->deepChildCount[0])
        return;
    // The arrays are about to be copied and released, so no job may still be using them.
    CompleteJobFence(old->fence);
    TransformHierarchy* hierarchy = TransformHierarchy::Create(newCapacity, old->transforms[0]->GetMemoryLabel());
    if (hierarchy == nullptr)
        return;
    TransformHierarchy::CopySubtree(*old, 0, *hierarchy, 0, 0, 0, false);
    // Points the transforms at the new block before the old one is released.
    RebuildIndices(*hierarchy, 0);
    TransformHierarchy::Destroy(old);
    TransformChangeDispatch::QueueChangedHierarchy(*hierarchy);
    TransformHierarchyChangeDispatch::NotifySubtree(*hierarchy, 0, kHierarchyMoved);
}

// Follows the next chain over one sub-tree and sets each transform's slot and parent slot from the
// pointers. firstSlot must have a correct deep count, since that ends the loop.
void Transform::RebuildIndices(TransformHierarchy& hierarchy, int32_t firstSlot)
{
    const uint32_t count = hierarchy.deepChildCount[firstSlot];
    int32_t slot = firstSlot;
    for (uint32_t visited = 0; visited < count; ++visited, slot = hierarchy.nextIndices[slot])
    {
        Transform* transform = hierarchy.transforms[slot];
        transform->m_TransformData = TransformAccess{&hierarchy, static_cast<uint32_t>(slot)};
        // The parent slot is read from the father's own access value. In the chain a parent
        // precedes its children, so that value is already updated; for the top of a moved sub-tree
        // it lies outside the run.
        if (visited == 0 && slot == 0)
            hierarchy.parentIndices[slot] = -1;
        else
            hierarchy.parentIndices[slot] = static_cast<int32_t>(transform->m_Father->m_TransformData.index);
    }
}

// Takes the whole tree back to its serialized fields, so that a later EnsureHierarchy can rebuild
// it with the same pose.
void Transform::DestroyHierarchy()
{
    TransformHierarchy* hierarchy = m_TransformData.hierarchy;
    if (hierarchy == nullptr)
        return;
    CompleteJobFence(hierarchy->fence);
    const uint32_t count = hierarchy->deepChildCount[0];
    int32_t slot = 0;
    for (uint32_t visited = 0; visited < count; ++visited, slot = hierarchy->nextIndices[slot])
    {
        Transform* transform = hierarchy->transforms[slot];
        // Must come before the access is cleared, because it finds the slot through it.
        transform->WriteBackSerializedTRS();
        transform->m_TransformData = TransformAccess();
    }
    m_TransformData = TransformAccess();
    TransformHierarchy::Destroy(hierarchy);
}

// Copies the live pose into the serialized fields. Without a hierarchy the fields are already the
// current values and stay untouched.
void Transform::WriteBackSerializedTRS()
{
    if (m_TransformData.hierarchy == nullptr)
        return;
    const TransformTRS& trs = m_TransformData.hierarchy->localTransforms[m_TransformData.index];
    m_LocalPosition = ToVector3(trs.position);
    m_LocalRotation = ToQuaternion(trs.rotation);
    m_LocalScale = ToVector3(trs.scale);
}

// The opposite direction, from fields to slot. AwakeFromLoad marks the change bits itself after
// calling this.
void Transform::ApplySerializedTRS()
{
    if (m_TransformData.hierarchy == nullptr)
        return;
    TransformHierarchy::SetLocalTRS(*m_TransformData.hierarchy, m_TransformData.index, m_LocalPosition, m_LocalRotation, m_LocalScale);
}

// Rebuilds the pointers of a copied tree from its slots. sourceBySlot leads from a copy's slot to
// its original, and sourceToCopySlot from an original's slot to the copy's: if an original child
// in slot 7 was copied to slot 2, entry 7 holds 2. The original's children must all be resolved
// and have slots.
void Transform::RestoreLinksFromHierarchy(TransformHierarchy& hierarchy, Transform* const* sourceBySlot, const int32_t* sourceToCopySlot, int32_t firstSlot)
{
    for (int32_t slot = firstSlot; slot != -1; slot = hierarchy.nextIndices[slot])
    {
        Transform* copy = hierarchy.transforms[slot];
        copy->m_TransformData = TransformAccess{&hierarchy, static_cast<uint32_t>(slot)};
        const int32_t parent = hierarchy.parentIndices[slot];
        copy->m_Father = parent == -1 ? nullptr : hierarchy.transforms[parent];
        const Transform* source = sourceBySlot[slot];
        // The new entries hold no valid pointers until the loop right below has filled them.
        copy->m_Children.resize_uninitialized(source->m_Children.size());
        for (size_t i = 0; i < source->m_Children.size(); ++i)
            copy->m_Children[i] = hierarchy.transforms[sourceToCopySlot[source->m_Children[i]->m_TransformData.index]];
    }
}

// A sub-tree is an unbroken run in the next chain, and its end is the last child's last child and
// so on; a leaf is its own end. This holds only while the child lists and the chain have the same
// order.
int32_t Transform::GetLastDescendantIndex() const
{
    const Transform* last = this;
    while (!last->m_Children.empty())
        last = last->m_Children.back();
    return static_cast<int32_t>(last->m_TransformData.index);
}

// ---------------------------------------------------------------------------------------------
// Local values

Vector3f Transform::GetLocalPosition() const
{
    // The cast is needed because completing the fence changes the hierarchy, though not the pose.
    // Without a hierarchy the serialized field is the value. Rotation and scale are read in the
    // same manner.
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    return access.hierarchy != nullptr ? PositionOf(*access.hierarchy, access.index) : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation() const
{
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    return access.hierarchy != nullptr ? RotationOf(*access.hierarchy, access.index) : m_LocalRotation;
}

Vector3f Transform::GetLocalScale() const
{
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    return access.hierarchy != nullptr ? ScaleOf(*access.hierarchy, access.index) : m_LocalScale;
}

// For callers that queue later or raise further systems: the extra bits go to the slot and its
// descendants alike. Descendants get position bits only, as their local values stay the same.
void Transform::SetLocalPositionInternal(const Vector3f& position, uint64_t extraSystems)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    if (WritePosition(h, access.index, position))
        MarkAndMaybeQueue(h, access.index, LocalSystems(h) | PositionSystems(h) | extraSystems, PositionSystems(h) | extraSystems, false);
}

// Lets a system write the position without being told about its own write, by masking its bits out
// for the slot and the descendants.
void Transform::SetLocalPositionExcludingSystems(const Vector3f& position, uint64_t excludedSystems)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    if (WritePosition(h, access.index, position))
        MarkAndMaybeQueue(h, access.index, (LocalSystems(h) | PositionSystems(h)) & ~excludedSystems, PositionSystems(h) & ~excludedSystems, false);
}

// The ordinary setter: besides marking, it queues the hierarchy so that dispatch looks at it.
void Transform::SetLocalPosition(const Vector3f& position)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    if (WritePosition(h, access.index, position))
        MarkAndMaybeQueue(h, access.index, LocalSystems(h) | PositionSystems(h), PositionSystems(h), true);
}

// Normalises before comparing, so a scaled version of the current rotation can be recognised as no
// change. Descendants get position bits too, because turning a parent moves its children.
void Transform::SetLocalRotationInternal(const Quaternionf& rotation, uint64_t extraSystems)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    if (WriteRotation(h, access.index, NormalizeOrIdentity(rotation)))
        MarkAndMaybeQueue(h, access.index, LocalSystems(h) | RotationSystems(h) | extraSystems, PositionSystems(h) | RotationSystems(h) | extraSystems, false);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    if (WriteRotation(h, access.index, NormalizeOrIdentity(rotation)))
        MarkAndMaybeQueue(h, access.index, LocalSystems(h) | RotationSystems(h), PositionSystems(h) | RotationSystems(h), true);
}

// A parent's scale influences the world position and scale of its children, and mirroring affects
// directions, so descendants receive the bits of all three pose kinds.
void Transform::SetLocalScaleInternal(const Vector3f& scale, uint64_t extraSystems)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    if (WriteScale(h, access.index, scale))
        MarkAndMaybeQueue(h, access.index, LocalSystems(h) | ScaleSystems(h) | extraSystems, PoseSystems(h) | extraSystems, false);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    if (WriteScale(h, access.index, scale))
        MarkAndMaybeQueue(h, access.index, LocalSystems(h) | ScaleSystems(h), PoseSystems(h), true);
}

// ---------------------------------------------------------------------------------------------
// World values

Vector3f Transform::GetPositionAfterFence() const
{
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    return access.hierarchy != nullptr ? ToVector3(ComputeWorldPosition(*access.hierarchy, access.index)) : m_LocalPosition;
}

Quaternionf Transform::GetRotation() const
{
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    return access.hierarchy != nullptr ? WorldRotation(*access.hierarchy, access.index) : m_LocalRotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = GetPosition();
    rotation = GetRotation();
}

// Slot 0 is the root, whose local position is its world position; for any other slot the world
// point goes through the inverse of the parent's chain. The hierarchy is left unqueued, which is
// up to the caller.
void Transform::SetPositionNoQueue(const Vector3f& position)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    Vector3f local = position;
    if (access.index != 0)
        local = InversePoint(h, h.parentIndices[access.index], position);
    if (WritePosition(h, access.index, local))
        MarkAndMaybeQueue(h, access.index, LocalSystems(h) | PositionSystems(h), PositionSystems(h), false);
}

void Transform::SetPosition(const Vector3f& position)
{
    SetPositionNoQueue(position);
    // Uses the member directly, since the call above has made sure that a hierarchy exists. It
    // queues even if the position turned out to be unchanged.
    TransformChangeDispatch::QueueChangedHierarchy(*m_TransformData.hierarchy);
}

// Works like SetPositionNoQueue: the parent chain's rotation is taken out, and the result is
// normalised because rounding builds up along the chain.
void Transform::SetRotationNoQueue(const Quaternionf& rotation)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    Quaternionf local = rotation;
    if (access.index != 0)
        local = InverseRotation(h, h.parentIndices[access.index], rotation);
    if (WriteRotation(h, access.index, NormalizeOrIdentity(local)))
        MarkAndMaybeQueue(h, access.index, LocalSystems(h) | RotationSystems(h), PositionSystems(h) | RotationSystems(h), false);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    SetRotationNoQueue(rotation);
    TransformChangeDispatch::QueueChangedHierarchy(*m_TransformData.hierarchy);
}

// Both parts are converted against the same parent pose and marked in one pass, and the hierarchy
// is queued only if one of them changed.
void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    EnsureHierarchy();
    const TransformAccess access = GetTransformAccess();
    if (TransformAccess::SetPositionAndRotation(access, position, rotation))
        TransformChangeDispatch::QueueChangedHierarchy(*access.hierarchy);
}

// Turns about an axis given in world space. Axis (0, 0, 2) with a quarter turn becomes a vector of
// length 1.571 along z, and from it the quaternion (0, 0, 0.7071, 0.7071). A negative angle
// reverses the vector, which gives the same turn as a negative angle about the original axis.
void Transform::RotateAroundInternal(const Vector3f& axis, float radians)
{
    EnsureHierarchy();
    const float squared = SqrMagnitude(axis);
    // Dividing by the length makes the axis length irrelevant. An axis of almost no length gives a
    // zero vector and thus the identity turn.
    const Vector3f v = squared > kRotationEpsilon ? axis * (radians / std::sqrt(squared)) : Vector3f(0.0f, 0.0f, 0.0f);
    const float angle = Magnitude(v);
    Quaternionf turn = Quaternionf::identity;
    if (angle > 0.0f)
    {
        const Vector3f unit = v / angle;
        const float s = std::sin(angle * 0.5f);
        turn = Quaternionf(unit.x * s, unit.y * s, unit.z * s, std::cos(angle * 0.5f));
    }
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    // The turn is multiplied on the left so that it acts after the current world rotation, in
    // world axes; only then is the result converted to the parent's space.
    Quaternionf local = turn * WorldRotation(h, access.index);
    if (access.index != 0)
        local = InverseRotation(h, h.parentIndices[access.index], local);
    if (WriteRotation(h, access.index, NormalizeOrIdentity(local)))
        MarkAndMaybeQueue(h, access.index, LocalSystems(h) | RotationSystems(h), PositionSystems(h) | RotationSystems(h), true);
}

void Transform::LookAt(const Vector3f& target, const Vector3f& up)
{
    const Vector3f direction = target - GetPosition();
    Quaternionf rotation;
    // The ordinary case. It reports failure when direction and up do not determine a rotation.
    if (LookRotationToQuaternion(direction, up, &rotation))
    {
        SetRotation(rotation);
        return;
    }
    const float length = Magnitude(direction);
    // Written as a negated comparison so that a NaN length also leaves the rotation alone, as does
    // a target practically at the own position.
    if (!(length > 1e-5f))
        return;
    Matrix3x3f matrix;
    // Fallback without up: the rotation that takes the forward axis onto the direction, with the
    // roll left as it comes.
    FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), direction / length, &matrix);
    MatrixToQuaternion(matrix, &rotation);
    SetRotation(rotation);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& target, const Vector3f& localOffset)
{
    // TransformPoint minus the position is the offset in world space, so subtracting it from the
    // target puts the offset point on the target. Unrotated at (1, 0, 0) with offset (0, 2, 0) and
    // target (5, 5, 0), the new position is (5, 3, 0).
    SetPosition(target - TransformPoint(localOffset) + GetPosition());
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return RotationScaleMatrix(Quaternionf::identity, m_LocalScale);
    return WorldScaleMatrix(*access.hierarchy, access.index);
}

// Takes the diagonal of the world scale matrix and drops the skew, so for a child at an odd angle
// under an unevenly scaled parent the result is an approximation.
Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f m = GetWorldScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

uint32_t Transform::GetWorldScaleKind() const
{
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    return access.hierarchy != nullptr ? TransformAccess::GetWorldScaleKind(access) : 0;
}

void Transform::WriteLocalToWorldMatrixAfterFence(Matrix4x4f& matrix) const
{
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        matrix.SetRotationTranslationScale(m_LocalPosition, m_LocalRotation, m_LocalScale);
        return;
    }
    ComputeWorldMatrix(*access.hierarchy, access.index, matrix);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f matrix;
    WriteLocalToWorldMatrix(matrix);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    // The slot-level function below needs a real slot, so a hierarchy is built if there is none,
    // even though this is a const query. InverseTransformPoint and InverseTransformDirection do
    // the same.
    const_cast<Transform*>(this)->EnsureHierarchy();
    return TransformAccess::GetWorldToLocalMatrix(const_cast<Transform*>(this)->GetTransformAccess());
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Matrix4x4f matrix;
    // The rotation is normalised because a matrix built from a quaternion of other length would
    // contain scale again.
    matrix.SetRotationTranslation(GetPosition(), NormalizeOrIdentity(GetRotation()));
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Matrix4x4f matrix;
    matrix.SetInverseRotationTranslation(GetPosition(), NormalizeOrIdentity(GetRotation()));
    return matrix;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return m_LocalPosition + RotateVectorByQuat(m_LocalRotation, Scale(m_LocalScale, point));
    const TransformHierarchy& h = *access.hierarchy;
    Float4 p = ToFloat4(point);
    // Climbs from the own slot to the root, applying each level's scale, rotation and translation;
    // the result of one level is the input of its parent.
    for (int32_t a = static_cast<int32_t>(access.index); a != -1; a = h.parentIndices[a])
        p = ApplyLocalTRS(h.localTransforms[a], p);
    return ToVector3(p);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const_cast<Transform*>(this)->EnsureHierarchy();
    return TransformAccess::InverseTransformPoint(const_cast<Transform*>(this)->GetTransformAccess(), point);
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    const TransformAccess access = const_cast<Transform*>(this)->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return RotateVectorByQuat(m_LocalRotation, direction);
    const TransformHierarchy& h = *access.hierarchy;
    // The own rotation comes first and the own scale is left out. Each ancestor then mirrors by
    // the signs of its scale and rotates, so the length of the direction is kept. InverseDirection
    // has to undo exactly this sequence.
    Vector3f v = RotateVectorByQuat(RotationOf(h, access.index), direction);
    for (int32_t a = h.parentIndices[access.index]; a != -1; a = h.parentIndices[a])
        v = RotateVectorByQuat(RotationOf(h, a), FlipNegative(v, ScaleOf(h, a)));
    return v;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    const_cast<Transform*>(this)->EnsureHierarchy();
    return TransformAccess::InverseTransformDirection(const_cast<Transform*>(this)->GetTransformAccess(), direction);
}

// ---------------------------------------------------------------------------------------------
// Slot-level operations

Vector3f TransformAccess::InverseTransformPoint(const TransformAccess& access, const Vector3f& point)
{
    return InversePoint(*access.hierarchy, static_cast<int32_t>(access.index), point);
}

Quaternionf TransformAccess::InverseTransformRotation(const TransformAccess& access, const Quaternionf& rotation)
{
    return InverseRotation(*access.hierarchy, static_cast<int32_t>(access.index), rotation);
}

void TransformAccess::InverseTransformPose(const TransformAccess& access, Vector3f& position, Quaternionf& rotation)
{
    position = InverseTransformPoint(access, position);
    rotation = InverseTransformRotation(access, rotation);
}

Vector3f TransformAccess::InverseTransformDirection(const TransformAccess& access, const Vector3f& direction)
{
    return InverseDirection(*access.hierarchy, static_cast<int32_t>(access.index), direction, true);
}

Matrix4x4f TransformAccess::GetWorldToLocalMatrix(const TransformAccess& access)
{
    const TransformHierarchy& h = *access.hierarchy;
    Matrix4x4f matrix = InverseLocalMatrix(h, static_cast<int32_t>(access.index));
    // Appends each ancestor's inverse on the right, so a world point passes the root's inverse
    // first and the own one last.
    for (int32_t a = h.parentIndices[access.index]; a != -1; a = h.parentIndices[a])
    {
        Matrix4x4f combined;
        MultiplyAffine(matrix, InverseLocalMatrix(h, a), &combined);
        matrix = combined;
    }
    return matrix;
}

// Slot-level version used by Transform::SetPositionAndRotation and SetWorldPoseKeepScale. It marks
// but does not queue; the return value tells the caller whether there is anything to queue.
bool TransformAccess::SetPositionAndRotation(const TransformAccess& access, const Vector3f& position, const Quaternionf& rotation)
{
    TransformHierarchy& h = *access.hierarchy;
    Vector3f localPosition = position;
    Quaternionf localRotation = rotation;
    // Converts with the parent's slot, not the own one, since local values are relative to the
    // parent.
    if (access.index != 0)
        InverseTransformPose(TransformAccess{access.hierarchy, static_cast<uint32_t>(h.parentIndices[access.index])}, localPosition, localRotation);
    // Two separate statements so that both writes happen; joined by a logical or, the second would
    // be skipped whenever the first reported a change.
    const bool positionChanged = WritePosition(h, access.index, localPosition);
    const bool rotationChanged = WriteRotation(h, access.index, NormalizeOrIdentity(localRotation));
    if (!positionChanged && !rotationChanged)
        return false;
    uint64_t self = LocalSystems(h);
    uint64_t descendants = 0;
    if (positionChanged)
    {
        self |= PositionSystems(h);
        descendants |= PositionSystems(h);
    }
    if (rotationChanged)
    {
        self |= RotationSystems(h);
        // A pure rotation still moves the descendants, hence their position bits as well.
        descendants |= PositionSystems(h) | RotationSystems(h);
    }
    TransformHierarchy::MarkChanged(h, access.index, self, descendants);
    return true;
}

// Restores a world pose after the parent has changed, choosing the local scale that comes nearest
// to the earlier world scale. With world scale 2 and an unrotated parent of scale 4 the local
// scale becomes 0.5.
void TransformAccess::SetWorldPoseKeepScale(const TransformAccess& access, const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale)
{
    // Has to come first, because the new local rotation is read back from the slot further down.
    SetPositionAndRotation(access, position, rotation);
    TransformHierarchy& h = *access.hierarchy;
    Matrix3x3f rotationMatrix;
    QuaternionToMatrix(rotation, &rotationMatrix);
    Matrix3x3f local = Multiply(rotationMatrix, worldScale);
    if (access.index != 0)
    {
        Matrix3x3f toParent = Matrix3x3f::identity;
        // Builds the world-to-parent matrix from the nearest ancestor up to the root, so the
        // root's inverse acts first.
        for (int32_t a = h.parentIndices[access.index]; a != -1; a = h.parentIndices[a])
            toParent = Multiply(toParent, InverseRotationScaleMatrix(RotationOf(h, a), ScaleOf(h, a)));
        local = Multiply(toParent, local);
    }
    Matrix3x3f inverseLocalRotation;
    QuaternionToMatrix(Conjugate(RotationOf(h, static_cast<int32_t>(access.index))), &inverseLocalRotation);
    const Matrix3x3f scaleMatrix = Multiply(inverseLocalRotation, local);
    // Skew left off the diagonal cannot be stored in a local scale and is dropped.
    const Vector3f scale(scaleMatrix.Get(0, 0), scaleMatrix.Get(1, 1), scaleMatrix.Get(2, 2));
    if (WriteScale(h, access.index, scale))
        TransformHierarchy::MarkChanged(h, access.index, LocalSystems(h) | ScaleSystems(h), PoseSystems(h));
}

// ---------------------------------------------------------------------------------------------
// Tree

Transform* Transform::GetChild(int32_t index) const
{
    // The index is signed, so negative values are caught as well; both cases log an error and
    // return null.
    if (index < 0 || index >= static_cast<int32_t>(m_Children.size()))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Transform child out of bounds");
        return nullptr;
    }
    return m_Children[index];
}

// Counts a transform as its own child. SetParent relies on this to refuse attaching a transform to
// itself.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &other)
            return true;
    }
    return false;
}

// A root has depth 0.
uint32_t Transform::GetDepth() const
{
    uint32_t depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

// Ends only if the father chain has no loop, which CheckConsistency establishes for loaded data.
Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return *root;
}

// A root answers from its own scene pointer; a child has none and asks its root.
VorelScene* Transform::GetScene() const
{
    if (m_SceneRootNode.previous != nullptr || m_Scene != nullptr)
        return m_Scene;
    return const_cast<Transform*>(this)->GetRoot().m_Scene;
}

// Moves this sub-tree's pointers and slots under a new parent, or makes it a tree of its own.
// Hierarchies must exist and their jobs be finished, and the new parent must differ from the old
// one and lie outside this sub-tree. The events returned say whether slots changed hierarchy or
// only the parent did.
void Transform::MoveToNewParent(Transform* newParent, uint32_t& events)
{
    Transform* oldParent = m_Father;
    TransformHierarchy* source = m_TransformData.hierarchy;
    const uint32_t slot = m_TransformData.index;
    // Size of the sub-tree including this transform; the counts of old and new ancestors change by
    // this number.
    const uint32_t count = source->deepChildCount[slot];

    if (oldParent != nullptr)
        RemoveChildLink(*oldParent, this);
    // Room is needed only if slots come from another hierarchy. Growing can replace the new
    // parent's hierarchy, so the target is read from the parent after this point.
    if (newParent != nullptr && (oldParent == nullptr || newParent->m_TransformData.hierarchy != source))
        newParent->EnsureHierarchyCapacity(count);
    int32_t insertAfter = -1;
    if (newParent != nullptr)
    {
        // Taken after the link to the old parent is gone and before the new one exists. When X
        // moves from C up to C's parent P, the run must go after C; with the old link in place, X
        // itself would be the last descendant of P.
        insertAfter = newParent->GetLastDescendantIndex();
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;
    const int32_t last = source->transforms[slot] == this ? GetLastDescendantIndex() : static_cast<int32_t>(slot);

    // Detaching: the sub-tree is copied into a hierarchy of its own, then its slots are unlinked
    // and returned to the old one. The old parent exists here, since SetParent has already
    // returned for a root staying a root.
    if (newParent == nullptr)
    {
        TransformHierarchy* hierarchy = TransformHierarchy::Create(count, GetMemoryLabel());
        TransformHierarchy::CopySubtree(*source, slot, *hierarchy, 0, 0, 0, false);
        TransformHierarchy::UnlinkRun(*source, static_cast<int32_t>(slot), last);
        TransformHierarchy::FreeRun(*source, static_cast<int32_t>(slot), last);
        TransformHierarchy::AddToDeepChildCount(*source, static_cast<int32_t>(oldParent->m_TransformData.index), -static_cast<int32_t>(count));
        RebuildIndices(*hierarchy, 0);
        events = kHierarchyMoved | kHierarchyParentChanged;
        return;
    }

    TransformHierarchy& target = *newParent->m_TransformData.hierarchy;
    const int32_t targetParentSlot = static_cast<int32_t>(newParent->m_TransformData.index);
    // Within one hierarchy the slots stay where they are and only the chain, the counts and the
    // top's parent slot change. That is why no moved event is reported.
    if (&target == source)
    {
        TransformHierarchy::UnlinkRun(target, static_cast<int32_t>(slot), last);
        TransformHierarchy::AddToDeepChildCount(target, static_cast<int32_t>(oldParent->m_TransformData.index), -static_cast<int32_t>(count));
        TransformHierarchy::InsertRunAfter(target, insertAfter, static_cast<int32_t>(slot), last);
        TransformHierarchy::AddToDeepChildCount(target, targetParentSlot, static_cast<int32_t>(count));
        RebuildIndices(target, static_cast<int32_t>(slot));
        events = kHierarchyParentChanged;
        return;
    }

    // Slots of the first and last transform of the run in the target, filled in by MoveSubtree.
    int32_t first = -1, moved = -1;
    TransformHierarchy::MoveSubtree(*source, slot, target, 0, 0, 0, false, first, moved);
    // A former root brought its whole hierarchy along, so the source is empty and is destroyed.
    // Otherwise only the run is given back and the old ancestors' counts shrink.
    if (oldParent == nullptr)
    {
        TransformHierarchy::Destroy(source);
    }
    else
    {
        TransformHierarchy::UnlinkRun(*source, static_cast<int32_t>(slot), last);
        TransformHierarchy::AddToDeepChildCount(*source, static_cast<int32_t>(oldParent->m_TransformData.index), -static_cast<int32_t>(count));
        TransformHierarchy::FreeRun(*source, static_cast<int32_t>(slot), last);
    }
    // Links the copied run in behind the new parent's last descendant, then updates counts and
    // parent slots.
    TransformHierarchy::InsertRunAfter(target, insertAfter, first, moved);
    TransformHierarchy::AddToDeepChildCount(target, targetParentSlot, static_cast<int32_t>(count));
    RebuildIndices(target, first);
    events = kHierarchyMoved | kHierarchyParentChanged;
}

// Validates, records the world pose if it is to be kept, moves the sub-tree, restores the pose,
// and finally notifies systems and sends messages. It returns true if the parent is already the
// requested one and false if the change is refused; a refusal happens before any message is sent
// or link changed.
bool Transform::SetParent(Transform* newParent, bool keepWorldPose)
{
    EnsureHierarchy();
    // Called to wait for jobs, here and for the new parent; the returned value is not needed.
    GetTransformAccess();
    if (newParent != nullptr)
    {
        newParent->EnsureHierarchy();
        newParent->GetTransformAccess();
    }
    if (newParent == m_Father)
        return true;

    GameObject* ownObject = GetGameObjectPtr();
    GameObject* newObject = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    GameObject* oldObject = m_Father != nullptr ? m_Father->GetGameObjectPtr() : nullptr;
    if ((ownObject != nullptr && ownObject->IsBeingDestroyed()) || (newObject != nullptr && newObject->IsBeingDestroyed()))
        return false;
    // While a parent is being activated or deactivated its children are being walked, so their
    // list must not change underneath.
    if ((oldObject != nullptr && oldObject->IsActivating()) || (newObject != nullptr && newObject->IsActivating()))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Cannot change GameObject hierarchy while activating or deactivating the parent.");
        return false;
    }
    // Refuses this transform itself and its descendants as parent, which would close a loop.
    if (newParent != nullptr && newParent->IsChildOf(*this))
        return false;

    MessageData before;
    // Sent while the old links are still in place, so receivers see the tree as it was.
    BroadcastMessage(kBeforeTransformParentChanged, before);

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    // A rect's size depends on its parent's rect, so keeping the pose alone is not enough: its
    // size is saved and restored in addition.
    UI::RectTransform* rect = keepWorldPose && IsDerivedFrom(&UI::RectTransform::s_TypeRecord) ? static_cast<UI::RectTransform*>(this) : nullptr;
    Vector3f rectWorldPosition;
    Vector2f rectSize;
    if (keepWorldPose)
    {
        // Has to be read before the move, because world values are computed through the current
        // ancestors.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldScaleMatrix();
    }
    if (rect != nullptr)
        rect->SaveForReparent(rectWorldPosition, rectSize);

    Transform* oldParent = m_Father;
    // Only roots are in a scene's root list; a child joins it further down when it is detached.
    if (oldParent == nullptr)
        VorelScene::RemoveRoot(*this);
    uint32_t events = 0;
    MoveToNewParent(newParent, events);
    if (newParent == nullptr)
    {
        // A detached transform stays in the scene of its former parent; the active scene is used
        // if that parent belongs to none.
        VorelScene* scene = oldParent->GetScene();
        JoinSceneAsRoot(*this, scene != nullptr ? scene : GetSceneManager().GetActiveScene());
    }

    // Fetched after the move, which may have put this transform into another hierarchy.
    TransformHierarchy& h = *m_TransformData.hierarchy;
    // A new parent can change all world values below it, so the pose bits are set together with
    // those of systems interested in the parent.
    const uint64_t moved = PoseSystems(h) | TransformChangeDispatch::GetPermanentInterestMask(TransformChangeFlag(kChangeParent));
    MarkAndMaybeQueue(h, m_TransformData.index, moved, moved, true);
    // The order is fixed: the general pose first, then the rect's own restoration, which works on
    // the values just written.
    if (keepWorldPose)
        TransformAccess::SetWorldPoseKeepScale(m_TransformData, worldPosition, worldRotation, worldScale);
    if (rect != nullptr)
        rect->RestoreAfterReparent(rectWorldPosition, rectSize, true);
    // Queued again because restoring the pose may have marked further bits.
    TransformChangeDispatch::QueueChangedHierarchy(h);
    TransformHierarchyChangeDispatch::NotifySubtree(h, m_TransformData.index, events);
    if (oldParent != nullptr)
        TransformHierarchyChangeDispatch::NotifyAncestors(*oldParent->m_TransformData.hierarchy, static_cast<int32_t>(oldParent->m_TransformData.index), kHierarchyChildrenChanged);
    if (newParent != nullptr)
        TransformHierarchyChangeDispatch::NotifyAncestors(*newParent->m_TransformData.hierarchy, static_cast<int32_t>(newParent->m_TransformData.index), kHierarchyChildrenChanged);

    // Whether the object is active in the scene depends on its ancestors, which have just changed.
    if (ownObject != nullptr)
        ownObject->SetActiveFromTransform();
    MessageData after;
    BroadcastMessage(kTransformParentChanged, after);
    // The messages come last, when links, slots and activity are consistent. The old and the new
    // parent are told separately, and either may be null.
    SendToGameObject(oldParent, kTransformChildrenChanged);
    SendToGameObject(newParent, kTransformChildrenChanged);
    return true;
}

// Moves this transform among its siblings. A negative index or one past the end means the last
// place. A root has no sibling list and is left alone.
void Transform::SetSiblingIndex(int32_t index)
{
    EnsureHierarchy();
    GetTransformAccess();
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    dynamic_array<Transform*>& siblings = parent->m_Children;
    const int32_t lastPosition = static_cast<int32_t>(siblings.size()) - 1;
    const int32_t current = static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    // Nothing to do if the place is already right, so no notification goes out.
    if (index >= 0 && index <= lastPosition && siblings[index] == this)
        return;
    const int32_t target = (index < 0 || index > lastPosition) ? lastPosition : index;
    if (target == current)
        return;

    // Rotating shifts the siblings between the two places by one. In [A, B, C, D], moving D to 1
    // gives [A, D, B, C], and moving A to 2 gives [B, C, A, D].
    Transform** const first = siblings.begin();
    if (target < current)
        std::rotate(first + target, first + current, first + current + 1);
    else
        std::rotate(first + current, first + current + 1, first + target + 1);

    TransformHierarchy& h = *m_TransformData.hierarchy;
    const int32_t slot = static_cast<int32_t>(m_TransformData.index);
    const int32_t last = GetLastDescendantIndex();
    // Worked out from the reordered list: the run follows the previous sibling's last descendant,
    // or the parent itself if it is now first. Slots and counts stay the same; only the chain is
    // relinked.
    const int32_t after = target == 0 ? static_cast<int32_t>(parent->m_TransformData.index) : siblings[target - 1]->GetLastDescendantIndex();
    TransformHierarchy::UnlinkRun(h, slot, last);
    TransformHierarchy::InsertRunAfter(h, after, slot, last);

    TransformHierarchyChangeDispatch::NotifyAncestors(h, static_cast<int32_t>(parent->m_TransformData.index), kHierarchyChildrenChanged);
    const uint64_t sibling = TransformChangeDispatch::GetPermanentInterestMask(TransformChangeFlag(kChangeSiblingOrder));
    MarkAndMaybeQueue(h, m_TransformData.index, sibling, sibling, true);
    SendToGameObject(parent, kTransformChildrenChanged);
}

// Resolves a path one segment per call. An empty path is this transform, a leading slash starts a
// search from the roots, ".." goes up, and other segments name a child. "Arm/Hand" splits into the
// first three characters and the rest "Hand".
Transform* Transform::FindByPath(const char* path, bool activeOnly)
{
    if (path == nullptr || s_PathDepth >= kMaxPathDepth)
        return nullptr;
    // Lowers the depth again on each of the many ways out of this function.
    struct DepthGuard
    {
        DepthGuard() { ++s_PathDepth; }
        ~DepthGuard() { --s_PathDepth; }
    } guard;

    if (*path == '\0')
        return this;
    if (*path == '/')
        return FindGameObjectByPath(path);
    const char* slash = strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : strlen(path);
    // Null means the last segment. With a trailing slash, as in "Arm/", the rest is an empty
    // string, and the next call returns the child itself.
    const char* rest = slash != nullptr ? slash + 1 : nullptr;

    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        // Going up from a root finds nothing.
        if (m_Father == nullptr)
            return nullptr;
        return rest != nullptr ? m_Father->FindByPath(rest, false) : m_Father;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        // The activity filter covers the direct children only; deeper segments are searched with
        // it switched off.
        if (activeOnly && (child->GetGameObjectPtr() == nullptr || !child->GetGameObjectPtr()->IsActive()))
            continue;
        if (!NameEquals(*child, path, length))
            continue;
        if (rest == nullptr)
            return child;
        // If the rest is not found below this child, the loop goes on, so a second child of the
        // same name still gets its chance.
        if (Transform* found = child->FindByPath(rest, false))
            return found;
    }
    return nullptr;
}

namespace
{
// Tries one game object as the start of the path. path[length] is either the terminator or the
// slash, so adding one skips the slash.
Transform* FindUnderRoot(GameObject& gameObject, const char* path, size_t length, bool mustBeRoot)
{
    const char* name = gameObject.GetName();
    if (strlen(name) != length || strncmp(name, path, length) != 0)
        return nullptr;
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr || (mustBeRoot && transform->GetParent() != nullptr))
        return nullptr;
    if (path[length] == '\0')
        return transform;
    return transform->FindByPath(path + length + 1, true);
}
}

// Searches the active objects for the first segment. "/Arm/Hand" accepts only a root called Arm;
// "Arm/Hand" accepts an active object of that name at any depth. An empty path, or a slash alone,
// finds nothing.
Transform* FindGameObjectByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool mustBeRoot = *path == '/';
    if (mustBeRoot)
        ++path;
    if (*path == '\0')
        return nullptr;
    const char* slash = strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : strlen(path);
    GameObjectListNode* lists = GameObject::GetActiveObjectLists();
    for (int list = 0; list < 2; ++list)
    {
        // The lists are circular with a head node that owns nothing, so meeting the head again
        // ends the walk.
        for (GameObjectListNode* node = lists[list].next; node != nullptr && node != &lists[list]; node = node->next)
        {
            if (node->owner == nullptr)
                continue;
            if (Transform* found = FindUnderRoot(*node->owner, path, length, mustBeRoot))
                return found;
        }
    }
    return nullptr;
}

// Collects the chain upwards and writes it downwards. For Hand under Arm under Root the result is
// "Arm/Hand" with Root as ancestor and "Root/Arm/Hand" with null. The ancestor is left out; if it
// is not above this transform, the path starts at the root.
core::string Transform::BuildPath(const Transform* ancestor) const
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    for (const Transform* t = this; t != nullptr && t != ancestor; t = t->m_Father)
        chain.push_back(t);
    core::string path;
    path.Reserve(512);
    for (size_t i = chain.size(); i-- > 0;)
    {
        const GameObject* gameObject = chain[i]->GetGameObjectPtr();
        // A transform without a game object contributes an empty segment, so the number of slashes
        // still matches the depth.
        path += gameObject != nullptr ? gameObject->GetName() : "";
        if (i != 0)
            path += "/";
    }
    return path;
}

// The own game object first, then the children in order, depth first. The child count is read
// again on each round because a handler may change the list.
void Transform::BroadcastMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->BroadcastMessage(message, data);
}

// For use after setters that mark without queueing.
void Transform::QueueHierarchyChanges()
{
    if (m_TransformData.hierarchy != nullptr)
        TransformChangeDispatch::QueueChangedHierarchy(*m_TransformData.hierarchy);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void Transform::RemoveFromParentForDestroy(bool raiseEvents)
{
    // First step of destruction: takes this sub-tree out of its parent while its own links are
    // still whole. Without events it only removes the link in the parent's list.
    TransformHierarchy* hierarchy = m_TransformData.hierarchy;
    const bool live = IsLiveInHierarchy(*this);
    if (hierarchy != nullptr)
        CompleteJobFence(hierarchy->fence);
    // Sent before the slots are given back, so receivers can still look them up.
    if (raiseEvents && live)
        TransformHierarchyChangeDispatch::NotifySubtree(*hierarchy, m_TransformData.index, kHierarchyDestroyed);

    Transform* parent = m_Father;
    // The condition also does the work: the link is removed before raiseEvents is looked at. A
    // root, or a transform its parent does not list, stops here.
    if (parent == nullptr || !RemoveChildLink(*parent, this) || !raiseEvents)
        return;
    // Slots are freed only if both transforms still hold theirs in the same hierarchy; otherwise
    // the run and the counts would belong to something else.
    if (live && IsLiveInHierarchy(*parent) && parent->m_TransformData.hierarchy == hierarchy)
    {
        const int32_t slot = static_cast<int32_t>(m_TransformData.index);
        const int32_t last = GetLastDescendantIndex();
        const uint32_t count = hierarchy->deepChildCount[slot];
        TransformHierarchy::UnlinkRun(*hierarchy, slot, last);
        TransformHierarchy::FreeRun(*hierarchy, slot, last);
        TransformHierarchy::AddToDeepChildCount(*hierarchy, static_cast<int32_t>(parent->m_TransformData.index), -static_cast<int32_t>(count));
        TransformHierarchyChangeDispatch::NotifyAncestors(*hierarchy, static_cast<int32_t>(parent->m_TransformData.index), kHierarchyChildrenChanged);
    }
    SendToGameObject(parent, kTransformChildrenChanged);
}

// Releases what this transform still holds: its place among the roots, its children, the link from
// its parent, and its slots. The order matters, since each step relies on data that the next one
// clears.
void Transform::CleanupBeforeDestroy()
{
    if (m_Father == nullptr)
        VorelScene::RemoveRoot(*this);
    TransformHierarchy* hierarchy = m_TransformData.hierarchy;
    const bool live = IsLiveInHierarchy(*this);
    if (hierarchy != nullptr)
        CompleteJobFence(hierarchy->fence);
    // Taken now, because finding the end of the run needs the child list, which is emptied below.
    const int32_t slot = static_cast<int32_t>(m_TransformData.index);
    const int32_t last = live ? GetLastDescendantIndex() : slot;
    const uint32_t count = live ? hierarchy->deepChildCount[slot] : 0;

    // Children outliving this transform become roots that keep their values.
    for (Transform* child : m_Children)
    {
        // A child that names another parent is not this transform's to detach.
        if (child == nullptr || child->m_Father != this)
            continue;
        // Writes the children's live poses into their fields, so it must happen before the slots
        // are freed or the hierarchy is destroyed.
        ForgetHierarchyDeep(*child);
        child->m_Father = nullptr;
    }
    m_Children.clear();

    Transform* parent = m_Father;
    if (parent != nullptr && RemoveChildLink(*parent, this) && live && IsLiveInHierarchy(*parent) && parent->m_TransformData.hierarchy == hierarchy)
    {
        // Destroyed without the removal step: its slots go back so that the tree stays whole.
        TransformHierarchy::UnlinkRun(*hierarchy, slot, last);
        TransformHierarchy::FreeRun(*hierarchy, slot, last);
        TransformHierarchy::AddToDeepChildCount(*hierarchy, static_cast<int32_t>(parent->m_TransformData.index), -static_cast<int32_t>(count));
    }
    else if (live && slot == 0)
    {
        // Slot 0 means this is the root, so the hierarchy goes with it.
        TransformHierarchy::Destroy(hierarchy);
    }
    m_Father = nullptr;
    m_TransformData = TransformAccess();
    Super::CleanupBeforeDestroy();
}

// Gives the loaded transform a slot and, if it is a root without a scene, a place in one.
void Transform::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    EnsureHierarchy();
    // An existing list node or a father means its place is already settled. The scene loaded last
    // is preferred over the active one, so objects join the scene they arrive with.
    if (m_SceneRootNode.previous == nullptr && m_Father == nullptr)
    {
        const RuntimeSceneManager& scenes = GetSceneManager();
        VorelScene* scene = scenes.GetLastLoadedScene() != nullptr ? scenes.GetLastLoadedScene() : scenes.GetActiveScene();
        JoinSceneAsRoot(*this, scene);
    }
    const TransformAccess access = GetTransformAccess();
    // Modes other than 0 keep the pose already in the slot. For mode 0 the serialized fields are
    // copied in and marked as changed for all pose systems.
    if (mode != 0 || access.hierarchy == nullptr)
        return;
    ApplySerializedTRS();
    TransformHierarchy& h = *access.hierarchy;
    MarkAndMaybeQueue(h, access.index, LocalSystems(h) | PoseSystems(h), PoseSystems(h), true);
}

// Resets the serialized fields; a live slot takes them over when ApplySerializedTRS runs.
void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Serialization

namespace
{
constexpr int32_t kFlowStyleMetaFlag = 0x200000;
constexpr int32_t kChildrenMetaFlags = 65;
constexpr int32_t kFatherMetaFlags = 1;

// Replaces NaN and both infinities by zero, since they would spread into each world value computed
// from them.
void RepairFloat(float& value)
{
    if (!std::isfinite(value))
        value = 0.0f;
}

// Whether the parent chain above transform comes back to it. The chain may also end in a loop
// that does not pass through transform: the walk keeps a mark that it moves up at powers of two
// steps, and stops on meeting it again.
bool IsOwnAncestor(const Transform& transform)
{
    // Starting with the mark on transform also covers a transform that is its own parent: the loop
    // ends at once and the result is true.
    const Transform* mark = &transform;
    const Transform* walker = transform.GetParent();
    size_t stepsSinceMark = 1;
    size_t markInterval = 1;
    while (walker != nullptr && walker != mark)
    {
        if (walker == &transform)
            return true;
        // With T below A, and A and B being each other's parent, the mark moves to A, the walker
        // goes to B and back to A, and the loop ends there. A is not T, so the answer is false,
        // yet the walk has ended.
        if (stepsSinceMark == markInterval)
        {
            mark = walker;
            markInterval *= 2;
            stepsSinceMark = 0;
        }
        walker = walker->GetParent();
        ++stepsSinceMark;
    }
    return walker == &transform;
}
}

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    // Field names and their order define the stored format, so neither can change without
    // affecting existing data.
    Super::Transfer(transfer);
    // The slot holds the current pose, so the fields are refreshed before anything is written from
    // them.
    if constexpr (!TransferFunction::IsReading())
        WriteBackSerializedTRS();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kFlowStyleMetaFlag);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kFlowStyleMetaFlag);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kFlowStyleMetaFlag);

    // Callers that skip the references handle the tree links themselves; the pose is transferred
    // in either case.
    if ((transfer.GetFlags() & kTransferSkipHierarchyReferences) == 0)
    {
        // References are transferred through temporaries, because the members are plain pointers.
        dynamic_array<PPtr<Transform> > children(kMemTempAlloc);
        children.reserve(m_Children.size());
        for (Transform* child : m_Children)
            children.push_back(PPtr<Transform>(child));
        PPtr<Transform> father(m_Father);
        transfer.Transfer(children, "m_Children", kChildrenMetaFlags);
        transfer.Align();
        transfer.Transfer(father, "m_Father", kFatherMetaFlags);

        // The members are replaced when reading, and for a remapping transfer only if it writes
        // the remapped references back.
        bool resolve = TransferFunction::IsReading();
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            resolve = transfer.IsWritingBack();
        if (resolve)
        {
            // Sized first and filled at once. A reference that cannot be resolved leaves a null
            // child, which CheckConsistency removes later.
            m_Children.resize_uninitialized(children.size());
            for (size_t i = 0; i < children.size(); ++i)
                m_Children[i] = ResolveTransferredReference(transfer, children[i]);
            m_Father = ResolveTransferredReference(transfer, father);
        }
    }

    // Has an effect only if a slot exists already; a new transform gets its pose when its slot is
    // filled.
    if constexpr (TransferFunction::IsReading())
        ApplySerializedTRS();
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)

void Transform::CheckConsistency()
{
    // The repairs run from values to links: numbers are made finite first, since the length below
    // is computed from them.
    for (int i = 0; i < 4; ++i)
        RepairFloat(m_LocalRotation[i]);
    for (int i = 0; i < 3; ++i)
    {
        RepairFloat(m_LocalPosition[i]);
        RepairFloat(m_LocalScale[i]);
    }
    // A nearly zero quaternion has no direction to normalise and becomes the identity; (0, 0, 0,
    // 2) is multiplied by 0.5. One within 1e-5 of unit length is left exactly as stored.
    const float length = std::sqrt(Dot(m_LocalRotation, m_LocalRotation));
    if (length < 1e-5f)
        m_LocalRotation = Quaternionf::identity;
    else if (std::fabs(length - 1.0f) >= 1e-5f)
        m_LocalRotation = m_LocalRotation * (1.0f / length);

    // A stored parent chain may lead back here; every walk up the tree would then never end.
    if (m_Father != nullptr && IsOwnAncestor(*this))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "CheckConsistency: Transform is its own ancestor; it becomes a root");
        // The father drops each entry for this transform, not just the first, so that no link into
        // the loop remains.
        m_Father->m_Children.erase(std::remove(m_Father->m_Children.begin(), m_Father->m_Children.end(), this), m_Father->m_Children.end());
        m_Father = nullptr;
    }
    // The father pointer decides: if the father does not list this transform, it is appended.
    if (m_Father != nullptr && std::find(m_Father->m_Children.begin(), m_Father->m_Children.end(), this) == m_Father->m_Children.end())
        m_Father->m_Children.push_back(this);

    // The index advances only past a child that is kept; after an erase the next child has moved
    // into the same place.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "CheckConsistency: Transform child can't be loaded");
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // Such a child belongs to the parent it names, so it is dropped from this list and keeps
        // its own father pointer.
        if (child->m_Father != this)
        {
            LogFormatted(kLogModeError, child->GetInstanceID(), __LINE__, "CheckConsistency: Transform child has another parent");
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        const size_t before = m_Children.size();
        // Keeps the first occurrence and removes later ones: [A, B, A] becomes [A, B], and the
        // sibling order is preserved.
        m_Children.erase(std::remove(m_Children.begin() + i + 1, m_Children.end(), child), m_Children.end());
        if (m_Children.size() != before)
            LogFormatted(kLogModeError, child->GetInstanceID(), __LINE__, "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent");
        ++i;
    }

    // Last, because attaching to the game object may awake this transform, which needs its tree
    // links repaired to find its hierarchy.
    Super::CheckConsistency();
}

int32_t Transform::GetHasChangedSystem()
{
    return s_HasChangedSystem;
}

// Connects the class to component messages and registers the has-changed system for position,
// rotation and scale.
void Transform::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(&s_TypeRecord, kDidAddComponent, OnDidAddComponent, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidRemoveComponent, OnDidRemoveComponent, nullptr);
    s_HasChangedSystem = TransformChangeDispatch::RegisterSystemForType("gHasChangedDeprecatedSystem", &s_TypeRecord,
        TransformChangeFlag(kChangePosition) | TransformChangeFlag(kChangeRotation) | TransformChangeFlag(kChangeScale));
    // A failed registration leaves a negative handle, which must not be used as a shift count.
    if (s_HasChangedSystem >= 0)
        TransformChangeDispatch::SetPollOnlySystems(uint64_t(1) << s_HasChangedSystem);
}

// Withdraws the change system and empties the poll-only set, so that InitializeClass can run
// again.
void Transform::CleanupClass()
{
    TransformChangeDispatch::UnregisterSystem(s_HasChangedSystem);
    TransformChangeDispatch::SetPollOnlySystems(0);
}

void RegisterTransformType()
{
    ClassCallbacks callbacks;
    // Both callbacks are handed over together, so registering the change system and withdrawing it
    // follow the life of the class.
    callbacks.initialize = Transform::InitializeClass;
    callbacks.cleanup = Transform::CleanupClass;
    RegisterObjectClass<Transform>({ "Transform", "", "Core", 4, kConcreteClass }, callbacks);
}
