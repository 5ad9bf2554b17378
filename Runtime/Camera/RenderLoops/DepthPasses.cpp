/*
 * Draws a scene's opaque depth with shadow-caster passes, or the scene with a replacement shader,
 * for the prepared nodes or for a given object list. An entry point makes a pass record, adds an
 * item per qualifying material slot and hands it to RunPass. There a job sorts the items in place,
 * and render jobs each draw one contiguous range of the result. Items name nodes by index, so the
 * node queue must stay unchanged until the draws finish. The view matrix comes from the device
 * when the record is made, so callers set it beforehand.
 */
#include "Runtime/Camera/RenderLoops/DepthPasses.h"

#include <algorithm>
#include <bit>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
enum : uint32_t
{
    // Value of the two-bit field at bits 6 and 7 of rendererFlags: flags of 0xC0 give 3 and the
    // scene depth pass skips the node, 0x40 gives 1 and it is kept.
    kShadowsOnly = 3,
    kCastShadowsShift = 6,
    kItemsPerRenderJob = 256,
    kHardShadows = 1,
};

// One drawn material slot of the depth pass.
struct DepthItem
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;      // of the drawing shader
    Shader* shader;              // the replacement shader, or the material's
    int32_t materialIndex;
};

// One drawn material slot of the replacement pass, with what its sort and draw read of the node.
struct ReplacementItem
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;      // of the replacement shader
    Shader* shader;              // the replacement shader
    int32_t materialIndex;
    float lodFade;
    int32_t sortingKey;
    uint16_t canvasSortOrder;
};

// What the sort job and the draw jobs of one pass share. The record holds one reference to the
// scene; the last release frees the items and drops it.
template<class Item>
class PassRecord : public GfxDeviceAsyncCommand::Arg
{
public:
    PassRecord(MemLabelId label, SharedRendererScene& renderScene)
        : GfxDeviceAsyncCommand::Arg(label)
        , scene(&renderScene)
    {
        // The draw jobs look nodes up through the scene, so it has to live as long as the record.
        scene->Retain();
    }
    ~PassRecord() override { scene->Release(); }

    SharedRendererScene* scene;
    // Filled completely before RunPass schedules the sort; after that the job reorders it in
    // place, so nothing may be added.
    dynamic_array<Item> items { kMemTempJobAlloc };
    JobFence sortFence;
    Matrix4x4f worldToCamera;
};

class DepthPass : public PassRecord<DepthItem>
{
public:
    using PassRecord<DepthItem>::PassRecord;

    int32_t shadowProjection = 1;
    bool dynamicBatching = false;
    bool instancing = true;
};

class ReplacementPass : public PassRecord<ReplacementItem>
{
public:
    using PassRecord<ReplacementItem>::PassRecord;

    bool dynamicBatching = false;
};

// One draw job's own record: its copy of the pass context and its range of the sorted items.
class DepthOrReplacementPassScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    DepthOrReplacementPassScratch(MemLabelId label, const ShaderPassContext& passContext, uint32_t first, uint32_t count)
        : GfxDeviceAsyncCommand::ArgScratch(label)
        , firstItem(first)
        , itemCount(count)
    {
        // The draw functions change keywords or LOD fade state in their context, so each job works
        // on a copy and leaves the caller's context and those of the other jobs alone.
        context.CopyFrom(passContext);
    }
    void Finish() override { device = nullptr; }

    ShaderPassContext context;
    uint32_t firstItem;
    uint32_t itemCount;
};

bool BuildSettingsBatchDynamically()
{
    const BuildSettings* settings = GetBuildSettings();
    return settings == nullptr || settings->enableDynamicBatching;
}

// High word: the sub-shader, the static batch (unbatched nodes last), then the depth's sign,
// exponent and first mantissa bit (near before far for negative camera-space depths). Low word:
// the mesh, the batch's first sub-mesh and the material.
uint64_t MakeSortKey(const RenderNode& node, int32_t materialID, int32_t subShader, float depth)
{
    const uint32_t meshKey = static_cast<uint32_t>(node.meshID);
    // The lowest bit of the material ID is dropped, so IDs 6 and 7 give the same bits. Mesh,
    // sub-mesh and material are all truncated: equal keys do not prove equal state, and the depth
    // draw loop compares the real state itself.
    const uint32_t low = (meshKey & 0xFFFFu) | ((node.firstSubMesh & 0xFFu) << 16) | (((static_cast<uint32_t>(materialID) >> 1) & 0xFFu) << 24);
    // All ones leaves 0x3FFF after the mask below, the highest value of the 14-bit field, which
    // puts unbatched nodes behind.
    const uint32_t staticBatch = node.subMeshCount != 0 ? meshKey : 0xFFFFFFFFu;
    // The shift keeps ten bits of the float. A depth of -10 (0xC1200000) gives 0x304 and -40
    // (0xC2200000) gives 0x308, so the nearer one goes first; -10 and -11 both give 0x304 and are
    // left to the low word. Sub-shader and static batch sit above these bits, so grouping by state
    // wins over distance.
    const uint32_t high = (std::bit_cast<uint32_t>(depth) >> 22) | ((staticBatch & 0x3FFFu) << 10) | ((static_cast<uint32_t>(subShader) & 0xFFu) << 24);
    return (static_cast<uint64_t>(high) << 32) | low;
}

