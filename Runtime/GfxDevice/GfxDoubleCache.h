#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GameCode/EndOfFrameCallbacks.h"
#include "Runtime/Threads/Mutex.h"

// Device state caches key on raw bytes: the whole zero-filled key is hashed and compared.
enum : uint32_t { kGfxCacheHashSeed = 0x8F37154B };

template<class K>
struct GfxGenericHash
{
    uint32_t operator()(const K& key) const { return XXH32(&key, sizeof(K), kGfxCacheHashSeed); }
};

// Deletes an object at the end of a frame, then itself.
template<class T>
class DelayedDeletor final : public EndOfFrameCallback
{
public:
    DelayedDeletor(T* object, MemLabelId label) : m_Object(object), m_Label(label) {}

    void Invoke() override
    {
        DeleteObjectWithLabel(m_Object, m_Label);
        m_Object = nullptr;
        MemLabelId label = m_Label;
        DeleteObjectWithLabel(this, label);
    }

private:
    T* m_Object;
    MemLabelId m_Label;
};

// A cache from keys to values that any number of threads read without a lock or an atomic
// read-modify-write; writers serialise on a mutex. Each value is created once per key, under the
// mutex. Tables only grow: growth copies the entries into a new table and publishes it, and the
// old table stays readable until the end of the frame after, when it is deleted. Keys are plain
// records compared byte for byte, so their padding must be zero.
template<class K, class V, class Hash = GfxGenericHash<K>>
class GfxDoubleCache
{
    static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>);

public:
    enum : uint32_t { kMinBuckets = 32 };

    GfxDoubleCache() : m_Current(NewTable(kMinBuckets)) {}
    ~GfxDoubleCache() { DeleteTable(m_Current.load(std::memory_order_relaxed)); }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;

    // The address of the value for key, made by creator.CreateValue(key) on the first request.
    // The address stays valid until the end of the frame after the table holding it is replaced.
    template<class Creator>
    V* Get(const K& key, Creator& creator)
    {
        const uint32_t hash = Hash()(key);
        Table* table = m_Current.load(std::memory_order_acquire);
        if (Entry* entry = Find(*table, key, hash))
            return &entry->value;

        ScopedMutexLock lock(m_WriteMutex);
        table = m_Current.load(std::memory_order_relaxed);
        if (Entry* entry = Find(*table, key, hash))
            return &entry->value;
        const V value = creator.CreateValue(key);
        if (table->count + 1 > table->bucketCount / 2)
        {
            Table* grown = NewTable(GrownBucketCount(table->count));
            for (uint32_t i = 0; i < table->bucketCount; ++i)
            {
                const Entry& old = table->buckets[i];
                const uint32_t state = old.state.load(std::memory_order_relaxed);
                if (state != 0)
                    Insert(*grown, old.key, old.value, state);
            }
            Entry* entry = Insert(*grown, key, value, hash | 1);
            m_Current.store(grown, std::memory_order_release);
            typedef DelayedDeletor<Table> Deletor;
            EnqueueEndOfFrameCallback(NewObjectWithLabel<Deletor>(kMemGfxDevice, table, kMemGfxDevice), true);
            return &entry->value;
        }
        return &Insert(*table, key, value, hash | 1)->value;
    }

    // Forgets every entry (the values are not destroyed). Only while no reader can run.
    void Clear()
    {
        ScopedMutexLock lock(m_WriteMutex);
        DeleteTable(m_Current.load(std::memory_order_relaxed));
        m_Current.store(NewTable(kMinBuckets), std::memory_order_release);
    }

    uint32_t GetBucketCount() const { return m_Current.load(std::memory_order_acquire)->bucketCount; }
    uint32_t GetCount() const { return m_Current.load(std::memory_order_acquire)->count; }

private:
    struct Entry
    {
        // 0 while the bucket is empty; otherwise the key's hash with bit 0 set, stored (release)
        // after the key and value so that lock-free readers see them whole.
        std::atomic<uint32_t> state;
        K key;
        V value;
    };

    struct Table
    {
        explicit Table(uint32_t bucketCount_) : bucketCount(bucketCount_), count(0)
        {
            buckets = static_cast<Entry*>(AllocateWithLabel(sizeof(Entry) * bucketCount, 16, kMemGfxDevice, 0, __FILE__, __LINE__));
            std::memset(static_cast<void*>(buckets), 0, sizeof(Entry) * bucketCount);
        }
        ~Table() { FreeWithLabel(buckets, kMemGfxDevice); }
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;

        uint32_t bucketCount;   // a power of two
        uint32_t count;
        Entry* buckets;
    };

    static Table* NewTable(uint32_t buckets) { return NewObjectWithLabel<Table>(kMemGfxDevice, buckets); }
    static void DeleteTable(Table* table) { DeleteObjectWithLabel(table, kMemGfxDevice); }

    // The smallest power of two from the minimum up whose half exceeds the entries plus one.
    static uint32_t GrownBucketCount(uint32_t count)
    {
        uint32_t buckets = kMinBuckets;
        while (buckets / 2 <= count + 1)
            buckets *= 2;
        return buckets;
    }

    // The i-th probe moves i buckets further.
    static Entry* Find(Table& table, const K& key, uint32_t hash)
    {
        const uint32_t mask = table.bucketCount - 1;
        const uint32_t wanted = hash | 1;
        uint32_t bucket = wanted & mask;
        for (uint32_t probe = 1; probe <= table.bucketCount; ++probe)
        {
            Entry& entry = table.buckets[bucket];
            const uint32_t state = entry.state.load(std::memory_order_acquire);
            if (state == 0)
                return nullptr;
            if (state == wanted && std::memcmp(&entry.key, &key, sizeof(K)) == 0)
                return &entry;
            bucket = (bucket + probe) & mask;
        }
        return nullptr;
    }

    // Under the mutex, into a table with room.
    static Entry* Insert(Table& table, const K& key, const V& value, uint32_t state)
    {
        const uint32_t mask = table.bucketCount - 1;
        uint32_t bucket = state & mask;
        for (uint32_t probe = 1; table.buckets[bucket].state.load(std::memory_order_relaxed) != 0; ++probe)
            bucket = (bucket + probe) & mask;
        Entry& entry = table.buckets[bucket];
        std::memcpy(static_cast<void*>(&entry.key), &key, sizeof(K));
        std::memcpy(static_cast<void*>(&entry.value), &value, sizeof(V));
        entry.state.store(state, std::memory_order_release);
        ++table.count;
        return &entry;
    }

    std::atomic<Table*> m_Current;
    Mutex m_WriteMutex;
};
