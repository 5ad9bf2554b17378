/*
 * Fills 3D textures with light-probe samples for the registered proxy volumes and publishes one
 * frame record per volume. Update brings bounds and resolution up to date, refills a volume's
 * textures where needed and then builds its record, in registration order, so that a volume's
 * index also selects its record. A refill flips to the other texture of each pair, takes a
 * snapshot of the probe settings and spreads the grid points over parallel jobs that write
 * straight into the pixels. Renderers find their record through
 * GetRendererLightProbeProxyVolumeIndex, which gives -1 while volumes are disabled.
 */
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GISettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Null before Create and after Destroy, so users of the accessor have to check it.
LightProbeProxyVolumeManager* s_ProxyVolumeManager = nullptr;

const int32_t kProxyVolumeRendererIDs[] = { 2, 18, 17, 14, 13, 21, 16, 23, 22 };
const int32_t kProxyVolumeHideFlags = 61;
const int32_t kGraphicsFormatRGBAFloatSampled = 89;   // the texel layout follows its support
const int32_t kGraphicsFormatRGBAHalfSampled = 52;

// A plain function, as registered with the global callback. It only marks volumes; the refill
// waits for the next Update.
void MarkAllProxyVolumesDirty()
{
    if (s_ProxyVolumeManager != nullptr)
        s_ProxyVolumeManager->MarkAllDirty();
}

bool SceneHasLightProbes()
{
    LightmapSettings* settings = GetLightmapSettings();
    const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    return probes != nullptr && probes->m_Data.GetProbeCount() > 0;
}

bool TierEnablesProxyVolumes()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().activeTier).enableLPPV != 0;
}

bool ProxyTextureHasSize(const Texture3D* texture, uint32_t width, uint32_t height, uint32_t depth)
{
    return texture != nullptr && static_cast<uint32_t>(texture->GetDataWidth()) == width && static_cast<uint32_t>(texture->GetDataHeight()) == height
        && static_cast<uint32_t>(texture->GetDepth()) == depth;
}

// Both ids are cleared even when a texture is already gone, so a stale id cannot be taken for an
// existing pair.
void DestroyProxyTexturePair(int32_t pair[2])
{
    for (int32_t i = 0; i < 2; ++i)
    {
        if (Texture3D* texture = GetProxyVolumeTexture(pair[i]))
            Object::DestroySingleObject(texture);
        pair[i] = 0;
    }
}