// Returns null for a missing shader, a shader without runtime data or an index out of range, so a
// negative result of the sub-shader search can be passed straight in.
const Tintrix::SubShader* GetSubShader(const Shader* shader, int32_t index)
{
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    if (runtime == nullptr || index < 0 || index >= runtime->GetSubShaderCount())
        return nullptr;
    return &runtime->GetSubShader(index);
}

// The depth item of one material slot: opaque queues only, drawn with the shadow-caster pass
// of the chosen sub-shader. False when the slot leaves no depth.
bool MakeDepthItem(const RenderNode& node, uint32_t nodeIndex, int32_t materialIndex, float depth, const ShaderReplaceData& replace, DepthItem& item)
{
    if (materialIndex < 0 || materialIndex >= node.materialCount)
        return false;
    const RenderNodeMaterial& slot = node.materials[materialIndex];
    const SharedMaterialData* material = slot.sharedData;
    if (material == nullptr)
        return false;
    const int32_t queue = slot.customRenderQueue >= 0 ? slot.customRenderQueue : GetShaderRenderQueue(material->shader, -1);
    if (queue > kLastOpaqueRenderQueue)
        return false;
    const int32_t subShader = FindReplacementSubShader(material->shader, replace, material);
    Shader* shader = replace.replacementShader != nullptr ? replace.replacementShader : material->shader;
    const Tintrix::SubShader* drawing = GetSubShader(shader, subShader);
    // DrawDepthItems dereferences the sub-shader and its shadow-caster pass without checking, so a
    // slot lacking either must be refused here.
    if (drawing == nullptr || drawing->m_ShadowCasterPass < 0)
        return false;
    item = DepthItem { MakeSortKey(node, slot.materialID, subShader, depth), nodeIndex, subShader, shader, materialIndex };
    return true;
}

// The replacement item of one material slot; false when no sub-shader of the replacement
// shader matches it.
bool MakeReplacementItem(const RenderNode& node, uint32_t nodeIndex, int32_t materialIndex, float depth, const ShaderReplaceData& replace, ReplacementItem& item)
{
    // Unlike MakeDepthItem, there is no fallback to the material's own shader and no render queue
    // limit, so slots beyond the opaque queues are accepted too.
    if (materialIndex < 0 || materialIndex >= node.materialCount || replace.replacementShader == nullptr)
        return false;
    const RenderNodeMaterial& slot = node.materials[materialIndex];
    const SharedMaterialData* material = slot.sharedData;
    if (material == nullptr)
        return false;
    const int32_t subShader = FindReplacementSubShader(material->shader, replace, material);
    if (GetSubShader(replace.replacementShader, subShader) == nullptr)
        return false;
    item = ReplacementItem { MakeSortKey(node, slot.materialID, subShader, depth), nodeIndex, subShader, replace.replacementShader, materialIndex, node.lodFade,
        static_cast<int32_t>(node.sortingKey), node.canvasSortOrder };
    return true;
}

// Every material slot of the prepared nodes; the depth pass leaves out nodes that only cast
// shadows.
template<class Item, class MakeItem>
void AddSceneItems(dynamic_array<Item>& items, const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera, const ShaderReplaceData& replace,
    bool skipShadowsOnly, MakeItem makeItem)
{
    const uint32_t count = std::min(queue.m_PreparedCount, queue.nodeCount);
    for (uint32_t nodeIndex = 0; nodeIndex < count; ++nodeIndex)
    {
        const RenderNode& node = queue.nodes[nodeIndex];
        if (skipShadowsOnly && ((node.rendererFlags >> kCastShadowsShift) & 3u) == kShadowsOnly)
            continue;
        // One depth per node, taken at the centre of its bounds, so the slots of a node all sort
        // at the same distance.
        const float depth = GetCameraSpaceDepth(worldToCamera, node.worldAABB.m_Center);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            Item item;
            if (makeItem(node, nodeIndex, slot, depth, replace, item))
                items.push_back(item);
        }
    }
}

