#pragma once

#include <cstdint>

#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

class Light;
class SharedLightData;

// One light that can light something in a camera's view, as the render loops read it.
struct CulledLightRecord
{
    SharedLightData* light = nullptr;       // counted reference
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    int32_t lightmapBakeType = 4;
    int32_t mixedLightingMode = 2;
    uint8_t isBaked = 0;
    int32_t shadowedLightIndex = -1;        // the camera's shadowed-light slot, -1 without
    uint8_t castsShadowsHere = 0;
    uint8_t visible = 0;                    // 0 for faded lights
    int32_t bakeKind = 0;
    uint32_t cullingMask = 0;
    uint8_t crossesNearPlane = 0;
    uint8_t crossesFarPlane = 0;
    AABB bounds;                            // directional: centre 0, infinite extents
    float screenRects[2][4] = {};           // per eye (x, y, width, height) in 0..1 viewport units
    uint8_t stereo = 0;
    uint8_t hasCookie = 0;
    TextureBindInfo cookieBinding;
    int32_t renderMode = 0;
    int32_t type = 0;
    Vector4f sphere {0.0f, 0.0f, 0.0f, 0.0f};   // local lights: culling sphere (centre, radius)
    Vector3f position {0.0f, 0.0f, 0.0f};
    float range = 0.0f;
    float importance = 0.0f;
    int32_t offscreen = 0;                  // 1 for faded lights
    float fade = 1.0f;
};

// A camera's culled lights: the main directional light, the other directional lights, visible
// spot lights, callback spot lights, visible point lights, callback point lights, faded spot
// lights, faded point lights; and a summary of them.
struct CulledLights
{
    dynamic_array<CulledLightRecord> records {kMemTempJobAlloc};
    uint8_t hasMainLight = 0;
    int32_t directionalCount = 0;
    int32_t visibleSpotCount = 0;
    int32_t visiblePointCount = 0;
    int32_t fadedSpotCount = 0;
    int32_t fadedPointCount = 0;
    uint8_t anyDirectionalShadows = 0;
    uint8_t anyDirectionalMixedMode2 = 0;
    uint8_t anyLocalMixedMode2 = 0;

    // Drops every record's light reference and empties the list; the summary is cleared.
    void Release();
    // Clears the summary's flags, which culling only ever sets: the main light, shadows and
    // mixed lighting of the lights it adds.
    void ClearSummaryFlags();
};

// Replaces destination's records and summary with source's; each copied record takes a light
// reference of its own.
void CopyVisibleLightList(const CulledLights& source, CulledLights& destination);

// What the camera hands light culling: its culling planes and the view it renders.
struct LightCullingCameraParams
{
    Plane cullingPlanes[10];
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    uint64_t sceneCullingMask = 0x8000000000000000ull;
    Vector3f position {0.0f, 0.0f, 0.0f};
    Vector3f forward {0.0f, 0.0f, 1.0f};
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    float shadowDistance = 0.0f;
    Matrix4x4f worldToClip[2];              // eye 1 used only when stereo
    uint8_t stereo = 0;
    uint8_t hasShadowCullingSphere = 0;
    Vector4f shadowCullingSphere {0.0f, 0.0f, 0.0f, 0.0f};
};

struct LightCullingViewParams
{
    Plane viewPlane;                        // camera forward through the camera position
    float farDistance = 0.0f;
    uint8_t shadowsPossible = 0;            // shadow distance beyond the near plane
    uint32_t cullingMask = 0;
};

// The per-camera block of light culling: gathered records and their spheres, the jobs' output.
// One temporary job allocation holds it all.
struct LightCullingJobData
{
    LightCullingCameraParams params;
    int32_t count = 0;
    SharedLightData** lights = nullptr;     // each holds a reference until the finishing step
    Vector4f* spheres = nullptr;
    float (*rects)[2][4] = nullptr;
    uint8_t* eyeMasks = nullptr;
    int32_t* visible = nullptr;             // per range: indices from the range's start
    int32_t* faded = nullptr;
    float* fadeValues = nullptr;
    WorkRange ranges[kMaxJobsPerWorkload];
    int32_t visibleCounts[kMaxJobsPerWorkload] = {};
    int32_t fadedCounts[kMaxJobsPerWorkload] = {};
    int32_t rangeCount = 0;
    int32_t visibleTotal = 0;               // after the combine step
    int32_t fadedTotal = 0;
};

// A camera's light culling from gathering to its local records. Job memory throughout, so that
// a job may finish and free it.
struct LightCullingContext
{
    dynamic_array<Light*> directionalLights {kMemTempJobAlloc};
    dynamic_array<uint8_t> localShadowBytes {kMemTempJobAlloc};   // per local light: shadows at full strength
    dynamic_array<CulledLightRecord> extraLights {kMemTempJobAlloc};   // added by callbacks
    int32_t extraSpotCount = 0;
    LightCullingJobData* jobData = nullptr;
    JobFence fence;

    ~LightCullingContext();
    // Waits for the jobs, then drops the gathered references and the job block.
    void Release();
};

// Callbacks that add lights of their own (particle lights): (view, camera, extra list, added
// count out, light type 0 spot or 2 point).
typedef CallbackArray<const LightCullingViewParams&, const LightCullingCameraParams&, dynamic_array<CulledLightRecord>&, int32_t&, int32_t> LightCullingCallbacks;
LightCullingCallbacks& GetLightCullingCallbacks();

// Not baked, sharing a layer with cullingMask, bright enough and of a size that lights anything.
bool IsLightRealtimeVisible(const SharedLightData& light, uint32_t cullingMask);

// Walks the light manager: directional lights to the context's list, spot and point lights into
// the job block. Returns the count of local lights.
int32_t GatherLightsForCulling(LightCullingContext& context, const LightCullingCameraParams& params);
void FillLightCullingViewParams(const LightCullingCameraParams& params, LightCullingViewParams& view);
// The directional records, main light first.
void AddDirectionalCulledLights(LightCullingContext& context, CulledLights& lights);
// Runs the callbacks for spot, then point lights; returns the records they added.
int32_t InvokeLightCullingCallbacks(LightCullingContext& context, const LightCullingViewParams& view);
// The culling jobs over the gathered lights, after dependency; the context keeps the fence.
void ScheduleLightCullingJobs(LightCullingContext& context, const JobFence& dependency);
// After the jobs: spot, point and faded records in their order.
void AddLocalCulledLights(LightCullingContext& context, const LightCullingViewParams& view, CulledLights& lights);
// The whole step on the calling thread; with no lights and no callbacks the main-light and
// shadow flags are simply cleared.
void CullLights(const LightCullingCameraParams& params, CulledLights& lights);

// Per-eye 0..1 rectangles of the light's volume and the mask of eyes that see it.
uint8_t ComputeLightScissorRects(const SharedLightData& light, const LightCullingCameraParams& params, float rects[2][4]);
void SetupLocalCulledLight(const LightCullingCameraParams& params, const LightCullingViewParams& view, const Vector4f& sphere, const float rects[2][4],
    bool stereo, bool visible, SharedLightData& light, CulledLightRecord& record, float fade);
