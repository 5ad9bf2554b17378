#pragma once

#include <cstdint>

#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowSetupJob.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Jobs/JobFence.h"

class SharedLightData;

// Everything one light's shadow map is set up and rendered from, for one render of one camera.
// Made on the rendering thread with one reference (the render loop's); written only by the
// set-up job until its fence completes; the last release drops the light reference and the
// caster nodes.
class ShadowMapJobHeader : public GfxDeviceAsyncCommand::Arg
{
public:
    ShadowMapJobHeader(MemLabelId label, SharedLightData& light, const MinMaxAABB* receiverBounds, const CameraShadowCullInfo& cullInfo);
    ~ShadowMapJobHeader() override;

    SharedLightData* light;                       // counted reference
    const MinMaxAABB* receiverBounds;             // the caller's; may be null before the fit
    int32_t projectionMode = 0;                   // 0 close fit, 1 stable fit
    int32_t width = 0;
    int32_t height = 0;
    uint8_t cube = 0;
    int32_t resolutionShift = 0;
    int32_t customResolution = -1;
    float nearPlaneOffset = 0.0f;
    int32_t format = 3;
    int32_t depthFormat = 1;
    Matrix4x4f stableProjection = Matrix4x4f::identity;   // stable fit only
    Matrix4x4f stableCameraToWorld = Matrix4x4f::identity;
    MinMaxAABB casterBoundsUsed = EmptyShadowCasterBounds();
    CameraShadowCullInfo cullData;
    dynamic_array<ShadowCasterItem> casters;
    dynamic_array<ShadowCasterPassItem> passes;
    int32_t lightType = 0;
    float range = 0.0f;
    int32_t shadowType = 0;
    float bias = 0.0f;
    float normalBias = 0.0f;
    float nearPlane = 0.0f;
    Vector3f position {0.0f, 0.0f, 0.0f};
    Vector3f direction {0.0f, 0.0f, 1.0f};
    RenderNodeQueue casterNodes;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    JobFence setupFence;
    ShadowTileRecord tiles[kMaxShadowCascades];
    Vector4f splitSpheres[kMaxShadowCascades];
    ShadowCascadeSplits splits;
    int32_t atlasColumns = 1;
    int32_t atlasRows = 1;
    uint8_t reversedDepth = 0;
    uint8_t tierCascades = 0;                     // the tier allows cascades
    uint8_t buildShadows = 1;                     // the build has shadows, and soft shadows
    uint8_t buildSoftShadows = 1;
    int32_t qualityShadows = 0;                   // the quality level's: 0 off, 1 hard only, 2 hard and soft
    float qualityShadowDistance = 0.0f;
};

// The set-up job: copies the light's values, finds the caster passes and the bounds to fit to,
// then fits the cascades and their caster masks (directional) or the spot matrices. Point light
// faces are made as they are drawn. Tiles left unfitted keep the nowhere matrix.
void RunShadowSetupJob(ShadowMapJobHeader& header);
// RunShadowSetupJob as a job function over a header.
void ShadowSetupJobFunction(void* header);
