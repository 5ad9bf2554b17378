#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/Memory.h"

// Open-addressing hash containers for the object model's run-time indexes. Each bucket starts
// with a stored hash word; real hashes have their two low bits cleared so they never equal the
// empty or deleted markers. Probing moves 1, 2, 3 ... buckets on from the start bucket, so a
// power-of-two table is searched completely. No locking; memory under the table's label.
// Keys and values are plain data: buckets are copied and dropped without construction.

namespace openhash
{
enum : uint32_t
{
    kEmptyHash = 0xFFFFFFFFu,
    kDeletedHash = 0xFFFFFFFEu,
    kFirstBucketCount = 64,
};

// Jenkins' 32-bit integer hash.
inline uint32_t HashInteger(uint32_t a)
{
    a = (a + 0x7ED55D16u) + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = (a + 0x165667B1u) + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = (a + 0xFD7046C5u) + (a << 3);
    a = (a ^ 0xB55A4F09u) ^ (a >> 16);
    return a;
}

// 32-bit FNV-1a over the bytes up to the terminator.
inline uint32_t HashString(const char* text)
{
    uint32_t hash = 0x811C9DC5u;
    for (; *text != 0; ++text)
        hash = (hash ^ static_cast<uint8_t>(*text)) * 16777619u;
    return hash;
}

inline uint32_t HashPointer(const void* pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer) * 0x106689D45497FDB5ull);
}

// floor(2n/3) for every power of two in use.
inline uint32_t FillLimit(uint32_t bucketCount)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(bucketCount) * 5726623062ull) >> 33);
}
}

template<class Key>
struct OpenHashDefault
{
    static_assert(std::is_integral_v<Key> || std::is_enum_v<Key>, "give the table a hasher for this key type");
    uint32_t operator()(Key key) const { return openhash::HashInteger(static_cast<uint32_t>(key)); }
    bool Equal(Key a, Key b) const { return a == b; }
};

template<class T>
struct OpenHashDefault<T*>
{
    uint32_t operator()(const T* key) const { return openhash::HashPointer(key); }
    bool Equal(const T* a, const T* b) const { return a == b; }
};

template<>
struct OpenHashDefault<const char*>
{
    uint32_t operator()(const char* key) const { return key ? openhash::HashString(key) : 0; }
    bool Equal(const char* a, const char* b) const { return a == b || (a && b && std::strcmp(a, b) == 0); }
};

// The shared machinery of both containers. Bucket has `hash` and `key` members first;
// ProbeShift picks the start bucket as (hash >> ProbeShift) & (n - 1).
template<class Bucket, class Key, class Hasher, uint32_t ProbeShift>
class OpenHashTable
{
    static_assert(std::is_trivially_copyable_v<Bucket>, "buckets are moved as plain bytes");

public:
    class iterator
    {
    public:
        iterator(Bucket* bucket, Bucket* end) : m_Bucket(bucket), m_End(end) { SkipFree(); }
        Bucket& operator*() const { return *m_Bucket; }
        Bucket* operator->() const { return m_Bucket; }
        iterator& operator++()
        {
            ++m_Bucket;
            SkipFree();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Bucket == other.m_Bucket; }
        bool operator!=(const iterator& other) const { return m_Bucket != other.m_Bucket; }

    private:
        void SkipFree()
        {
            while (m_Bucket != m_End && m_Bucket->hash >= openhash::kDeletedHash)
                ++m_Bucket;
        }
        Bucket* m_Bucket;
        Bucket* m_End;
    };

    explicit OpenHashTable(MemLabelId label) : m_Buckets(EmptyBuckets()), m_Label(label) {}
    ~OpenHashTable() { FreeBuckets(); }

    OpenHashTable(const OpenHashTable&) = delete;
    OpenHashTable& operator=(const OpenHashTable&) = delete;

    iterator begin() { return iterator(m_Buckets, EndBucket()); }
    iterator end() { return iterator(EndBucket(), EndBucket()); }

    iterator find(const Key& key)
    {
        Bucket* bucket = FindBucket(key, StoredHash(key));
        return bucket ? iterator(bucket, EndBucket()) : end();
    }
    bool contains(const Key& key) { return FindBucket(key, StoredHash(key)) != nullptr; }

