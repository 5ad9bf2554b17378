/*
 * Carries one light's shadow set-up from the render loop to a job and back. The constructor takes
 * a reference to the light and fills in defaults, the caller sets sizes, splits and caster nodes,
 * and RunShadowSetupJob then reads the light and writes casters, passes, matrices and masks. Its
 * results may be read once the set-up fence has completed.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMapJobHeader.h"

#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Jobs/JobSystem.h"

ShadowMapJobHeader::ShadowMapJobHeader(MemLabelId label, SharedLightData& sharedLight, const MinMaxAABB* receivers, const CameraShadowCullInfo& cullInfo)
    : GfxDeviceAsyncCommand::Arg(label), light(&sharedLight), receiverBounds(receivers), cullData(cullInfo), casters(label), passes(label), casterNodes(label)
{
    // Paired with the Release in the destructor, so the light outlives a set-up job that still
    // reads it.
    light->Retain();
    for (int i = 0; i < kMaxShadowCascades; ++i)
    {
        // Elements run down the columns: element 6 is row 2 of column 1.
        for (int element = 0; element < 16; ++element)
            worldToShadow[i].Get(element % 4, element / 4) = 0.0f;
        splitSpheres[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // A header released undrawn may still be in its set-up job.
    CompleteJobFence(setupFence);
    // Comes after the fence, because the job reads the light through this pointer.
    light->Release();
}

void RunShadowSetupJob(ShadowMapJobHeader& header)
{
    const SharedLightData& light = *header.light;
    header.position = GetMatrixColumn(light.localToWorld, 3);
    header.direction = GetMatrixColumn(light.localToWorld, 2);
    header.lightType = light.type;
    header.range = light.type == kLightArea ? light.areaRange : light.range;
    header.shadowType = light.shadows.type;
    header.bias = light.shadows.bias;
    header.normalBias = light.shadows.normalBias;
    header.nearPlane = light.shadows.nearPlane;

    header.casterBoundsUsed = CollectShadowCasterPasses(header.casterNodes, header.cullData, header.lightType, header.casters, header.passes);
    // Written to each cascade before the early returns below, so a light without casters and a
    // point light also end up with defined matrices.
    const Matrix4x4f nowhere = GetNowhereWorldToShadow(header.reversedDepth != 0);
    for (Matrix4x4f& matrix : header.worldToShadow)
        matrix = nowhere;
    if (header.casters.empty())
        return;

    if (header.lightType == kLightSpot)
    {
        // A spot light has a single view, so tile 0 alone is filled and marked as rendered.
        ShadowTileRecord& tile = header.tiles[0];
        CalculateSpotShadowMatrices(light.worldToLight, light.spotCotangent, header.range, header.nearPlane, header.reversedDepth != 0, &tile.worldToLight, &tile.projection, &header.worldToShadow[0]);
        tile.worldToShadow = header.worldToShadow[0];
        tile.rendered = 1;
        return;
    }
    if (header.lightType != kLightDirectional)
        return;

    DirectionalShadowSetup setup;
    setup.cullInfo = &header.cullData;
    setup.splits = &header.splits;
    setup.lightRight = GetMatrixColumn(light.localToWorld, 0);
    setup.lightUp = GetMatrixColumn(light.localToWorld, 1);
    setup.lightForward = header.direction;
    setup.casterBounds = header.casterBoundsUsed;
    // Without receiver bounds the casters' box stands in for them.
    setup.receiverBounds = header.receiverBounds != nullptr ? *header.receiverBounds : header.casterBoundsUsed;
    setup.projectionMode = header.projectionMode;
    setup.stableProjection = header.stableProjection;
    setup.stableCameraToWorld = header.stableCameraToWorld;
    setup.width = header.width;
    setup.height = header.height;
    setup.nearPlaneOffset = header.nearPlaneOffset;
    setup.reversedDepth = header.reversedDepth != 0;
    GetShadowCascadeAtlasLayout(header.splits.count, &header.atlasColumns, &header.atlasRows);
    CalculateDirectionalShadowTiles(setup, header.tiles, header.worldToShadow, header.splitSpheres);

    // Boxes and masks are copied into plain arrays of matching order for the mask calculation,
    // then the masks are written back by index.
    dynamic_array<AABB> boxes(kMemTempJobAlloc);
    dynamic_array<uint32_t> masks(kMemTempJobAlloc);
    boxes.resize_uninitialized(header.casters.size());
    masks.resize_uninitialized(header.casters.size());
    for (size_t i = 0; i < header.casters.size(); ++i)
    {
        boxes[i] = *header.casters[i].worldAABB;
        masks[i] = header.casters[i].cascadeMask;
    }
    // Uses the tiles fitted just above, so it cannot move before them. DrawShadowCasterSlice later
    // draws a caster into tile i if bit i of its mask is set.
    CalculateShadowCascadeMasks(setup, header.tiles, boxes.data(), int32_t(boxes.size()), masks.data());
    for (size_t i = 0; i < header.casters.size(); ++i)
        header.casters[i].cascadeMask = masks[i];
}

void ShadowSetupJobFunction(void* header)
{
    RunShadowSetupJob(*static_cast<ShadowMapJobHeader*>(header));
}
