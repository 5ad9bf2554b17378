/*
 * Answers which detail levels list a renderer, drops renderers from a group, and turns level masks
 * and a camera's fade into one renderer's fade value.
 */
#include "Runtime/Graphics/LODGroup.h"

#include <algorithm>
#include <bit>

#include "Runtime/Graphics/Renderer.h"

void LODGroup::GetRendererLODMask(const Renderer* renderer, uint32_t& index, uint8_t& mask) const
{
    const InstanceID id = renderer != nullptr ? renderer->GetInstanceID() : 0;
    index = recordIndex;
    mask = 0;
    // The mask has 8 bits, one for each level that can be read.
    const size_t count = std::min<size_t>(levels.size(), kMaximumLODLevels);
    for (size_t level = 0; level < count; ++level)
    {
        const dynamic_array<InstanceID>& ids = levels[level].renderers;
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            mask = static_cast<uint8_t>(mask | (1u << level));
    }
}

void LODGroup::RemoveRenderer(const Renderer* renderer)
{
    for (size_t index = 0; index < renderers.size(); ++index)
    {
        if (renderers[index] != renderer)
            continue;
        renderers[index] = renderers.back();
        renderers.pop_back();
        return;
    }
}

float ComputeLODFadeValue(uint8_t rendererMask, uint8_t activeMask, float fade)
{
    const int32_t activeCount = std::popcount(static_cast<uint32_t>(activeMask));
    // With a single active level, 0.3 becomes -0.3.
    if (activeCount == 1)
        return fade < 0.0f ? 0.0f : -fade;
    if ((activeMask & ~rendererMask) == 0 || activeCount > 2)
        return 0.0f;
    // Staying clear of 0.5 keeps the pair's weights distinct: 0.5 becomes 0.499 and its complement
    // 0.501. With levels 0 and 1 active, the level 1 renderer gets the complement.
    const float clamped = fade <= 0.5f ? std::clamp(fade, 0.001f, 0.499f) : std::clamp(fade, 0.501f, 0.999f);
    // The renderer of the pair's lower-detail level takes the complement.
    return ((rendererMask >> 1) & activeMask) != 0 ? 1.0f - clamped : clamped;
}
