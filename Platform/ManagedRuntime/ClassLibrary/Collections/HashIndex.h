#pragma once
// The chained hash index that Dictionary`2 and HashSet`1 keep their keys in: managed arrays of
// bucket heads, entry hashes, chain links and keys, so the collector sees every key. An entry
// whose hash is -1 is free; freed entries are reused before the arrays grow.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/EqualityComparer.h"

template<class K>
struct OrvaneHashIndex
{
    OrvaneArrayOf<int32_t>* _buckets;       // entry index + 1 of each chain's head, 0 for none; null until first use
    OrvaneArrayOf<int32_t>* _hashCodes;     // non-negative hash of each entry, -1 when free
    OrvaneArrayOf<int32_t>* _next;          // next entry in the chain or free list, -1 at the end
    OrvaneArrayOf<K>* _keys;
    int32_t _count;                         // entries ever used, free ones included
    int32_t _freeList;
    int32_t _freeCount;

    int32_t Size() const { return _count - _freeCount; }

    static int32_t HashOf(const K& key) { return OrvaneDefaultHash(key) & 0x7FFFFFFF; }

    // Index of the key's entry, -1 when absent.
    int32_t Find(const K& key) const
    {
        if (_buckets == nullptr)
            return -1;
        const int32_t hash = HashOf(key);
        for (int32_t i = _buckets->Elements()[hash % _buckets->Length()] - 1; i >= 0; i = _next->Elements()[i])
        {
            if (_hashCodes->Elements()[i] == hash && OrvaneDefaultEquals(_keys->Elements()[i], key))
                return i;
        }
        return -1;
    }

    // Index of a new entry for a key known to be absent; the caller fills the entry's value.
    int32_t Insert(const K& key)
    {
        if (_buckets == nullptr)
            Resize(3);
        int32_t index;
        if (_freeCount > 0)
        {
            index = _freeList;
            _freeList = _next->Elements()[index];
            --_freeCount;
        }
        else
        {
            if (_count == _keys->Length())
                Resize(_count * 2 + 1);
            index = _count++;
        }
        const int32_t hash = HashOf(key);
        int32_t& head = _buckets->Elements()[hash % _buckets->Length()];
        _hashCodes->Elements()[index] = hash;
        _next->Elements()[index] = head - 1;
        _keys->Elements()[index] = key;
        head = index + 1;
        return index;
    }

    // Frees the key's entry and answers its index, -1 when absent; the caller clears its value.
    int32_t Remove(const K& key)
    {
        if (_buckets == nullptr)
            return -1;
        const int32_t hash = HashOf(key);
        int32_t& head = _buckets->Elements()[hash % _buckets->Length()];
        for (int32_t previous = -1, i = head - 1; i >= 0; previous = i, i = _next->Elements()[i])
        {
            if (_hashCodes->Elements()[i] != hash || !OrvaneDefaultEquals(_keys->Elements()[i], key))
                continue;
            const int32_t following = _next->Elements()[i];
            if (previous < 0)
                head = following + 1;
            else
                _next->Elements()[previous] = following;
            Free(i);
            return i;
        }
        return -1;
    }

    void Clear()
    {
        if (_buckets == nullptr || _count == 0)
            return;
        __builtin_memset(_buckets->Elements(), 0, sizeof(int32_t) * static_cast<size_t>(_buckets->Length()));
        __builtin_memset(static_cast<void*>(_keys->Elements()), 0, sizeof(K) * static_cast<size_t>(_count));
        _count = 0;
        _freeList = -1;
        _freeCount = 0;
    }

    bool IsUsed(int32_t index) const { return _hashCodes->Elements()[index] >= 0; }

private:
    void Free(int32_t index)
    {
        _hashCodes->Elements()[index] = -1;
        _keys->Elements()[index] = K {};
        _next->Elements()[index] = _freeList;
        _freeList = index;
        ++_freeCount;
    }

    void Resize(int32_t capacity)
    {
        auto* buckets = OrvaneNewArrayOf<int32_t>(capacity);
        auto* hashCodes = OrvaneNewArrayOf<int32_t>(capacity);
        auto* next = OrvaneNewArrayOf<int32_t>(capacity);
        auto* keys = OrvaneNewArrayOf<K>(capacity);
        for (int32_t i = 0; i < _count; ++i)
        {
            hashCodes->Elements()[i] = _hashCodes->Elements()[i];
            keys->Elements()[i] = _keys->Elements()[i];
        }
        for (int32_t i = _count; i < capacity; ++i)
            hashCodes->Elements()[i] = -1;
        for (int32_t i = 0; i < _count; ++i)
        {
            if (hashCodes->Elements()[i] < 0)
                continue;
            int32_t& head = buckets->Elements()[hashCodes->Elements()[i] % capacity];
            next->Elements()[i] = head - 1;
            head = i + 1;
        }
        if (_buckets == nullptr)
            _freeList = -1;
        _buckets = buckets;
        _hashCodes = hashCodes;
        _next = next;
        _keys = keys;
    }
};

// Registers the index's fields inside a class that embeds it at `offset`.
template<class K>
void OrvaneDescribeHashIndex(OrvaneClassBuilder& builder, size_t offset)
{
    using Index = OrvaneHashIndex<K>;
    builder.Field("_buckets", offset + offsetof(Index, _buckets), OrvaneTypeOf<OrvaneArrayOf<int32_t>*>(), kOrvaneFieldPrivate);
    builder.Field("_hashCodes", offset + offsetof(Index, _hashCodes), OrvaneTypeOf<OrvaneArrayOf<int32_t>*>(), kOrvaneFieldPrivate);
    builder.Field("_next", offset + offsetof(Index, _next), OrvaneTypeOf<OrvaneArrayOf<int32_t>*>(), kOrvaneFieldPrivate);
    builder.Field("_keys", offset + offsetof(Index, _keys), OrvaneTypeOf<OrvaneArrayOf<K>*>(), kOrvaneFieldPrivate);
    builder.Field("_count", offset + offsetof(Index, _count), OrvaneTypeOf<int32_t>(), kOrvaneFieldPrivate);
    builder.Field("_freeList", offset + offsetof(Index, _freeList), OrvaneTypeOf<int32_t>(), kOrvaneFieldPrivate);
    builder.Field("_freeCount", offset + offsetof(Index, _freeCount), OrvaneTypeOf<int32_t>(), kOrvaneFieldPrivate);
}
