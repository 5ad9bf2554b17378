#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Streaming/TextureStreamingJob.h"

class Material;
class Renderer;
class Texture2D;
class TextureStreamingData;
class TextureStreamingResults;

// Byte figures of texture memory, each including the textures that do not stream; current is
// -1 (all bits) while no streaming run measured it.
struct TextureStreamingStatistics
{
    uint64_t nonStreamedBytes = 0;
    uint64_t budget = 0;
    uint64_t currentBytes = ~0ull;
    uint64_t targetBytes = 0;
    uint64_t desiredBytes = 0;
    uint64_t fullResolutionBytes = 0;
    uint64_t requestsIssued = 0;
};

// Texture mipmap streaming on the main thread: keeps the streaming data in step with textures
// and renderers, runs one streaming job a frame over one slice of renderers, and turns its load
// list into level requests on the textures, at most the quality level's file requests at a time.
// Switched off or given no budget, it brings textures back to full quality a few a frame.
// Main thread only.
class TextureStreamingManager
{
public:
    TextureStreamingManager();
    ~TextureStreamingManager();
    TextureStreamingManager(const TextureStreamingManager&) = delete;
    TextureStreamingManager& operator=(const TextureStreamingManager&) = delete;

    // Settings, from the quality level. No effect when unchanged; activating (where the device
    // streams) registers every loaded texture once and every renderer in the scene.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }
    // Stored as whole bytes; 0 stops streaming and restores full quality.
    void SetMemoryBudget(float megabytes);
    uint64_t GetMemoryBudgetBytes() const { return m_Budget; }
    // Values below 1 are ignored by the slicing; the value is kept for comparison.
    void SetRenderersPerFrame(int32_t count);
    int32_t GetRenderersPerFrame() const { return m_RenderersPerFrame; }
    // The rest of the quality level's streaming settings, read at each update.
    void SetMaxLevelReduction(int32_t levels) { m_MaxLevelReduction = levels; }
    void SetMaxFileIORequests(int32_t requests) { m_MaxFileIORequests = requests; }
    void SetAddAllCameras(bool add) { m_AddAllCameras = add; }
    bool IsSetUp() const { return m_SetUp; }
    // Top levels a newly loaded streamed texture leaves out: the maximum reduction while
    // streaming runs, else 0.
    int32_t GetInitialLevelReduction() const { return IsRunning() ? m_MaxLevelReduction : 0; }

    // Registration hooks; they act only once the manager is set up.
    void AddTexture(Texture2D& texture);
    bool RemoveTexture(Texture2D& texture);
    void AddRenderer(Renderer& renderer);
    bool RemoveRenderer(Renderer& renderer);
    // A material's texture changed: a renderer owning it rebuilds its entries.
    void OnMaterialTextureSet(Material& material);
    // The level a registered streamable texture holds; 0 for any other.
    int32_t GetLoadedLevel(const Texture2D& texture) const;
    // The level last asked of a registered streamable texture; 0 for any other.
    int32_t GetRequestedLevel(const Texture2D& texture) const;
    // A viewpoint for this frame only, beside the cameras.
    void AddViewpoint(const TextureStreamingCamera& camera) { m_ExtraViewpoints.push_back(camera); }

    // The per-frame step: finishes the last job, counts completed requests, issues new ones,
    // refreshes one slice of renderers and schedules the next job; or restores when not running.
    void Update();
    // Waits for the job scheduled last.
    void SyncJob();
    // Waits for the job, forgets every texture and renderer (their indices back to -1) and starts
    // over inactive and not set up; at engine shutdown, while the job system still runs.
    void Shutdown();

    const TextureStreamingStatistics& GetStatistics() const { return m_Statistics; }
    int32_t GetPendingRequestCount() const { return m_PendingRequests; }
    bool IsRestorePending() const { return m_RestorePending; }
    int32_t GetSliceCount() const;
    const TextureStreamingData& GetData() const { return *m_Data; }
    const TextureStreamingResults& GetResults() const { return *m_Results; }
    // Records for the renderers and textures in registration order (null where freed).
    const dynamic_array<Renderer*>& GetRenderers() const { return m_Renderers; }
    const dynamic_array<Texture2D*>& GetNonStreamedTextures() const { return m_NonStreamedTextures; }

private:
    bool IsRunning() const;
    bool CanStream() const;
    void Reactivate();
    void RegisterAllTextures();
    void RegisterSceneRenderers();
    void ResetTargets();
    void ResetStatistics();
    void RefreshActivity(int32_t rendererIndex, bool force);
    void RebuildEntries(int32_t rendererIndex);
    void CountCompletedRequests();
    bool RequestLevel(int32_t textureIndex, int32_t level);
    void IssueRequests();
    void RefreshSlice(int32_t slice);
    void PrepareAndScheduleJob(int32_t slice);
    void Restore();
    void UpdateRestStatistics();
    void Compact();
    int32_t GetRequestAllowance() const;
    TextureStreamingData& EditData();
    TextureStreamingResults& EditResults();

    dynamic_array<TextureStreamingCamera> m_ExtraViewpoints;
    uint64_t m_Budget = 0;
    TextureStreamingData* m_Data = nullptr;
    TextureStreamingResults* m_Results = nullptr;
    dynamic_array<Texture2D*> m_NonStreamedTextures;
    uint64_t m_NonStreamedBytes = 0;
    TextureStreamingStatistics m_Statistics;
    dynamic_array<Texture2D*> m_StreamedTextures;  // by streaming index; null for free records
    int32_t m_StreamedTextureCount = 0;
    dynamic_array<Renderer*> m_Renderers;          // by streaming index
    TextureStreamingJobData m_Job;
    JobFence m_JobFence;
    bool m_JobScheduled = false;
    bool m_JobHasRun = false;
    int32_t m_PendingRequests = 0;
    int32_t m_SliceCounter = 0;
    int32_t m_RenderersPerFrame = 512;
    int32_t m_MaxLevelReduction = 2;
    int32_t m_MaxFileIORequests = 1024;
    bool m_AddAllCameras = true;
    bool m_SetUp = false;
    bool m_Active = false;
    bool m_StatisticsDirty = false;
    bool m_RestorePending = false;
};

TextureStreamingManager& GetTextureStreamingManager();
// The player-loop step "EarlyUpdate/UpdateTextureStreamingManager".
void UpdateTextureStreamingManagerStep();
