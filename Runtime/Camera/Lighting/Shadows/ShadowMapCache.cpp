/*
 * Holds shadow map results by light and returns their textures on Clear, which the destructor
 * calls too. A pointer from Find stays valid until then, since map nodes do not move.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"

#include "Runtime/Camera/Lighting/Shadows/ShadowMapRendering.h"

const ShadowMapResult* ShadowMapCache::Find(InstanceID light) const
{
    const EntryMap::const_iterator found = m_Entries.find(light);
    return found != m_Entries.end() ? &found->second : nullptr;
}

void ShadowMapCache::Insert(InstanceID light, const ShadowMapResult& result)
{
    m_Entries.emplace(light, result);
}

void ShadowMapCache::Clear()
{
    for (EntryMap::value_type& entry : m_Entries)
    {
        ReleaseShadowMapTexture(entry.second.shadowMap);
    }
    m_Entries.clear();
}
