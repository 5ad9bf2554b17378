#pragma once

#include <algorithm>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Hash/SpookyHash.h"
#include "Runtime/Utilities/Hash128.h"

// Ascending by the first 64-bit word, then the second.
inline bool Hash128Less(const Hash128& a, const Hash128& b)
{
    return a.hashData.u64[0] != b.hashData.u64[0] ? a.hashData.u64[0] < b.hashData.u64[0] : a.hashData.u64[1] < b.hashData.u64[1];
}

// Inserts the hash into the sorted vector unless present.
template<class Vector>
void InsertSortedHash(Vector& hashes, const Hash128& hash)
{
    auto at = std::lower_bound(hashes.begin(), hashes.end(), hash, Hash128Less);
    if (at == hashes.end() || *at != hash)
        hashes.insert(at, hash);
}

template<class Vector>
void EraseSortedHash(Vector& hashes, const Hash128& hash)
{
    auto at = std::lower_bound(hashes.begin(), hashes.end(), hash, Hash128Less);
    if (at != hashes.end() && *at == hash)
        hashes.erase(at);
}

struct Hash128Order
{
    bool operator()(const Hash128& a, const Hash128& b) const { return Hash128Less(a, b); }
};

// A data hash and the kit GUID it goes by.
struct SortedHashMapEntry
{
    Hash128 key;
    Hash128 value;
};

// A growable array of Hash128 keys (or key-value entries) that sorts and drops duplicate keys
// when read, and caches a hash of its keys so that two unchanged sets compare in O(1). Appends
// and removals leave it unsorted until the next read.
template<class Entry>
class SortedHashArray
{
public:
    explicit SortedHashArray(MemLabelId label = kMemGI) : m_Entries(label) {}

    void Append(const Entry& entry)
    {
        m_Entries.push_back(entry);
        m_Unsorted = true;
        m_HashDirty = true;
    }
    void Clear()
    {
        m_Entries.clear();
        m_Unsorted = true;
        m_HashDirty = true;
    }
    // Sorted, without duplicate keys.
    const dynamic_array<Entry>& Items()
    {
        Sort();
        return m_Entries;
    }
    size_t Size()
    {
        Sort();
        return m_Entries.size();
    }
    // The entry of the key, or null.
    const Entry* Find(const Hash128& key)
    {
        Sort();
        const Entry* found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                              [](const Entry& entry, const Hash128& k) { return Hash128Less(KeyOf(entry), k); });
        return found != m_Entries.end() && KeyOf(*found) == key ? found : nullptr;
    }
    bool Contains(const Hash128& key) { return Find(key) != nullptr; }
    // Moves the last entry into the removed one's slot; the array is unsorted afterwards.
    void Remove(const Hash128& key)
    {
        const Entry* found = Find(key);
        if (found == nullptr)
            return;
        const size_t index = static_cast<size_t>(found - m_Entries.begin());
        if (m_Entries.size() > 1)
            m_Entries[index] = m_Entries.back();
        m_Entries.pop_back();
        m_Unsorted = true;
        m_HashDirty = true;
    }
    // SpookyHash chained over the sorted keys from seeds 0; {0, 0} when empty.
    const Hash128& GetSetHash()
    {
        Sort();
        if (!m_HashDirty)
            return m_SetHash;
        uint64_t seeds[2] = { 0, 0 };
        for (const Entry& entry : m_Entries)
            SpookyHash::Hash128(KeyOf(entry).hashData.bytes, 16, &seeds[0], &seeds[1]);
        m_SetHash.hashData.u64[0] = seeds[0];
        m_SetHash.hashData.u64[1] = seeds[1];
        m_HashDirty = false;
        return m_SetHash;
    }
    // The entries in the order they lie now, sorted or not.
    const dynamic_array<Entry>& RawItems() const { return m_Entries; }
    bool IsUnsorted() const { return m_Unsorted; }

    static const Hash128& KeyOf(const Hash128& key) { return key; }
    static const Hash128& KeyOf(const SortedHashMapEntry& entry) { return entry.key; }

private:
    void Sort()
    {
        if (!m_Unsorted)
            return;
        std::sort(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) { return Hash128Less(KeyOf(a), KeyOf(b)); });
        Entry* last = std::unique(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) { return KeyOf(a) == KeyOf(b); });
        m_Entries.resize_uninitialized(static_cast<size_t>(last - m_Entries.begin()));
        m_Unsorted = false;
    }

    dynamic_array<Entry> m_Entries;
    Hash128 m_SetHash {};
    bool m_Unsorted = false;
    bool m_HashDirty = true;
};

typedef SortedHashArray<Hash128> SortedHashSet;
typedef SortedHashArray<SortedHashMapEntry> SortedHashMap;

// What two sets differ by: keys only in the wanted set, entries only in the present one.
struct HashSetDifference
{
    dynamic_array<Hash128> additions { kMemTempAlloc };
    dynamic_array<SortedHashMapEntry> removals { kMemTempAlloc };
    size_t Count() const { return additions.size() + removals.size(); }
};

inline SortedHashMapEntry AsEntry(const Hash128& key)
{
    return SortedHashMapEntry { key, Hash128 {} };
}
inline SortedHashMapEntry AsEntry(const SortedHashMapEntry& entry)
{
    return entry;
}

// Fills the difference between what is present and what is wanted; nothing, without walking
// either, when their set hashes are equal (a collision would hide a change).
template<class Present>
size_t ComputeSortedDifference(SortedHashArray<Present>& present, SortedHashSet& wanted, HashSetDifference& difference)
{
    if (present.GetSetHash() == wanted.GetSetHash())
        return 0;
    const dynamic_array<Present>& have = present.Items();
    const dynamic_array<Hash128>& want = wanted.Items();
    size_t i = 0;
    size_t j = 0;
    while (i < have.size() || j < want.size())
    {
        const bool takeHave = j == want.size() || (i < have.size() && Hash128Less(SortedHashArray<Present>::KeyOf(have[i]), want[j]));
        const bool takeWant = i == have.size() || (j < want.size() && Hash128Less(want[j], SortedHashArray<Present>::KeyOf(have[i])));
        if (takeHave)
        {
            difference.removals.push_back(AsEntry(have[i++]));
        }
        else if (takeWant)
        {
            difference.additions.push_back(want[j++]);
        }
        else
        {
            ++i;
            ++j;
        }
    }
    return difference.Count();
}