    // Marks the key's bucket deleted; capacity comes back only with the next rebuild.
    bool erase(const Key& key)
    {
        Bucket* bucket = FindBucket(key, StoredHash(key));
        if (bucket == nullptr)
            return false;
        bucket->hash = openhash::kDeletedHash;
        --m_Count;
        return true;
    }

    // Sizes the table to bucketCount (a power of two, at least 64), keeping its entries.
    bool resize_buckets(uint32_t bucketCount)
    {
        if (bucketCount < openhash::kFirstBucketCount || (bucketCount & (bucketCount - 1)) != 0 || bucketCount <= m_Count)
            return false;
        return RebuildTo(bucketCount);
    }

    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    // 0 while the table has never allocated.
    uint32_t bucket_count() const { return IsShared() ? 0 : m_Mask + 1; }
    uint32_t free_slots() const { return m_FreeSlots; }
    MemLabelId label() const { return m_Label; }

    // Drops every entry and the bucket array.
    void clear()
    {
        FreeBuckets();
        m_Buckets = EmptyBuckets();
        m_Mask = 0;
        m_Count = 0;
        m_FreeSlots = 0;
    }

protected:
    static uint32_t StoredHash(const Key& key)
    {
        return Hasher()(key) & ~3u;
    }

    Bucket* EndBucket() const { return m_Buckets + m_Mask + 1; }
    uint32_t StartIndex(uint32_t hash) const { return (hash >> ProbeShift) & m_Mask; }

    Bucket* FindBucket(const Key& key, uint32_t hash) const
    {
        const Hasher hasher;
        uint32_t index = StartIndex(hash);
        for (uint32_t step = 1;; ++step)
        {
            Bucket* bucket = m_Buckets + index;
            if (bucket->hash == hash && hasher.Equal(bucket->key, key))
                return bucket;
            if (bucket->hash == openhash::kEmptyHash)
                return nullptr;
            index = (index + step) & m_Mask;
        }
    }

    // Insert-if-absent: the bucket and whether it is new; null when memory ran out.
    std::pair<Bucket*, bool> InsertBucket(const Key& key)
    {
        if (m_FreeSlots == 0 && !Rebuild())
            return { nullptr, false };
        const Hasher hasher;
        const uint32_t hash = StoredHash(key);
        Bucket* tombstone = nullptr;
        uint32_t index = StartIndex(hash);
        for (uint32_t step = 1;; ++step)
        {
            Bucket* bucket = m_Buckets + index;
            if (bucket->hash == hash && hasher.Equal(bucket->key, key))
                return { bucket, false };
            if (bucket->hash == openhash::kDeletedHash && tombstone == nullptr)
                tombstone = bucket;
            if (bucket->hash == openhash::kEmptyHash)
                return { Occupy(tombstone ? tombstone : bucket, hash, key), true };
            index = (index + step) & m_Mask;
        }
    }

    // Find-or-add: a new bucket takes the first empty or deleted bucket of the probe.
    std::pair<Bucket*, bool> FindOrAddBucket(const Key& key)
    {
        const uint32_t hash = StoredHash(key);
        if (Bucket* found = FindBucket(key, hash))
            return { found, false };
        if (m_FreeSlots == 0 && !Rebuild())
            return { nullptr, false };
        uint32_t index = StartIndex(hash);
        for (uint32_t step = 1; m_Buckets[index].hash < openhash::kDeletedHash; ++step)
            index = (index + step) & m_Mask;
        return { Occupy(m_Buckets + index, hash, key), true };
    }

private:
    static Bucket* EmptyBuckets()
    {
        // Read-only: every write path rebuilds first, since an empty table has no free slots.
        static const Bucket s_Empty = MakeEmptyBucket();
        return const_cast<Bucket*>(&s_Empty);
    }
    static Bucket MakeEmptyBucket()
    {
        Bucket bucket {};
        bucket.hash = openhash::kEmptyHash;
        return bucket;
    }

    bool IsShared() const { return m_Buckets == EmptyBuckets(); }

    Bucket* Occupy(Bucket* bucket, uint32_t hash, const Key& key)
    {
        if (bucket->hash == openhash::kEmptyHash)
            --m_FreeSlots;
        bucket->hash = hash;
        bucket->key = key;
        ++m_Count;
        return bucket;
    }

