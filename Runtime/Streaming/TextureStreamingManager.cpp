#include "Runtime/Streaming/TextureStreamingManager.h"

void TextureStreamingManager::SetActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    m_NeedsReevaluation = true;
}

void TextureStreamingManager::SetMemoryBudget(float megabytes)
{
    const uint64_t bytes = megabytes > 0.0f ? static_cast<uint64_t>(static_cast<double>(megabytes) * 1024.0 * 1024.0) : 0;
    if (bytes == m_MemoryBudgetBytes)
        return;
    m_MemoryBudgetBytes = bytes;
    m_NeedsReevaluation = true;
}

void TextureStreamingManager::SetRenderersPerFrame(int32_t count)
{
    if (m_Active)
        m_RenderersPerFrame = count;
}

TextureStreamingManager& GetTextureStreamingManager()
{
    static TextureStreamingManager manager;
    return manager;
}
