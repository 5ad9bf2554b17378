/*
 * Holds a set of lights that is cheap to change: edits only mark the order and the hash stale, and
 * SortIfNeeded and GetHash rebuild them on the next read. The binary search in RemoveKeys, the
 * chained hash and the merge in Diff all rely on entries sorted by key without repeats, so each
 * sorts first. Lights are told apart by key alone; the instance id takes no part in order, hash or
 * diff.
 */
#include "Runtime/GI/Enlighten/Update/LightSet.h"

#include <algorithm>

#include "Runtime/GI/Enlighten/SortedHashSet.h"
#include "Runtime/GI/Enlighten/Update/GIInputHashes.h"

namespace
{
bool EntryLess(const LightSetEntry& a, const LightSetEntry& b)
{
    return Hash128Less(a.key, b.key);
}

void Grow(dynamic_array<LightSetEntry>& entries)
{
    if (entries.size() == entries.capacity())
        entries.reserve(std::max<size_t>(1, entries.capacity() * 2));
}
}

void LightSet::Append(const LightSetEntry& entry)
{
    Grow(m_Entries);
    m_Entries.push_back(entry);
    m_NeedsSort = true;
    m_HashValid = false;
}

void LightSet::RemoveKeys(const Hash128* keys, size_t count)
{
    SortIfNeeded();
    dynamic_array<size_t> found { kMemTempAlloc };
    found.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        LightSetEntry probe;
        probe.key = keys[i];
        const LightSetEntry* at = std::lower_bound(m_Entries.begin(), m_Entries.end(), probe, EntryLess);
        if (at != m_Entries.end() && at->key == keys[i])
            found.push_back(static_cast<size_t>(at - m_Entries.begin()));
    }
    // A key listed twice in the input yields the same position twice, and without this step the
    // second one would take out an unrelated entry.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // Goes from the highest position down, so the entry moved from the back is never one that is
    // still waiting for removal.
    for (size_t i = found.size(); i-- > 0;)
    {
        m_Entries[found[i]] = m_Entries.back();
        m_Entries.pop_back();
    }
    m_NeedsSort = true;
    m_HashValid = false;
}

void LightSet::Clear()
{
    m_Entries.clear();
    m_NeedsSort = true;
    m_HashValid = false;
}

void LightSet::SortIfNeeded()
{
    if (!m_NeedsSort)
        return;
    std::sort(m_Entries.begin(), m_Entries.end(), EntryLess);
    LightSetEntry* end = std::unique(m_Entries.begin(), m_Entries.end(), [](const LightSetEntry& a, const LightSetEntry& b) { return a.key == b.key; });
    m_Entries.resize_uninitialized(static_cast<size_t>(end - m_Entries.begin()));
    m_NeedsSort = false;
}

Hash128 LightSet::GetHash()
{
    SortIfNeeded();
    if (m_HashValid)
        return m_Hash;
    m_Hash = ZeroHash128();
    for (const LightSetEntry& entry : m_Entries)
        FeedHash128(m_Hash, entry.key.hashData.bytes, 16);
    m_HashValid = true;
    return m_Hash;
}

size_t LightSet::Diff(LightSet& previous, LightSet& next, LightSetDiff& diff)
{
    // GetHash also sorts both sets, which the merge below needs. Entries are appended to diff
    // without clearing it, so the total is right only for a diff passed in empty.
    if (previous.GetHash() == next.GetHash())
        return 0;
    const dynamic_array<LightSetEntry>& before = previous.m_Entries;
    const dynamic_array<LightSetEntry>& after = next.m_Entries;
    size_t i = 0;
    size_t j = 0;
    while (i < before.size() && j < after.size())
    {
        if (Hash128Less(before[i].key, after[j].key))
            diff.removed.push_back(before[i++]);
        else if (Hash128Less(after[j].key, before[i].key))
            diff.added.push_back(after[j++]);
        else
        {
            ++i;
            ++j;
        }
    }
    for (; i < before.size(); ++i)
        diff.removed.push_back(before[i]);
    for (; j < after.size(); ++j)
        diff.added.push_back(after[j]);
    return diff.added.size() + diff.removed.size();
}
