#pragma once

#include <deque>
#include <memory>

#include "Runtime/GfxDevice/GfxDoubleCache.h"

// Metal objects made once per distinct key (a plain record compared byte for byte, so its padding
// must be zero): a hit is one hash and one comparison without a lock; a miss makes the object
// under the cache's mutex. A failed creation (null) is kept like any other, so it is not retried.
// The cache holds a strong reference to every object until it is cleared or destroyed.
template <class Key, class Object>
class MetalStateCache
{
public:
    // The object for the key; create(key) makes it on the first request.
    template <class Create>
    const std::shared_ptr<Object>& Get(const Key& key, Create&& create)
    {
        Creator<Create> creator{*this, create};
        return **m_Cache.Get(key, creator);
    }

    // Forgets and releases every object. Only while no reader can run.
    void Clear()
    {
        m_Cache.Clear();
        m_Objects.clear();
    }

    uint32_t GetCount() const { return m_Cache.GetCount(); }

private:
    template <class Create>
    struct Creator
    {
        MetalStateCache& cache;
        Create& create;
        // Runs under the cache's mutex, so the list is only written by one thread at a time.
        const std::shared_ptr<Object>* CreateValue(const Key& key)
        {
            cache.m_Objects.push_back(create(key));
            return &cache.m_Objects.back();
        }
    };

    GfxDoubleCache<Key, const std::shared_ptr<Object>*> m_Cache;
    std::deque<std::shared_ptr<Object>> m_Objects;  // stable addresses; the cache points into it
};