// The entries of an object list whose node is still in the queue.
template<class Item, class MakeItem>
void AddListItems(dynamic_array<Item>& items, const RenderNodeQueue& queue, const dynamic_array<ObjectListEntry>& objects, const ShaderReplaceData& replace,
    MakeItem makeItem)
{
    for (const ObjectListEntry& entry : objects)
    {
        if (entry.nodeIndex >= queue.nodeCount)
            continue;
        Item item;
        // The lowest bit of the packed value is a flag: 5 means slot 2 with the flag set. The
        // entry's sortDistance takes the place of the camera-space depth, so it must follow the
        // same sense, negative and falling with distance, for near objects to come first.
        if (makeItem(queue.nodes[entry.nodeIndex], entry.nodeIndex, entry.materialIndexAndFlag >> 1, entry.sortDistance, replace, item))
            items.push_back(item);
    }
}

void SortDepthItems(void* userData)
{
    dynamic_array<DepthItem>& items = static_cast<DepthPass*>(userData)->items;
    // Slots of one node with equal keys keep a fixed order through materialIndex. std::sort is not
    // stable, so items equal in both may come out in any order.
    std::sort(items.begin(), items.end(), [](const DepthItem& a, const DepthItem& b) {
        return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.materialIndex < b.materialIndex;
    });
}

void SortReplacementItems(void* userData)
{
    dynamic_array<ReplacementItem>& items = static_cast<ReplacementPass*>(userData)->items;
    std::sort(items.begin(), items.end(), [](const ReplacementItem& a, const ReplacementItem& b) {
        // The node's sorting key outranks state and depth here. The unsigned comparison puts
        // negative keys after the others: -1 becomes 0xFFFFFFFF and follows 1.
        const uint32_t keyA = static_cast<uint32_t>(a.sortingKey);
        const uint32_t keyB = static_cast<uint32_t>(b.sortingKey);
        if (keyA != keyB)
            return keyA < keyB;
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.canvasSortOrder < b.canvasSortOrder;
    });
}

// What ends a run of depth items that draw with one applied pass.
struct AppliedPass
{
    const Tintrix::Pass* pass = nullptr;
    const SharedMaterialData* material = nullptr;
    uint32_t customProperties = 0;
    uint32_t capabilities = 0;
    bool mirrored = false;
    // Just whether the node fades at all: fades of 0.3 and 0.6 do not split a run by themselves,
    // and the LOD fade tracker gets the actual amount for each item.
    bool lodFade = false;

    bool operator==(const AppliedPass& other) const
    {
        return pass == other.pass && material == other.material && customProperties == other.customProperties && capabilities == other.capabilities
            && mirrored == other.mirrored && lodFade == other.lodFade;
    }
};

bool IsMirrored(const RenderNode& node)
{
    return (node.transformFlags & 4u) != 0;
}