    // Clears tombstones at the same size while the table is at most half its limit, else grows.
    bool Rebuild()
    {
        if (IsShared())
            return RebuildTo(openhash::kFirstBucketCount);
        const uint32_t bucketCount = m_Mask + 1;
        if (m_Count * 2 < openhash::FillLimit(bucketCount))
            return RebuildTo(bucketCount);
        return RebuildTo(bucketCount * 2);
    }

    bool RebuildTo(uint32_t bucketCount)
    {
        Bucket* buckets = static_cast<Bucket*>(AllocateWithLabel(
            uint64_t(bucketCount) * sizeof(Bucket), alignof(Bucket), m_Label, AllocateOptionMayFail, __FILE__, __LINE__));
        if (buckets == nullptr)
            return false;
        for (uint32_t i = 0; i < bucketCount; ++i)
            buckets[i].hash = openhash::kEmptyHash;
        const uint32_t mask = bucketCount - 1;
        for (Bucket* old = m_Buckets; old != EndBucket(); ++old)
        {
            if (old->hash >= openhash::kDeletedHash)
                continue;
            uint32_t index = (old->hash >> ProbeShift) & mask;
            for (uint32_t step = 1; buckets[index].hash != openhash::kEmptyHash; ++step)
                index = (index + step) & mask;
            buckets[index] = *old;
        }
        FreeBuckets();
        m_Buckets = buckets;
        m_Mask = mask;
        m_FreeSlots = openhash::FillLimit(bucketCount) - m_Count;
        return true;
    }

    void FreeBuckets()
    {
        if (!IsShared())
            FreeWithLabel(m_Buckets, m_Label);
    }

    Bucket* m_Buckets;
    uint32_t m_Mask = 0;       // bucket count - 1; 0 for the shared empty bucket
    uint32_t m_Count = 0;      // live entries
    uint32_t m_FreeSlots = 0;  // never-used buckets that may still be filled before a rebuild
    MemLabelId m_Label;
};

template<class Key, class Value>
struct OpenHashMapBucket
{
    uint32_t hash;
    Key key;
    Value value;
};

template<class Key>
struct OpenHashSetBucket
{
    uint32_t hash;
    Key key;
};

// Key to value. Bucket {stored hash, key, value}.
template<class Key, class Value, class Hasher = OpenHashDefault<Key>>
class OpenHashMap : public OpenHashTable<OpenHashMapBucket<Key, Value>, Key, Hasher, 3>
{
    using Base = OpenHashTable<OpenHashMapBucket<Key, Value>, Key, Hasher, 3>;

public:
    using iterator = typename Base::iterator;

    explicit OpenHashMap(MemLabelId label = kMemHashMap) : Base(label) {}

    // Insert-if-absent: a present key keeps its value and answers false. On exhausted memory
    // the result is (end, false).
    std::pair<iterator, bool> insert(const Key& key, const Value& value)
    {
        std::pair<OpenHashMapBucket<Key, Value>*, bool> result = this->InsertBucket(key);
        if (result.first == nullptr)
            return { this->end(), false };
        if (result.second)
            result.first->value = value;
        return { iterator(result.first, this->EndBucket()), result.second };
    }

    // Find-or-add: a new key's value starts zeroed for the caller to fill. Null only when
    // memory ran out.
    Value* FindOrAdd(const Key& key)
    {
        std::pair<OpenHashMapBucket<Key, Value>*, bool> result = this->FindOrAddBucket(key);
        if (result.first == nullptr)
            return nullptr;
        if (result.second)
            result.first->value = Value();
        return &result.first->value;
    }

    // The value of key, or fallback when absent.
    Value Get(const Key& key, Value fallback = Value()) const
    {
        OpenHashMapBucket<Key, Value>* bucket = this->FindBucket(key, Base::StoredHash(key));
        return bucket ? bucket->value : fallback;
    }
};

// A set of keys. Bucket {stored hash, key}.
template<class Key, class Hasher = OpenHashDefault<Key>>
class OpenHashSet : public OpenHashTable<OpenHashSetBucket<Key>, Key, Hasher, 4>
{
    using Base = OpenHashTable<OpenHashSetBucket<Key>, Key, Hasher, 4>;

public:
    explicit OpenHashSet(MemLabelId label = kMemHashMap) : Base(label) {}

    // Insert-if-absent; false when the key was present or memory ran out.
    bool insert(const Key& key) { return this->InsertBucket(key).second; }
};
