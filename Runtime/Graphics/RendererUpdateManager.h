#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/BaseRenderer.h"

class Renderer;
class RendererScene;
struct TransformAccess;

// The start of every renderer type's transform-job data.
struct RendererJobData
{
    AABB* sceneBounds = nullptr;   // null when the renderer is not in the scene
    int32_t frame = -1;
    uint64_t systemBit = 0;
};

typedef RendererJobData* (*RendererCreateJobData)(RendererScene& scene, MemLabelId label);
typedef RendererJobData* (*RendererCreateSingleJobData)(RendererScene& scene, Renderer& renderer, MemLabelId label);
typedef void (*RendererDestroyJobData)(RendererJobData* data, MemLabelId label);
// Recomputes the world data of the renderers of changed transforms; runs in jobs.
typedef void (*RendererTransformJob)(RendererJobData* data, uint32_t jobIndex, const TransformAccess* transforms, const uint64_t* changeMasks, uint32_t count);
typedef void (*RendererPerFrameUpdate)(RendererScene& scene, int32_t frame);

// Keeps the renderers' world matrices, bounds and previous matrices current: one transform-change
// system per renderer type, whose changed transforms the type's job recomputes. Main thread,
// except the type jobs.
class RendererUpdateManager
{
public:
    struct Entry
    {
        bool registered = false;
        RendererPerFrameUpdate perFrameUpdate = nullptr;
        int32_t system = -1;
        uint64_t mask = 0;
        RendererCreateJobData createJobData = nullptr;
        RendererCreateSingleJobData createSingleJobData = nullptr;
        RendererDestroyJobData destroyJobData = nullptr;
        RendererTransformJob transformJob = nullptr;
    };

    // A system named after the type, for position, rotation, scale and renderer-dirty changes.
    void RegisterRendererType(RendererType type, uint64_t extraMask, RendererTransformJob job, RendererCreateJobData create,
        RendererCreateSingleJobData createSingle, RendererDestroyJobData destroy);
    void UnregisterRendererType(RendererType type);
    void SetUpdateCallback(RendererType type, RendererPerFrameUpdate update);

    void UpdateRendererTypes(RendererScene& scene);
    // Every type's job over its changed transforms, then the previous-matrix catch-up.
    void ScheduleRendererTypeJobs(RendererScene& scene);
    void UpdateSingleRendererType(RendererScene& scene, RendererType type);
    // The single-renderer form of the update; nothing when the transform did not change.
    void UpdateSingleRenderer(Renderer& renderer);

    // Next update frame, for a frame in which a camera renders motion vectors.
    void AdvanceFrame();
    int32_t GetCurrentFrame() const { return m_CurrentFrame; }
    uint64_t GetCombinedMask() const { return m_CombinedMask; }
    const Entry& GetEntry(RendererType type) const { return m_Entries[type]; }

private:
    void CatchUpPreviousMatrices(RendererScene& scene, int32_t rendererType);
    void RunTypeJobs(RendererScene& scene, Entry& entry);

    Entry m_Entries[kRendererTypeCount];
    uint64_t m_CombinedMask = 0;
    int32_t m_LastProcessedFrame = 0;
    int32_t m_CurrentFrame = 0;
    uint32_t m_CaughtUpTypes = 0;
};

RendererUpdateManager& GetRendererUpdateManager();

// The transform-job contract for one renderer: previous matrix from the last frame's one (both
// the new one right after entering the scene), then world matrix, transform type and world
// bounds, written into the scene's bounds array too while the renderer is in the scene.
void WriteRendererTransform(Renderer& renderer, const Matrix4x4f& world, uint32_t transformType, const RendererJobData& data);

// Job data with only the common fields, for types that need nothing more.
RendererJobData* CreateGenericRendererJobData(RendererScene& scene, MemLabelId label);
RendererJobData* CreateGenericSingleRendererJobData(RendererScene& scene, Renderer& renderer, MemLabelId label);
void DestroyGenericRendererJobData(RendererJobData* data, MemLabelId label);
