#pragma once

#include <cstdint>

#include "Runtime/2D/Sorting/SortingGroupManager.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/Lighting/PerNodeLightsAndProbes.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class Camera;
class Shader;
class SharedLightmapSettingsData;
struct CameraShadowCullInfo;
struct CullResults;
struct ShadowCullingRecord;

// What level-of-detail selection reads of the culling camera.
struct LODParameters
{
    uint8_t orthographic = 0;
    Vector3f cameraPosition {0.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    int32_t cameraPixelHeight = 0;
};

// One culling pass: what scene culling reads, plus the camera's options for the rest of the
// culling chain.
struct CullingParameters : SceneCullingParameters
{
    // Copies the LOD parameters and the first planeCount planes; planar layer culling off, the
    // camera's default scene mask.
    void Init(const LODParameters& lod, uint32_t layerMask, const Plane* planes, int32_t planeCount);

    LODParameters lodParameters;
    uint8_t shadowMask = 0;                   // shadow-mask lighting is in use
    uint8_t cullLightsAndShadowCasters = 0;
    uint8_t cullReflectionProbes = 0;
    uint8_t stereo = 0;                       // both eyes culled at once
    uint8_t reserved = 0;
    uint8_t perPathData = 1;                  // the shared scene also builds the path's light and probe data
    int32_t renderingPath = 0;
    int32_t afterPathWord = 0;
    Matrix4x4f extraMatrices[2] = {Matrix4x4f::identity, Matrix4x4f::identity};  // carried into shadowed lights
    IndexList* visibleLists = nullptr;        // the results' five lists
    const void* sceneOcclusion = nullptr;     // the renderer scene's second occlusion pointer
    const void* passThroughPointer = nullptr;
    int32_t passThroughWord = 0;
    void* tailPointers[2] = {nullptr, nullptr};
};

// One visible light that gets a shadow map. The caster culling fills the caster parameters,
// lists and bounds behind the caster fence; the culling results create, wait for and free the
// records.
struct ShadowedLightRecord
{
    int32_t lightIndex = -1;                  // in the visible lights
    Vector3f casterBoundsMin;
    Vector3f casterBoundsMax;
    IndexList casterLists[kRendererListCount] = {};
    uint8_t casterOcclusionUsed = 0;
    uint64_t word = 0;
    JobFence casterFence;
    int32_t word2 = 0;
    CullingParameters casterParameters;
    void* occlusionQuery = nullptr;
};

// What per-renderer-type will-render callbacks learn of the render.
struct CameraRenderContext
{
    // Camera type, the given view, the camera's own matrices and motion.
    static void FromCamera(CameraRenderContext& context, const Camera& camera, const Matrix4x4f& viewMatrix);

    int32_t renderKind = 0;                   // the camera type, 1 for a shadow render
    Matrix4x4f viewMatrix;
    Matrix4x4f worldToCamera;
    Matrix4x4f cullingMatrix;
    Vector3f velocity {0.0f, 0.0f, 0.0f};
    float frustumWidthAtFar = 0.0f;
    float farPlane = 0.0f;
    uint8_t orthographic = 0;
};

// The render-side snapshot of a culled scene that render jobs read: the render nodes of the
// visible renderers, the visible lights and probes, and the lighting data they were built
// with. Reference counted; the last release destroys it.
class SharedRendererScene : public ThreadSharedObject<SharedRendererScene>
{
public:
    explicit SharedRendererScene(MemLabelId label);
    ~SharedRendererScene();

