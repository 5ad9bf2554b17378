/*
 * Keeps a sorting record for each top-level sorting group and refreshes them once per run of a
 * player-loop step. Changes reach the manager through MarkGroupDirty, which moves a linked group
 * to the front of a circular pending list; Update calls the update function of each group on that
 * list and then rebuilds the records, which CopyRecords hands out. The manager and its loop step
 * are set up and taken down by a static-init registration.
 */
#include "Runtime/2D/Sorting/SortingGroupManager.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// "PostLateUpdate/SortingGroupsUpdate" in the default loop.
const uint32_t kPlayerLoopStepSortingGroupsUpdate = 88;

SortingGroupManager* s_Manager = nullptr;

void UpdateStep()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void CreateManager(void*)
{
    if (s_Manager == nullptr)
        s_Manager = NewObjectWithLabel<SortingGroupManager>(kMemManager);
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepSortingGroupsUpdate] = UpdateStep;
}

void DestroyManager(void*)
{
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepSortingGroupsUpdate];
    // Cleared only while it is still this file's function, so a step installed by someone else
    // stays.
    if (step == UpdateStep)
        step = nullptr;
    DeleteObjectWithLabel(s_Manager, kMemManager);
    s_Manager = nullptr;
}

StaticInitRegistration s_ManagerRegistration(CreateManager, DestroyManager, 0);
}

SortingGroupManager* GetSortingGroupManager()
{
    return s_Manager;
}

SortingGroupManager::SortingGroupManager()
{
    // The list head points at itself when the list is empty, so linking and unlinking need no null
    // checks at the ends.
    m_Pending.previousPending = &m_Pending;
    m_Pending.nextPending = &m_Pending;
}

void SortingGroupManager::Update()
{
    if (m_Groups.empty())
        return;
    for (SortingGroupEntry* group = m_Pending.nextPending; group != &m_Pending;)
    {
        // Read before the callback, which may relink or unlink the group.
        SortingGroupEntry* next = group->nextPending;
        if (group->update != nullptr)
            group->update(*group);
        group = next;
    }
    m_Records.resize_initialized(m_Groups.size());
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        const SortingGroupEntry& group = *m_Groups[i];
        // Groups nested in another are passed over; a record is written for the top-level ones
        // only, at the group's own index.
        if (group.parentID != kNoSortingGroup)
            continue;
        SortingGroupRecord& record = m_Records[i];
        // A group without a transform is placed at the origin.
        record.position = group.transform != nullptr ? group.transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        record.scale = Vector3f(1.0f, 1.0f, 1.0f);
        // The word packs two signed 16-bit values: 0x0002FFFF gives -1 from the low half and 2
        // from the high half.
        record.sortKey = MakeSortingKey(static_cast<int16_t>(group.sortingWord & 0xFFFF), static_cast<int16_t>(group.sortingWord >> 16));
    }
}

void SortingGroupManager::MarkGroupDirty(uint32_t id)
{
    // An id is an index into m_Groups, so one past the end is ignored just like kNoSortingGroup.
    if (id == kNoSortingGroup || id >= m_Groups.size())
        return;
    SortingGroupEntry& group = *m_Groups[id];
    group.dirty = 1;
    // Without a link to a valid id the group is only flagged and does not enter the pending list.
    if (group.link != nullptr && group.link->id != kNoSortingGroup)
        MoveToFront(group);
}

void SortingGroupManager::MoveToFront(SortingGroupEntry& group)
{
    // Already first; going on would unlink it and put it back in the same place.
    if (m_Pending.nextPending == &group)
        return;
    // Null neighbours mean the group is not on the list yet, so there is nothing to unlink.
    if (group.previousPending != nullptr && group.nextPending != nullptr)
    {
        group.previousPending->nextPending = group.nextPending;
        group.nextPending->previousPending = group.previousPending;
    }
    group.previousPending = &m_Pending;
    group.nextPending = m_Pending.nextPending;
    // The old first entry must be given its new neighbour before the head's nextPending is
    // overwritten. On an empty list that entry is the head itself, which closes the ring.
    m_Pending.nextPending->previousPending = &group;
    m_Pending.nextPending = &group;
}

void SortingGroupManager::CopyRecords(dynamic_array<SortingGroupRecord>& destination) const
{
    // The new elements may start uninitialized because the loop assigns every one of them.
    destination.resize_uninitialized(m_Records.size());
    for (size_t i = 0; i < m_Records.size(); ++i)
        destination[i] = m_Records[i];
}

void RefreshRendererSortingGroup(const Renderer& renderer)
{
    // A renderer outside any group, or a call while no manager exists, changes nothing.
    const uint32_t id = renderer.GetSortingGroupID(0);
    if (id != kNoSortingGroup && s_Manager != nullptr)
        s_Manager->MarkGroupDirty(id);
}