// A float coefficient texture, or 0 (after InitTexture's error) when the device cannot size it.
int32_t CreateProxyCoefficientTexture(const char* name, uint32_t width, uint32_t height, uint32_t depth)
{
    Texture3D* texture = static_cast<Texture3D*>(Object::Produce(&Texture3D::s_TypeRecord, &Texture3D::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return 0;
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(kProxyVolumeHideFlags);
    texture->SetName(name);
    if (!texture->InitTexture(static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<int32_t>(depth), kTexFormatARGBFloat, false))
    {
        // The half-built texture is destroyed here because no id for it reaches the caller.
        Object::DestroySingleObject(texture);
        return 0;
    }
    // Kept readable: the pixels are rewritten in place at every refill.
    texture->SetIsReadable(true);
    // The edited settings take effect through ApplySettings, so it has to follow the assignments.
    GLTextureSettings& settings = texture->GetSettingsForEdit();
    settings.m_FilterMode = 1;
    settings.m_Aniso = 0;
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = 1;
    texture->ApplySettings();
    return texture->GetInstanceID();
}

// Makes both textures of the pair exist at the size; false, with the pair empty, when they
// cannot be had.
bool EnsureProxyTexturePair(int32_t pair[2], const char* name, uint32_t width, uint32_t height, uint32_t depth)
{
    // Both textures must match, since refills alternate between them. If either has the wrong size
    // or is gone, the pair is rebuilt.
    if (ProxyTextureHasSize(GetProxyVolumeTexture(pair[0]), width, height, depth) && ProxyTextureHasSize(GetProxyVolumeTexture(pair[1]), width, height, depth))
        return true;
    DestroyProxyTexturePair(pair);
    pair[0] = CreateProxyCoefficientTexture(name, width, height, depth);
    // The second texture is not attempted after the first failed, so a non-zero pair[1] below
    // means that both exist.
    pair[1] = pair[0] != 0 ? CreateProxyCoefficientTexture(name, width, height, depth) : 0;
    if (pair[1] != 0)
        return true;
    DestroyProxyTexturePair(pair);
    return false;
}

// Null when the id is 0 or its texture is gone; the fill code takes a null pointer to mean there
// is nothing to write.
float* ProxyTexturePixels(int32_t id)
{
    Texture3D* texture = GetProxyVolumeTexture(id);
    return texture != nullptr ? reinterpret_cast<float*>(texture->GetPixelData()) : nullptr;
}

struct ProxyFillPoint
{
    Vector3f position;
    uint32_t firstTexel;   // of the red block; the other blocks follow one block width apart
};

// One job's share of a fill: its points, written straight into the textures' pixels.
struct ProxyFillJob
{
    RenderSettingsSnapshot snapshot;
    int32_t startCell;
    const ProxyFillPoint* points;
    int32_t pointCount;
    uint32_t blockWidth;   // texels between the blocks of a grid point
    float* combined;
    float* realtime;       // null without real-time textures
    bool rotated;
};

void FillProxyTexels(float* pixels, const ProxyFillPoint& point, uint32_t blockWidth, const SphericalHarmonicsL2& sh, const Vector4f& occlusion, bool rotated)
{
    float* texels[4];
    // A texel is four floats. With a block width of 4 and firstTexel 1, the blocks use texels 1,
    // 5, 9 and 13, which start at floats 4, 20, 36 and 52.
    for (uint32_t block = 0; block < 4; ++block)
        texels[block] = pixels + 4 * (point.firstTexel + block * blockWidth);
    WriteProxyVolumeTexels(sh, occlusion, rotated, texels);
}

// Jobs need no locking among themselves, because each grid point has its own four texels and
// belongs to one job.
void RunProxyFillJob(void* userData, uint32_t index)
{
    ProxyFillJob& job = static_cast<ProxyFillJob*>(userData)[index];
    int32_t hint = job.startCell;
    for (int32_t i = 0; i < job.pointCount; ++i)
    {
        const ProxyFillPoint& point = job.points[i];
        ProbeBlendCoordinates coordinates;
        FindProbeBlendCoordinates(job.snapshot, point.position, hint, coordinates);
        // The cell just found is the starting point for the next search. Points follow each other
        // along x, so the next one usually lies in the same cell or close to it.
        hint = coordinates.cell;
        const Vector4f occlusion = InterpolateProbeOcclusion(job.snapshot, coordinates);
        SphericalHarmonicsL2 sh;
        InterpolateProbeSH(job.snapshot, coordinates, kProbeSourceBakedAndRealtime, sh);
        FillProxyTexels(job.combined, point, job.blockWidth, sh, occlusion, job.rotated);
        if (job.realtime == nullptr)
            continue;
        // The coordinates and the occlusion serve both textures; the real-time one differs only in
        // the source of its harmonics.
        InterpolateProbeSH(job.snapshot, coordinates, kProbeSourceRealtime, sh);
        FillProxyTexels(job.realtime, point, job.blockWidth, sh, occlusion, job.rotated);
    }
}

LightProbeProxyVolumeFrameData MakeProxyVolumeFrameData(const LightProbeProxyVolume& volume)
{
    // Reads m_Buffer after any refill in this Update, so the record names the texture that was
    // filled last. Without a combined texture the volume falls back to the default record.
    const Texture3D* combined = GetProxyVolumeTexture(volume.m_CombinedTextures[volume.m_Buffer]);
    if (combined == nullptr)
        return MakeDefaultProxyVolumeFrameData();
    const Texture3D* realtime = GetProxyVolumeTexture(volume.m_RealtimeTextures[volume.m_Buffer]);
    LightProbeProxyVolumeFrameData data;
    data.combinedTexture = combined->GetTextureID();
    // A volume without real-time textures still gets a valid 3D texture in this slot.
    data.realtimeTexture = realtime != nullptr ? realtime->GetTextureID() : GetDefaultTextureIDForDimension(3);
    // The width covers the four blocks: a resolution of 4 along x gives 16 texels and a texel size
    // of 0.0625.
    data.texelSizeX = 1.0f / static_cast<float>(combined->GetDataWidth());
    data.boxCentre = volume.m_Bounds.m_Center;
    data.boxExtents = volume.GetSampledExtents();
    volume.GetLocalToWorldMatrix().InvertAffine(&data.worldToVolume);
    // The custom box is centred on zero, so after the step into volume space the origin is
    // subtracted. This is the inverse of the move made in GetBoxToWorldMatrix.
    if (volume.m_BoundingBoxMode == LightProbeProxyVolume::kBoundsCustom)
    {
        Matrix4x4f toOrigin;
        toOrigin.SetTranslate(-volume.m_BoundingBoxOrigin);
        MultiplyMatrices4x4(toOrigin, data.worldToVolume, &data.worldToVolume);
    }
    data.localSpace = volume.IsLocalSpace();
    data.quality = volume.m_QualityMode == 1;
    return data;
}
}

// Binds the default 3D texture in both slots; the other fields stay as the record constructs them.
LightProbeProxyVolumeFrameData MakeDefaultProxyVolumeFrameData()
{
    LightProbeProxyVolumeFrameData data;
    data.combinedTexture = GetDefaultTextureIDForDimension(3);
    data.realtimeTexture = data.combinedTexture;
    return data;
}

// Writes one texel per colour channel and a fourth for the occlusion. Of a channel's coefficients
// only 0 to 3 and 6 are stored, with 6 folded into the constant term; the others are dropped.
void WriteProxyVolumeTexels(const SphericalHarmonicsL2& sh, const Vector4f& occlusion, bool rotated, float* texels[4])
{
    for (int channel = 0; channel < 3; ++channel)
    {
        const float* s = &sh.sh[channel * SphericalHarmonicsL2::kCoefficientCount];
        // The order is coefficient 3, 1, 2 and then the constant. With s[0] = 1 and s[6] = 0.25
        // the last value is 0.75.
        const float vector[4] = { s[3], s[1], s[2], s[0] - s[6] };
        // Rotation puts the last value first: a, b, c, d is written as d, a, b, c. The occlusion
        // below has to use the same order.
        for (int k = 0; k < 4; ++k)
            texels[channel][k] = vector[rotated ? (k + 3) % 4 : k];
    }
    const float values[4] = { occlusion.x, occlusion.y, occlusion.z, occlusion.w };
    for (int k = 0; k < 4; ++k)
        texels[3][k] = values[rotated ? (k + 3) % 4 : k];
}

void LightProbeProxyVolumeManager::Create()
{
    // A repeated call keeps the existing manager and its volumes, and the callback is registered
    // once.
    if (s_ProxyVolumeManager != nullptr)
        return;
    s_ProxyVolumeManager = NewObjectWithLabel<LightProbeProxyVolumeManager>(kMemRenderer);
    GetGlobalCallbacks().lightsAndProbesChanged.Register(MarkAllProxyVolumesDirty);
}

void LightProbeProxyVolumeManager::Destroy()
{
    if (s_ProxyVolumeManager == nullptr)
        return;
    // The callback goes first, so it cannot be called for a manager that is being deleted.
    GetGlobalCallbacks().lightsAndProbesChanged.Unregister(MarkAllProxyVolumesDirty);
    DeleteObjectWithLabel(s_ProxyVolumeManager, kMemRenderer);
    s_ProxyVolumeManager = nullptr;
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager()
{
    return s_ProxyVolumeManager;
}

void LightProbeProxyVolumeManager::Register(LightProbeProxyVolume& volume)
{
    // A volume registered twice would be updated twice per frame and take up two records.
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

// An unknown volume is ignored. The m_Index of the remaining volumes is assigned again in the next
// Update, not here.
void LightProbeProxyVolumeManager::Unregister(LightProbeProxyVolume& volume)
{
    const auto found = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (found != m_Volumes.end())
        m_Volumes.erase(found);
}

void LightProbeProxyVolumeManager::MarkAllDirty()
{
    // Volumes that do not track changes keep their contents when probe data changes.
    for (LightProbeProxyVolume* volume : m_Volumes)
        if (volume->TracksChanges())
            volume->m_Dirty = true;
}

bool LightProbeProxyVolumeManager::IsSupported()
{
    const int32_t renderer = GetGfxDevice().GetRenderer();
    const bool listed = std::find(std::begin(kProxyVolumeRendererIDs), std::end(kProxyVolumeRendererIDs), renderer) != std::end(kProxyVolumeRendererIDs);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Either of the two formats is enough; which one is supported decides the component order in
    // RefreshTextures.
    return listed && caps.has3DTextures
        && (caps.IsFormatSupported(kGraphicsFormatRGBAFloatSampled, 0, 0) || caps.IsFormatSupported(kGraphicsFormatRGBAHalfSampled, 0, 0));
}

bool LightProbeProxyVolumeManager::IsRealtimeEnabled()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr && IsRealtimeGIEnabled(settings->GetGISettings());
}

void LightProbeProxyVolumeManager::Update()
{
    if (m_Volumes.empty())
        return;
    m_FrameData.clear();
    // Renderers read this result through IsEnabled, so it holds until an Update evaluates it
    // again.
    m_Enabled = SceneHasLightProbes() && IsSupported() && TierEnablesProxyVolumes();
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        LightProbeProxyVolume& volume = *m_Volumes[i];
        // The index equals the position of the record pushed below, which is why a record is
        // pushed even when volumes are disabled.
        volume.m_Index = static_cast<int16_t>(i);
        // Bounds come before the resolution, which is derived from them, and both come before the
        // textures that are sized and filled from them.
        if (volume.UpdateBounds())
            volume.m_Dirty = true;
        if (volume.UpdateResolution())
            volume.m_Dirty = true;
        // While disabled, the dirty flag is left set, so a pending refill happens once volumes are
        // enabled again.
        if (m_Enabled)
            RefreshTextures(volume);
        m_FrameData.push_back(MakeProxyVolumeFrameData(volume));
    }
}

void LightProbeProxyVolumeManager::RefreshTextures(LightProbeProxyVolume& volume)
{
    const bool realtime = IsRealtimeEnabled();
    const bool hasRealtime = volume.m_RealtimeTextures[0] != 0;
    // A refill is skipped only if the real-time textures match the current setting, the volume
    // does not refresh every frame and nothing is dirty. Switching real-time lighting on or off
    // therefore causes a refill by itself.
    if (hasRealtime == realtime && volume.m_RefreshMode != LightProbeProxyVolume::kRefreshEveryFrame && !volume.m_Dirty)
        return;
    // The red, green, blue and occlusion blocks lie side by side along x, so the largest
    // resolution of 32 makes a texture 128 texels wide.
    const uint32_t width = 4 * volume.m_Resolution[0];
    const uint32_t height = volume.m_Resolution[1];
    const uint32_t depth = volume.m_Resolution[2];
    // A texture the device cannot size is left out: the volume then publishes the default record.
    volume.m_Dirty = false;
    if (!EnsureProxyTexturePair(volume.m_CombinedTextures, "LPPV_CombinedSHCoefficients", width, height, depth))
    {
        // The real-time pair is of no use alone, as the record depends on the combined texture.
        DestroyProxyTexturePair(volume.m_RealtimeTextures);
        return;
    }
    if (!realtime)
        DestroyProxyTexturePair(volume.m_RealtimeTextures);
    else
        EnsureProxyTexturePair(volume.m_RealtimeTextures, "LPPV_RealtimeSHCoefficients", width, height, depth);

    // Fills the texture that was not published last, so the previous one keeps its contents during
    // this refill.
    volume.m_Buffer ^= 1;
    float* combined = ProxyTexturePixels(volume.m_CombinedTextures[volume.m_Buffer]);
    float* realtimePixels = ProxyTexturePixels(volume.m_RealtimeTextures[volume.m_Buffer]);
    // The real-time pointer may be null, which makes the jobs skip that texture; the combined one
    // is required.
    if (combined == nullptr)
        return;
    RenderSettingsSnapshot snapshot;
    snapshot.Init(GetLightmapSettings(), GetRenderSettings());
    LightProbeProxyVolumeGrid grid;
    std::copy(volume.m_Resolution, volume.m_Resolution + 3, grid.resolution);
    grid.centre = volume.m_Bounds.m_Center;
    grid.extents = volume.GetSampledExtents();
    grid.boxToWorld = volume.GetBoxToWorldMatrix();
    grid.localSpace = volume.IsLocalSpace();
    // Without support for the full float format the components are written rotated by one, as
    // WriteProxyVolumeTexels describes.
    const bool rotated = !GetGraphicsCaps().IsFormatSupported(kGraphicsFormatRGBAFloatSampled, 0, 0);
    FillLightProbeProxyVolume(snapshot, volume.FindStartCell(), grid, combined, realtimePixels, rotated);
    // The fill has waited for its jobs by now, so the pixels are complete when they are applied.
    GetProxyVolumeTexture(volume.m_CombinedTextures[volume.m_Buffer])->ApplyPixelChanges(false);
    if (Texture3D* texture = GetProxyVolumeTexture(volume.m_RealtimeTextures[volume.m_Buffer]))
        texture->ApplyPixelChanges(false);
}

void FillLightProbeProxyVolume(const RenderSettingsSnapshot& snapshot, int32_t startCell, const LightProbeProxyVolumeGrid& grid, float* combined,
    float* realtime, bool rotated)
{
    const uint32_t* resolution = grid.resolution;
    // With the resolution capped at 32 per axis this is at most 32768 points.
    const int32_t pointCount = static_cast<int32_t>(resolution[0] * resolution[1] * resolution[2]);
    dynamic_array<ProxyFillPoint> points(kMemTempAlloc);
    points.reserve(static_cast<size_t>(pointCount));
    for (uint32_t z = 0; z < resolution[2]; ++z)
        for (uint32_t y = 0; y < resolution[1]; ++y)
            for (uint32_t x = 0; x < resolution[0]; ++x)
            {
                const uint32_t cell[3] = { x, y, z };
                Vector3f position;
                for (int axis = 0; axis < 3; ++axis)
                {
                    // Places the point at the middle of its cell. Centre 10, extent 2 and
                    // resolution 2 give 9 and 11; a resolution of 1 gives the centre itself.
                    const float c = (&grid.centre.x)[axis];
                    const float e = (&grid.extents.x)[axis];
                    (&position.x)[axis] = c - e + (static_cast<float>(cell[axis]) + 0.5f) * 2.0f * e / static_cast<float>(resolution[axis]);
                }
                // Probes are looked up in world space. Points of a world-mode box are there
                // already.
                if (grid.localSpace)
                    TransformPointsStrided(grid.boxToWorld, &position, sizeof(Vector3f), &position, sizeof(Vector3f), 1);
                // A row holds four blocks, hence the factor 4. At resolution 4 x 2 x 2 the point
                // (1, 1, 1) gets (1 * 2 + 1) * 16 + 1 = 49, and its green texel is 53.
                points.push_back(ProxyFillPoint { position, (z * resolution[1] + y) * 4 * resolution[0] + x });
            }

    const int32_t pointsPerJob = LightProbeProxyVolumeManager::kPointsPerFillJob;
    // Rounds up so that a remainder gets its own job: 10 points at 4 per job would give 3 jobs,
    // the last with 2 points.
    const int32_t jobCount = (pointCount + pointsPerJob - 1) / pointsPerJob;
    dynamic_array<ProxyFillJob> jobs(kMemTempAlloc);
    jobs.reserve(static_cast<size_t>(jobCount));
    for (int32_t job = 0; job < jobCount; ++job)
    {
        const int32_t first = job * pointsPerJob;
        // The jobs hold pointers into the points array, so it must not grow from here on.
        jobs.push_back(ProxyFillJob { snapshot, startCell, points.data() + first, std::min<int32_t>(pointsPerJob, pointCount - first), resolution[0],
            combined, realtime, rotated });
    }
    JobFence fence;
    ScheduleParallelJob(fence, RunProxyFillJob, jobs.data(), jobCount, nullptr);
    // The wait is required before returning, because the points and the job data are local to this
    // function.
    CompleteJobFence(fence);
}

void LightProbeProxyVolumeManager::CopyFrameData(dynamic_array<LightProbeProxyVolumeFrameData>& destination) const
{
    // Replaces whatever the destination held, so the caller gets its own list with the same
    // indices as the volumes.
    destination.clear();
    for (const LightProbeProxyVolumeFrameData& data : m_FrameData)
        destination.push_back(data);
}

// Searches the registered volumes one by one. A volume registered since the last Update can still
// report the initial index of -1.
int32_t LightProbeProxyVolumeManager::FindVolumeIndex(const GameObject* gameObject) const
{
    if (gameObject == nullptr)
        return -1;
    for (const LightProbeProxyVolume* volume : m_Volumes)
        if (&volume->GetGameObject() == gameObject)
            return volume->m_Index;
    return -1;
}

int32_t GetRendererLightProbeProxyVolumeIndex(const Renderer& renderer)
{
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    if (manager == nullptr || !manager->IsEnabled() || renderer.GetLightProbeUsage() != 2)
        return -1;
    // A volume on the renderer's own game object takes precedence over the override.
    const int32_t own = manager->FindVolumeIndex(renderer.GetGameObjectPtr());
    if (own != -1)
        return own;
    const GameObject* override = renderer.m_LightProbeVolumeOverride;
    // A null override gives -1, as does a game object that has no registered volume.
    return manager->FindVolumeIndex(override);
}