// Runs once per render job over its own range. While consecutive items compare equal as
// AppliedPass, the pass stays applied and their sub-meshes go to the batcher; the first difference
// applies a new pass.
void DrawDepthItems(GfxDeviceAsyncCommand::ArgScratch* argScratch, const GfxDeviceAsyncCommand::Arg* arg)
{
    DepthOrReplacementPassScratch& scratch = static_cast<DepthOrReplacementPassScratch&>(*argScratch);
    const DepthPass& pass = static_cast<const DepthPass&>(*arg);
    GfxDevice& device = *scratch.device;
    ShaderPassContext& context = scratch.context;
    const RenderNodeQueue& queue = pass.scene->nodes;
    RenderNodeBatcher batcher(&scratch, queue, pass.dynamicBatching, pass.instancing, false);
    LODFadeTracker lodFade(batcher, context);

    device.SetViewMatrix(pass.worldToCamera);
    // Looked up once, even when several jobs arrive here together, as a function-local static is
    // initialised a single time. A negative index skips the write.
    static const int32_t s_ShadowBias = GetBuiltinVectorIndex("vorel_LightShadowBias");
    // This depth is the camera's view of the geometry, not a shadow map, so the shadow-caster
    // passes get a zero bias.
    if (s_ShadowBias >= 0)
        device.SetBuiltinVector(s_ShadowBias, Vector4f(0, 0, 0, 0));
    // The passes applied below are shadow-caster passes, so the context needs the keywords of a
    // directional light with hard shadows before the first ApplyPass.
    SetShadowKeywords(context, kLightDirectional, kHardShadows, pass.shadowProjection, false, true);

    AppliedPass applied;
    bool anyApplied = false;
    const uint32_t end = std::min<uint32_t>(scratch.firstItem + scratch.itemCount, static_cast<uint32_t>(pass.items.size()));
    for (uint32_t index = scratch.firstItem; index < end; ++index)
    {
        const DepthItem& item = pass.items[index];
        const RenderNode& node = queue.nodes[item.nodeIndex];
        const SharedMaterialData& material = *node.materials[item.materialIndex].sharedData;
        const Tintrix::SubShader& subShader = *GetSubShader(item.shader, item.subShaderIndex);
        lodFade.Update(node.lodFade);

        const AppliedPass next { subShader.GetPass(subShader.m_ShadowCasterPass), &material, node.customPropertiesHash, node.capabilityFlags, IsMirrored(node),
            node.lodFade > 0.0f };
        // The first item of a job has no predecessor in its range, so it applies its pass even
        // where the previous range ended in the same state.
        if (!anyApplied || !(next == applied))
        {
            if (!anyApplied || next.mirrored != applied.mirrored)
                SetWorldTransformSign(device, next.mirrored);
            anyApplied = true;
            applied = next;
            batcher.ApplyPass(context, material, item.shader, *next.pass, node.capabilityFlags, false, nullptr);
        }
        batcher.Add(BatchDrawEntry { item.nodeIndex, GetNodeSubMeshIndex(node, item.materialIndex) });
    }
    // The batcher may still hold entries of the last run, which would otherwise not be drawn.
    batcher.Flush();
}

// Nothing is grouped across items here: each item sets its fade and transform sign, then goes
// through all passes of its sub-shader, so the passes of one item are issued together before the
// next item's.
void DrawReplacementItems(GfxDeviceAsyncCommand::ArgScratch* argScratch, const GfxDeviceAsyncCommand::Arg* arg)
{
    DepthOrReplacementPassScratch& scratch = static_cast<DepthOrReplacementPassScratch&>(*argScratch);
    const ReplacementPass& pass = static_cast<const ReplacementPass&>(*arg);
    GfxDevice& device = *scratch.device;
    ShaderPassContext& context = scratch.context;
    const RenderNodeQueue& queue = pass.scene->nodes;
    RenderNodeBatcher batcher(&scratch, queue, pass.dynamicBatching, true, false);

    device.SetViewMatrix(pass.worldToCamera);
    const uint32_t end = std::min<uint32_t>(scratch.firstItem + scratch.itemCount, static_cast<uint32_t>(pass.items.size()));
    for (uint32_t index = scratch.firstItem; index < end; ++index)
    {
        const ReplacementItem& item = pass.items[index];
        const RenderNode& node = queue.nodes[item.nodeIndex];
        const SharedMaterialData& material = *node.materials[item.materialIndex].sharedData;
        const Tintrix::SubShader& subShader = *GetSubShader(item.shader, item.subShaderIndex);
        SetLODCrossFade(device, context, item.lodFade);
        SetWorldTransformSign(device, IsMirrored(node));
        const int32_t subMesh = static_cast<int32_t>(GetNodeSubMeshIndex(node, item.materialIndex));
        for (int32_t passIndex = 0; passIndex < subShader.GetPassCount(); ++passIndex)
            batcher.DrawNow(context, material, item.shader, *subShader.GetPass(passIndex), item.nodeIndex, subMesh);
    }
    batcher.Flush();
}

