/*
 * Keeps a reference count and a cached world position for the transforms that serve as
 * reflection-probe anchors. The first reference starts following a transform, or puts its id in
 * the pending set when the transform cannot be found; the last one stops it. Hierarchy callbacks
 * move affected anchors back to the pending set, and UpdateAnchors resolves that set before it
 * applies reported moves. GetProbeBounds reads the cache, so its result is as recent as the last
 * UpdateAnchors or the start of following.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
LazyGlobal<ReflectionProbeAnchorManager> s_AnchorManager(kMemRenderer, 16, "", "");

// The transform of id when it is loaded and alive; never loads it.
Transform* FindLiveTransform(InstanceID id)
{
    // The hierarchy test below matters as much as the type test: SetInterest dereferences the
    // transform's hierarchy, which must therefore exist.
    Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
    if (object == nullptr || !object->IsDerivedFrom(&Transform::s_TypeRecord))
        return nullptr;
    Transform* transform = static_cast<Transform*>(object);
    return transform->HasHierarchy() ? transform : nullptr;
}
}

ReflectionProbeAnchorManager& GetReflectionProbeAnchorManager()
{
    return *s_AnchorManager.Get();
}

// Each system is registered when its handle is still -1 and its dispatcher exists, so a repeated
// call adds no second registration and can fill in one that was not possible earlier.
void ReflectionProbeAnchorManager::RegisterChangeSystems()
{
    if (m_ChangeSystem == -1 && gTransformChangeDispatch != nullptr)
        m_ChangeSystem = TransformChangeDispatch::RegisterSystem("ReflectionProbeAnchorManager::kChangeSystem", TransformChangeFlag(kChangePosition));
    // Besides destruction, a re-parented anchor is looked up again: its transform may have
    // moved to another hierarchy.
    if (m_HierarchySystem == -1 && gTransformHierarchyChangeDispatch != nullptr)
        m_HierarchySystem = TransformHierarchyChangeDispatch::RegisterSystem("ReflectionProbeAnchorManager::kHierarchyChangeSystem",
            kHierarchyDestroyed | kHierarchyParentChanged, OnHierarchyChanged);
}

// Drops all reference counts and cached positions along with the systems. Anchors have to be added
// again after a later registration.
void ReflectionProbeAnchorManager::UnregisterChangeSystems()
{
    if (gTransformChangeDispatch != nullptr)
        TransformChangeDispatch::UnregisterSystem(m_ChangeSystem);
    if (gTransformHierarchyChangeDispatch != nullptr)
        TransformHierarchyChangeDispatch::UnregisterSystem(m_HierarchySystem);
    m_ChangeSystem = -1;
    m_HierarchySystem = -1;
    m_Anchors.clear();
    m_Pending.clear();
}

// The transform must have a hierarchy. A system that is not registered is skipped, so anchors can
// be counted without the dispatchers, though moves are then not reported.
void ReflectionProbeAnchorManager::SetInterest(Transform& transform, bool interested)
{
    const TransformAccess access = transform.GetTransformAccessNoSync();
    if (m_ChangeSystem != -1)
        TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, m_ChangeSystem, interested);
    if (m_HierarchySystem != -1)
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, m_HierarchySystem, interested);
}

void ReflectionProbeAnchorManager::Follow(Transform& transform, Anchor& anchor)
{
    SetInterest(transform, true);
    anchor.position = transform.GetPosition();
}

// Relies on a new map entry starting with zero references. With two renderers on one anchor, the
// first call follows the transform and the second just raises the count to 2.
void ReflectionProbeAnchorManager::AddAnchorReference(InstanceID id)
{
    if (id == 0)
        return;
    Anchor* anchor = m_Anchors.FindOrAdd(id);
    if (anchor == nullptr)
        return;
    if (anchor->references == 0)
    {
        if (Transform* transform = FindLiveTransform(id))
            Follow(*transform, *anchor);
        else
            m_Pending.insert(id);
    }
    ++anchor->references;
}

// An id that was never added gets a fresh entry, falls to -1 and is erased again, so an unmatched
// call leaves no entry behind.
void ReflectionProbeAnchorManager::RemoveAnchorReference(InstanceID id)
{
    if (id == 0)
        return;
    Anchor* anchor = m_Anchors.FindOrAdd(id);
    if (anchor == nullptr)
        return;
    if (--anchor->references > 0)
        return;
    m_Anchors.erase(id);
    // A pending anchor has no interests set: it was never followed, or OnHierarchyChanged cleared
    // them. They are cleared below only for an anchor that was being followed.
    const bool pending = m_Pending.erase(id);
    Transform* transform = FindLiveTransform(id);
    if (transform != nullptr && !pending)
        SetInterest(*transform, false);
}

// Pending anchors come first, so one that has just been found has its interests set and its
// position cached before the reported moves are read.
void ReflectionProbeAnchorManager::UpdateAnchors()
{
    if (!m_Pending.empty())
    {
        // Resolved ids are collected and erased after the loop, because erasing would change the
        // set while it is being walked.
        dynamic_array<InstanceID> resolved(kMemTempAlloc);
        for (auto& bucket : m_Pending)
        {
            Transform* transform = FindLiveTransform(bucket.key);
            Anchor* anchor = transform != nullptr ? m_Anchors.FindOrAdd(bucket.key) : nullptr;
            if (anchor == nullptr)
                continue;
            Follow(*transform, *anchor);
            resolved.push_back(bucket.key);
        }
        for (InstanceID id : resolved)
            m_Pending.erase(id);
    }
    if (m_ChangeSystem == -1)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    TransformChangeDispatch::GetChangedTransforms(m_ChangeSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->transforms[access.index];
        // A pending anchor takes its position from Follow once it is found, so a move reported for
        // it here is ignored.
        if (transform == nullptr || m_Pending.contains(transform->GetInstanceID()))
            continue;
        // Uses find and not FindOrAdd, so a reported transform that is no longer an anchor does
        // not get an entry.
        auto found = m_Anchors.find(transform->GetInstanceID());
        if (found != m_Anchors.end())
            found->value.position = transform->GetPosition();
    }
}

// Interests are cleared even for transforms that are no longer anchors. A remaining anchor keeps
// its count and its old position until UpdateAnchors follows it again.
void ReflectionProbeAnchorManager::OnHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    ReflectionProbeAnchorManager& manager = GetReflectionProbeAnchorManager();
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        if (transform == nullptr)
            continue;
        manager.SetInterest(*transform, false);
        if (manager.IsAnchor(transform->GetInstanceID()))
            manager.m_Pending.insert(transform->GetInstanceID());
    }
}

bool ReflectionProbeAnchorManager::IsAnchor(InstanceID anchor) const
{
    return GetReferenceCount(anchor) > 0;
}

bool ReflectionProbeAnchorManager::IsPending(InstanceID anchor) const
{
    return m_Pending.contains(anchor);
}

int32_t ReflectionProbeAnchorManager::GetReferenceCount(InstanceID anchor) const
{
    // The look-up falls back to a zero entry and adds nothing to the map, so asking about an
    // unknown id gives 0.
    return m_Anchors.Get(anchor, Anchor { 0, Vector3f(0, 0, 0) }).references;
}

Vector3f ReflectionProbeAnchorManager::GetAnchorPosition(const Transform& anchor) const
{
    return m_Anchors.Get(anchor.GetInstanceID(), Anchor { 0, Vector3f(0, 0, 0) }).position;
}

// The outputs are first set for the case without an anchor, which lets the early returns leave
// valid results. Index -1 is also what ComputeReflectionProbeNodeData reads as no custom probe.
void ReflectionProbeAnchorManager::GetProbeBounds(const Transform* anchor, const AABB& worldBounds, AABB& probeBounds, int16_t& customIndex,
    int16_t& customImportance) const
{
    probeBounds = worldBounds;
    customIndex = -1;
    customImportance = -1;
    if (anchor == nullptr)
        return;
    const GameObject* gameObject = anchor->GetGameObjectPtr();
    const ReflectionProbe* probe =
        gameObject != nullptr ? static_cast<const ReflectionProbe*>(gameObject->QueryComponentByType(&ReflectionProbe::s_TypeRecord)) : nullptr;
    // A probe that is not registered, or has not been through a rebuild since it was, has slot -1.
    // Its anchor is then treated as a plain position.
    if (probe != nullptr && probe->m_Type == kReflectionProbeCube && probe->GetDataIndex() >= 0)
    {
        customIndex = static_cast<int16_t>(probe->GetDataIndex());
        customImportance = probe->m_Importance;
        return;
    }
    // No terrain module exists: every other anchor samples around its cached position.
    probeBounds.m_Center = GetAnchorPosition(*anchor);
}
