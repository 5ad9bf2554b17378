#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

class Renderer;
class Transform;

// One group's entry in the snapshot cameras copy into their renderer scene.
struct SortingGroupRecord
{
    Vector3f position;   // world position of the group's transform
    Vector3f scale;      // always (1, 1, 1)
    uint32_t sortKey;
};

// What the manager reads of a registered sorting group. No group component is part of this
// player, so nothing registers; a component that does fills these fields.
struct SortingGroupEntry
{
    Transform* transform = nullptr;
    uint32_t id = 0xFFFFF;             // its position in the manager's list
    uint32_t parentID = 0xFFFFF;       // the enclosing group, 0xFFFFF at the top
    const SortingGroupEntry* link = nullptr;   // the group whose id decides queueing
    uint32_t sortingWord = 0;          // layer in the low half, order in the high half
    uint8_t dirty = 0;
    void (*update)(SortingGroupEntry& group) = nullptr;
    SortingGroupEntry* previousPending = nullptr;
    SortingGroupEntry* nextPending = nullptr;
};

// Lists the sorting groups, queues those whose contents changed, runs their update once a frame
// in "PostLateUpdate/SortingGroupsUpdate" and keeps the per-group snapshot. Main thread only.
class SortingGroupManager
{
public:
    SortingGroupManager();

    // The step: queued groups update, then the records of top-level groups are rewritten.
    void Update();
    // An id of 0xFFFFF or past the last group changes nothing.
    void MarkGroupDirty(uint32_t id);
    void CopyRecords(dynamic_array<SortingGroupRecord>& destination) const;

    const dynamic_array<SortingGroupEntry*>& GetGroups() const { return m_Groups; }
    const dynamic_array<SortingGroupRecord>& GetRecords() const { return m_Records; }

private:
    void MoveToFront(SortingGroupEntry& group);

    dynamic_array<SortingGroupEntry*> m_Groups { kMemDynamicArray };
    dynamic_array<SortingGroupRecord> m_Records { kMemDynamicArray };
    SortingGroupEntry m_Pending;   // list head, linked to itself when empty
};

// Null before the engine's static initialisation and after its clean-up.
SortingGroupManager* GetSortingGroupManager();
// A renderer's sorting data changed: its group, if any, is queued for its update.
void RefreshRendererSortingGroup(const Renderer& renderer);