// Sorts the items on a job, shares them out to the device's render jobs and runs those once
// the sort is done; then drops the caller's reference to the pass.
template<class Pass>
void RunPass(Pass* pass, JobFunction sortJob, GfxDeviceAsyncCommand::Function drawJob, const ShaderPassContext& context)
{
    const uint32_t itemCount = static_cast<uint32_t>(pass->items.size());
    if (itemCount == 0)
    {
        pass->Release();
        return;
    }
    ScheduleJob(pass->sortFence, sortJob, pass);

    GfxDevice& device = GetGfxDevice();
    // One job for each full 256 items plus one, capped by what the device allows. With 700 items
    // that is 700 / 256 + 1 = 3 jobs if the device permits; perJob is 233, and the last job takes
    // the remainder, 700 - 466 = 234. The job count cannot exceed the item count, so perJob is at
    // least 1.
    const int32_t jobCount = std::max<int32_t>(1, std::min<int32_t>(device.GetMaxRenderJobCount(itemCount), static_cast<int32_t>(itemCount / kItemsPerRenderJob + 1)));
    const uint32_t perJob = itemCount / static_cast<uint32_t>(jobCount);
    dynamic_array<GfxDeviceAsyncCommand::ArgScratch*> scratches(kMemTempAlloc);
    scratches.resize_uninitialized(static_cast<size_t>(jobCount));
    for (int32_t job = 0; job < jobCount; ++job)
    {
        const uint32_t first = perJob * static_cast<uint32_t>(job);
        const uint32_t count = job == jobCount - 1 ? itemCount - first : perJob;
        scratches[static_cast<size_t>(job)] = NewObjectWithLabel<DepthOrReplacementPassScratch>(kMemTempJobAlloc, kMemTempJobAlloc, context, first, count);
    }
    device.ExecuteAsync(jobCount, drawJob, scratches.data(), pass, pass->sortFence);
    // The sort job reads the pass: it must be done before the last reference goes.
    CompleteJobFence(pass->sortFence);
    for (GfxDeviceAsyncCommand::ArgScratch* scratch : scratches)
        scratch->Release();
    pass->Release();
}

// noBatching switches off dynamic batching whatever the build settings say; instancing stays on.
DepthPass* NewDepthPass(SharedRendererScene& scene, bool noBatching)
{
    DepthPass* pass = NewObjectWithLabel<DepthPass>(kMemTempJobAlloc, kMemTempJobAlloc, scene);
    pass->worldToCamera = GetGfxDevice().GetViewMatrix();
    const QualitySettings* quality = GetQualitySettings();
    pass->shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
    pass->dynamicBatching = BuildSettingsBatchDynamically() && !noBatching;
    pass->instancing = true;
    return pass;
}

ReplacementPass* NewReplacementPass(SharedRendererScene& scene)
{
    ReplacementPass* pass = NewObjectWithLabel<ReplacementPass>(kMemTempJobAlloc, kMemTempJobAlloc, scene);
    pass->worldToCamera = GetGfxDevice().GetViewMatrix();
    pass->dynamicBatching = BuildSettingsBatchDynamically();
    return pass;
}
}

// Returns before a record is made when no node is prepared. A record that ends up without items is
// released by RunPass.
void RenderDepthPass(SharedRendererScene& scene, const ShaderReplaceData& replace, bool noBatching, ShaderPassContext& context)
{
    if (scene.nodes.m_PreparedCount == 0)
        return;
    DepthPass* pass = NewDepthPass(scene, noBatching);
    AddSceneItems(pass->items, scene.nodes, pass->worldToCamera, replace, true, MakeDepthItem);
    RunPass(pass, SortDepthItems, DrawDepthItems, context);
}

// Differs from RenderDepthPass in that nodes that only cast shadows are not filtered out: the list
// decides, and each entry brings its own sort distance.
void RenderDepthPassForObjects(const dynamic_array<ObjectListEntry>& objects, SharedRendererScene& scene, const ShaderReplaceData& replace, bool noBatching,
    ShaderPassContext& context)
{
    if (objects.empty())
        return;
    DepthPass* pass = NewDepthPass(scene, noBatching);
    AddListItems(pass->items, scene.nodes, objects, replace, MakeDepthItem);
    RunPass(pass, SortDepthItems, DrawDepthItems, context);
}

// Wraps shader and tag as replacement data; unlike the scene depth pass, it also takes nodes that
// only cast shadows.
void RenderReplacementPass(SharedRendererScene& scene, Shader* shader, int32_t tag, ShaderPassContext& context)
{
    if (shader == nullptr || scene.nodes.m_PreparedCount == 0)
        return;
    ReplacementPass* pass = NewReplacementPass(scene);
    AddSceneItems(pass->items, scene.nodes, pass->worldToCamera, ShaderReplaceData { shader, tag }, false, MakeReplacementItem);
    RunPass(pass, SortReplacementItems, DrawReplacementItems, context);
}

// Takes the replacement data ready-made. Without a replacement shader MakeReplacementItem would
// refuse every slot, so it returns early.
void RenderReplacementPassForObjects(const dynamic_array<ObjectListEntry>& objects, SharedRendererScene& scene, const ShaderReplaceData& replace,
    ShaderPassContext& context)
{
    if (objects.empty() || replace.replacementShader == nullptr)
        return;
    ReplacementPass* pass = NewReplacementPass(scene);
    AddListItems(pass->items, scene.nodes, objects, replace, MakeReplacementItem);
    RunPass(pass, SortReplacementItems, DrawReplacementItems, context);
}
