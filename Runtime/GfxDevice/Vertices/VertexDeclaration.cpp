/*
 * Finds the declaration for a vertex layout, first in a short most-recent-first list per device,
 * then in a cache that creates what it lacks. The list calls the device on a miss, while the cache
 * picks one of two containers when it is constructed and stays with it.
 */
#include "Runtime/GfxDevice/Vertices/VertexDeclaration.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Vertices/VertexDeclarationLRU.h"

VertexDeclaration::VertexDeclaration(const VertexChannelsInfo& channels)
    : streamUsed{0, 0, 0, 0}
{
    for (const ChannelInfo& channel : channels.channels)
    {
        if (channel.IsValid() && channel.stream < 4)
            streamUsed[channel.stream] = 1;
    }
}

VertexDeclarationCache::VertexDeclarationCache()
    : m_UseLocklessCache(IsGfxThreaded())
{
}

VertexDeclaration* VertexDeclarationCache::GetVertexDecl(const VertexChannelsInfo& channels)
{
    if (m_UseLocklessCache)
        return *m_LocklessCache.Get(channels, *this);
    // The lower bound is either the match or the place where the new key belongs, so it doubles as
    // the insertion hint.
    auto found = m_Declarations.lower_bound(channels);
    if (found != m_Declarations.end() && found->first == channels)
        return found->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(channels);
    m_Declarations.emplace_hint(found, channels, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    if (m_UseLocklessCache)
        m_LocklessCache.Clear();
    m_Declarations.clear();
}

void VertexDeclarationLRU::Reset()
{
    for (int32_t i = 0; i < kSize; ++i)
    {
        declarations[i] = nullptr;
        std::memset(&keys[i], 0, sizeof(keys[i]));
        // Get stops searching at this mark, so the zeroed keys are never compared with a layout.
        order[i] = kUnused;
    }
}

VertexDeclaration* VertexDeclarationLRU::Get(GfxDevice& device, const VertexChannelsInfo& channels)
{
    int32_t position = 0;
    for (; position < kSize && order[position] != kUnused; ++position)
    {
        const uint8_t entry = order[position];
        if (keys[entry] == channels)
        {
            for (int32_t i = position; i > 0; --i)
                order[i] = order[i - 1];
            order[0] = entry;
            return declarations[entry];
        }
    }
    // Entries fill in index order, so the first unused position is also the next free entry. After
    // four misses the order is 3, 2, 1, 0, and a fifth reuses entry 0.
    const uint8_t entry = position == kSize ? order[kSize - 1] : static_cast<uint8_t>(position);
    keys[entry] = channels;
    declarations[entry] = device.GetVertexDeclaration(channels);
    for (int32_t i = kSize - 1; i > 0; --i)
        order[i] = order[i - 1];
    order[0] = entry;
    return declarations[entry];
}
