#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/ForwardLoopShadows.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderLoopScratch.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/GrabPass.h"

class GfxDevice;
class RenderNodeBatcher;
class Shader;
class SharedLightmapSettingsData;
class SharedMaterialData;
class SharedRendererScene;
struct CulledLightRecord;
struct CullResults;
struct NodeLightSetup;
namespace Tintrix
{
class Pass;
}

// Draws an object list of one camera render pass by pass: the base pass, one additive pass per
// extra pixel light, vertex-lit and unlit passes, through render jobs that feed the batcher.
// The opaque pass clears the camera's target first when asked; the leftover flag marks objects
// a deferred loop did not draw; restore flags re-bind the camera's target afterwards.
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<ObjectListEntry>& objects, CullResults& cullResults, bool opaque,
    bool deferredLeftover, bool clearFirst, uint32_t restoreFlags);

// ForwardDrawEntry::passFlags.
enum ForwardPassFlags : uint32_t
{
    kForwardPassIndexMask = 0xFFu,
    kForwardLightModeShift = 8,          // bits 8-15
    kForwardFirstPass = 1u << 24,        // the object's first drawn pass
    kForwardMultiPass = 1u << 25,        // the object draws more than one pass
    kForwardGrabPass = 1u << 26,
};

// One pass that draws one object of the loop.
struct ForwardDrawEntry
{
    const Tintrix::Pass* pass;
    uint32_t objectIndex;   // into the loop's objects
    uint32_t passFlags;     // ForwardPassFlags
};

// What the draw jobs read of one drawn object, gathered while the objects are walked in list
// order, so that drawing in sorted order reads one record per entry instead of its object list
// entry, node and material slot. 48 bytes.
struct ForwardNodeRecord
{
    const SharedMaterialData* material;   // never null for a drawn object
    Shader* shader;
    uint32_t nodeIndex;
    uint32_t lightSetupOffset;            // into ForwardShaderRenderLoop::m_LightSetups
    uint32_t stateWord;                   // sub-shader (15 bits), bit 15 mirrored, bit 16 LOD fade above 0
    uint32_t customPropertiesHash;
    uint32_t capabilityFlags;             // RenderNodeCapability
    float lodFade;
    int16_t renderQueue;
    uint16_t subMeshIndex;
    uint16_t lightmapIndex;
    uint16_t lightmapIndexDynamic;
};

// The shared argument of one forward loop's draw jobs: its copy of the object list, each
// object's light set-up, the sorted passes to draw and the grab passes prepared for them. Made
// per call in "TempJobAlloc".
class ForwardShaderRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    enum Flags : uint8_t
    {
        kShadows = 1 << 0,
        kDynamicBatching = 1 << 1,
        kInstancing = 1 << 2,
        kSoftShadows = 1 << 3,
        kHasGrabPass = 1 << 4,   // draws must keep their order: one job
    };
    enum : uint32_t
    {
        kNoLightSetup = 0xFFFFFFFFu,   // the object draws nothing
    };

    explicit ForwardShaderRenderLoop(MemLabelId label);
    // Drops the context, scene and lightmap references.
    ~ForwardShaderRenderLoop() override;

    // The render state around the jobs: ambient, view matrix, batching flags, light textures.
    static void RenderObjects(ForwardShaderRenderLoop& loop, const JobFence& sortFence, bool deferredLeftover, bool clearFirst, bool opaque, uint32_t restoreFlags);
    // Cuts the sorted entries into render jobs and runs them through the device after the fence.
    static void ScheduleJobs(ForwardShaderRenderLoop& loop, const JobFence& fence, bool opaque, bool shadowmaskMode, const ShaderPassContext& passContext);
    static void DrawJob(GfxDeviceAsyncCommand::ArgScratch* scratch, const GfxDeviceAsyncCommand::Arg* arg);

    const NodeLightSetup& GetLightSetup(uint32_t objectIndex) const;

    RenderLoopContext* m_Context = nullptr;                 // one reference
    SharedRendererScene* m_Scene = nullptr;                 // one reference: its lights back the set-ups; may be null
    SharedLightmapSettingsData* m_LightmapData = nullptr;   // one reference; may be null
    const CulledLightRecord* m_MainLight = nullptr;         // whose screen-space shadows the loop uses; null
    TextureBindInfo m_SpotCookie;
    TextureBindInfo m_AttenuationTexture;
    dynamic_array<ObjectListEntry> m_Objects;
    dynamic_array<uint32_t> m_LightSetupOffsets;            // per object into m_LightSetups, or kNoLightSetup
    dynamic_array<uint8_t, 16> m_LightSetups;
    dynamic_array<ForwardDrawEntry> m_DrawEntries;
    dynamic_array<ForwardNodeRecord> m_NodeRecords;         // per object; set for objects with draw entries
    Tintrix::GrabPassMap m_GrabPasses;                      // each grab name taken once per loop
    float m_ShadowFade[2] = { 0.0f, 0.0f };                 // distance-shadowmask fade scale and bias
    int32_t m_ShadowProjection = 1;
    RenderSettingsSnapshot m_Lighting;
    ForwardLoopShadows m_Shadows;                           // receivers, maps and the main light's mask
    uint8_t m_Flags = 0;
    uint8_t m_SortOpaque = 1;
    uint8_t m_DistanceSort = 1;                             // opaque: front-to-back buckets
};

// One render job's private record: its range of the draw entries and the render queues it covers.
class ForwardShaderRenderLoopScratch : public RenderLoopScratch
{
public:
    using RenderLoopScratch::RenderLoopScratch;

    uint32_t start = 0;
    uint32_t end = 0;
    int32_t firstQueue = 0;
    int32_t lastQueue = 0;
    bool shadowmaskMode = false;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    bool lastJob = false;
};

// Orders the draw entries for the opaque pass (state changes and front-to-back buckets) or the
// transparent pass (back to front).
void SortForwardDrawEntries(dynamic_array<ForwardDrawEntry>& entries, const dynamic_array<ObjectListEntry>& objects, const RenderNodeQueue& queue, bool opaque,
    bool distanceSort);

// "vorel_LODFade" = (|fade|, its 1/16 step, 0, 0) on the device and "LOD_FADE_CROSSFADE" for a
// positive fade.
void SetLODCrossFade(GfxDevice& device, ShaderPassContext& context, float fade);

// Pushes the LOD fade of consecutive nodes only when its sign or 1/16 step changes (negative
// fades compare within 1e-6); starts from zero.
class LODFadeTracker
{
public:
    LODFadeTracker(RenderNodeBatcher& batcher, ShaderPassContext& context);
    void Update(float fade);

private:
    RenderNodeBatcher& m_Batcher;
    ShaderPassContext& m_Context;
    float m_Last = 0.0f;
};

// The shadow-mask selector, keywords and texture for drawing with the light (null: the
// shadow mask is off). mixing: the quality level's shadow-mask mode is 0.
void SetShadowMaskKeywords(bool mixing, const CulledLightRecord* light, const SharedLightmapSettingsData* lightmapData, uint32_t nodeLightmapIndex,
    ShaderKeywordSet& keywords);