    RenderNodeQueue nodes;
    RenderNodeQueue secondNodes;
    CulledLights lights;
    dynamic_array<VisibleReflectionProbe> probes { kMemTempJobAlloc };   // those that pass the camera's scene mask
    ReflectionProbeDataSet probeData;         // the probe data at the build, with the default reflection
    dynamic_array<LightProbeProxyVolumeFrameData> proxyVolumes { kMemTempJobAlloc };   // this frame's volume records by index
    PerNodeLightsAndProbes perNodeLists;      // of nodes and lights above
    RenderSettingsSnapshot lighting;
    SharedLightmapSettingsData* lightmapData = nullptr;   // one reference; null without lightmap settings
    uint8_t realtimeGI = 0;
    dynamic_array<SortingGroupRecord> sortingGroups { kMemTempJobAlloc };   // the groups' snapshot at the build
};

// Everything one culling pass of one camera produces and its render consumes: the visible
// renderers of each source, the visible renderers again per renderer type, the visible lights
// and their shadow records, the visible probes, the fences of the work still in flight and the
// shared scene of the render. Created, culled and read on the main thread; jobs write into it
// only behind the fences. Every array lives in "TempJobAlloc" and is freed with the record.
struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Clears the light counters; no occlusion module exists, so no query is made.
    void PrepareOcclusionQuery(const void* occlusionData);
    // Takes the renderer sources into the parameters and gives each a visible list with room
    // for the whole source.
    void AllocateVisibleIndexLists(const CullingRendererList sources[kRendererListCount]);
    // The culling chain after the camera's preparation: scene culling, the per-type split,
    // lights and probes as the parameters ask, the after-culling callbacks and the will-render
    // messages. Returns with scene culling and the split complete.
    void CompleteCulling(CullingParameters& parameters);
    void SplitVisibleByRendererType();
    // Waits for the light culling finish and every shadowed light's caster culling.
    void CompleteShadowCasterCulling();
    void CullLights(const CullingParameters& parameters);
    void CullReflectionProbes(const CullingParameters& parameters);
    // Sends "OnWillRenderObject" to the game object of every renderer, in order.
    static void SendWillRenderMessages(const dynamic_array<BaseRenderer*>& renderers);
    // Waits for all work this record started.
    void SyncFences();
    void ReleaseSharedRendererScene();

    JobFence occlusionFence;
    JobFence sceneCullingFence;
    JobFence lightFinishFence;
    JobFence lightCullingFence;
    IndexList visibleLists[kRendererListCount] = {};
    uint8_t occlusionUsed = 0;
    void* occlusionQuery = nullptr;
    JobFence splitFence;
    dynamic_array<BaseRenderer*> willRenderRenderers {kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> perTypeRenderers[kRendererTypeCount];
    CulledLights visibleLights;
    dynamic_array<int32_t> lightIndices {kMemDynamicArray};
    dynamic_array<ShadowedLightRecord> shadowedLights {kMemTempJobAlloc};
    JobFence probeFinishFence;
    JobFence probeCullingFence;
    dynamic_array<int32_t> visibleProbes {kMemTempJobAlloc};   // probe data slots the frustum kept
    dynamic_array<VisibleReflectionProbe> visibleProbeRecords {kMemTempJobAlloc};
    CullingParameters parameters;
    dynamic_array<uint64_t> lodRecords {kMemTempJobAlloc};   // three words per LOD manager
    ShadowCullingRecord* shadowCulling = nullptr;
    CameraShadowCullInfo* shadowCullInfo = nullptr;   // with shadows on for the culling; before any caster culling
    JobFence shadowCullingFence;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;
    dynamic_array<int32_t> lightIdentityIndices {kMemDynamicArray};
    dynamic_array<int32_t> probeIdentityIndices {kMemDynamicArray};
    uint8_t culled = 0;
    SharedRendererScene* sharedScene = nullptr;
};

// The ranges the per-type split cuts a visible list of visibleCount positions into: at least
// 500 positions each, as many as the workers can take (at most 16); one without workers.
int32_t SplitVisibleListIntoRanges(WorkRange ranges[kMaxJobsPerWorkload], int32_t visibleCount);

// Per visible light in [first, end): a light that both is visible and casts shadows here, and
// whose shadow type is not none, gets the next shadowed-light record; the others index -1.
void AssignShadowedLightRecords(CulledLights& lights, dynamic_array<ShadowedLightRecord>& shadowedLights, size_t first, size_t end);
// A new record with the creation values, the array doubling when full.
ShadowedLightRecord& AppendShadowedLightRecord(dynamic_array<ShadowedLightRecord>& shadowedLights);

// Runs each renderer type's will-render callbacks with that type's non-empty array.
void InvokePerTypeWillRenderCallbacks(const dynamic_array<BaseRenderer*> perType[kRendererTypeCount], const CameraRenderContext& context);

// The shared scene of the results, built on first request from the visible renderers (once
// the light and probe culling have finished); the results hold one reference.
SharedRendererScene* GetOrCreateSharedRendererScene(CullResults& results);
