/*
 * Keeps the world matrices, world boxes and previous matrices of renderers up to date from changed
 * transforms. Each renderer type has an entry with a change system, a mask and job functions;
 * RunTypeJobs creates the job data, runs the type's job over the changed transforms and destroys
 * the data. WriteRendererTransform does the work for one renderer and saves its old matrix on the
 * first write of a frame. The catch-up of previous matrices follows the jobs. AdvanceFrame starts
 * the next frame, and until then repeated updates share one previous matrix.
 */
#include "Runtime/Graphics/RendererUpdateManager.h"

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
const uint32_t kRendererChangeKinds = TransformChangeFlag(kChangePosition) | TransformChangeFlag(kChangeRotation) |
    TransformChangeFlag(kChangeScale) | TransformChangeFlag(kChangeRendererDirty);

// Carries the typed job through the dispatcher's void pointer. It lives on the stack of
// RunTypeJobs and its data is destroyed right after the dispatch, so the batches must be finished
// when ForEachChanged returns.
struct TypeJobRun
{
    RendererTransformJob job;
    RendererJobData* data;
};

void RunTransformBatch(void* userData, uint32_t jobIndex, const TransformAccess* transforms, const uint64_t* changeMasks, uint32_t count)
{
    const TypeJobRun& run = *static_cast<const TypeJobRun*>(userData);
    run.job(run.data, jobIndex, transforms, changeMasks, count);
}
}

void RendererUpdateManager::RegisterRendererType(RendererType type, uint64_t extraMask, RendererTransformJob job, RendererCreateJobData create,
    RendererCreateSingleJobData createSingle, RendererDestroyJobData destroy)
{
    Entry& entry = m_Entries[type];
    entry.system = TransformChangeDispatch::RegisterSystem(GetRendererTypeName(type), kRendererChangeKinds);
    entry.transformJob = job;
    entry.createJobData = create;
    entry.createSingleJobData = createSingle;
    entry.destroyJobData = destroy;
    // System 3 with no extra mask gives 8. A negative system adds no bit, and a mask that ends up
    // 0 makes RunTypeJobs skip the type.
    entry.mask = extraMask | (entry.system >= 0 ? uint64_t(1) << entry.system : 0);
    entry.registered = true;
    m_CombinedMask = TransformChangeDispatch::GetPermanentInterestMask(TransformChangeFlag(kChangeRendererDirty));
}

void RendererUpdateManager::UnregisterRendererType(RendererType type)
{
    Entry& entry = m_Entries[type];
    TransformChangeDispatch::UnregisterSystem(entry.system);
    // The call above needs the system number, so the reset comes after it. It also drops the
    // per-frame callback, which has to be set again if the type returns.
    entry = Entry();
    m_CombinedMask = gTransformChangeDispatch != nullptr ? TransformChangeDispatch::GetPermanentInterestMask(TransformChangeFlag(kChangeRendererDirty)) : 0;
}

void RendererUpdateManager::SetUpdateCallback(RendererType type, RendererPerFrameUpdate update)
{
    m_Entries[type].perFrameUpdate = update;
}

void RendererUpdateManager::UpdateRendererTypes(RendererScene& scene)
{
    for (Entry& entry : m_Entries)
    {
        if (entry.perFrameUpdate != nullptr)
            entry.perFrameUpdate(scene, m_CurrentFrame);
    }
}

void RendererUpdateManager::RunTypeJobs(RendererScene& scene, Entry& entry)
{
    if (!entry.registered || entry.transformJob == nullptr || entry.createJobData == nullptr || entry.mask == 0)
        return;
    RendererJobData* data = entry.createJobData(scene, kMemTempJobAlloc);
    if (data == nullptr)
        return;
    data->frame = m_CurrentFrame;
    data->systemBit = entry.system >= 0 ? uint64_t(1) << entry.system : 0;
    TypeJobRun run { entry.transformJob, data };
    TransformChangeDispatch::ForEachChanged(entry.mask, RunTransformBatch, &run, nullptr);
    entry.destroyJobData(data, kMemTempJobAlloc);
}

void RendererUpdateManager::ScheduleRendererTypeJobs(RendererScene& scene)
{
    for (Entry& entry : m_Entries)
        RunTypeJobs(scene, entry);
    if (m_LastProcessedFrame < m_CurrentFrame)
    {
        // Runs after the jobs and before the frame number is overwritten, as it works from the
        // last processed frame. A second call in the same frame skips it.
        CatchUpPreviousMatrices(scene, -1);
        m_LastProcessedFrame = m_CurrentFrame;
        m_CaughtUpTypes = 0;
    }
}

