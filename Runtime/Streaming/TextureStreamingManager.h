#pragma once

#include <cstdint>

// Texture mipmap streaming: whether it runs, its memory budget and how many renderers it examines
// per frame. Main thread only.
class TextureStreamingManager
{
public:
    // No effect when unchanged.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }
    // Stored as whole bytes; a change marks the streaming state for re-evaluation.
    void SetMemoryBudget(float megabytes);
    uint64_t GetMemoryBudgetBytes() const { return m_MemoryBudgetBytes; }
    // Takes effect only while streaming is active.
    void SetRenderersPerFrame(int32_t count);
    int32_t GetRenderersPerFrame() const { return m_RenderersPerFrame; }
    bool NeedsReevaluation() const { return m_NeedsReevaluation; }

private:
    bool m_Active = false;
    bool m_NeedsReevaluation = false;
    uint64_t m_MemoryBudgetBytes = 512ull * 1024 * 1024;
    int32_t m_RenderersPerFrame = 512;
};

TextureStreamingManager& GetTextureStreamingManager();
