#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

// One light as the GI solver knows it: its key (also its kit GUID) and the Light's object id.
struct LightSetEntry
{
    Hash128 key;
    int32_t instanceID = 0;
};

struct LightSetDiff;

// A set of light keys that sorts and drops repeated keys only when read, and hashes its keys.
class LightSet
{
public:
    explicit LightSet(MemLabelId label) : m_Entries(label) {}

    void Append(const LightSetEntry& entry);
    // Removes the keys present; absent keys are skipped. Fills the hole with the last entry.
    void RemoveKeys(const Hash128* keys, size_t count);
    // Empties the set (marked unsorted), so every light is sent again.
    void Clear();
    void SortIfNeeded();
    // SpookyHash chained over the sorted keys from seeds (0, 0); (0, 0) when empty.
    Hash128 GetHash();
    const dynamic_array<LightSetEntry>& GetEntries() const { return m_Entries; }
    bool NeedsSort() const { return m_NeedsSort; }

    // Fills diff with the keys only in next (added) or only in previous (removed), each in key
    // order; returns their total, 0 at once when the set hashes agree.
    static size_t Diff(LightSet& previous, LightSet& next, LightSetDiff& diff);

private:
    dynamic_array<LightSetEntry> m_Entries;
    bool m_NeedsSort = false;
    bool m_HashValid = false;
    Hash128 m_Hash;
};

struct LightSetDiff
{
    dynamic_array<LightSetEntry> added { kMemTempAlloc };
    dynamic_array<LightSetEntry> removed { kMemTempAlloc };
};