void RendererUpdateManager::UpdateSingleRendererType(RendererScene& scene, RendererType type)
{
    RunTypeJobs(scene, m_Entries[type]);
    const uint32_t typeBit = 1u << type;
    if (m_LastProcessedFrame < m_CurrentFrame && (m_CaughtUpTypes & typeBit) == 0)
    {
        CatchUpPreviousMatrices(scene, static_cast<int32_t>(type));
        // Only the type's bit is noted and m_LastProcessedFrame stays, so a later full update in
        // this frame still catches up the other types.
        m_CaughtUpTypes |= typeBit;
    }
}

void RendererUpdateManager::CatchUpPreviousMatrices(RendererScene& scene, int32_t rendererType)
{
    if (rendererType < 0)
        scene.StorePreviousMatricesForFrame(m_LastProcessedFrame);
    else
        scene.StorePreviousMatricesForFrameAndType(m_LastProcessedFrame, rendererType);
}

void RendererUpdateManager::UpdateSingleRenderer(Renderer& renderer)
{
    const Entry& entry = m_Entries[renderer.GetRendererType()];
    GameObject* gameObject = renderer.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr || entry.createSingleJobData == nullptr || entry.transformJob == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    TransformHierarchy& hierarchy = *access.hierarchy;
    const uint64_t systemBit = entry.system >= 0 ? uint64_t(1) << entry.system : 0;
    const uint64_t changed = hierarchy.hasChangedMask[access.index] & entry.mask;
    // An empty change mask means up to date only if the transform has this system's interest bit;
    // without it the job runs regardless.
    if ((hierarchy.interestMask[access.index] & systemBit) != 0 && changed == 0)
        return;
    RendererJobData* data = entry.createSingleJobData(GetRendererScene(), renderer, kMemTempJobAlloc);
    if (data == nullptr)
        return;
    data->frame = m_CurrentFrame;
    data->systemBit = systemBit;
    // Cleared only once job data exists, so a null result above leaves the changes pending.
    hierarchy.hasChangedMask[access.index] &= ~entry.mask;
    // The system's own bit is added so that the job sees it even when no change was recorded.
    const uint64_t mask = changed | systemBit;
    entry.transformJob(data, 0, &access, &mask, 1);
    entry.destroyJobData(data, kMemTempJobAlloc);
}

void RendererUpdateManager::AdvanceFrame()
{
    ++m_CurrentFrame;
    m_CaughtUpTypes = 0;
}

RendererUpdateManager& GetRendererUpdateManager()
{
    static RendererUpdateManager s_RendererUpdateManager;
    return s_RendererUpdateManager;
}

void WriteRendererTransform(Renderer& renderer, const Matrix4x4f& world, uint32_t transformType, const RendererJobData& data)
{
    // Only the first write in a frame moves the matrix over. If frame 5 takes a renderer from A to
    // B and then to C, the previous matrix stays A; the first write of frame 6 makes it C.
    if (renderer.GetPreviousMatrixFrame() != data.frame)
    {
        renderer.m_PreviousWorldMatrix = renderer.GetPreviousMatrixFrame() == -1 ? world : renderer.m_WorldMatrix;
        renderer.SetPreviousMatrixFrame(data.frame);
    }
    renderer.m_WorldMatrix = world;
    renderer.m_TransformType = transformType;
    renderer.m_WorldAABB = TransformAABB(renderer.m_LocalAABB, world);
    if (data.sceneBounds != nullptr && renderer.IsInScene())
        data.sceneBounds[renderer.GetSceneHandle()] = renderer.m_WorldAABB;
}

RendererJobData* CreateGenericRendererJobData(RendererScene& scene, MemLabelId label)
{
    RendererJobData* data = NewObjectWithLabel<RendererJobData>(label);
    data->sceneBounds = scene.GetBounds();
    return data;
}

RendererJobData* CreateGenericSingleRendererJobData(RendererScene& scene, Renderer& renderer, MemLabelId label)
{
    RendererJobData* data = NewObjectWithLabel<RendererJobData>(label);
    data->sceneBounds = renderer.IsInScene() ? scene.GetBounds() : nullptr;
    return data;
}

void DestroyGenericRendererJobData(RendererJobData* data, MemLabelId label)
{
    DeleteObjectWithLabel(data, label);
}
